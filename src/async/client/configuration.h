#pragma once

#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// What every request to the game server carries. Filled by the client at run time; never stored.
class Configuration {
public:
    /// Drops one trailing "/" of the address, then sets the three values.
    static void SetEnviroment(std::optional<std::string> serverUrl, std::optional<std::string> appId,
                              std::optional<std::string> code);
    static void SetSessionId(std::optional<std::string> sessionId) { SessionId = std::move(sessionId); }
    /// Another id than the present one drops the key, which belongs to one player only.
    static void SetPlayerId(std::optional<std::string> playerId) {
        if (playerId != PlayerId)
            PlayerKey.reset();
        PlayerId = std::move(playerId);
    }
    /// Back to a process start.
    static void Reset();

    /// Without a trailing "/"; requests go to it + "/api/" + the call's name.
    static inline std::optional<std::string> ServerUrl;
    static inline std::optional<std::string> AppId;
    /// Mixed into request and reward signatures.
    static inline std::optional<std::string> Code;
    static inline std::optional<std::string> SessionId;
    /// Empty until the client takes a stored id into use or receives a guest id.
    static inline std::optional<std::string> PlayerId;
    /// The key that the server handed out with the player's id, which proves to a new session that its calls come
    /// from this player's game; none for a player registered before the server gave keys.
    static inline std::optional<std::string> PlayerKey;
};

/// The server environment as the server's application info names it.
enum class Enviroment { Unknown = 0, Test = 1, Production = 2, ProductionCluster = 3 };

/// The server chosen at start-up, the settings that the server's application info sends, and a few tuning values of
/// the framework's features. Filled at run time; never stored.
class MultiplayerSettings {
public:
    /// From `firebaseDirectory`, exactly: "test", "prod", "prod_cluster"; anything else is `Unknown`.
    static Enviroment GetEnviroment();
    /// The chosen address contains "cluster" or, failing that, "cloud".
    static bool IsCluster();
    static const std::optional<std::vector<int>>& LeagueThresholds() { return leagueThresholds; }
    /// Stores the thresholds and gives the leagues their level bands from them.
    static void SetLeagueThresholds(std::optional<std::vector<int>> thresholds);
    /// Back to a process start.
    static void Reset();

    /// As chosen, a trailing "/" included.
    static inline std::optional<std::string> serverUrl;
    static inline std::optional<std::string> applicationId;
    static inline std::optional<std::string> applicationCode;
    /// The whole salt text of the session start's signature, shared with the server through the settings; never
    /// built in. Without it the session start is signed over the stamp alone, and the server refuses it.
    static inline std::optional<std::string> sessionStartSalt;
    /// Mixed into the reward signatures; shared with the server through the settings. Without it no reward check
    /// runs.
    static inline std::optional<std::string> rewardCode;
    static inline std::optional<std::string> firebaseDirectory;
    static inline bool isAba = false;
    static inline bool multiplayerBlocked = false;
    /// A higher additive score report is dropped.
    static inline std::optional<float> maximumAdditiveHighscoreChange;
    static inline int coinsForFBLogin = 0;
    /// Below 1 the social-network prompt never opens by itself.
    static inline int randomRoundsToFBPrompt = 0;
    static inline std::optional<std::string> fbExclusiveAvatarName;
    static inline int coinsForInvitedFriend = 0;
    static inline int coinsForChallenge = 0;
    /// px, both ways.
    static inline int facebookPictureResolution = 256;
    static inline int ghostVersion = 1;

private:
    static inline std::optional<std::vector<int>> leagueThresholds;
};

} // namespace QORVX
