#pragma once

#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "framework/util/smart_property.h"
#include "ui/core/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Slider;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Audio {
class ICoreAudioSource;
}
namespace holdvane::Scoring {
struct LevelScoreData;
}

namespace holdvane {

class AddCurrencyRewardAtEndOfGame;
class EndScreenPlayerListEntry;
class ExperienceModule;

/// The older result window of a level picked from the scenery and level lists, but for the score hunt, which ends on
/// its twin `EndScreenWindow`. When the closing camera move ends it prepares the result (pass or fail, the crate level
/// earned as medals, the level number, the experience) and shows itself after the play interstitial; then it counts
/// the score up, plays a pass or fail sticker, fills the objective bar or lists every player's place, and counts the
/// crate level up. A tap makes the rest instant. At the end of the reveal the follow-up popups begin: rank 1 in the
/// tutorial, a completed scenery, a completed game, a new car and the rate prompt, one at a time, each opening the
/// next as it hides.
class VoxelEndScreenWindow : public Velmoran::UI::StandardWindow {
public:
    static constexpr std::string_view WindowKey = "VoxelEndScreenWindow";

    using FormatValueToString = std::function<std::string(float)>;

    /// Closes the result with the misc HUD and the background.
    void HideWithOthers();
    /// Counts `label` from `from` to `to` over `animationTime` s of real time, one step per frame.
    engine::Routine AnimateText(float from, float to, engine::Ref<Velmoran::UI::Label> label,
                                FormatValueToString formatter, float animationTime, std::string prefix);

    // The follow-up popups, in their order; each later one also runs when the popup before it hides.
    void CheckForLevelOne();
    void CheckForMapCompleted();
    void CheckForGameCompleted();
    void CheckForNewVehicle();
    void CheckForRateMe();

    void HandleGameFinished();
    void HandleGameRestart();
    /// Shows the result where it shows itself; this one comes up after the play interstitial instead.
    virtual void ShowEndScreen() {}
    /// The end-of-game video was watched: the crate level counts up to its multiple.
    void HandleVideoWatched(float multiplier, int reward);
    /// An interstitial closed or could not show.
    void WasAddDisplayed(const std::string& text);

    /// Experience for a finished level counts by stars; a failed one by the share of the route driven: 2 stars with
    /// every waypoint, 1 with some, none (no value) with none.
    static std::optional<float> StarsForExperience(bool finished, int scoreStars, int visited, int waypoints);
    /// 1 for a first completion, else 0.5; a fifth of that in the tutorial.
    static float ExperienceModifier(bool firstCompletion, bool tutorial);
    /// "5;15" is 5 and 15; what is no number is left out.
    static std::vector<int> ParseLessonList(const std::string& text);
    /// The first entry of the list that the counters have passed since the prompt last opened.
    static std::optional<int> RateMeDue(const std::vector<int>& atLessons, int lastRatemeLesson, int lessons);
    /// Every level has stars and is open; true for no records.
    static bool AllLevelsDone(const std::vector<std::shared_ptr<Scoring::LevelScoreData>>& records);

    int EarnedCrates() const { return earnedCrates; }
    int LevelNumber() const { return levelNumber; }
    int NewLevels() const { return newLevels; }
    bool Prepared() const { return isEndAnimationPlaying; }
    bool RevealPending() const { return playCoroutine; }
    bool WaitingForAd() const { return waitForAdd; }
    bool Skipped() const { return skip; }
    const Velmoran::UI::Window* LastWindow() const { return lastWindow.Get(); }
    int LessonsCompleted() const;
    int LastRatemeLesson() const;

    // Set in the window's template.
    engine::Ref<engine::SceneObject> ObjectiveElements, CompetitiveElements;
    engine::Ref<EndScreenPlayerListEntry> PlayerListEntry;
    engine::Ref<Velmoran::UI::Label> timeScoreLabel, levelNameLabel, coinsValueLabel, bonusValueLabel;
    engine::Ref<Velmoran::UI::Label> nextLessonLabel, skipLessonLabel;
    /// Optional: the player's place among all of a match with places, and what the score's stars stand for.
    engine::Ref<Velmoran::UI::Label> placeLabel, starsHintLabel;
    std::vector<engine::Ref<engine::SceneObject>> medals;
    engine::Ref<Velmoran::Effects::Effect> medalEffect, failEffect, failStickerEffect, passStickerEffect,
        newTopScoreEffect, bonusGoldEffect, bonusGoldBlinkEffect, reportExplanationEffect, doubleRewardShowEffect;
    engine::Ref<engine::SceneObject> hideInTutorial, skipTutorial, elementsSuccess, elementsFail;
    engine::Ref<engine::Slider> sliderGreen;
    engine::Ref<engine::SceneObject> fbButton, twButton;
    engine::Color localPlayerColor{1, 0.8f, 0.2f, 1};

