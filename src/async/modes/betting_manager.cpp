/*
 * Carries a game for a stake from the choice of its level to the payment of its pot.
 * InitNewGameManually or BetOnChallenge takes the coins, the drawing window presents the opponent,
 * and one of the Report methods or OnRealtimeConnectionFailed ends the game. These steps share
 * static members, so currentLevel has to be set before a challenge can be charged or stake
 * experience awarded. A paid challenge is also noted in the device's preferences; ending the game
 * erases the note, and TellOfStakeLeftBehind picks up one that outlived its game. Steps that need
 * a window go on without it when there is none.
 */
#include "async/modes/betting_manager.h"

#include "async/client/client.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/multiplayer_state.h"
#include "async/modes/betting_boosts.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/screens/common/notice_dialog.h"
#include "data/service/data_service_interface.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/math/number_text.h"
#include "engine/resources/resources.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/localization/localized_text.h"
#include "framework/util/text_utility.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <ranges>
#include <utility>
#include <vector>

namespace QORVX {

namespace {

/// The player's own stake while a battle for it is under way, kept on the device: a game closed before the battle
/// settled leaves it there, and the next start tells him that the stake is gone.
constexpr std::string_view StakeInPlayKey = "bettingStakeInPlay";

// A stake of 0 or less deletes the note instead of storing it, and the reader takes only values
// above 0, so a missing key and "no stake" are the same thing.
void KeepStakeInPlay(std::int32_t stake) {
    engine::Preferences& preferences = engine::Preferences::Shared();
    if (stake > 0)
        preferences.SetInt(StakeInPlayKey, stake);
    else
        preferences.Delete(StakeInPlayKey);
    // Written out now rather than at exit: the note serves a game that is closed without settling,
    // and a value held only in memory would go with it.
    preferences.FlushInBackground();
}

// A named function rather than a lambda, because Init removes this listener by its address before
// adding it again.
void CollectLevelUp(int level) {
    LevelUpManager::AddCollectedLevelUp(level);
}

Velmoran::UI::UIService* StakeUI() {
    return Velmoran::UI::UIService::Current();
}

// Null without a UI service, so callers test the result before using it.
IDrawingOpponentWindow* DrawingWindow() {
    Velmoran::UI::UIService* ui = StakeUI();
    return ui ? ui->GetWindow<IDrawingOpponentWindow>() : nullptr;
}

bool StakeLevellingEnabled() {
    return Betting::Config().isLevellingEnabled;
}

// Without a chosen level there is nothing to measure the experience by, so none is given; the same
// holds while levelling is switched off.
void AddExperience(EloWinner winner) {
    if (StakeLevellingEnabled() && BettingManager::currentLevel)
        LevellingManager::AddExperience(*BettingManager::currentLevel, winner);
}

// The title goes in as a locale key. Without a dialog only a log line remains and the callback is
// not called, so nothing that must happen may depend on it.
void ShowMessage(const std::string& titleKey, const std::string& text, std::function<void(int)> callback) {
    Velmoran::UI::UIService* ui = StakeUI();
    Velmoran::UI::IMessageDialog* dialog = ui ? ui->PredefinedWindows().MessageDialog() : nullptr;
    if (!dialog) {
        engine::LogWarning("No message dialog to show {}", titleKey);
        return;
    }
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.title = titleKey;
    content.text = text;
    content.buttons = {"okText"};
    content.MoveFormerContent();
    // An empty std::function throws when called, so a missing callback goes through the overload
    // that takes none.
    if (callback)
        dialog->Show(content, std::move(callback));
    else
        dialog->Show(content);
}

void ShowWindowOf(Velmoran::UI::Window* window) {
    if (window)
        window->Show();
}

void ShowChallengeWindow() {
    Velmoran::UI::UIService* ui = StakeUI();
    // The interface has no Show of its own. The dynamic_cast crosses over to the Window side of
    // the same object and gives null when there is none, which ShowWindowOf accepts.
    ShowWindowOf(ui ? dynamic_cast<Velmoran::UI::Window*>(ui->GetWindow<IChallengeFriendsWindow>()) : nullptr);
}

void SetLoadingShown(bool shown) {
    Velmoran::UI::UIService* ui = StakeUI();
    auto* window = ui ? dynamic_cast<Velmoran::UI::Window*>(ui->PredefinedWindows().LoadingWindow()) : nullptr;
    if (!window)
        return;
    if (shown)
        window->Show();
    else
        window->Hide();
}

// Null until the plugin service exists and is initialised. ShowChallengeFriendsWindow takes null
// as "no login possible" and opens its window straight away.
Velmoran::TestPlugins::Facebook* SocialNetwork() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->IsInitialized() ? &plugins->Social().facebook : nullptr;
}

// Without an engine host there is no timer, and the call runs at once inside the caller. Callers
// therefore must finish their own preparations before they ask for the delay.
void InvokeAfterRealtime(float seconds, std::function<void()> call) {
    const auto& host = Velmoran::Core::EngineHost;
    if (!host) {
        call();
        return;
    }
    host->InvokeAfterRealtime(std::make_shared<std::function<void()>>(std::move(call)), seconds);
}

/// The login flow's listeners; static functions so that they can be removed again.
void OnSocialLoggedIn();
void OnSocialLoginFailed() {
    BettingManager::LoginFailed();
}

// Either outcome of a login removes both listeners. One left behind would react to a later login
// that has nothing to do with a challenge.
void UnsubscribeLogin() {
    Client::FBLoggedIn.RemoveStatic(&OnSocialLoggedIn);
    if (auto* social = SocialNetwork())
        social->LoginFail.RemoveStatic(&OnSocialLoginFailed);
}

void OnSocialLoggedIn() {
    UnsubscribeLogin();
    // The loading window stays up for these 2.5 seconds and is hidden before the challenge window
    // appears, so the two do not overlap.
    InvokeAfterRealtime(2.5f, [] {
        SetLoadingShown(false);
        ShowChallengeWindow();
    });
}

Velmoran::IDataService::ContainerKey StakeContainer() {
    return Velmoran::IDataService::ContainerKey(Betting::DataContainerKey());
}

} // namespace

