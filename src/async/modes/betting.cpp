/*
 * Stands between the game and the stake mode: static calls come in, events and callbacks go out.
 * Calls that open a match or a stake window first write the choice, such as game mode, bot or
 * friend, into BettingManager's static fields, and only then show the window. Windows are found by
 * their contract in the current UI service, and where one is missing nothing is shown. Outgoing
 * notices go to the game's handlers if there are any; otherwise they end in a log line, a built-in
 * window or a default answer.
 */
#include "async/client/matchmaking.h"
#include "async/client/player_profile.h"
#include "async/client/reward_manager.h"
#include "async/modes/betting_manager.h"
#include "async/modes/betting_windows.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/vanity_items_manager.h"
#include "async/screens/profile/flag_panel.h"
#include "async/screens/profile/player_profile_window_control.h"
#include "engine/core/log.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace QORVX {

namespace {

// Null without a current UI service as well as when the service has no such window, so callers
// test the result before use.
template <class T>
T* FindOfKind() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<T>() : nullptr;
}

// A contract need not derive from Window, so the cast goes sideways at run time from the interface
// to the window that implements it. A null pointer passes through the cast as null.
template <class T>
Velmoran::UI::Window* WindowOfKind() {
    return dynamic_cast<Velmoran::UI::Window*>(FindOfKind<T>());
}

/// Shows the window of that contract; false when the game supplies none.
template <class T>
bool ShowWindowOfKind() {
    Velmoran::UI::Window* window = WindowOfKind<T>();
    if (window)
        window->Show();
    return window != nullptr;
}

/// Raises a plain event, or logs that nobody handled it.
template <class Event, class... Args>
void RaiseOrLog(const Event& event, std::string_view name, const Args&... arguments) {
    if (event.HasHandlers())
        event.Raise(arguments...);
    else
        engine::LogInfo("{} not handled.", name);
}

} // namespace

// Hands out the manager's own event by reference, so a handler added through either class joins
// the same event.
engine::Event<const std::optional<std::string>&>& Betting::OpponentCustomSettingsReceived() {
    return BettingManager::OpponentSettingsReceived;
}

const std::optional<PlayerData>& Betting::opponentData() {
    return BettingManager::opponentData;
}

const std::optional<StakeLevel>& Betting::currentLevel() {
    return BettingManager::currentLevel;
}

std::optional<std::string> Betting::playerCustomSettings() {
    const Matchmaking* matchmaking = Matchmaking::Instance();
    return matchmaking ? matchmaking->playerSettings : std::nullopt;
}

void Betting::SetPlayerCustomSettings(std::optional<std::string> settings) {
    // Without a Matchmaking instance the settings are dropped and not kept for later, so they have
    // to be set once it exists. The getter answers nullopt in that case.
    if (Matchmaking* matchmaking = Matchmaking::Instance())
        matchmaking->playerSettings = std::move(settings);
}

// Writes each of the five fields, even those the caller did not choose, so that a friend or a
// first match left from an earlier call does not carry over. The window comes last, when the
// choice is complete.
void Betting::ShowStakeChooseWindow(bool forceBot, const std::optional<std::string>& gameMode) {
    BettingManager::gameMode = gameMode;
    BettingManager::forceBot = forceBot;
    BettingManager::friendToChallenge.reset();
    BettingManager::isFirstMatch = false;
    BettingManager::currentMode = BettingMode::Normal;
    ShowWindowOfKind<IChooseStakeWindow>();
}

void Betting::ShowTournamentStakeChooseWindow() {
    // Only the mode changes here; the game mode, the bot flag and the friend keep what an earlier
    // call gave them.
    BettingManager::currentMode = BettingMode::Tournament;
    ShowWindowOfKind<IChooseStakeWindow>();
}

void Betting::StartGame(const std::optional<std::string>& gameMode, const StakeLevel& stakeLevel) {
    BettingManager::gameMode = gameMode;
    BettingManager::currentMode = BettingMode::Normal;
    // Acts as if the player had tapped that stake in the window, which therefore has to exist even
    // though this method does not show it. Without it the two fields are set and no game starts.
    if (IChooseStakeWindow* window = FindOfKind<IChooseStakeWindow>())
        window->StakePanelTapped(stakeLevel, false);
}

