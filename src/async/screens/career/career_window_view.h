#pragma once

#include "async/screens/career/challenge_mode_screen_control.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {
class IScrollableElement;
class Label;
class ScrollableList;
} // namespace Velmoran::UI

namespace QORVX {

class RankingPanelBase;

/// Turns its object about its facing axis while it is shown: the view's loading indicator.
class LoadingSpinner : public engine::Component {
public:
    float speed = 270; ///< degrees per second, clockwise

    static void Describe(engine::TypeBuilder<LoadingSpinner>& type);

protected:
    void OnFrame() override;
};

/// One of the career view's four tab buttons.
class CareerTab : public engine::Component {
public:
    void Init(std::function<void()> clicked) { buttonClicked = std::move(clicked); }
    void SetActive(bool enabled);
    /// Bound to the tab's button: a click sound when the tab was not the selected one, then the view's callback.
    void ButtonClicked();
    bool IsSelected() const;

    std::function<void()> buttonClicked;
    engine::Ref<Velmoran::UI::Label> text;
    engine::Ref<engine::Image> selectedTab, unselectedTab;
    engine::Color inactiveTextColor{0.7f, 0.7f, 0.7f, 1};
    engine::Color activeTextColor{1, 1, 1, 1};

    static void Describe(engine::TypeBuilder<CareerTab>& type);
};

/// The weekly ranking of one score category under four tabs (world, country, friends, league), placed inside other
/// screens: the paged list of rows, the player's own row pinned beside it, the time left in the league week, and the
/// loading, error, login and friends prompts around it. Every list comes from its controller, which it adds to its
/// own object on first use.
class CareerWindowView : public engine::Component {
public:
    enum class LeaderboardWindowState : std::int32_t { SinglePlayer = 0, Ranking = 1 };
    /// Colours that recolour the view's graphics, chosen by key.
    struct ModeColorScheme {
        std::string key;
        engine::Color colorBkg{1, 1, 1, 1};
        engine::Color colorActive{1, 1, 1, 1};
        engine::Color colorList{1, 1, 1, 1};
        static void Describe(engine::TypeBuilder<ModeColorScheme>& type);
    };

    /// The controller on the view's object, added when missing.
    ChallengeModeScreenControl& control();
    const std::optional<std::string>& category() const { return _category; }
    void SetCategory(std::optional<std::string> value) { _category = std::move(value); }

    /// Shows the view for a score category; a new category reloads an active view.
    void Show(const std::string& category);
    /// Marks a tab active and raises `TabSelected`; loads nothing.
    void SetActiveTab(ChallengeRankingFilter tab);
    /// Marks a tab active and loads it.
    void SetActiveRanking(ChallengeRankingFilter tab);

    void GlobalButton() { SetActiveRanking(ChallengeRankingFilter::Global); }
    void CountryButton() { SetActiveRanking(ChallengeRankingFilter::Country); }
    void FriendsButton() { SetActiveRanking(ChallengeRankingFilter::Friends); }
    void LeagueButton() { SetActiveRanking(ChallengeRankingFilter::League); }
    /// Reloads every visible view, when the device is online.
    void RefreshButton();
    void InviteButton();
    void InviteAFriendButton();
    void LoginToFBButton();
    void ShowLoginPopup();
    void SinglePlayerButton();
    void RankingsButton();
    void BackButton() { Hide(); }
    void PlayButton() {}
    void Hide();
    void ShowSingle();
    void SetColorScheme(const std::string& name);
    /// The player's own score on `myRanking`.
    void SetHighscore(float score);

    // Called by the controller.
    void ShowRankings(Velmoran::UI::AsyncScrollableList::IAsyncDataContainer& container,
                      const std::vector<Ranking>& rankings, int totalRankingsCount,
                      const std::optional<Ranking>& myRank);
    void ShowRankings(const std::vector<Ranking>* rankings, const std::optional<Ranking>& myRanking);
    void ShowLoading(bool active);
    void DisplayError(bool active);
    void ShowInviteFriendsPopup();
    void ShowNoFriendsPopup();
    /// The time left in the league week.
    void SetHeader(int secondsToReset);
    /// An empty list and no pinned row, without showing the view.
    void ShowEmpty();
    // Called by a row.
    void SetMyPanel(RankingPanelBase& panel);