void BettingManager::Init() {
    // Without a configuration yet the settings are read on first use, so that they are not fixed at the defaults.
    if (Velmoran::Core::Config) {
        // Comes before the levelling check, since isLevellingEnabled is itself one of the settings
        // that this call reads.
        LoadConfig();
        if (Betting::Config().isLevellingEnabled)
            LevellingManager::LoadConfig();
    }
    // Once however often the client starts: each level-up is collected once.
    LevellingManager::leveledUp.RemoveStatic(&CollectLevelUp);
    LevellingManager::leveledUp.AddStatic(&CollectLevelUp);
    BettingBoosts::ResetBoosts();
}

const BettingConfig& BettingManager::bettingConfig() {
    return Betting::Config();
}

void BettingManager::SetBettingConfig(std::shared_ptr<BettingConfig> config) {
    Betting::SetConfig(std::move(config));
}

void BettingManager::LoadConfig() {
    // The cache is emptied first; otherwise the Config() call below would answer with the old
    // settings instead of reading them anew.
    Betting::Reset();
    const BettingConfig& config = Betting::Config();
    if (config.stakeLevels) {
        // The sprites are written into the cached configuration itself, hence the const_cast.
        // Filling a copy would leave later readers of the levels without pictures.
        for (StakeLevel& level : const_cast<BettingConfig&>(config).stakeLevels.value()) {
            // Path and name are joined with nothing between them, so the path has to bring its own
            // separator: "stakes/" and "gold" load "stakes/gold". A level without a picture name
            // is passed over.
            if (!level.levelPictureName.empty())
                level.levelSprite = engine::Resources::Load<engine::Sprite>(config.levelPicturesPath.value_or("") +
                                                                            level.levelPictureName);
        }
    }
    ResourcesManager::LoadResources();
}

