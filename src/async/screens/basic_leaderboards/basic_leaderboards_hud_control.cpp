/*
 * Drives a leaderboard panel that lives inside another screen. The base control remembers the
 * category and hands its view, label and button to CategoryRankings, which opens the rankings. The
 * extension listens to the career view: finished downloads and tab changes come back as a ranking
 * filter, which selects the reward tiers and boards to show. Its subscription is tied to the view
 * it was made on, so it is renewed before each opening and dropped on destruction. The show and
 * hide notices act on the world map's panel and camera and on the panel's own effect.
 */
#include "async/screens/basic_leaderboards/basic_leaderboards_hud_control.h"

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
#include "ui/core/window.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_camera.h"

namespace QORVX {

void BasicLeaderboardsHudControl::Show(const std::optional<std::string>& shownCategory, const std::string& title,
                                       ChallengeRankingFilter filter) {
    // The notice is fetched anew at each opening, so the information button shows the text
    // belonging to the latest Show.
    rankingReset = CategoryRankings::ResetNotice();
    // Stored before the opening call, which is given the member; Category() therefore already
    // answers with the new value while the rankings open.
    category = shownCategory;
    CategoryRankings::Open(leaderboards, titleLabel, rankingInfoButton, lastingLeaderboardsIds, category, title,
                           filter);
}

void BasicLeaderboardsHudControl::RankingInfoButton() {
    CategoryRankings::ShowNotice(rankingReset);
}

void BasicLeaderboardsHudControl::Describe(engine::TypeBuilder<BasicLeaderboardsHudControl>& type) {
    // The quoted names are independent of the C++ identifiers: renaming a member here does not
    // rename it for whatever refers to it by text.
    type.Name("QORVX.BasicLeaderboardsHudControl").Base<engine::Component>();
    type.Field("leaderboards", &BasicLeaderboardsHudControl::leaderboards)
        .Field("titleLabel", &BasicLeaderboardsHudControl::titleLabel)
        .Field("rankingInfoButton", &BasicLeaderboardsHudControl::rankingInfoButton)
        .Field("category", &BasicLeaderboardsHudControl::category)
        .Field("rankingReset", &BasicLeaderboardsHudControl::rankingReset)
        .Field("lastingLeaderboardsIds", &BasicLeaderboardsHudControl::lastingLeaderboardsIds);
    type.Command("RankingInfoButton", &BasicLeaderboardsHudControl::RankingInfoButton);
}

void LeaderBoardsExtension::OnCreate() {
    Subscribe();
}

// May be called repeatedly. With the same view it does nothing, so handlers are not added twice;
// with a replaced view it first leaves the old one. While leaderboards is empty, an earlier
// subscription is kept.
void LeaderBoardsExtension::Subscribe() {
    if (!leaderboards || subscribedView == leaderboards)
        return;
    Unsubscribe();
    subscribedView = leaderboards;
    leaderboards->control().ChallengesDownloaded.Add(this, &LeaderBoardsExtension::OnChallengesDownloaded);
    leaderboards->TabSelected.Add(this, &LeaderBoardsExtension::OnTabSelected);
}

void LeaderBoardsExtension::OnDestroy() {
    Unsubscribe();
}

// Uses subscribedView and not leaderboards, because the latter may already refer to another view.
// Clearing it at the end makes a second call harmless and lets Subscribe start again.
void LeaderBoardsExtension::Unsubscribe() {
    if (!subscribedView)
        return;
    subscribedView->control().ChallengesDownloaded.Remove(this, &LeaderBoardsExtension::OnChallengesDownloaded);
    subscribedView->TabSelected.Remove(this, &LeaderBoardsExtension::OnTabSelected);
    subscribedView = {};
}

void LeaderBoardsExtension::Show(const std::optional<std::string>& shownCategory, const std::string& title,
                                 ChallengeRankingFilter filter) {
    // Runs before the rankings open, so that a notice raised during the opening already reaches
    // the handlers, and so that a view assigned after OnCreate is picked up.
    Subscribe();
    BasicLeaderboardsHudControl::Show(shownCategory, title, filter);
}

void LeaderBoardsExtension::ShowCustom(const std::optional<std::string>& shownCategory, const std::string& title,
                                       ChallengeRankingFilter filter) {
    Show(shownCategory, title, filter);
    // Activation comes last, when the category, title and rankings request have already been
    // handed over.
    Object().SetActive(true);
}

void LeaderBoardsExtension::ShowDMLeaderboards() {
    engine::LogInfo("Invoke ShowDMLeaderboards");
    // Each link may be missing: without Core::Config or its battle loop node the id stays empty,
    // and the check below turns that into a warning instead of an opening.
    const auto config = Velmoran::Core::Config ? Velmoran::Core::Config->GetConfigNode<holdvane::BattleLoopConfigNode>(
                                                     holdvane::BattleLoopConfigNode::ConfigKey)
                                               : nullptr;
    const std::string id = config ? config->GetMachmakingID() : std::string();
    if (!MultiplayerState::isInitialized || id.empty()) {
        engine::LogWarning("QORVX not initialized");
        return;
    }
    // The matchmaking id serves as both the category and the title passed to the panel.
    ShowCustom(id, id, ChallengeRankingFilter::League);
}

// The category is ignored; the tiers depend on the filter alone.
void LeaderBoardsExtension::SetRewards(const std::optional<std::string>&, ChallengeRankingFilter filter) {
    ShowRewards(filter);
}

// Pairs with OnWillHide, which restores the world panel hidden here, so whoever sends one notice
// must also send the other. The effect is optional and is skipped when there is none.
void LeaderBoardsExtension::OnWillShow() {
    CategoryRankings::HideWorldPanel();
    if (Velmoran::Effects::Effect* tween = Effect())
        tween->PlayReverse();
}

void LeaderBoardsExtension::OnWillHide() {
    CategoryRankings::RestoreWorldPanel();
}

void LeaderBoardsExtension::OnShown() {
    // The category is read from the view and not from this panel's own member; a missing view or
    // category is logged as empty text. Nothing else happens here.
    const auto shown = leaderboards ? leaderboards->category() : std::optional<std::string>();
    engine::LogError("LB Category: {}", shown.value_or(std::string()));
}

// Brings back the camera and runs the effect, but neither deactivates the object nor restores the
// world panel; the latter is left to OnWillHide.
void LeaderBoardsExtension::Hide() {
    Velmoran::Effects::Effect* tween = Effect();
    CategoryRankings::ShowWorldCamera();
    if (tween)
        tween->PlayReverse();
}

// A click on the panel goes no further.
void LeaderBoardsExtension::OnPointerDown(engine::PointerEventData&) {}
// The empty handlers are deliberate parts of the interfaces: the panel receives the pointer events
// and does nothing with them.
void LeaderBoardsExtension::OnPointerClick(engine::PointerEventData&) {}

// Only the filter of the finished download matters for the tiers; the category is just logged and
// the answer is unused.
void LeaderBoardsExtension::OnChallengesDownloaded(const std::string& downloaded, ChallengeRankingFilter filter,
                                                   const GetRankingsArgs&) {
    engine::LogError("Challenge category {}", downloaded);
    ShowRewards(filter);
}

void LeaderBoardsExtension::OnTabSelected(ChallengeRankingFilter filter) {
    ShowRewards(filter);
    // A tab change also switches the social buttons, the rewards board and the notice object,
    // which a finished download leaves as they are.
    ChallengeRewardTiers::ShowBoardsFor(filter, fbButtons, fullRewardsBoard, commingSoonInfo);
}

void LeaderBoardsExtension::ShowRewards(ChallengeRankingFilter filter) {
    ChallengeRewardTiers::Show(rewards, filter);
}

// The result can be null, so callers test it before playing anything.
Velmoran::Effects::Effect* LeaderBoardsExtension::Effect() {
    return CategoryRankings::OwnEffect(*this, effect);
}

void LeaderBoardsExtension::Describe(engine::TypeBuilder<LeaderBoardsExtension>& type) {
    type.Name("QORVX.LeaderBoardsExtension").Base<BasicLeaderboardsHudControl>();
    type.Field("rewards", &LeaderBoardsExtension::rewards)
        .Field("fbButtons", &LeaderBoardsExtension::fbButtons)
        .Field("fullRewardsBoard", &LeaderBoardsExtension::fullRewardsBoard)
        .Field("commingSoonInfo", &LeaderBoardsExtension::commingSoonInfo)
        .Field("effect", &LeaderBoardsExtension::effect)
        .Field("avatar", &LeaderBoardsExtension::avatar)
        .Field("globalRewards", &LeaderBoardsExtension::globalRewards)
        .Field("countryRewards", &LeaderBoardsExtension::countryRewards)
        .Field("lvlImage", &LeaderBoardsExtension::lvlImage)
        .Field("lvlLabel", &LeaderBoardsExtension::lvlLabel);
    // These methods can be reached by name as well as from C++, so a change to their signature or
    // purpose also affects whatever is bound to those names.
    type.Command("ShowDMLeaderboards", &LeaderBoardsExtension::ShowDMLeaderboards)
        .Command("RankingInfoButton", &LeaderBoardsExtension::RankingInfoButton)
        .Command("OnWillShow", &LeaderBoardsExtension::OnWillShow)
        .Command("OnWillHide", &LeaderBoardsExtension::OnWillHide)
        .Command("OnShown", &LeaderBoardsExtension::OnShown)
        .Command("Hide", &LeaderBoardsExtension::Hide);
}

} // namespace QORVX
