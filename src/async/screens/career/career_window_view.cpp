/*
 * Runs the ranking view that leaderboard screens embed: its tabs, rows, popups, error state and
 * reset clock. It does not fetch rankings itself: `Reload` and the tabs ask the
 * `ChallengeModeScreenControl` on the same object, while methods such as `ShowRankings`,
 * `ShowEmpty` and `DisplayError` put an outcome on screen. Rows go to a scrollable list, paged or
 * plain, or to a fixed set of panels when no list is laid out. Nothing is loaded until `Show` has
 * supplied a category. Routines drive the clocks and the wait for a connection, and disabling the
 * view stops them.
 */
#include "async/screens/career/career_window_view.h"

#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_requests.h"
#include "async/client/qorvx_util.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "async/screens/career/ranking_panel_base.h"
#include "async/screens/common/sound_manager.h"
#include "async/screens/profile/country_flag_manager.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "platform/social_sharing.h"
#include "progression/live/features.h"
#include "ui/controls/label.h"
#include "ui/lists/async_scrollable_list.h"
#include "ui/lists/scrollable_list.h"

#include <algorithm>

namespace QORVX {

namespace {

constexpr engine::Color dimmed{0.7f, 0.7f, 0.7f, 0.7f};
constexpr std::string_view timeColourOpen = "<color=#E1383FFF>";
constexpr std::string_view timeColourClose = "</color>";

// Layouts may leave widgets out, so a missing object is skipped here and callers need no test of
// their own.
void Reveal(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

void Recolour(const engine::Ref<engine::Image>& image, const engine::Color& colour) {
    if (image)
        image->SetColor(colour);
}

bool OnlineNow() {
    return holdvane::platform::ISocialSharing::Shared().IsInternetReachable();
}

/// Every view alive, for the refresh of all visible ones.
std::vector<engine::Ref<CareerWindowView>>& Views() {
    // Entries of destroyed views read as empty, so users of the list test each one; `OnCreate`
    // removes them.
    static std::vector<engine::Ref<CareerWindowView>> views;
    return views;
}

/// The index of the player's row in `rows`, -1 when he is not among them.
int IndexOfPlayer(const std::vector<Ranking>& rows) {
    // Without this test an absent player id would equal the absent id of a row, and a stranger's
    // row would be taken for the player's.
    const auto player = QORVXRequests::playerID();
    if (!player)
        return -1;
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Ranking& row) { return row.id == player; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

} // namespace

void LoadingSpinner::OnFrame() {
    // Scaling by the frame's time keeps the turning rate independent of the frame rate.
    GetTransform().Rotate(engine::Vector3{0, 0, 1}, -speed * engine::Time::Delta());
}

void LoadingSpinner::Describe(engine::TypeBuilder<LoadingSpinner>& type) {
    type.Name("QORVX.LoadingSpinner");
    type.Base<engine::Component>();
    type.Field("speed", &LoadingSpinner::speed);
}

// Changes only the look. It does not run `buttonClicked`, so the view can mark a tab without
// starting a load.
void CareerTab::SetActive(bool enabled) {
    if (selectedTab)
        selectedTab->Object().SetActive(enabled);
    if (unselectedTab)
        unselectedTab->Object().SetActive(!enabled);
    if (text)
        text->SetColor(enabled ? activeTextColor : inactiveTextColor);
}

// The active state of the selected picture is the tab's only record of being selected, so a tab
// without that picture never counts as selected.
bool CareerTab::IsSelected() const {
    return selectedTab && selectedTab->Object().ActiveSelf();
}

void CareerTab::ButtonClicked() {
    // Tested before the callback, because the callback selects this tab and the test would then
    // fail even on a real change. A click on the selected tab is silent but still runs the
    // callback.
    if (!IsSelected())
        SoundManager::ButtonSound();
    if (buttonClicked)
        buttonClicked();
}

void CareerTab::Describe(engine::TypeBuilder<CareerTab>& type) {
    type.Name("QORVX.CareerTab");
    type.Base<engine::Component>();
    type.Field("text", &CareerTab::text)
        .Field("selectedTab", &CareerTab::selectedTab)
        .Field("unselectedTab", &CareerTab::unselectedTab)
        .Field("inactiveTextColor", &CareerTab::inactiveTextColor)
        .Field("activeTextColor", &CareerTab::activeTextColor);
    type.Command("ButtonClicked", &CareerTab::ButtonClicked);
}

// A controller laid out on the object is preferred; one is added only when there is none. The
// result is cached, so callers get a valid reference without caring which case applied.
ChallengeModeScreenControl& CareerWindowView::control() {
    if (!_control)
        _control = GetComponent<ChallengeModeScreenControl>();
    if (!_control)
        _control = Object().AddComponent<ChallengeModeScreenControl>();
    return *_control;
}

void CareerWindowView::OnCreate() {
    auto& views = Views();
    // Clearing out destroyed views here keeps the shared list from growing with each window that
    // is opened and closed.
    std::erase_if(views, [](const auto& view) { return !view; });
    views.push_back(engine::Ref<CareerWindowView>(this));
    Initialize();
    if (!carrerRankingsList) {
        CreateStaticRows();
        // The copies are created active, so they are hidden until there are rankings to put in
        // them.
        ShowStaticRankings(false, nullptr, std::nullopt);
    } else {
        // Subscribing and then testing covers both orders: a list that was set up before this view
        // has already raised its event and will not tell it again.
        carrerRankingsList->Initialized.Add(&listener, [this] { OnListInitialized(); });
        if (carrerRankingsList->Initiated())
            OnListInitialized();
    }
}

void CareerWindowView::Initialize() {
    // A repeated call must not adjust the ranking mode or hook up the tabs a second time.
    if (isInitialized)
        return;
    const std::array<std::pair<engine::Ref<CareerTab>*, ChallengeRankingFilter>, 4> tabs{{
        {&globalTab, ChallengeRankingFilter::Global},
        {&countryTab, ChallengeRankingFilter::Country},
        {&friendsTab, ChallengeRankingFilter::Friends},
        {&leagueTab, ChallengeRankingFilter::League},
    }};
    // `tab` points at the member reference, so a tab that is not laid out is skipped. The lambda
    // copies its filter because the table is local and gone by the time a button is pressed.
    for (const auto& [tab, tabFilter] : tabs)
        if (*tab)
            (*tab)->Init([this, filter = tabFilter] { SetActiveRanking(filter); });
    isInitialized = true;
    // `top3` only narrows a full list; any other mode set in the layout is kept.
    if (top3 && rankingMode == ChallengeModeScreenControl::RankingMode::FullList)
        rankingMode = ChallengeModeScreenControl::RankingMode::Top3;
}

void CareerWindowView::CreateStaticRows() {
    if (!rankingPanel)
        return;
    // Taken by reference because each entry is replaced: the placeholder lends its place and
    // becomes the parent, and from then on the list refers to the copy. Hiding a row therefore
    // leaves the placeholder itself alone.
    for (auto& placeholder : staticRankingList) {
        if (!placeholder)
            continue;
        engine::SceneObject& copy =
            engine::Instantiate(*rankingPanel, {.parent = &placeholder->GetTransform(),
                                                .position = placeholder->GetTransform().Position(),
                                                .rotation = engine::Quaternion{},
                                                .active = true});
        placeholder = copy;
    }
}

// Called only when there is a list, hence no test for it. Elements without a
// `ChallengeRankingPanel` are passed over.
void CareerWindowView::OnListInitialized() {
    for (const auto& element : carrerRankingsList->Elements())
        if (element)
            if (auto row = element->GetComponent<ChallengeRankingPanel>())
                row->control = control();
}

// `Show` relies on this reload when it sets a category on an inactive view.
void CareerWindowView::OnEnable() {
    Reload();
}

// An inactive view keeps no clock and no connection check running. `SetHeader` starts the clocks
// afresh, and `Reload` runs on the next enable anyway.
void CareerWindowView::OnDisable() {
    StopRoutine("Timer");
    StopRoutine("CountDownTime");
    StopRoutine("WaitForInternetConnection");
}

void CareerWindowView::Reload() {
    if (!holdvane::Features::State(holdvane::Features::QORVXID)) {
        DisplayError(true);
        return;
    }
    // Cleared before the category is tested, so a view that is enabled ahead of its first `Show`
    // is blank rather than in error.
    DisplayError(false);
    control().SetRefreshFlags();
    if (!_category)
        return;
    if (additive)
        rankingType = ChallengeRankingType::HighscoreAdditive;
    control().Display(*this, rankingType, rankingMode, league);
}

void CareerWindowView::Show(const std::string& shownCategory) {
    std::string wanted = shownCategory;
    // The prefix goes on before the comparison below: in additive mode "open" becomes
    // "additive_open", and asking for "open" again matches the stored name and does not reload.
    if (rankingType == ChallengeRankingType::HighscoreAdditive)
        wanted = "additive_" + wanted;
    if (_category != wanted) {
        _category = wanted;
        // An inactive view is left to `OnEnable`, which reloads once the object is activated
        // below. Reloading here as well would ask for the same ranking twice.
        if (IsActiveAndEnabled())
            Reload();
    }
    Object().SetActive(true);
    // Repeats the current tab so that `TabSelected` is raised on each `Show`, even when the
    // category has not changed.
    SetActiveTab(filter);
}

// Marks the tab and tells the listeners but loads nothing; `SetActiveRanking` adds the request.
void CareerWindowView::SetActiveTab(ChallengeRankingFilter tab) {
    filter = tab;
    if (globalTab)
        globalTab->SetActive(tab == ChallengeRankingFilter::Global);
    if (countryTab)
        countryTab->SetActive(tab == ChallengeRankingFilter::Country);
    if (friendsTab)
        friendsTab->SetActive(tab == ChallengeRankingFilter::Friends);
    if (leagueTab)
        leagueTab->SetActive(tab == ChallengeRankingFilter::League);
    // Raised last, so listeners find `filter` and the tabs already up to date.
    TabSelected.Raise(tab);
}

void CareerWindowView::SetActiveRanking(ChallengeRankingFilter tab) {
    SetActiveTab(tab);
    // Before the first category there is nothing to load; the controller serves the view from `Show` on.
    if (control().careerWindowView())
        control().GetChallenges(tab, rankingMode);
}

void CareerWindowView::RefreshButton() {
    // Offline the press does nothing and the rows on screen stay. Online it reloads every active
    // view, not only this one.
    if (OnlineNow())
        RefreshAllVisibleLeaderboards();
}

void CareerWindowView::InviteButton() {
    control().InviteFriends();
}

void CareerWindowView::InviteAFriendButton() {
    control().InviteFriends();
}

void CareerWindowView::LoginToFBButton() {
    control().LoginToFB();
}

void CareerWindowView::ShowLoginPopup() {
    Reveal(loginPopup, true);
    Reveal(labels, false);
    // Has to follow the change above, because it reads the popup's active state.
    RefreshEmptyView();
}

void CareerWindowView::SinglePlayerButton() {
    // Acts only from the ranking state, so a second press is ignored; `RankingsButton` is the
    // mirror image.
    if (leaderboardWindowState != LeaderboardWindowState::Ranking)
        return;
    leaderboardWindowState = LeaderboardWindowState::SinglePlayer;
    ApplySingleLook();
}

void CareerWindowView::RankingsButton() {
    if (leaderboardWindowState != LeaderboardWindowState::SinglePlayer)
        return;
    leaderboardWindowState = LeaderboardWindowState::Ranking;
    ApplyRankingLook();
}

void CareerWindowView::Hide() {
    Object().SetActive(false);
}

void CareerWindowView::ShowSingle() {
    Object().SetActive(true);
    ApplySingleLook();
}

void CareerWindowView::ApplyRankingLook() {
    // Without a single-player page there is nothing to switch between, so the popups, both button
    // colours and the play button stay as laid out. `PrepareRankingDisplay` comes through here for
    // each ranking it prepares.
    if (!singlePopup)
        return;
    Reveal(rankingPopup, true);
    Reveal(singlePopup, false);
    Recolour(rankingButtonImage, engine::Color{1, 1, 1, 1});
    Recolour(singleButtonImage, dimmed);
    Reveal(playButton, true);
}

void CareerWindowView::ApplySingleLook() {
    Reveal(rankingPopup, false);
    Reveal(singlePopup, true);
    Recolour(rankingButtonImage, dimmed);
    Recolour(singleButtonImage, engine::Color{1, 1, 1, 1});
    Reveal(playButton, false);
}

void CareerWindowView::SetColorScheme(const std::string& name) {
    const auto scheme =
        std::find_if(schemes.begin(), schemes.end(), [&](const ModeColorScheme& each) { return each.key == name; });
    // An unknown name keeps the current colours. If two schemes share a key, the first one is
    // used.
    if (scheme == schemes.end())
        return;
    for (const auto& image : colorBkgImages)
        Recolour(image, scheme->colorBkg);
    for (const auto& image : colorActiveImages)
        Recolour(image, scheme->colorActive);
    for (const auto& image : colorListImages)
        Recolour(image, scheme->colorList);
}

void CareerWindowView::SetHighscore(float score) {
    if (!myRanking)
        return;
    // The row is built from the local profile rather than from a ranking answer, so no rank is
    // filled in.
    Ranking row;
    row.nickname = PlayerProfile::myNickname();
    row.id = QORVXRequests::playerID();
    row.score = score;
    row.country = PlayerProfile::country();
    myRanking->DisplayRanking(row);
}

bool CareerWindowView::HasList() const {
    return static_cast<bool>(carrerRankingsList);
}

bool CareerWindowView::HasPagedList() const {
    // The cast of a null pointer gives null, so a view without any list answers false as well.
    return dynamic_cast<Velmoran::UI::AsyncScrollableList*>(List()) != nullptr;
}

Velmoran::UI::ScrollableList* CareerWindowView::List() const {
    return carrerRankingsList ? carrerRankingsList.Get() : nullptr;
}

void CareerWindowView::ScrollToMiddle(int index) {
    if (carrerRankingsList)
        carrerRankingsList->ScrollTo(index, true, false);
}

// The common first step of both `ShowRankings` overloads. It takes down the popups that an earlier
// answer may have left up and returns the labels to their laid-out setting, which `DisplayError`
// and `ShowLoginPopup` override.
void CareerWindowView::PrepareRankingDisplay() {
    Object().SetActive(true);
    const std::string country = PlayerProfile::country();
    for (const auto* flag : {&userFlag, &userFlag2})
        if (*flag)
            (*flag)->SetSprite(CountryFlag::CountryFlagManager::GetCountryFlag(country));
    ApplyRankingLook();
    Reveal(loginPopup, false);
    Reveal(noFriendsPopup, false);
    Reveal(inviteFriendsPopup, false);
    Reveal(labels, showLabels);
    if (versusFrame) {
        const auto& own = control().myRanking;
        const auto& opponent = control().selectedOpponent;
        // The frame sets the player against somebody else, so it stays hidden when either side is
        // unknown or when the chosen opponent is the player himself.
        versusFrame->SetActive(own && opponent && opponent->id != own->id);
    }
}

void CareerWindowView::ShowRankings(Velmoran::UI::AsyncScrollableList::IAsyncDataContainer& container,
                                    const std::vector<Ranking>& rankings, int totalRankingsCount,
                                    const std::optional<Ranking>& myRank) {
    PrepareRankingDisplay();
    auto* paged = dynamic_cast<Velmoran::UI::AsyncScrollableList*>(List());
    if (!paged || rankings.empty())
        return;
    paged->Object().SetActive(true);
    // A page may begin anywhere in the ranking. If its first row has rank 41 and the player is at
    // index 2, the list scrolls to 43; when he is not on the page, -1 is passed instead.
    const int first = rankings.front().realRank();
    paged->SetValue(container, RankingEntry::Entries(rankings), first, totalRankingsCount);
    const int player = IndexOfPlayer(rankings);
    paged->ScrollTo(player < 0 ? -1 : first + player, true, false);
    DisplayPlayerRanking(myRank);
    // Set before `RefreshEmptyView`, which reads it to keep the empty view away.
    showsRows = true;
    RefreshEmptyView();
}

void CareerWindowView::ShowRankings(const std::vector<Ranking>* rankings, const std::optional<Ranking>& myRank) {
    PrepareRankingDisplay();
    if (!carrerRankingsList) {
        ShowStaticRankings(true, rankings, myRank);
        return;
    }
    carrerRankingsList->Object().SetActive(true);
    // A null pointer and an empty ranking end alike: the list is cleared, so no rows of the
    // previous ranking remain.
    if (!rankings || rankings->empty()) {
        carrerRankingsList->Clear();
    } else {
        carrerRankingsList->SetValue(RankingEntry::Entries(*rankings));
        // This list is given the index within `rankings`, counted from 0, whereas the paged one is
        // given a position offset by the first row's rank.
        carrerRankingsList->ScrollTo(IndexOfPlayer(*rankings), true, false);
    }
    DisplayPlayerRanking(myRank);
}

void CareerWindowView::ShowEmpty() {
    if (carrerRankingsList)
        carrerRankingsList->Clear();
    else
        ShowStaticRankings(false, nullptr, std::nullopt);
    DisplayPlayerRanking(std::nullopt);
    // Lets the empty view appear, unless loading, an error or one of the popups is showing.
    showsRows = false;
    RefreshEmptyView();
}

void CareerWindowView::RefreshEmptyView() {
    if (!emptyView)
        return;
    // The state is read from the objects themselves, not from flags, so a method that shows or
    // hides one of them has to call this again afterwards. Without a category nothing has been
    // asked for yet, and the view does not claim to be empty.
    const auto shown = [](const engine::Ref<engine::SceneObject>& object) { return object && object->ActiveSelf(); };
    emptyView->SetActive(_category && !showsRows && !shown(loading) && !shown(error) && !shown(loginPopup) &&
                         !shown(noFriendsPopup));
}

void CareerWindowView::ShowStaticRankings(bool active, const std::vector<Ranking>* rankings,
                                          const std::optional<Ranking>& user) {
    // Hidden first, so rows past the end of a shorter ranking do not stay up with old players.
    for (const auto& row : staticRankingList)
        Reveal(row, false);
    if (!rankings || !active)
        return;
    std::size_t skip = 0;
    // Four rows or more leave room for the player's own only when the leader's row gives way.
    if (user && user->realRank() != 1 && rankings->size() >= 4)
        skip = 1;
    // With five rankings, four rows and the player on rank 4, `skip` is 1 and ranks 2 to 5 are
    // shown; were he the leader, it would be ranks 1 to 4. The subtraction cannot wrap, since
    // `skip` is 1 only with four rankings or more.
    const std::size_t shown = std::min(rankings->size() - skip, staticRankingList.size());
    for (std::size_t i = 0; i < shown; ++i) {
        if (!staticRankingList[i])
            continue;
        if (auto panel = staticRankingList[i]->GetComponent<RankingPanelBase>()) {
            panel->DisplayRanking((*rankings)[i + skip]);
            // The last condition matters: two absent ids compare equal, and a row without an id
            // would pass for the player's.
            if (user && panel->displayedRanking && panel->displayedRanking->id == user->id && user->id)
                SetMyPanel(*panel);
        }
    }
}

void CareerWindowView::DisplayPlayerRanking(const std::optional<Ranking>& ranking) {
    if (!anchoredUserPanel)
        return;
    // A null value tells the panel that there is no ranking, so it is passed on before the early
    // return rather than skipped.
    anchoredUserPanel->DisplayValue(ranking ? RankingEntry::Make(*ranking) : nullptr);
    if (!ranking || !carrerRankingsList)
        return;
    // The anchor is added the first time it is needed, so a layout does not have to provide it.
    auto anchor = anchoredUserPanel->GetComponent<Velmoran::UI::ScrollableListAnchor>();
    if (!anchor)
        anchor = anchoredUserPanel->Object().AddComponent<Velmoran::UI::ScrollableListAnchor>();
    // Placed by rank, the numbering that also offsets the pages of the paged list, not by the
    // index within the loaded rows.
    anchor->SetAt(*carrerRankingsList, ranking->realRank());
}

void CareerWindowView::SetMyPanel(RankingPanelBase& panel) {
    myPanel = panel;
    const auto ranks = MultiplayerStats::GetRanks(_category.value_or(""));
    // Only the world and the country ranking have a jump to show; on the friends and league tabs
    // none is passed to the panel.
    if (filter == ChallengeRankingFilter::Global)
        panel.ShowJump(ranks.globalJump);
    else if (filter == ChallengeRankingFilter::Country)
        panel.ShowJump(ranks.countryJump);
    if (versusFrame && control().myIndex() != 0)
        versusFrame->GetTransform().SetLocalPosition(panel.GetTransform().LocalPosition());
}

void CareerWindowView::ShowLoading(bool active) {
    Reveal(loading, active);
    RefreshEmptyView();
}

void CareerWindowView::DisplayError(bool active) {
    if (!error)
        return;
    error->SetActive(active);
    RefreshEmptyView();
    if (!active)
        return;
    Reveal(labels, false);
    // Only an error while offline is waited out; with a connection up, it stays until something
    // else reloads the view. The earlier wait is stopped first, so repeated errors leave a single
    // one running.
    if (!OnlineNow() && IsActiveAndEnabled()) {
        StopRoutine("WaitForInternetConnection");
        StartRoutine(WaitForInternetConnection());
    }
}

void CareerWindowView::ShowInviteFriendsPopup() {
    Reveal(inviteFriendsPopup, true);
}

void CareerWindowView::ShowNoFriendsPopup() {
    Reveal(noFriendsPopup, true);
    RefreshEmptyView();
}

void CareerWindowView::SetHeader(int secondsToReset) {
    if (!Object().ActiveInHierarchy())
        return;
    if (timeLeftText) {
        stringParams[0] = std::string(timeColourOpen) + GetFormattedTime(secondsToReset) + std::string(timeColourClose);
        timeLeftText->SetText(timeLeftKey, {stringParams[0]});
    }
    // Two clocks start from the same value. `Timer` writes the label and refreshes the ranking at
    // zero; `CountDownTime`, started by `SetTimer`, feeds the time listeners. Each is stopped
    // before it is restarted, or an old countdown would go on beside the new one.
    StopRoutine("Timer");
    if (IsActiveAndEnabled())
        StartRoutine(Timer(secondsToReset));
    SetTimer(secondsToReset);
}

void CareerWindowView::SetTimer(int secondsToReset) {
    StopRoutine("CountDownTime");
    if (IsActiveAndEnabled())
        StartRoutine(CountDownTime(secondsToReset));
    // Sends the starting value at once, because `CountDownTime` waits a second before its first
    // message.
    if (HasList())
        RaiseTimeChanged(QORVXUtil::SecondsToTimeString(secondsToReset));
}

void CareerWindowView::RaiseTimeChanged(const std::string& text) {
    TimeChanged.Raise(text);
    engine::InvokeAll(onTimeChanged, engine::Boxed::Of(text));
}

engine::Routine CareerWindowView::Timer(int seconds) {
    while (true) {
        // Tested before the first wait, so a header set with 0 seconds refreshes at once. The
        // routine then ends, and only a later `SetHeader` starts another.
        if (seconds <= 0) {
            control().ResetAndRefresh();
            co_return;
        }
        // A league's view follows the league clock while one runs. Any other ranking counts down its own answer's
        // time: a daily ranking ends with the day, not with the league's week, and one outside the leagues is not
        // reloaded every few seconds for want of a league.
        const int league = this->league ? MultiplayerState::remainingLeagueTime() : 0;
        seconds = league > 0 ? league : seconds;
        if (timeLeftText) {
            if (isUnlocalizedTime) {
                timeLeftText->SetTextDirectly(GetFullTime(seconds));
            } else {
                stringParams[0] =
                    std::string(timeColourOpen) + GetFormattedTime(seconds) + std::string(timeColourClose);
                timeLeftText->SetText(timeLeftKey, {stringParams[0]});
            }
        }
        co_await engine::Seconds(1);
        // While the league clock runs, the next pass reads it again, so `seconds` is not counted
        // down as well. Once the clock reads 0, the last value taken from it, say 1, counts down
        // to 0 and brings the refresh.
        if (league <= 0)
            --seconds;
    }
}

// Has no end of its own: it runs until `SetTimer` replaces it or `OnDisable` stops it.
engine::Routine CareerWindowView::CountDownTime(int seconds) {
    while (true) {
        co_await engine::RealSeconds(1);
        --seconds;
        RaiseTimeChanged(QORVXUtil::SecondsToTimeString(seconds));
    }
}

engine::Routine CareerWindowView::WaitForInternetConnection() {
    while (true) {
        co_await engine::RealSeconds(1);
        // One reload ends the wait. Should the connection drop again, the next `DisplayError`
        // starts a new one.
        if (OnlineNow()) {
            Reload();
            co_return;
        }
    }
}

void CareerWindowView::RefreshAllVisibleLeaderboards() {
    // Iterates over a copy: if a reload led to a new view, its `OnCreate` would change the shared
    // list and invalidate the iterators of a loop over it.
    const auto views = Views();
    for (const auto& view : views)
        if (view && view->IsActiveAndEnabled())
            view->Reload();
}

// Shows at most two units and leaves out those that are zero: 93784 seconds give "1d 2h ", 3725
// give "1h 2m " and 125 give "2m 5s". The texts that end in days, hours or minutes keep a trailing
// space.
std::string CareerWindowView::GetFormattedTime(int seconds) {
    if (seconds < 1)
        return "0s";
    const int d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    std::string text;
    if (d > 0)
        text += std::to_string(d) + "d ";
    if (h > 0)
        text += std::to_string(h) + "h ";
    if (d > 0)
        return text;
    if (m > 0)
        text += std::to_string(m) + "m ";
    if (h > 0)
        return text;
    return text + std::to_string(s) + "s";
}

std::string CareerWindowView::GetFullTime(int seconds) {
    if (seconds < 1)
        return "00:00:00:00";
    const int d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    // Hours, minutes and seconds are bounded, but the day count is not, so from ten days on it is
    // written as a plain number: 864000 seconds begin with "10:".
    return (d >= 10 ? std::to_string(d) : engine::FormatPadded(d)) + ":" + engine::FormatPadded(h) + ":" +
           engine::FormatPadded(m) + ":" + engine::FormatPadded(s);
}

void CareerWindowView::ModeColorScheme::Describe(engine::TypeBuilder<ModeColorScheme>& type) {
    type.Name("QORVX.CareerWindowView.ModeColorScheme");
    type.Field("key", &ModeColorScheme::key)
        .Field("colorBkg", &ModeColorScheme::colorBkg)
        .Field("colorActive", &ModeColorScheme::colorActive)
        .Field("colorList", &ModeColorScheme::colorList);
}

// A free function, because an enum cannot have a member `Describe` as the classes do.
void Describe(engine::TypeBuilder<CareerWindowView::LeaderboardWindowState>& type) {
    type.Name("QORVX.CareerWindowView.LeaderboardWindowState");
    type.Value("SinglePlayer", CareerWindowView::LeaderboardWindowState::SinglePlayer)
        .Value("Ranking", CareerWindowView::LeaderboardWindowState::Ranking);
}

void CareerWindowView::Describe(engine::TypeBuilder<CareerWindowView>& type) {
    type.Name("QORVX.CareerWindowView");
    type.Base<engine::Component>();
    // These are the settings and widgets of the layout. State that arises while the view runs,
    // such as `_category`, `showsRows` and `myPanel`, is not described.
    type.Field("onTimeChanged", &CareerWindowView::onTimeChanged)
        .Field("rankingMode", &CareerWindowView::rankingMode)
        .Field("additive", &CareerWindowView::additive)
        .Field("rankingType", &CareerWindowView::rankingType)
        .Field("carrerRankingsList", &CareerWindowView::carrerRankingsList)
        .Field("rankingPanel", &CareerWindowView::rankingPanel)
        .Field("staticRankingList", &CareerWindowView::staticRankingList)
        .Field("myRanking", &CareerWindowView::myRanking)
        .Field("versusFrame", &CareerWindowView::versusFrame)
        .Field("error", &CareerWindowView::error)
        .Field("loading", &CareerWindowView::loading)
        .Field("loginPopup", &CareerWindowView::loginPopup)
        .Field("noFriendsPopup", &CareerWindowView::noFriendsPopup)
        .Field("inviteFriendsPopup", &CareerWindowView::inviteFriendsPopup)
        .Field("labels", &CareerWindowView::labels)
        .Field("emptyView", &CareerWindowView::emptyView)
        .Field("singleButtonImage", &CareerWindowView::singleButtonImage)
        .Field("rankingButtonImage", &CareerWindowView::rankingButtonImage)
        .Field("singlePopup", &CareerWindowView::singlePopup)
        .Field("rankingPopup", &CareerWindowView::rankingPopup)
        .Field("playButton", &CareerWindowView::playButton)
        .Field("showLabels", &CareerWindowView::showLabels)
        .Field("userFlag", &CareerWindowView::userFlag)
        .Field("userFlag2", &CareerWindowView::userFlag2)
        .Field("filter", &CareerWindowView::filter)
        .Field("top3", &CareerWindowView::top3)
        .Field("league", &CareerWindowView::league)
        .Field("timeLeftText", &CareerWindowView::timeLeftText)
        .Field("anchoredUserPanel", &CareerWindowView::anchoredUserPanel)
        .Field("schemes", &CareerWindowView::schemes)
        .Field("isUnlocalizedTime", &CareerWindowView::isUnlocalizedTime)
        .Field("colorBkgImages", &CareerWindowView::colorBkgImages)
        .Field("colorActiveImages", &CareerWindowView::colorActiveImages)
        .Field("colorListImages", &CareerWindowView::colorListImages)
        .Field("leaderboardWindowState", &CareerWindowView::leaderboardWindowState)
        .Field("globalTab", &CareerWindowView::globalTab)
        .Field("countryTab", &CareerWindowView::countryTab)
        .Field("friendsTab", &CareerWindowView::friendsTab)
        .Field("leagueTab", &CareerWindowView::leagueTab)
        .Field("timeLeftKey", &CareerWindowView::timeLeftKey);
    // Each command name is a string of its own, so renaming a method does not change the name it
    // is bound to.
    type.Command("GlobalButton", &CareerWindowView::GlobalButton)
        .Command("CountryButton", &CareerWindowView::CountryButton)
        .Command("FriendsButton", &CareerWindowView::FriendsButton)
        .Command("LeagueButton", &CareerWindowView::LeagueButton)
        .Command("RefreshButton", &CareerWindowView::RefreshButton)
        .Command("InviteButton", &CareerWindowView::InviteButton)
        .Command("InviteAFriendButton", &CareerWindowView::InviteAFriendButton)
        .Command("LoginToFBButton", &CareerWindowView::LoginToFBButton)
        .Command("ShowLoginPopup", &CareerWindowView::ShowLoginPopup)
        .Command("SinglePlayerButton", &CareerWindowView::SinglePlayerButton)
        .Command("RankingsButton", &CareerWindowView::RankingsButton)
        .Command("BackButton", &CareerWindowView::BackButton)
        .Command("PlayButton", &CareerWindowView::PlayButton)
        .Command("Hide", &CareerWindowView::Hide);
}

} // namespace QORVX