// A configuration without levels gets an empty list here, so that there is something to refer to.
// The reference, and the pointers that the two lookups below return, lie inside the configuration
// cached now; do not keep them across LoadConfig or SetBettingConfig.
std::vector<StakeLevel>& BettingManager::stakeLevels() {
    auto& config = const_cast<BettingConfig&>(Betting::Config());
    if (!config.stakeLevels)
        config.stakeLevels.emplace();
    return *config.stakeLevels;
}

// With duplicate ids the first level in the list wins. Null means that the id is unknown.
StakeLevel* BettingManager::GetStakeLevelWithID(const std::string& id) {
    auto& levels = stakeLevels();
    const auto found = std::ranges::find(levels, id, &StakeLevel::levelId);
    return found == levels.end() ? nullptr : &*found;
}

StakeLevel* BettingManager::GetStakeLevelWithName(const std::string& name) {
    auto& levels = stakeLevels();
    const auto found = std::ranges::find(levels, name, &StakeLevel::levelName);
    return found == levels.end() ? nullptr : &*found;
}

// An empty text stands both for "none chosen yet" and for "no data service".
std::string BettingManager::currentPrestige() {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return {};
    const auto property = data->GetProperty<std::string>("currentPrestige", std::string(), StakeContainer());
    return property ? property->Value() : std::string();
}

// Sets the property only and asks for no save here. Without a data service the choice is dropped.
void BettingManager::SetCurrentPrestige(const std::string& prestigeID) {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return;
    if (const auto property = data->GetProperty<std::string>("currentPrestige", std::string(), StakeContainer()))
        property->SetValue(prestigeID);
}

void BettingManager::SetOpponentSettings(std::optional<std::string> settings) {
    // Stored before the event is raised, so a listener that calls opponentSettings() finds the new
    // value.
    storedOpponentSettings = std::move(settings);
    OpponentSettingsReceived.Raise(storedOpponentSettings);
}

// A tournament skips the balance check and the payment but still sets currentLevel, from which its
// experience is later worked out.
bool BettingManager::InitNewGameManually(const std::string& levelId, bool tournamentMode) {
    const StakeLevel* level = GetStakeLevelWithID(levelId);
    if (!level)
        return false;
    if (tournamentMode) {
        currentLevel = *level;
        Betting::OnTournamentLevelSelected(levelId);
        return true;
    }
    // The stake is taken outright, free first stake or not, so the balance alone decides; a game that it does not
    // cover is not arranged at all.
    const std::int32_t stake = level->currentStakeAmount();
    const std::int64_t coins = BettingCoinsManager::coins();
    // The stake may use up the balance exactly: with a stake of 500, a player with 500 coins plays
    // on and one with 499 is refused.
    if (coins < stake) {
        engine::LogInfo("A game on the stake level {} for {} coins is refused: the player has {}", levelId, stake,
                        coins);
        ShowNotice("NotEnoughCoinsTitle", "notEnoughCoinsForStakeText",
                   {engine::FormatGrouped(stake), engine::FormatGrouped(coins)});
        return false;
    }
    // A copy of the level: an amount that UpdateStakes writes into the list afterwards does not
    // reach the game already arranged.
    currentLevel = *level;
    // Taken before the announcement, so whatever reacts to the chosen level already finds the
    // reduced balance.
    BettingCoinsManager::TakeCoins(stake);
    Betting::OnLevelSelected(levelId);
    return true;
}

void BettingManager::ShowDrawingOpponentWindow(const StakeLevel& selectedLevel, bool isInvitationAccepted) {
    const auto& optionalKey = Betting::Config().optionalAfterChooseStakeWindowKey;
    // The optional window comes between the choice of a stake and the drawing, so it is dropped
    // before the drawing window is shown. Both the switch and a configured key are needed for
    // that.
    if (isOptionalAfterChooseStakeWindowEnabled && optionalKey && !optionalKey->empty()) {
        if (Velmoran::UI::UIService* ui = StakeUI())
            if (Velmoran::UI::Window* window = ui->GetWindow(*optionalKey))
                window->Drop();
    }
    if (IDrawingOpponentWindow* window = DrawingWindow())
        window->Show(selectedLevel, isInvitationAccepted, false);
}

