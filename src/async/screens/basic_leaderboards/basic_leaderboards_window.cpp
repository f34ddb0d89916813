/*
 * Shows category rankings in a standard window, with an extension that adds reward tiers and
 * control over the world map's picture. Prepare fills the window without showing it; Show then
 * goes through StandardWindow, whereas ShowCustom activates the object directly. The extension
 * subscribes to the career view, whose download and tab notices carry the filter that selects
 * rewards and boards. Window notices run the base handling first and then hide or restore the
 * world panel. Closing hides the window, brings the world camera back and plays the effect in
 * reverse.
 */
#include "async/screens/basic_leaderboards/basic_leaderboards_window.h"

#include "async/client/multiplayer_state.h"
#include "async/client/response_records.h"
#include "async/screens/career/career_window_view.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "progression/live/battle_loop_config.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_camera.h"

namespace QORVX {

// Shared by Show and ShowCustom, which differ in how the window becomes visible afterwards. The
// category is stored first because the member is what gets passed on.
void BasicLeaderboardsWindowControl::Prepare(const std::optional<std::string>& shownCategory, const std::string& title,
                                             ChallengeRankingFilter filter) {
    category = shownCategory;
    CategoryRankings::Open(leaderboards, titleLabel, rankingInfoButton, lastingLeaderboardsIds, category, title,
                           filter);
}

void BasicLeaderboardsWindowControl::Show(const std::optional<std::string>& shownCategory, const std::string& title,
                                          ChallengeRankingFilter filter) {
    Prepare(shownCategory, title, filter);
    // Preparing comes first, so the window already has its category and title when the standard
    // showing begins.
    StandardWindow::Show();
}

void BasicLeaderboardsWindowControl::RankingInfoButton() {
    // Shows whatever rankingReset holds: Show leaves that field as it is, while the extension's
    // ShowCustom refreshes it.
    CategoryRankings::ShowNotice(rankingReset);
}

void BasicLeaderboardsWindowControl::Describe(engine::TypeBuilder<BasicLeaderboardsWindowControl>& type) {
    type.Name("QORVX.BasicLeaderboardsWindowControl").Base<Velmoran::UI::StandardWindow>();
    type.Field("leaderboards", &BasicLeaderboardsWindowControl::leaderboards)
        .Field("titleLabel", &BasicLeaderboardsWindowControl::titleLabel)
        .Field("rankingInfoButton", &BasicLeaderboardsWindowControl::rankingInfoButton)
        .Field("category", &BasicLeaderboardsWindowControl::category)
        .Field("rankingReset", &BasicLeaderboardsWindowControl::rankingReset)
        .Field("lastingLeaderboardsIds", &BasicLeaderboardsWindowControl::lastingLeaderboardsIds);
    type.Command("RankingInfoButton", &BasicLeaderboardsWindowControl::RankingInfoButton);
}

void BasicLeaderboardsWindowControlExtension::OnCreate() {
    // The base window is set up before the subscription. If leaderboards is still empty here,
    // ShowCustom tries again later.
    BasicLeaderboardsWindowControl::OnCreate();
    Subscribe();
}

void BasicLeaderboardsWindowControlExtension::OnDestroy() {
    // The reverse order of OnCreate: the handlers leave the view while this window is still whole,
    // so no notice can arrive during the base teardown.
    Unsubscribe();
    BasicLeaderboardsWindowControl::OnDestroy();
}

void BasicLeaderboardsWindowControlExtension::Subscribe() {
    // Guards against adding the handlers twice to one view, which would run them twice per notice.
    // An empty leaderboards changes nothing, and a different view passes on to the switch below.
    if (!leaderboards || subscribedView == leaderboards)
        return;
    Unsubscribe();
    subscribedView = leaderboards;
    leaderboards->control().ChallengesDownloaded.Add(this,
                                                     &BasicLeaderboardsWindowControlExtension::OnChallengesDownloaded);
    leaderboards->TabSelected.Add(this, &BasicLeaderboardsWindowControlExtension::OnTabSelected);
}

void BasicLeaderboardsWindowControlExtension::Unsubscribe() {
    if (!subscribedView)
        return;
    // Both handlers are removed from the view they were added to, even if leaderboards has been
    // pointed at another one since. Any handler added in Subscribe needs its counterpart here.
    subscribedView->control().ChallengesDownloaded.Remove(
        this, &BasicLeaderboardsWindowControlExtension::OnChallengesDownloaded);
    subscribedView->TabSelected.Remove(this, &BasicLeaderboardsWindowControlExtension::OnTabSelected);
    subscribedView = {};
}

void BasicLeaderboardsWindowControlExtension::ShowCustom(const std::optional<std::string>& shownCategory,
                                                         const std::string& title, ChallengeRankingFilter filter) {
    // Set before the window is prepared, so that the information button has its text by the time
    // the object is activated.
    rankingReset = CategoryRankings::ResetNotice();
    Subscribe();
    Prepare(shownCategory, title, filter);
    // Activates the object without calling StandardWindow::Show, so code added to that path or to
    // this class's Show does not run for this way of opening.
    Object().SetActive(true);
}

void BasicLeaderboardsWindowControlExtension::ShowDMLeaderboards() {
    // A missing configuration or node leaves the id empty, which is handled like a client that has
    // not been initialized: a warning is logged and the window stays as it was.
    const auto config = Velmoran::Core::Config ? Velmoran::Core::Config->GetConfigNode<holdvane::BattleLoopConfigNode>(
                                                     holdvane::BattleLoopConfigNode::ConfigKey)
                                               : nullptr;
    const std::string id = config ? config->GetMachmakingID() : std::string();
    if (!MultiplayerState::isInitialized || id.empty()) {
        engine::LogWarning("QORVX not initialized");
        return;
    }
    // One id is both category and title, and the rankings start with the League filter.
    ShowCustom(id, id, ChallengeRankingFilter::League);
}

// The effect is looked up before the window is hidden and played once the camera is back; without
// an effect the window simply closes.
void BasicLeaderboardsWindowControlExtension::Close() {
    Velmoran::Effects::Effect* tween = Effect();
    // The qualified call goes straight to StandardWindow's own Hide, past any override in a
    // derived class.
    StandardWindow::Hide();
    CategoryRankings::ShowWorldCamera();
    if (tween)
        tween->PlayReverse();
}

// Takes a category to match its callers' arguments but does not use it; the filter alone selects
// the tiers.
void BasicLeaderboardsWindowControlExtension::SetRewards(const std::optional<std::string>&,
                                                         ChallengeRankingFilter filter) {
    ShowRewards(filter);
}

// A click on this window leaves the window order as it is.
void BasicLeaderboardsWindowControlExtension::OnPointerDown(engine::PointerEventData&) {}
// Overriding with an empty body keeps the inherited click handling from running.
void BasicLeaderboardsWindowControlExtension::OnPointerClick(engine::PointerEventData&) {}

void BasicLeaderboardsWindowControlExtension::OnWillShow() {
    // The base notice has to be passed on explicitly, since this override replaces it. The world
    // panel hidden next is brought back by OnWillHide, so the two must stay a pair.
    BasicLeaderboardsWindowControl::OnWillShow();
    CategoryRankings::HideWorldPanel();
    if (Velmoran::Effects::Effect* tween = Effect())
        tween->PlayReverse();
}

void BasicLeaderboardsWindowControlExtension::OnWillHide() {
    BasicLeaderboardsWindowControl::OnWillHide();
    CategoryRankings::RestoreWorldPanel();
}

void BasicLeaderboardsWindowControlExtension::OnShown() {
    BasicLeaderboardsWindowControl::OnShown();
}

// Refreshes the tiers for the filter that was downloaded; the boards change only when a tab is
// selected.
void BasicLeaderboardsWindowControlExtension::OnChallengesDownloaded(const std::string&, ChallengeRankingFilter filter,
                                                                     const GetRankingsArgs&) {
    ShowRewards(filter);
}

void BasicLeaderboardsWindowControlExtension::OnTabSelected(ChallengeRankingFilter filter) {
    ShowRewards(filter);
    // Decides by filter which of the social buttons, full rewards board and notice object are
    // shown, so these follow the tab and not the download.
    ChallengeRewardTiers::ShowBoardsFor(filter, fbButtons, fullRewardsBoard, commingSoonInfo);
}

void BasicLeaderboardsWindowControlExtension::ShowRewards(ChallengeRankingFilter filter) {
    ChallengeRewardTiers::Show(rewards, filter);
}

// Both OnWillShow and Close obtain the effect here and must allow for null.
Velmoran::Effects::Effect* BasicLeaderboardsWindowControlExtension::Effect() {
    return CategoryRankings::OwnEffect(*this, effect);
}

void BasicLeaderboardsWindowControlExtension::Describe(
    engine::TypeBuilder<BasicLeaderboardsWindowControlExtension>& type) {
    type.Name("QORVX.BasicLeaderboardsWindowControlExtension").Base<BasicLeaderboardsWindowControl>();
    type.Field("avatar", &BasicLeaderboardsWindowControlExtension::avatar)
        .Field("globalRewards", &BasicLeaderboardsWindowControlExtension::globalRewards)
        .Field("countryRewards", &BasicLeaderboardsWindowControlExtension::countryRewards)
        .Field("lvlImage", &BasicLeaderboardsWindowControlExtension::lvlImage)
        .Field("lvlLabel", &BasicLeaderboardsWindowControlExtension::lvlLabel)
        .Field("rewards", &BasicLeaderboardsWindowControlExtension::rewards)
        .Field("fbButtons", &BasicLeaderboardsWindowControlExtension::fbButtons)
        .Field("fullRewardsBoard", &BasicLeaderboardsWindowControlExtension::fullRewardsBoard)
        .Field("commingSoonInfo", &BasicLeaderboardsWindowControlExtension::commingSoonInfo)
        .Field("effect", &BasicLeaderboardsWindowControlExtension::effect);
    // The name "Hide" is bound to Close, so hiding by command also restores the camera and plays
    // the effect, which a direct StandardWindow::Hide would not do.
    type.Command("ShowDMLeaderboards", &BasicLeaderboardsWindowControlExtension::ShowDMLeaderboards)
        .Command("Hide", &BasicLeaderboardsWindowControlExtension::Close);
}

} // namespace QORVX
