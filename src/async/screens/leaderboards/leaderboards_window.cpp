/*
 * Shows the weekly rankings on four tabs and keeps each tab's answer, so that a loaded tab is
 * redrawn without asking the server again. Opening the window or pressing a tab leads to
 * GetLeagueListRequest, which draws the cached answer or sends a request. Answers enter the cache
 * through OnAnswer and reach the screen only if their tab is still currentRankingType. A failure
 * brings up the error view, which waits for the connection and retries when the device is offline.
 * The countdown can run outside the window, so it has to be stopped before the window goes.
 */
#include "async/screens/leaderboards/leaderboards_window.h"

#include "async/client/client.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_requests.h"
#include "async/client/qorvx_util.h"
#include "async/client/response_records.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/screens/common/loading_window_control.h"
#include "async/screens/common/sound_manager.h"
#include "async/screens/leaderboards/leaderboards_info_window.h"
#include "async/screens/leaderboards/leaderboards_panel.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/util/text_utility.h"
#include "platform/social_sharing.h"
#include "ui/controls/label.h"
#include "ui/lists/scrollable_list.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace QORVX {

using Velmoran::Core;

namespace {

// Falls back to the key when there is no localization service.
std::string BoardsLocalized(std::string_view key) {
    return Core::Localization ? Core::Localization->GetString(key) : std::string(key);
}

bool BoardsInternetReachable() {
    return holdvane::platform::ISocialSharing::Shared().IsInternetReachable();
}

} // namespace

void Describe(engine::TypeBuilder<BettingRankingType>& type) {
    using T = BettingRankingType;
    type.Name("QORVX.BettingRankingType");
    type.Value("World", T::World).Value("Country", T::Country).Value("League", T::League).Value("Friends", T::Friends);
}

// Reward tiers.

void LeaderboardsRewardRangeIndicator::SetLeaderboardsRewardRange(const RewardRange& rewardRange,
                                                                  const std::optional<std::string>& currency) {
    if (rangeLabel) {
        std::string range = std::to_string(rewardRange.beginning);
        // A tier from 4 to 10 reads "4-10". A tier whose end is not above its beginning, such as 1
        // to 1, reads just "1".
        if (rewardRange.beginning < rewardRange.end)
            range += "-" + std::to_string(rewardRange.end);
        rangeLabel->SetTextDirectly(range);
    }
    if (valueLabel)
        valueLabel->SetTextDirectly(Velmoran::TextUtils::NumberFormat(rewardRange.amount));
    if (image) {
        image->SetEnabled(true);
        // The currency is tested for presence before it is compared, so an unset one matches
        // neither configured currency and leaves the picture as it was.
        const BettingConfig& config = Betting::Config();
        // A currency without a picture of its own keeps the row's coin rather than a blank square.
        if (currency && currency == config.bettingCurrency && ResourcesManager::currencyPicture)
            image->SetSprite(ResourcesManager::currencyPicture);
        else if (currency && currency == config.bettingSecondaryCurrency && ResourcesManager::secondaryCurrencyPicture)
            image->SetSprite(ResourcesManager::secondaryCurrencyPicture);
    }
}

void LeaderboardsRewardRangeIndicator::Describe(engine::TypeBuilder<LeaderboardsRewardRangeIndicator>& type) {
    type.Name("QORVX.LeaderboardsRewardRangeIndicator");
    type.Base<engine::Component>();
    type.Field("rangeLabel", &LeaderboardsRewardRangeIndicator::rangeLabel)
        .Field("valueLabel", &LeaderboardsRewardRangeIndicator::valueLabel)
        .Field("image", &LeaderboardsRewardRangeIndicator::image);
}

void LeaderboardsRewardRangeIndicatorExtension::Describe(
    engine::TypeBuilder<LeaderboardsRewardRangeIndicatorExtension>& type) {
    type.Name("QORVX.LeaderboardsRewardRangeIndicatorExtension");
    type.Base<LeaderboardsRewardRangeIndicator>();
}

// The window's life.