void BettingManager::SetDrawingOpponentWindowToBeShownLater(const StakeLevel& selectedLevel,
                                                            bool isInvitationAccepted) {
    // The level is captured by value, because the caller's object may be gone by the time the
    // action runs. There is room for one action only: a second call replaces the first.
    showSetDrawingOpponentWindowAction = [selectedLevel, isInvitationAccepted] {
        ShowDrawingOpponentWindow(selectedLevel, isInvitationAccepted);
    };
}

// The player's settings reach the window before the deferred action shows it. Without a deferred
// action only the settings are passed on.
void BettingManager::ShowDrawingOpponentWindowManually(const std::optional<std::string>& playerSettings) {
    Betting::SetPlayerCustomSettings(playerSettings);
    if (IDrawingOpponentWindow* window = DrawingWindow())
        window->SetCustomPlayerSettings(playerSettings);
    // The action is taken out and the member emptied before it runs, so it runs once, and an
    // action that defers another window does not have that one wiped. The explicit nullptr is
    // needed because a moved-from std::function is left in an unspecified state.
    if (auto action = std::move(showSetDrawingOpponentWindowAction)) {
        showSetDrawingOpponentWindowAction = nullptr;
        action();
    }
}

void BettingManager::OnDrawingOpponentEffectsFinished() {
    Betting::OnDrawingOpponentEffectsFinished();
}

// The result state alone is not enough: the window also has to be enabled. That question belongs
// to its Window side, hence the cast.
bool BettingManager::IsResultWindowShown() {
    IDrawingOpponentWindow* window = DrawingWindow();
    const auto* asWindow = dynamic_cast<const Velmoran::UI::Window*>(window);
    return window && asWindow && asWindow->IsEnabled() && window->isResultState();
}

void BettingManager::LeaveBetting() {
    if (Velmoran::UI::UIService* ui = StakeUI())
        ui->DropWindowsFromGroup(std::string(windowGroup));
}

void BettingManager::WaitFrameAndHideFocusedWindow() {
    // Two waits of 0.35 seconds, one after the other, make about 0.7 seconds. Without an engine
    // host both fall away and the close is announced within this call.
    InvokeAfterRealtime(0.35f, [] { InvokeAfterRealtime(0.35f, [] { Betting::OnBettingClosed(); }); });
}

void BettingManager::BetOnChallenge() {
    // Read before the flag is cleared on the next line. An accepted invitation counts for one
    // pairing only, and it is used up even when the checks below end the call.
    const bool challenge = friendToChallenge.has_value() || isInvitationAccepted;
    isInvitationAccepted = false;
    // The last check keeps a repeated pairing from charging the stake twice for one battle.
    if (!challenge || !currentLevel || currentLevel->isNoStakeLevel || isStakeBattle)
        return;
    // Both friends put up the stake; a free first stake would leave one of them nothing to lose.
    BettingCoinsManager::CancelFreeBet();
    // The challenge was refused before it went out without the stake; coins spent since then leave the battle
    // without one for this player rather than his balance below zero.
    isStakeBattle = BettingCoinsManager::BetMoney(currentLevel->currentStakeAmount(), currentLevel->tax);
    // Only a paid stake is noted. A pot of 180 is noted as 90, the player's half.
    if (isStakeBattle)
        KeepStakeInPlay(BettingCoinsManager::stakedMoney / 2);
}

bool BettingManager::SettleStakeBattle(EloWinner eloWinner, RageQuit rageQuit) {
    if (!isStakeBattle)
        return false;
    // Cleared before the report, so that a second end of the same battle finds nothing left to
    // settle.
    isStakeBattle = false;
    ReportEloResult(eloWinner, rageQuit, std::any());
    return true;
}