void Betting::ShowNoStakeDrawingOpponentWindow(const std::optional<std::string>& gameMode,
                                               const std::optional<std::string>& levelId) {
    BettingManager::gameMode = gameMode;
    BettingManager::forceBot = false;
    BettingManager::friendToChallenge.reset();
    BettingManager::isFirstMatch = false;
    BettingManager::currentMode = BettingMode::Normal;
    // The level is made on the spot from the given id, so this method does not look into the
    // configured stake levels.
    BettingManager::ShowDrawingOpponentWindow(StakeLevel(true, levelId), false);
}

void Betting::StartFirstMatch(const std::optional<std::string>& gameMode, const std::optional<std::string>& levelID) {
    const auto& levels = Config().stakeLevels;
    // Needed for `front()` below, which is undefined on an empty list. Testing before the fields
    // are written leaves the manager's state as it was when there is nothing to play.
    if (!levels || levels->empty()) {
        engine::LogWarning("BettingConfig.stakeLevels not initialized or configured");
        return;
    }
    BettingManager::gameMode = gameMode;
    BettingManager::friendToChallenge.reset();
    BettingManager::forceBot = true;
    BettingManager::isFirstMatch = true;
    // With levels A and B configured, the id "B" gives B, while no id, or one for which the lookup
    // returns null, gives A. A first match can thus start without the caller knowing any level.
    const StakeLevel* level = levelID ? BettingManager::GetStakeLevelWithID(*levelID) : nullptr;
    if (IDrawingOpponentWindow* window = FindOfKind<IDrawingOpponentWindow>())
        window->Show(level ? *level : levels->front(), false, false);
}

void Betting::ShowChallengeFriendsWindow(const std::optional<std::string>& gameMode) {
    BettingManager::gameMode = gameMode;
    BettingManager::isFirstMatch = false;
    BettingManager::ShowChallengeFriendsWindow();
}

void Betting::ShowLeaderboardsWindow() {
    ShowWindowOfKind<ILeaderboardsWindow>();
}

void Betting::ShowPersonalizationWindow() {
    ShowWindowOfKind<IPersonalizationWindow>();
}

void Betting::ShowChooseFlagWindow() {
    ShowWindowOfKind<IChooseFlagWindow>();
}

void Betting::ShowLevelUpWindow() {
    ShowWindowOfKind<ILevelUpWindow>();
}

void Betting::ShowGiftsWindow() {
    ShowWindowOfKind<IGiftsWindow>();
}

void Betting::ShowDrawingOpponentWindowManually(const std::optional<std::string>& playerSettings) {
    BettingManager::ShowDrawingOpponentWindowManually(playerSettings);
}

void Betting::HideDrawingOpponentWindowManually() {
    BettingManager::HideDrawingOpponentWindowManually();
}

bool Betting::IsResultWindowShown() {
    return BettingManager::IsResultWindowShown();
}

void Betting::EnableOptionalAfterChooseStakeWindow(bool enabled) {
    BettingManager::isOptionalAfterChooseStakeWindowEnabled = enabled;
}

void Betting::SetCurrentPrestige(const std::string& prestigeID) {
    BettingManager::SetCurrentPrestige(prestigeID);
}

// The flag can tell only RageQuit::Player or RageQuit::None, and the game results go on as an
// empty `std::any`. The other overload passes both as given.
void Betting::ReportEloResult(EloWinner eloWinner, bool isRageQuit) {
    BettingManager::ReportEloResult(eloWinner, isRageQuit ? RageQuit::Player : RageQuit::None, std::any());
}

void Betting::ReportEloResult(EloWinner eloWinner, RageQuit rageQuit, const std::any& gameResults) {
    BettingManager::ReportEloResult(eloWinner, rageQuit, gameResults);
}

void Betting::ReportConnectionLost(bool returnCash) {
    BettingManager::ReportConnectionLost(returnCash);
}

void Betting::ReportTournamentResults(const TournamentPlace& playersPlace,
                                      const std::vector<TournamentResult>& topResults) {
    BettingManager::ReportTournamentResults(playersPlace, topResults);
}

void Betting::OnRealtimeConnectionFailed(std::function<void()> callback) {
    // The manager's callback brings an int that the caller's does not take, so it is dropped here.
    // The test inside allows an empty function, which would throw if it were called.
    BettingManager::OnRealtimeConnectionFailed([callback = std::move(callback)](int) {
        if (callback)
            callback();
    });
}

