#pragma once

#include "worldmap/endscreens/voxel_end_screen_window.h"

#include <string_view>

namespace holdvane {

/// The points result of the score hunt picked from the level lists: the twin of `VoxelEndScreenWindow` with the
/// level's points instead of crates and places. When the closing camera move ends it asks for the play interstitial
/// and, once that has closed or could not show, prepares the result, pauses the level and shows itself; the reveal
/// starts the level's time again, counts the score and the points up together and leads on to the same follow-up
/// popups. The medals are the score's stars.
class EndScreenWindow : public VoxelEndScreenWindow {
public:
    static constexpr std::string_view WindowKey = "EndScreenWindow";
    /// The level group of the lists whose levels end here.
    static constexpr std::string_view PointsLevelGroup = "Single_Score";

    static bool TakesLevelGroup(std::string_view group) { return group == PointsLevelGroup; }

    /// Asks for the play interstitial and prepares the result when it has been heard of, whatever came of it.
    void HandleGameFinishedWithAd();
    void ShowEndScreen() override;

    int EarnedCoins() const { return earnedCoins; }

    // Set in the window's template.
    engine::Ref<Velmoran::Effects::Effect> beatItEffect;
    engine::Ref<engine::Slider> sliderRed;

    static void Describe(engine::TypeBuilder<EndScreenWindow>& type);

protected:
    bool TakesThisLevel() const override;
    void OnEndAnimationFinished() override { HandleGameFinishedWithAd(); }
    void ReadEarnedValue() override;
    int EarnedShown() const override { return earnedCoins; }
    int MedalCount() const override;
    bool ShowsSuccess() const override;
    void ClearResult() override;
    std::vector<engine::Ref<Velmoran::Effects::Effect>> EffectsToReset() const override;
    void AfterExperience() override;
    void ShowResult() override { ShowEndScreen(); }
    engine::Routine EndGameAnimation() override;

private:
    int earnedCoins = 0;
};

} // namespace holdvane