void BettingManager::ReportEloResult(EloWinner eloWinner, RageQuit rageQuit, const std::any& gameResults) {
    // Erased first: from here on the battle counts as settled, and the next start must not
    // announce its stake as lost.
    KeepStakeInPlay(0);
    AddExperience(eloWinner);
    // The pot holds both stakes; the player's own is half of it.
    const std::int32_t stake = BettingCoinsManager::stakedMoney / 2;
    std::string winner;
    // Each outcome settles the pot, then the statistics, and names the winner for the server.
    // Anything other than the two named winners is handled as a draw.
    switch (eloWinner) {
    case EloWinner::Opponent:
        BettingCoinsManager::LoseBetMoney();
        BettingStatistics::Lose();
        winner = "opponent";
        break;
    case EloWinner::Player:
        BettingCoinsManager::WinBetMoney();
        BettingStatistics::Win();
        winner = "player";
        break;
    default:
        BettingCoinsManager::TakeBackPlayersBet();
        // The argument makes a draw end a run of wins as well as a run of losses.
        BettingStatistics::Draw(true);
        winner = "draw";
        break;
    }
    // Without a client the server hears nothing of the game, but the coins and statistics settled
    // above stand.
    if (Client* client = Client::Instance())
        client->ReportEloResultRequest(MultiplayerState::manualEloRankingOpponent, winner);
    MatchmakingManager::ReportResult();
    // The player's own leave ends here without a result window; the other ends go on to show one.
    if (rageQuit == RageQuit::Player) {
        MatchmakingManager::CancelBattle();
        // Who leaves a battle for a stake loses it, by whatever button he left; no end screen tells him so, and the
        // menu that he goes back to does, once it is up.
        if (eloWinner == EloWinner::Opponent && stake > 0)
            stakeLeftBehind = stake;
        return;
    }
    if (IDrawingOpponentWindow* window = DrawingWindow())
        window->Show(eloWinner, std::nullopt, rageQuit, gameResults);
}

// The outcome is a draw when the cash comes back and a win of the opponent otherwise. It decides
// the experience and what the window shows; unlike ReportEloResult, this adds nothing to the
// statistics and sends no result to the server.
void BettingManager::ReportConnectionLost(bool returnCash) {
    KeepStakeInPlay(0);
    if (returnCash)
        BettingCoinsManager::TakeBackPlayersBet();
    const EloWinner winner = returnCash ? EloWinner::Draw : EloWinner::Opponent;
    AddExperience(winner);
    if (IDrawingOpponentWindow* window = DrawingWindow()) {
        // The window may still be loading when the connection goes, so that is ended before the
        // result is shown.
        window->StopLoading();
        window->Show(winner, std::nullopt, RageQuit::ConnectionLost, std::any());
    }
}

void BettingManager::ReportTournamentResults(const TournamentPlace& playersPlace,
                                             const std::vector<TournamentResult>& results) {
    // A place within the length of the result list counts as a win: with three results, place 3
    // wins and place 4 loses. Only experience and statistics change here, no coins.
    if (static_cast<std::int64_t>(results.size()) >= playersPlace.place) {
        AddExperience(EloWinner::Player);
        BettingStatistics::Win();
    } else {
        BettingStatistics::Lose();
        AddExperience(EloWinner::Opponent);
    }
}

// The game never took place, so half of the pot returns and neither experience nor statistics
// change. The coins are settled before the message, whose callback may lead on to another game.
void BettingManager::OnRealtimeConnectionFailed(std::function<void(int)> callback) {
    KeepStakeInPlay(0);
    BettingCoinsManager::TakeBackPlayersBet();
    MatchmakingManager::CancelBattle();
    ShowMessage("RealtimeFailedTitle", "RealtimeFailedText", std::move(callback));
}

void BettingManager::ShowChallengeFriendsWindow() {
    Velmoran::TestPlugins::Facebook* social = SocialNetwork();
    if (!social || social->IsLoggedIn()) {
        ShowChallengeWindow();
        return;
    }
    SetLoadingShown(true);
    // Removing the listeners before adding them keeps a repeated request from registering them
    // twice. Both have to be in place before Login is called, since its answer may come at any
    // time after.
    UnsubscribeLogin();
    social->LoginFail.AddStatic(&OnSocialLoginFailed);
    Client::FBLoggedIn.AddStatic(&OnSocialLoggedIn);
    social->Login();
}

void BettingManager::LoginSuccessful() {
    UnsubscribeLogin();
    // The challenge window follows 0.16 seconds after the loading window is hidden, about 2.66
    // seconds after the login.
    InvokeAfterRealtime(2.5f, [] {
        SetLoadingShown(false);
        InvokeAfterRealtime(0.16f, [] { ShowChallengeWindow(); });
    });
}