void LeaderboardsWindowControl::OnCreate() {
    StandardWindow::OnCreate();
    // The pinned row needs an anchor to be placed at the player's rank in the list, so one is
    // added when the panel's object has none. Without a user panel the anchor stays empty, which
    // SetUserPanel allows for.
    if (userPanel) {
        userPanelAnchor = userPanel->Object().GetComponent<Velmoran::UI::ScrollableListAnchor>();
        if (!userPanelAnchor)
            userPanelAnchor = userPanel->Object().AddComponent<Velmoran::UI::ScrollableListAnchor>();
    }
}

// Asks for the tab that was current last time. If its answer is still cached and
// clearRankingsOnDisable is off, nothing is redrawn, because the list still holds those rows.
void LeaderboardsWindowControl::OnShown() {
    StandardWindow::OnShown();
    GetLeagueListRequest(currentRankingType);
}

// With clearRankingsOnDisable set, closing drops the answers, the rows and the countdown, so the
// next showing asks the server again. The wait for a connection is stopped in both cases, so it
// does not go on behind a closed window.
void LeaderboardsWindowControl::OnDisable() {
    StandardWindow::OnDisable();
    if (clearRankingsOnDisable)
        ClearRankings();
    StopRoutine("WaitForInternetConnection");
}

void LeaderboardsWindowControl::OnDestroy() {
    // The countdown runs on the engine host, which outlives the window.
    StopCountdown();
    StandardWindow::OnDestroy();
}

// Buttons.

void LeaderboardsWindowControl::WorldButton() {
    SoundManager::ButtonSound();
    // currentRankingType must not be changed before this call. GetLeagueListRequest compares it
    // with the new tab and would otherwise take a cached tab for the one already on screen and
    // skip drawing it.
    GetLeagueListRequest(BettingRankingType::World);
    SetActiveTab(BettingRankingType::World);
}

void LeaderboardsWindowControl::CountryButton() {
    SoundManager::ButtonSound();
    GetLeagueListRequest(BettingRankingType::Country);
    SetActiveTab(BettingRankingType::Country);
}

void LeaderboardsWindowControl::LeagueButton() {
    SoundManager::ButtonSound();
    GetLeagueListRequest(BettingRankingType::League);
    SetActiveTab(BettingRankingType::League);
}

void LeaderboardsWindowControl::FriendsButton() {
    SoundManager::ButtonSound();
    GetLeagueListRequest(BettingRankingType::Friends);
    SetActiveTab(BettingRankingType::Friends);
}

// A failure stores nothing in the cache, so after one this sends a new request. A tab whose answer
// is cached is not asked for again.
void LeaderboardsWindowControl::RefreshButton() {
    if (connectionError)
        connectionError->SetActive(false);
    GetLeagueListRequest(currentRankingType);
}

void LeaderboardsWindowControl::InfoButton() {
    SoundManager::ButtonSound();
    auto* ui = Velmoran::UI::UIService::Current();
    auto* info = ui ? ui->GetWindow<LeaderboardsInfoWindowControl>() : nullptr;
    if (!info) {
        engine::LogWarning("LeaderboardsWindowControl: no leagues info window is loaded");
        return;
    }
    // The cards are laid here and the window is then opened through the base class's Show. The
    // info window's own Show() would run InitializeWindow a second time and lay another set of
    // cards.
    info->InitializeWindow();
    info->ModalWindow::Show();
}

// Requests and answers.

std::shared_ptr<const GetRankingsArgs> LeaderboardsWindowControl::CachedRanking(BettingRankingType type) const {
    // Null tells the caller that the tab has no answer yet. A lookup with find leaves the map
    // unchanged, so asking about a tab adds no empty entry for it.
    const auto cached = cachedRankings.find(type);
    return cached == cachedRankings.end() ? nullptr : cached->second;
}

void LeaderboardsWindowControl::GetLeagueListRequest(BettingRankingType rankingType) {
    // The old tab is read before the field is overwritten, because the cached branch compares the
    // two. Going from World to a cached Country draws Country from the cache. Pressing Country
    // again then draws nothing, unless clearRankingsOnDisable is set.
    const BettingRankingType shownBefore = currentRankingType;
    SetActiveTab(rankingType);
    currentRankingType = rankingType;
    if (const auto cached = CachedRanking(rankingType)) {
        // Re-showing the tab already on screen only matters when the list may have been emptied meanwhile.
        if (rankingType != shownBefore || clearRankingsOnDisable)
            GetLeagueListSuccesful(cached, rankingType);
        return;
    }
    // A tab chosen while the window is inactive is only remembered. OnShown asks for it when the
    // window opens.
    if (IsActiveAndEnabled())
        RequestFromServer(rankingType);
}

