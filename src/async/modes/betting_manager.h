#pragma once

#include "async/client/data_records.h"
#include "async/modes/betting_types.h"
#include "async/modes/stake_level.h"
#include "engine/core/event.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

class BettingConfig;

/// The window that draws the opponent of a stake game and then shows its result.
class IDrawingOpponentWindow {
public:
    virtual ~IDrawingOpponentWindow() = default;
    virtual void Show(const StakeLevel& selectedLevel, bool isInvitationAccepted, bool isDrawingAfterResultState) = 0;
    virtual void Show(EloWinner winner, std::optional<int> stakeAmount, RageQuit rageQuit,
                      const std::any& gameResults) = 0;
    virtual void StopLoading() = 0;
    virtual void SetCustomPlayerSettings(const std::optional<std::string>& playerSettings) = 0;
    virtual bool isResultState() const = 0;
};

/// The window in which the player picks a friend to challenge.
class IChallengeFriendsWindow {
public:
    virtual ~IChallengeFriendsWindow() = default;
};

/// The stake mode's manager: its settings, the game being arranged (mode, stake level, opponent, challenged
/// friend), and the settling of a finished game: experience, coins, statistics and the result report.
class BettingManager {
public:
    /// Window group of the stake mode's windows.
    static constexpr std::string_view windowGroup = "Betting";

    static inline bool forceBot = false;
    static inline bool isFirstMatch = false;
    static inline std::optional<std::string> gameMode;
    static inline bool isOptionalAfterChooseStakeWindowEnabled = true;
    static inline std::optional<PlayerData> friendToChallenge;
    static inline std::optional<StakeLevel> currentLevel;
    static inline std::optional<PlayerData> opponentData;
    static inline BettingMode currentMode = BettingMode::Normal;
    /// The opponent's own settings arrived.
    static inline engine::Event<const std::optional<std::string>&> OpponentSettingsReceived;
    static inline bool canTriggerCounter = false;
    /// The player accepted a friend's challenge; the game that it arranges is played for its stake.
    static inline bool isInvitationAccepted = false;
    /// A stake was paid for the game in progress, whose end settles the pot.
    static inline bool isStakeBattle = false;

    /// The cached settings; read first when none are cached.
    static const BettingConfig& bettingConfig();
    static void SetBettingConfig(std::shared_ptr<BettingConfig> config);

    /// At the client's start: loads the competitive settings and their pictures, and the levelling settings when
    /// levelling is on; level-ups reached from then on are collected; the boosts are reset.
    static void Init();
    /// Reads the competitive settings anew and loads the pictures that they name.
    static void LoadConfig();
    /// Sets the player levels that each league spans from the server's thresholds: league i ends one level below
    /// threshold i, and the next begins there. Leagues beyond the thresholds keep their configured bands.
    static void UpdateLeagueThresholds(const std::optional<std::vector<int>>& leagueThresholds);
    /// Takes new stake amounts from text such as "small,200;big,900": a level id and its amount per part. Parts
    /// that name no stake level, lack an amount or give 0 change nothing.
    static void UpdateStakes(const std::string& updatedStakes);

    /// The configured stake levels; empty when none are configured.
    static std::vector<StakeLevel>& stakeLevels();
    static StakeLevel* GetStakeLevelWithID(const std::string& id);
    static StakeLevel* GetStakeLevelWithName(const std::string& name);
    static std::string currentPrestige();
    static void SetCurrentPrestige(const std::string& prestigeID);
    static const std::optional<std::string>& opponentSettings() { return storedOpponentSettings; }
    /// Stores the settings and raises `OpponentSettingsReceived`.
    static void SetOpponentSettings(std::optional<std::string> settings);

    /// Takes the stake of the level of that id and announces the chosen level; a tournament costs nothing. A stake
    /// that the balance does not cover is refused with a word to the player, and so is an unknown level, silently:
    /// nothing is taken or announced, and the answer is false.
    static bool InitNewGameManually(const std::string& levelId, bool tournamentMode);
    static void ShowDrawingOpponentWindow(const StakeLevel& selectedLevel, bool isInvitationAccepted);
    static void SetDrawingOpponentWindowToBeShownLater(const StakeLevel& selectedLevel, bool isInvitationAccepted);
    static void ShowDrawingOpponentWindowManually(const std::optional<std::string>& playerSettings);
    static void HideDrawingOpponentWindowManually() { canTriggerCounter = true; }
    static void OnDrawingOpponentEffectsFinished();
    static bool IsResultWindowShown();
    /// Closes every window of the stake mode.
    static void LeaveBetting();
    /// Announces the stake mode's end once the focused window had time to hide.
    static void WaitFrameAndHideFocusedWindow();

    /// A friend's challenge was paired: the stake of the current level is paid into the pot, as no free stake. A
    /// game without a stake level, or one not arranged with a friend, costs nothing, and so does one whose stake
    /// the balance no longer covers.
    static void BetOnChallenge();
    /// The end of a battle: settles it when a stake was paid for it and answers whether it did.
    static bool SettleStakeBattle(EloWinner eloWinner, RageQuit rageQuit);
    /// Settles a finished game: experience, the pot, statistics and the result report.
    static void ReportEloResult(EloWinner eloWinner, RageQuit rageQuit, const std::any& gameResults);
    static void ReportConnectionLost(bool returnCash);
    static void ReportTournamentResults(const TournamentPlace& playersPlace,
                                        const std::vector<TournamentResult>& results);
    /// The stake comes back and the player is told that the game could not start.
    static void OnRealtimeConnectionFailed(std::function<void(int)> callback);

    static void ShowChallengeFriendsWindow();
    static void LoginSuccessful();
    static void LoginFailed();

    /// Tells a player who left a battle for a stake, or closed the game during one, that he lost it, once the menu is
    /// up to tell it over; nothing when no such battle was left since it last told. True when it told.
    static bool TellOfStakeLeftBehind();

    /// Forgets the game being arranged and the deferred window: for a test's next start.
    static void Reset();

private:
    static inline std::optional<std::string> storedOpponentSettings;
    static inline std::function<void()> showSetDrawingOpponentWindowAction;
    /// The stake that the player's own leave lost, until he has been told of it.
    static inline std::optional<std::int32_t> stakeLeftBehind;
    /// Whether this game has looked for a stake that the last game left in play.
    static inline bool lastGameLooked = false;
};

} // namespace QORVX