void Betting::SetUserAvatar(std::shared_ptr<engine::Sprite> picture) {
    // The profile gets the picture whether or not a profile window exists; an existing window is
    // only brought up to date with it.
    PlayerProfile::SetPlayerPictureManually(picture);
    if (IPlayerProfileWindow* window = FindOfKind<IPlayerProfileWindow>())
        window->SetPicture(picture);
}

void Betting::UnlockVanityItem(const std::string& groupId, int itemId) {
    VanityItemsManager::UnlockVanityItem(groupId, itemId);
}

void Betting::IntroduceVanityItem(const std::string& groupId, int itemId) {
    if (IPersonalizationWindow* window = FindOfKind<IPersonalizationWindow>())
        window->IntroduceItem(VanityItemsManager::GetVanityItem(groupId, itemId));
}

bool Betting::CheckDailyReward() {
    Velmoran::UI::Window* window = WindowOfKind<IDailySpinWindow>();
    // Both are needed, the window and a reward that is due. True therefore means that the window
    // was told to show, and CheckRewards takes this over as the start of its own result.
    if (!window || !RewardManager::IsDailyRewardAvailable())
        return false;
    window->Show();
    return true;
}

bool Betting::CheckRewards() {
    // A daily window does not end the check: the collected rewards are still looked at, so one
    // call can show both windows.
    bool shown = CheckDailyReward();
    IRewardPopupWindow* popup = FindOfKind<IRewardPopupWindow>();
    const auto rewards = RewardManager::Rewards();
    if (popup && rewards && !rewards->empty()) {
        // The configuration decides between one summed reward and the whole list; the popup has a
        // Show for each.
        if (Config().showRewardsAsSum) {
            if (const auto sum = RewardManager::GetRewardSum())
                popup->Show(*sum);
        } else {
            popup->Show(*rewards);
        }
        shown = true;
    }
    // Runs even when there was no popup to show them, so the same rewards do not come up again at
    // the next check.
    RewardManager::ClearRewards();
    return shown;
}

// Shows collected level-ups by one of two ways. A handler for the custom window gets all of them
// at once and replaces the built-in window, which gets just the first: with 4 and 5 collected, the
// handler receives both and the window 4. This method removes nothing itself;
// RemoveCollectedLevelUp is the call for that.
bool Betting::ShowLevelUpPopup() {
    const auto collected = LevelUpManager::GetAllCollectedLevelUps();
    const bool any = collected && !collected->empty();
    if (any && customLevelUpWindowRequested.HasHandlers()) {
        customLevelUpWindowRequested.Raise(*collected);
        return true;
    }
    if (!any)
        return false;
    const int level = collected->front();
    ILevelUpWindow* window = FindOfKind<ILevelUpWindow>();
    if (!window) {
        // Without a level-up window the level-up stays collected for a later look.
        engine::LogWarning("No level-up window to show level {}", level);
        return false;
    }
    std::vector<LevellingConfig::LevelUpReward> rewards;
    const auto& config = LevellingManager::levellingConfig;
    // The level is itself the index into the thresholds. With 10 entries, level 3 takes the
    // rewards of the fourth, while level 10, a negative level or a missing configuration leaves
    // the list empty and the window is shown without rewards.
    if (config && config->experienceForLevelThresholds && level >= 0 &&
        level < static_cast<int>(config->experienceForLevelThresholds->size()))
        rewards = (*config->experienceForLevelThresholds)[static_cast<std::size_t>(level)].rewards;
    window->Show(level, rewards, {});
    return true;
}

void Betting::RemoveCollectedLevelUp(int level) {
    LevelUpManager::RemoveCollectedLevelUp(level);
}

void Betting::ShowTutorialLevelUpWindow() {
    LevellingManager::ShowTutorialLevelUpWindow();
}

void Betting::OnMatchmakingDone(const std::optional<std::string>& roomId, const std::optional<std::string>& region,
                                const std::optional<std::string>& levelId, bool isRematched) {
    // A friend's challenge is paid as it is paired, before the game opens its battle.
    BettingManager::BetOnChallenge();
    RaiseOrLog(matchmakingDone, "matchmakingDone", roomId, region, levelId, isRematched);
}