    /// Every active and enabled view reloads as when it is enabled.
    static void RefreshAllVisibleLeaderboards();
    /// "1d 2h ", "3h 4m ", "5m 6s": the two largest units, "0s" below a second.
    static std::string GetFormattedTime(int seconds);
    /// "DD:HH:MM:SS".
    static std::string GetFullTime(int seconds);

    bool HasList() const;
    bool HasPagedList() const;
    Velmoran::UI::ScrollableList* List() const;
    void ScrollToMiddle(int index);

    engine::Event<ChallengeRankingFilter> TabSelected;
    engine::Event<const std::string&> TimeChanged;
    /// The same for templates: a label of the time left.
    std::vector<engine::CommandBinding> onTimeChanged;

    ChallengeModeScreenControl::RankingMode rankingMode = ChallengeModeScreenControl::RankingMode::FullList;
    bool additive = false;
    ChallengeRankingType rankingType = ChallengeRankingType::Highscore;
    engine::Ref<Velmoran::UI::ScrollableList> carrerRankingsList;
    engine::Ref<engine::SceneObject> rankingPanel; ///< the row template of static rows
    std::vector<engine::Ref<engine::SceneObject>> staticRankingList;
    engine::Ref<RankingPanelBase> myRanking;
    engine::Ref<engine::SceneObject> versusFrame;
    engine::Ref<engine::SceneObject> error, loading;
    engine::Ref<engine::SceneObject> loginPopup, noFriendsPopup, inviteFriendsPopup;
    engine::Ref<engine::SceneObject> labels;
    /// Shown while a loaded ranking has no rows and nothing else (loading, error, a prompt) takes its place.
    engine::Ref<engine::SceneObject> emptyView;
    engine::Ref<engine::Image> singleButtonImage, rankingButtonImage;
    engine::Ref<engine::SceneObject> singlePopup, rankingPopup, playButton;
    bool showLabels = false;
    engine::Ref<engine::Image> userFlag, userFlag2;
    ChallengeRankingFilter filter = ChallengeRankingFilter::Global;
    bool top3 = false;
    bool league = false;
    engine::Ref<Velmoran::UI::Label> timeLeftText;
    engine::Ref<Velmoran::UI::IScrollableElement> anchoredUserPanel;
    std::vector<ModeColorScheme> schemes;
    bool isUnlocalizedTime = false;
    std::vector<engine::Ref<engine::Image>> colorBkgImages, colorActiveImages, colorListImages;
    std::array<std::string, 1> stringParams;
    engine::Ref<RankingPanelBase> myPanel;
    LeaderboardWindowState leaderboardWindowState = LeaderboardWindowState::Ranking;
    engine::Ref<CareerTab> globalTab, countryTab, friendsTab, leagueTab;
    bool isInitialized = false;
    /// The text key of the time left, with the time as its parameter.
    std::string timeLeftKey = "TimeLeft";

    static void Describe(engine::TypeBuilder<CareerWindowView>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Initialize();
    void CreateStaticRows();
    void Reload();
    /// Readies the view for a ranking: flags, look, prompts, labels, the versus frame.
    void PrepareRankingDisplay();
    void ShowStaticRankings(bool active, const std::vector<Ranking>* rankings, const std::optional<Ranking>& user);
    void DisplayPlayerRanking(const std::optional<Ranking>& ranking);
    void ApplyRankingLook();
    void ApplySingleLook();
    void SetTimer(int secondsToReset);
    void OnListInitialized();
    void RaiseTimeChanged(const std::string& text);
    void RefreshEmptyView();
    bool showsRows = false;
    engine::Routine Timer(int seconds);
    engine::Routine CountDownTime(int seconds);
    engine::Routine WaitForInternetConnection();

    std::optional<std::string> _category;
    engine::Ref<ChallengeModeScreenControl> _control;
    engine::Tracked listener;
};

void Describe(engine::TypeBuilder<CareerWindowView::LeaderboardWindowState>& type);

} // namespace QORVX
