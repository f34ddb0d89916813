#pragma once

#include "async/client/data_records.h"
#include "async/client/error_codes.h"
#include "async/client/request.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
}

namespace QORVX {

struct StakeLevel;

/// The game's hooks into matchmaking. Every one is optional; the game sets none today.
class IMatchmakingHandler {
public:
    virtual ~IMatchmakingHandler() = default;

    virtual void OnImageMessageReceived(int /*imageId*/) {}
    /// The text is the configured message that the opponent's key names; none outside the list.
    virtual void OnTextMessageReceived(const std::optional<std::string>& /*text*/) {}
    virtual void OnOpponentLeave() {}
    /// The current opponent invites the player again in the same category.
    virtual void OnRematchInvitationReceived(const GameConnectionData& /*data*/) {}
    /// An opponent was found, a real one or a bot.
    virtual void OnConnectionEstablished(const GameConnectionData& /*data*/) {}
    /// A search ended with neither an opponent nor a bot.
    virtual void OnConnectionFailed(const std::optional<std::string>& /*message*/) {}
    virtual void OnRematchFailed() {}
    virtual void OnRematchSucceeded() {}
    virtual void OnFriendInvitationFailed() {}
    virtual void OnOpponentSettingsReceived(const std::optional<std::string>& /*settings*/) {}
    /// Null when the opponent has no picture.
    virtual void SetOpponentAvatar(std::shared_ptr<engine::Sprite> /*picture*/) {}
    virtual void OnIncompatibileVersions(const std::string& /*opponentVersion*/,
                                         const std::optional<std::string>& /*userVersion*/) {}
    /// A friend's invitation arrived and there is no window system to show it.
    virtual void OnInvitationFromAFriendReceived(const GameConnectionData& /*data*/) {}
};

/// The window that offers a friend's invitation; the game's accept-invitation screen implements it.
class IAcceptInvitationWindow {
public:
    virtual ~IAcceptInvitationWindow() = default;
    /// The inviter's name and the invitation's category, empty when the invitation names none.
    virtual void Show(const std::string& name, const std::string& category) = 0;
    /// The invitation ended before the player answered it (withdrawn by the inviter, or run out): the window goes
    /// and says so.
    virtual void Withdraw() = 0;
};

enum class DirectMessageType { Text = 0, Emoticon = 1 };

/// For one category, a label and a value shown in place of a count of players online.
struct PlayersOnlineReplacement {
    std::string category;
    std::string labelLocaleKey;
    std::string value;
};

/// Finds the opponent of one game of the competitive modes: a random search on the server, which answers with a
/// waiting slot, a real opponent or a bot (and a bot made here stands in when the server cannot be reached), a
/// friend's challenge, and the messages exchanged during the game. Main thread only.
class MatchmakingManager {
public:
    enum class LeagueType { Standard = 0 };

    /// Once, as the client starts.
    static void Initialize();
    /// Forgets every search, game and hook: for a test's next start.
    static void Reset();

    static void DrawRandomOpponent(const StakeLevel& level);
    /// A random search in the category, with an optional rating category.
    static void DrawRandomOpponent(const std::string& category, std::optional<std::string> eloCategory);
    static void SelectCategory(std::optional<std::string> category, std::optional<std::string> eloCategory);
    static bool ForceBotForSelectedCategory();
    /// The level alone when there is neither a game mode nor a configured game version; otherwise
    /// "mode__level", followed by "__version" when a version is configured.
    static std::string CreateCategoryString(const std::optional<std::string>& levelId,
                                            const std::optional<std::string>& gameMode);
    static void SendConnectionRequest(bool force, const std::optional<std::string>& category,
                                      const std::optional<std::string>& eloCategory);
    static void OnGetConnectionSucceeded(const GameConnectionData& data);
    static void OnGetConnectionFailed(ErrorType errorType, const std::string& message, Request& request);
    /// Makes a bot opponent on this device; with no record, a new one in the selected category.
    static void EstablishConnectionWithBot(std::shared_ptr<GameConnectionData> data);
    static void OnConnectionEstablished(std::shared_ptr<GameConnectionData> data);
    static void SetOpponentSettings(std::optional<std::string> settings);
    static void SendInvitationToFriend(const Friend& friendRecord, const StakeLevel& level);
    static void SendInvitationToFriend(const PlayerData& friendData, const StakeLevel& level);
    static void SendInvitationToFriend(const PlayerData& friendData, const std::string& category);
    static void DownloadOpponentPicture(const GameConnectionData* data);
    static std::shared_ptr<engine::Sprite> GetOpponentPicture(const GameConnectionData& data);
    static void OnFriendsInvitationReceived(const GameConnectionData& data);
    /// False, declining the invitation, when it comes from another version of the game.
    static bool CheckCompatibility(const GameConnectionData& data);
    static void OnMatchmakingFailed();
    /// Ends a search or a game: the opponent hears that the player left, the server's slot is withdrawn.
    static void StopDrawing();
    static void CancelBattle();
    /// A game's result was reported: invitations may come again.
    static void ReportResult();
    static void SendMessage(DirectMessageType messageType, const std::string& messageId);
    static void PlayWithOpponent(const GameConnectionData& data);
    static void OnMatchmakingDone(std::optional<std::string> roomId, std::optional<std::string> region,
                                  std::optional<std::string> levelId, bool isRematched);
    static void OnEnterBackground();
    static void OnBackFromBackground();

    /// The first stake level whose id is the selected category.
    static std::optional<StakeLevel> selectedLevel();
    static const std::optional<std::string>& selectedCategory() { return storedCategory; }
    static const std::optional<std::string>& selectedEloCategory() { return storedEloCategory; }

    /// Every draw of matchmaking and of the bot names comes from here.
    static std::mt19937& Random();

    /// The category of the messages that steer the game rather than speak to the player, and the one that says the
    /// sender left the game.
    static constexpr std::string_view controlCategory = "control";
    static constexpr std::string_view exitGameKey = "exitGame";

    static inline IMatchmakingHandler* MatchmakingHandler = nullptr;
    static inline LeagueType leagueType = LeagueType::Standard;
    static inline std::shared_ptr<GameConnectionData> currentGame;
    static inline bool randomMode = false;
    static inline bool initialized = false;
    static inline std::optional<std::string> opponentSettings;
    static inline bool isRematch = false;
    /// Asks the server for a bot in random searches.
    static inline bool forceBot = false;
    /// The server paired the player with a real opponent.
    static inline engine::Event<> OpponentFound;
    /// The last random-search request sent, kept after it finished.
    static inline std::shared_ptr<QORVXRecordRequest<GameConnectionData>> connectionRequest;
    /// The wait for an opponent or for a bot; at most one runs.
    static inline engine::Routine waitForOpponentEnumerator;
    static inline bool drawOpponentOnReturnFromBackground = false;

private:
    static void OnSearchFailed(const std::string& message);
    static void StopWaiting();
    static void StartWaiting(engine::Routine routine);
    static engine::Routine BotWaitRoutine(float seconds);
    static engine::Routine OpponentWaitRoutine(float seconds);
    static std::optional<std::string> GameMode();
    static void SetUserStatus(UserStatus status, std::optional<std::string> category = std::nullopt);
    static void ShowOpponentPicture(std::shared_ptr<engine::Sprite> picture);

    static inline std::optional<std::string> storedCategory;
    static inline std::optional<std::string> storedEloCategory;
};

} // namespace QORVX