void BettingManager::LoginFailed() {
    UnsubscribeLogin();
    SetLoadingShown(false);
    ShowMessage("oopsieMessage", "Login failed", {});
}

bool BettingManager::TellOfStakeLeftBehind() {
    // A stake still in play when this game started is one whose battle the last game never settled: it was closed
    // in the middle, which loses the stake as leaving does.
    if (!std::exchange(lastGameLooked, true) && !isStakeBattle) {
        engine::Preferences& preferences = engine::Preferences::Shared();
        if (const int kept = preferences.GetInt(StakeInPlayKey, 0); kept > 0) {
            engine::LogInfo("The last game was closed during a battle for a stake of {} coins", kept);
            stakeLeftBehind = kept;
            // The stake now lives in stakeLeftBehind, so the note goes; otherwise the next start
            // would tell of it again.
            KeepStakeInPlay(0);
        }
    }
    if (!stakeLeftBehind)
        return false;
    // Emptied as it is read, so that each loss is told once.
    const std::int32_t stake = *std::exchange(stakeLeftBehind, std::nullopt);
    ShowNotice("coinsLostTitle", "coinsLostText", {Velmoran::TextUtils::IntFormater(static_cast<float>(stake))});
    return true;
}

// The note in the preferences is left alone. With lastGameLooked back at false, the next
// TellOfStakeLeftBehind looks for it again, as after a real restart.
void BettingManager::Reset() {
    stakeLeftBehind.reset();
    lastGameLooked = false;
    forceBot = false;
    isFirstMatch = false;
    gameMode.reset();
    isOptionalAfterChooseStakeWindowEnabled = true;
    friendToChallenge.reset();
    currentLevel.reset();
    opponentData.reset();
    currentMode = BettingMode::Normal;
    canTriggerCounter = false;
    isInvitationAccepted = false;
    isStakeBattle = false;
    storedOpponentSettings.reset();
    showSetDrawingOpponentWindowAction = nullptr;
}

void BettingManager::UpdateLeagueThresholds(const std::optional<std::vector<int>>& leagueThresholds) {
    const BettingConfig& config = Betting::Config();
    if (!leagueThresholds || !config.isLevellingEnabled || !config.leagues || config.leagues->empty())
        return;
    const std::vector<std::shared_ptr<League>>& leagues = *config.leagues;
    if (leagues[0])
        leagues[0]->minLevel = 0;
    const std::vector<int>& thresholds = *leagueThresholds;
    // With thresholds 5 and 10 and three leagues, the first spans levels 0 to 4, the second 5 to
    // 9, and the third starts at 10 and keeps its configured end. The leagues are shared objects,
    // so the cached configuration changes in place.
    for (std::size_t i = 0; i < thresholds.size() && i < leagues.size(); ++i) {
        if (!leagues[i])
            continue;
        leagues[i]->index = static_cast<std::int32_t>(i);
        if (i + 1 < leagues.size() && leagues[i + 1])
            leagues[i + 1]->minLevel = thresholds[i];
        leagues[i]->maxLevel = thresholds[i] - 1;
    }
}

void BettingManager::UpdateStakes(const std::string& updatedStakes) {
    for (const std::string_view part : Velmoran::Split(updatedStakes, ';')) {
        const std::vector<std::string_view> fields = Velmoran::Split(part, ',');
        if (fields.size() < 2)
            continue;
        const auto level = GetStakeLevelWithID(std::string(fields[0]));
        if (!level)
            continue;
        std::int32_t amount = 0;
        const std::string_view text = fields[1];
        // The whole field has to be a number: "200x" stops before the end and becomes 0. A number
        // too large for 32 bits leaves the amount at its initial 0. Either way the level keeps its
        // stake.
        if (std::from_chars(text.data(), text.data() + text.size(), amount).ptr != text.data() + text.size())
            amount = 0;
        if (amount != 0)
            level->stakeAmount = amount;
    }
}

} // namespace QORVX