    float textAnimationTime = 1.2f; ///< s of each count-up
    std::string tutorialLevelGroup = "DrivingLicense";
    std::string nextLessonLabelKey = "nextLesson";
    std::string nextTutorialLabelKey = "nextTutorial";
    std::string driveLabelKey = "driveLabel";
    /// The store item that removes adverts.
    std::string noAdsIapKey = "removeAds";
    engine::Color colorGreen{0.121f, 0.703f, 0.109f, 1};
    /// Completed-level counts that open the rate prompt.
    std::vector<int> ratemeAtLessons;

    static void Describe(engine::TypeBuilder<VoxelEndScreenWindow>& type);

protected:
    /// The place line and the stars' meaning, where the match and its score have them.
    void WritePlaceAndStars();
    void Initialize() override;
    void OnWillShow() override;
    void OnShown() override;
    void OnWillHide() override;
    void OnDestroy() override;

    // Where the two result windows differ.
    /// This window takes the result of the level being played.
    virtual bool TakesThisLevel() const;
    /// The closing camera move ended.
    virtual void OnEndAnimationFinished() { HandleGameFinished(); }
    /// Reads what the level earned, before the medal and the success elements are set.
    virtual void ReadEarnedValue();
    /// The reward that the reveal and the double reward count.
    virtual int EarnedShown() const { return earnedCrates; }
    /// The medals to light: the crate level here.
    virtual int MedalCount() const { return earnedCrates; }
    /// The success elements show, else the fail ones.
    virtual bool ShowsSuccess() const;
    virtual void ClearResult();
    virtual std::vector<engine::Ref<Velmoran::Effects::Effect>> EffectsToReset() const;
    /// After the experience is given and before the effects are reset.
    virtual void AfterExperience() {}
    /// The result is prepared: bring it on screen.
    virtual void ShowResult();
    virtual engine::Routine EndGameAnimation();

    // Shared by both reveals.
    /// The score's count-up with its sounds; returns the running count.
    engine::Routine CountScore();
    void StopTickLoop();
    engine::Routine RunOnHost(engine::Routine routine);
    void PlaySound(std::string_view key, bool loop);

    engine::Ref<Velmoran::UI::Window> blockInputModal;
    bool waitForAdd = false;
    bool skip = false;
    bool canSkip = false;
    int earnedBonus = 0;

private:
    void OnFrame() override;
    void SubscribeMatch();
    void UnsubscribeMatch();
    void OnStorePurchase(const std::string& itemID);
    void StartAnimation();
    engine::Routine PrepareAfterResults();
    void Prepare();
    void GiveExperience();
    void ResetEffects();
    engine::Routine AnimateComfortBar(float value, float time, engine::Ref<engine::Slider> slider);
    /// Opens the popup under `key` with `next` on its hide; false when there is none.
    bool OpenPopup(std::string_view key, void (VoxelEndScreenWindow::*next)());
    void LeaveLastWindow();
    bool IsTutorial() const;

    std::vector<engine::Ref<EndScreenPlayerListEntry>> spawnedListEntries;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> lessonsCompleted, lastRatemeLesson;
    bool isEndAnimationPlaying = false;
    bool playCoroutine = false;
    int newLevels = 0;
    std::optional<std::string> newVehicle;
    engine::Ref<Velmoran::UI::Window> lastWindow;
    void (VoxelEndScreenWindow::*lastWindowNext)() = nullptr;
    std::shared_ptr<Velmoran::Audio::ICoreAudioSource> sound, soundLoop;
    int earnedCrates = 0;
    int levelNumber = 0;
    std::vector<engine::Routine> hostRoutines;
    /// The end-of-game reward whose double-reward video this window counts up.
    engine::Ref<AddCurrencyRewardAtEndOfGame> videoReward;
};

} // namespace holdvane