// The loading view is set up before the request is handed over, because EnqueueRequest can fail on
// the spot. GetLeagueListFailed then runs last and its error view stays.
void LeaderboardsWindowControl::RequestFromServer(BettingRankingType rankingType) {
    if (loading)
        loading->Show(180);
    if (loadingIcon)
        loadingIcon->SetActive(true);
    if (leaderboardsList)
        leaderboardsList->Object().SetActive(false);
    // The row pinned for the tab shown before would stand over the loading view at another tab's place.
    if (userPanel)
        userPanel->Object().SetActive(false);

    // The answer carries the tab it was asked for, so a late answer for a tab left meanwhile is kept for that tab.
    const engine::Ref<LeaderboardsWindowControl> self(this);
    // The reference is tested when the answer arrives, so an answer that comes after the window
    // has gone is dropped. The answer is copied into a shared object because the cache keeps it
    // after the callback has returned.
    auto onAnswer = [self, rankingType](const GetRankingsArgs& answer) {
        if (self)
            self->OnAnswer(std::make_shared<const GetRankingsArgs>(answer), rankingType);
    };
    QORVXRequests::Record<GetRankingsArgs> request;
    // World and Country use the same call and differ only in its fourth argument. A value outside
    // the four tabs is treated as World.
    switch (rankingType) {
    case BettingRankingType::Country:
        request = QORVXRequests::GetLeagueHighscoresWeekly(onAnswer, 100, std::nullopt, true, std::nullopt);
        break;
    case BettingRankingType::League:
        request = QORVXRequests::GetLeagueList(onAnswer, std::nullopt, std::nullopt, false);
        break;
    case BettingRankingType::Friends:
        request = QORVXRequests::GetFriendsLeagueHighscoresWeekly(onAnswer, std::nullopt);
        break;
    case BettingRankingType::World:
    default:
        request = QORVXRequests::GetLeagueHighscoresWeekly(onAnswer, 100, std::nullopt, false, std::nullopt);
        break;
    }
    // The handler is added before the request enters the queue, so no failure can come while
    // nobody listens.
    request->RequestFailed.Add([self, rankingType] {
        if (self)
            self->OnFailure(rankingType);
    });
    EnqueueRequest(request);
}

// Without a client the request is dropped and the failure view is shown directly. The request's
// own RequestFailed is not raised in that case.
void LeaderboardsWindowControl::EnqueueRequest(const std::shared_ptr<Request>& request) {
    Client* client = Client::Instance();
    if (!client) {
        engine::LogWarning("LeaderboardsWindowControl: no game server client to ask");
        GetLeagueListFailed();
        return;
    }
    client->requestQueue.Add(request);
}

// If World is asked for and the player moves to League before the answer comes, World's answer
// only lands in the cache. League's loading view stays up until League's own answer or failure.
void LeaderboardsWindowControl::OnAnswer(const std::shared_ptr<const GetRankingsArgs>& args, BettingRankingType type) {
    cachedRankings[type] = args;
    if (type == currentRankingType)
        GetLeagueListSuccesful(args, type);
}

void LeaderboardsWindowControl::OnFailure(BettingRankingType type) {
    // The tab on screen shows its own state; another tab's failure leaves no cache, so it is asked again on return.
    if (type == currentRankingType)
        GetLeagueListFailed();
}