void Betting::OnLevelSelected(const std::string& levelId) {
    // Written out instead of using RaiseOrLog, so that the log line can name the level nobody
    // took.
    if (levelSelected.HasHandlers())
        levelSelected.Raise(levelId);
    else
        engine::LogInfo("levelSelected not handled, levelId: {}", levelId);
}

void Betting::OnTournamentLevelSelected(const std::string& levelId) {
    if (tournamentLevelSelected.HasHandlers())
        tournamentLevelSelected.Raise(levelId);
    else
        engine::LogInfo("tournamentLevelSelected not handled, levelId: {}", levelId);
}

void Betting::OnVanityItemChanged(const std::string& groupId, int itemId) {
    if (vanityItemChanged.HasHandlers())
        vanityItemChanged.Raise(groupId, itemId);
    else
        engine::LogInfo("vanityItemSelected not handled");
}

void Betting::OnChooseStakeWindowShown() {
    RaiseOrLog(chooseStakeWindowShown, "chooseStakeWindowShown");
}

void Betting::OnDrawingOpponentWindowShown() {
    RaiseOrLog(drawingOpponentWindowShown, "drawingOpponentWindowShown");
}

void Betting::OnResultWindowShown() {
    RaiseOrLog(resultWindowShown, "resultWindowShown");
}

void Betting::OnBettingResultScreenClosed() {
    RaiseOrLog(bettingResultScreenClosed, "bettingResultScreenClosed");
}

void Betting::OnBettingClosed() {
    RaiseOrLog(bettingClosed, "bettingClosed");
}

void Betting::OnMessageChosen() {
    RaiseOrLog(messageChosen, "messageChosen");
}

void Betting::OnChooseStakeWindowClosed() {
    RaiseOrLog(chooseStakeWindowClosed, "chooseStakeWindowClosed");
}

void Betting::OnShopRequested() {
    const auto& key = Config().shopWindowKey;
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    // The configured window comes first. The event is the way out when there is no key, no UI
    // service or no window under that key, and the return after Show keeps both from happening for
    // one request.
    if (key && !key->empty() && ui) {
        if (Velmoran::UI::Window* shop = ui->GetWindow(*key)) {
            shop->Show();
            return;
        }
    }
    RaiseOrLog(shopRequested, "shopRequested");
}

void Betting::OnNoInternetPopupRequested() {
    RaiseOrLog(noInternetPopupRequested, "noInternetPopupRequested");
}

void Betting::OnAvatarChangeRequested() {
    // A handler replaces the built-in window: the personalization window opens only when nobody
    // listens. The flag request below follows the same rule with its own window.
    if (avatarChangeRequested.HasHandlers())
        avatarChangeRequested.Raise();
    else
        ShowPersonalizationWindow();
}

void Betting::OnCountryFlagChangeRequested() {
    if (countryFlagChangeRequested.HasHandlers())
        countryFlagChangeRequested.Raise();
    else
        ShowChooseFlagWindow();
}

std::shared_ptr<engine::Sprite> Betting::OnAvatarRequested(const std::string& avatarID) {
    // A callable instead of an event, because an answer is needed. When the game has set none the
    // result is null, so callers must cope with having no sprite.
    return avatarRequested ? avatarRequested(avatarID) : nullptr;
}

std::shared_ptr<engine::Sprite> Betting::OnRandomAvatarRequested() {
    return randomAvatarRequested ? randomAvatarRequested() : nullptr;
}

void Betting::OnMainItemShopRequested() {
    RaiseOrLog(mainItemShopRequested, "mainItemShopRequested");
}

void Betting::OnGetMoreStuffRequested() {
    RaiseOrLog(getMoreStuffRequested, "getMoreStuffRequested");
}

std::optional<std::string> Betting::OnGetStatisticValue(const std::string& statisticID) {
    // Nullopt stands for a game that supplies no statistics as well as for one that returns no
    // value for this id.
    return GetStatisticValueEvent ? GetStatisticValueEvent(statisticID) : std::nullopt;
}

bool Betting::OnIsBetAvailable(const std::string& levelId) {
    // A game that sets no rule of its own allows bets on every level, so the default here is true
    // and not a refusal.
    return IsBetAvailableEvent ? IsBetAvailableEvent(levelId) : true;
}

} // namespace QORVX
