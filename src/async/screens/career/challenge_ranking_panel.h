#pragma once

#include "async/screens/career/ranking_panel_base.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"

#include <memory>
#include <string>

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

class ChallengeModeScreenControl;

/// The row of the career view's lists: name, rank, flag, score, level and reward, the player's own row highlighted
/// and enlarged, the selected opponent enlarged, and the arrow of the player's rank change.
class ChallengeRankingPanel : public RankingPanelBase {
public:
    void DisplayRankingTexts(const Ranking& ranking) override;
    /// Up or down arrow with the places, "999+" from a thousand on; 0 changes nothing.
    void ShowJump(int jump) override;
    virtual void SetHighscore(float score);
    virtual void SetName(const std::string& name);

    /// The reward's time: "in " and the text.
    void RefreshTime(const std::string& text);
    /// Closes the career view of the controller.
    void SendChallengeButton();
    void ButtonPressed() {}

    engine::Ref<engine::SceneObject> rewardPart;
    engine::Ref<engine::SceneObject> countryFlagParent;
    engine::Ref<Velmoran::UI::Label> nameText, rankText, highscoreText;
    engine::Ref<Velmoran::UI::Label> levelText, rewardAmountText, rewardTimeText;
    engine::Ref<engine::Image> panelBackground;
    engine::Ref<engine::Image> userPanelBackground;
    engine::Ref<engine::Image> countryFlag;
    engine::Ref<engine::Button> button;
    float enlargedPanelScale = 0.55f; ///< the player's row and the selected opponent
    float normalPanelScale = 0.47f;
    bool showCountry = true;
    engine::Color regularFontColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color userFontColor{1, 1, 1, 1};
    engine::Color regularBkgColor{1, 1, 1, 1};
    engine::Color userBkgColor{1, 1, 1, 1};
    std::shared_ptr<engine::Sprite> userPanelBackgroundImage, regularPanelBackgroundImage;
    engine::Ref<engine::SceneObject> rankingArrowUp, rankingArrowDown;
    engine::Ref<Velmoran::UI::Label> rankingChange;
    /// The career view's controller, given by the view.
    engine::Ref<ChallengeModeScreenControl> control;

    static void Describe(engine::TypeBuilder<ChallengeRankingPanel>& type);

protected:
    /// Name, rank, flag and score, as every career row shows them.
    void DisplayCommonTexts(const Ranking& ranking);
    /// Tells the career view which row shows the player.
    void ReportMyPanel();
};

/// The game's career row: "you" in the player's language, a highlight and an underline on the player's row, a social
/// picture by id for players of the social network, and the player's league score handed to the battle loop.
class ChallengeRankingPanelExtension : public ChallengeRankingPanel {
public:
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    void DisplayRankingTexts(const Ranking& ranking) override;
    void SetHighscore(float score) override;
    /// "You" becomes the localized "youText".
    void SetName(const std::string& name) override;

    /// The localized "you", read when still empty.
    const std::string& you();

    engine::Color grayColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::Image> highlightImage;
    engine::Ref<engine::Image> underlineImage;
    /// The medal of the first places, shown instead of the rank where there is one.
    engine::Ref<engine::Image> medalImage;

    static void Describe(engine::TypeBuilder<ChallengeRankingPanelExtension>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void ReadYou();

    std::string _you;
    engine::Tracked listener;
};

} // namespace QORVX