// Draws fresh and cached answers alike, so it has to undo what a request or a failure did to the
// view: the loading parts go, the list comes back and the error is hidden. A null answer changes
// nothing.
void LeaderboardsWindowControl::GetLeagueListSuccesful(const std::shared_ptr<const GetRankingsArgs>& args,
                                                       BettingRankingType type) {
    if (!args)
        return;
    cachedRankings[type] = args;
    if (loading)
        loading->Hide();
    if (loadingIcon)
        loadingIcon->SetActive(false);
    if (leaderboardsList)
        leaderboardsList->Object().SetActive(true);

    std::optional<Ranking> user = args->userRanking;
    // When the answer has no separate row for the player, the player is looked up by id among the
    // listed rows. The test of playerId keeps a row without an id from matching a player whose id
    // is missing too, as two empty values compare equal. If no row matches, the panel is given an
    // empty row.
    if (!user && args->rankings) {
        const auto playerId = QORVXRequests::playerID();
        const auto mine = std::find_if(args->rankings->begin(), args->rankings->end(),
                                       [&](const Ranking& row) { return playerId && row.id == playerId; });
        if (mine != args->rankings->end())
            user = *mine;
    }
    SetUserPanel(user);

    DisplayError(false);
    // An answer without rankings sets an empty list, so the rows of the tab shown before do not
    // stay.
    if (leaderboardsList)
        leaderboardsList->SetValue(args->rankings ? RankingEntry::Entries(*args->rankings)
                                                  : std::vector<Velmoran::UI::ListEntryPtr>{});
    SetTimer();
    ShowRewardRanges(*args, type);
}

// An empty row is passed on to the panel as well, so the panel decides what to show without a
// ranking. The anchor moves only when there is a row, and it uses realRank as the place in the
// list.
void LeaderboardsWindowControl::SetUserPanel(const std::optional<Ranking>& row) {
    if (!userPanel)
        return;
    userPanel->DisplayRanking(row);
    if (row && userPanelAnchor && leaderboardsList)
        userPanelAnchor->SetAt(*leaderboardsList, row->realRank());
}

void LeaderboardsWindowControl::ShowRewardRanges(const GetRankingsArgs& args, BettingRankingType type) {
    const BettingConfig& config = Betting::Config();
    // The secondary coin's tiers come first.
    const auto secondary = args.secondaryRewardRanges();
    const auto primary = args.rewardRanges();
    // Widgets are filled by position across both tier lists. With 2 secondary and 3 primary tiers,
    // widgets 0 and 1 take the secondary ones and widgets 2 to 4 take primary 0 to 2. Widgets from
    // 5 on are hidden on the League tab and left as they are on the others. Tiers beyond the last
    // widget are not shown.
    for (std::size_t i = 0; i < leaderboardsRewardRangeIndicators.size(); ++i) {
        const auto& widget = leaderboardsRewardRangeIndicators[i];
        if (!widget)
            continue;
        // A widget that shows a tier is switched on again, as the league tab may have put it away.
        if (i < secondary.size()) {
            widget->Object().SetActive(true);
            widget->SetLeaderboardsRewardRange(secondary[i], config.bettingSecondaryCurrency);
        } else if (i < secondary.size() + primary.size()) {
            widget->Object().SetActive(true);
            widget->SetLeaderboardsRewardRange(primary[i - secondary.size()], config.bettingCurrency);
        } else if (type == BettingRankingType::League) {
            widget->Object().SetActive(false);
        }
    }
}

// Only the view changes here. The cached answers and the countdown are left alone, so other tabs
// that are already loaded can still be drawn.
void LeaderboardsWindowControl::GetLeagueListFailed() {
    if (loading)
        loading->Hide();
    if (loadingIcon)
        loadingIcon->SetActive(false);
    DisplayError(true);
    if (leaderboardsList)
        leaderboardsList->Object().SetActive(false);
    if (userPanel)
        userPanel->Object().SetActive(false);
}

void LeaderboardsWindowControl::DisplayError(bool active) {
    if (!connectionError)
        return;
    connectionError->SetActive(active);
    // Automatic retrying starts only while the device is offline and the window is on screen. If
    // the connection is there but the request failed, the refresh button or a new tab choice has
    // to ask again. An earlier wait is stopped first, so repeated failures do not leave several
    // waits that would each send a request.
    if (active && !BoardsInternetReachable() && Object().ActiveInHierarchy()) {
        StopRoutine("WaitForInternetConnection");
        StartRoutine(WaitForInternetConnection());
    }
}

// Waits a full second before the first check and then polls once a second. It asks for the tab
// that is current when the connection returns, which may not be the one that failed.
engine::Routine LeaderboardsWindowControl::WaitForInternetConnection() {
    co_await engine::RealSeconds(1);
    while (!BoardsInternetReachable())
        co_await engine::RealSeconds(1);
    GetLeagueListRequest(currentRankingType);
}

void LeaderboardsWindowControl::ClearRankings() {
    if (userPanel)
        userPanel->Object().SetActive(false);
    // With the cache empty, the next request for any tab goes to the server.
    cachedRankings.clear();
    // A list that never showed rows has no pool yet; clearing it would build one at whatever size the window has
    // before it is first laid out.
    if (leaderboardsList && leaderboardsList->Initiated())
        leaderboardsList->Clear();
    StopCountdown();
}

// The time left in the league week.

bool LeaderboardsWindowControl::CountdownRunning() const {
    // A set handle alone does not mean that the countdown is ticking. The routine ends by itself
    // after one update when plenty of time is left, and the handle then stays set.
    return countDownTimeEnumerator && countDownTimeEnumerator.IsRunning();
}

void LeaderboardsWindowControl::StopCountdown() {
    // The routine may have been started on the engine host or on the window itself. The host is
    // asked to stop it, and Stop on the handle also covers the one that the window started.
    // Resetting the handle lets this be called again without effect.
    if (countDownTimeEnumerator) {
        if (Core::EngineHost)
            Core::EngineHost->StopRoutine(countDownTimeEnumerator);
        countDownTimeEnumerator.Stop();
    }
    countDownTimeEnumerator = {};
}

void LeaderboardsWindowControl::SetTimer() {
    // The earlier countdown is ended first, so that only one routine writes the label however
    // often an answer is drawn.
    StopCountdown();
    // On the engine host, so that the label stays true while the window is closed and its answers are kept.
    if (Core::EngineHost)
        countDownTimeEnumerator = Core::EngineHost->StartRoutine(CountDownTime(engine::Ref(this)));
    else if (Object().ActiveInHierarchy())
        countDownTimeEnumerator = StartRoutine(CountDownTime(engine::Ref(this)));
}

// Writes the label at least once. With more than TickingSeconds left the routine then ends, and
// the label keeps that text until SetTimer runs again; at TickingSeconds or less it updates every
// second. The window is held as a reference that is tested on each pass, so the loop ends once the
// window is gone.
engine::Routine LeaderboardsWindowControl::CountDownTime(engine::Ref<LeaderboardsWindowControl> window) {
    while (window) {
        window->SetTime(MultiplayerState::remainingLeagueTime());
        if (MultiplayerState::remainingLeagueTime() > TickingSeconds)
            co_return;
        co_await engine::RealSeconds(1);
    }
}

void LeaderboardsWindowControl::SetTime(std::int32_t secondsToReset) {
    if (!seasonEndsLabel)
        return;
    // The finished line is passed as an argument of the "empty" text, since it is put together
    // here and has no key of its own.
    seasonEndsLabel->SetText("empty", {Velmoran::TextUtility::ToUpper(BoardsLocalized("SessionEndsText")) + " " +
                                       Velmoran::TextUtility::ToUpper(QORVXUtil::SecondsToTimeString(secondsToReset))});
}

// Tab faces.

void LeaderboardsWindowControl::SetActiveTab(BettingRankingType rankingType) {
    // All four frames are recoloured on each call, so the tab that was active before is dimmed in
    // the same pass. A frame that is not set is skipped.
    const std::pair<engine::Ref<engine::Image>, BettingRankingType> frames[] = {
        {worldFrame, BettingRankingType::World},
        {countryFrame, BettingRankingType::Country},
        {leagueFrame, BettingRankingType::League},
        {friendsFrame, BettingRankingType::Friends},
    };
    for (const auto& [frame, type] : frames)
        if (frame)
            frame->SetColor(type == rankingType ? activeTabColor : inactiveTabColor);
}

void LeaderboardsWindowControl::Describe(engine::TypeBuilder<LeaderboardsWindowControl>& type) {
    using W = LeaderboardsWindowControl;
    type.Name("QORVX.LeaderboardsWindowControl");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("leaderboardsList", &W::leaderboardsList)
        .Field("userPanel", &W::userPanel)
        .Field("seasonEndsLabel", &W::seasonEndsLabel)
        .Field("loading", &W::loading)
        .Field("loadingIcon", &W::loadingIcon)
        .Field("connectionError", &W::connectionError)
        .Field("worldFrame", &W::worldFrame)
        .Field("countryFrame", &W::countryFrame)
        .Field("leagueFrame", &W::leagueFrame)
        .Field("friendsFrame", &W::friendsFrame)
        .Field("activeTabColor", &W::activeTabColor)
        .Field("inactiveTabColor", &W::inactiveTabColor)
        .Field("currentRankingType", &W::currentRankingType)
        .Field("leaderboardsRewardRangeIndicators", &W::leaderboardsRewardRangeIndicators)
        .Field("clearRankingsOnDisable", &W::clearRankingsOnDisable);
    type.Command("WorldButton", &W::WorldButton)
        .Command("CountryButton", &W::CountryButton)
        .Command("LeagueButton", &W::LeagueButton)
        .Command("FriendsButton", &W::FriendsButton)
        .Command("RefreshButton", &W::RefreshButton)
        .Command("InfoButton", &W::InfoButton);
}

// The game's face.

void LeaderboardsWindowControlExtension::SetActiveTab(BettingRankingType rankingType) {
    // This replaces the base version without calling it, so the frame colours are not touched
    // here. It runs on every request for a tab, including the one made on opening, so the league
    // heading below is brought up to date each time.
    const std::tuple<engine::Ref<engine::Image>, engine::Ref<Velmoran::UI::Label>, BettingRankingType> tabs[] = {
        {worldActiveImage, worldLabel, BettingRankingType::World},
        {countryActiveImage, countryLabel, BettingRankingType::Country},
        {leagueActiveImage, leagueLabel, BettingRankingType::League},
        {friendsActiveImage, friendsLabel, BettingRankingType::Friends},
    };
    for (const auto& [image, label, type] : tabs) {
        if (image)
            image->SetEnabled(type == rankingType);
        if (label)
            label->SetColor(type == rankingType ? fontActiveColor : fontInactiveColor);
    }

    // The server's league index may lie beyond the configured leagues (a shorter list shipped, or a new league on
    // the server): the heading then names no league rather than a wrong one.
    const auto& leagues = Betting::Config().leagues;
    const int index = PlayerProfile::league();
    const League* league = nullptr;
    // With 5 configured leagues, indexes 0 to 4 are looked up, while -1 or 5 leaves the league
    // null. A null entry in the list ends the same way.
    if (leagues && index >= 0 && index < static_cast<int>(leagues->size()))
        league = (*leagues)[static_cast<std::size_t>(index)].get();
    if (currentLeague)
        currentLeague->SetTextDirectly(league ? BoardsLocalized(league->leagueName) : std::string());
    if (currentLeagueBadge) {
        // Without a badge picture the image is also switched off, so that it does not stand there
        // blank.
        currentLeagueBadge->SetSprite(league ? league->leagueBadge : nullptr);
        currentLeagueBadge->SetEnabled(league && league->leagueBadge);
    }
}

// The base class describes its own fields and the button commands, so only the fields added by
// this class are listed.
void LeaderboardsWindowControlExtension::Describe(engine::TypeBuilder<LeaderboardsWindowControlExtension>& type) {
    using W = LeaderboardsWindowControlExtension;
    type.Name("QORVX.LeaderboardsWindowControlExtension");
    type.Base<LeaderboardsWindowControl>();
    type.Field("worldActiveImage", &W::worldActiveImage)
        .Field("leagueActiveImage", &W::leagueActiveImage)
        .Field("countryActiveImage", &W::countryActiveImage)
        .Field("fontActiveColor", &W::fontActiveColor)
        .Field("fontInactiveColor", &W::fontInactiveColor)
        .Field("worldLabel", &W::worldLabel)
        .Field("countryLabel", &W::countryLabel)
        .Field("leagueLabel", &W::leagueLabel)
        .Field("friendsActiveImage", &W::friendsActiveImage)
        .Field("friendsLabel", &W::friendsLabel)
        .Field("currentLeague", &W::currentLeague)
        .Field("currentLeagueBadge", &W::currentLeagueBadge);
}

} // namespace QORVX
