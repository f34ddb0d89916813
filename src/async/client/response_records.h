#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

class JsonValue;

// The answers of the server's calls, each filled from the answer's "Data" by its `FromJson`, which throws
// `JsonMappingError` for a value of the wrong kind. A key that the answer lacks keeps the member's initial value.

/// StartSession.
struct StartSessionArgs {
    std::optional<std::string> sessionId; ///< "sessid"
    static StartSessionArgs FromJson(const JsonValue& data);
};

/// GetGuestId.
struct GetGuestIdArgs {
    std::string guestId;                  ///< "GId"
    std::optional<std::string> pub;       ///< "Pub"
    std::optional<std::string> friendIds; ///< "F"
    static GetGuestIdArgs FromJson(const JsonValue& data);
};

/// SetPlayerData.
struct SetPlayerDataArgs {
    std::optional<std::string> pub;            ///< "Pub"
    std::string shoppingData;                  ///< "SHP"
    std::optional<std::int32_t> userLevel = 0; ///< "Ulvl"
    std::optional<std::int32_t> league;        ///< "CL"
    std::optional<std::string> friendIds;      ///< "F"
    static SetPlayerDataArgs FromJson(const JsonValue& data);
};

/// ReportHighscore and the other score reports: the ranks after and before, under "HC" or "CC".
struct ReportScoreArgs {
    std::optional<std::string> ghostServerUrl; ///< "SAD"
    std::int32_t globalRank = -1;
    std::int32_t oldGlobalRank = -1;
    std::int32_t countryRank = -1;
    std::int32_t oldCountryRank = -1;
    static ReportScoreArgs FromJson(const JsonValue& data);
};

/// CheckReward: the pending rewards as the server wrote them, and its check value over them.
struct CheckRewardArgs {
    /// The compact JSON text of "Rwd" and "RwdBoss" ("{}" for a null boss reward); none when absent.
    std::optional<std::string> rewardsJson;
    std::optional<std::string> bossRewardJson;
    /// Reward name and its amounts, in the answer's order.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::int32_t>>>> rewards;
    bool hasBossReward = false;
    std::optional<std::string> RwdC;
    std::optional<std::int32_t> secondsToEnd; ///< "E"
    static CheckRewardArgs FromJson(const JsonValue& data);
};

/// AuthReward.
struct AuthRewardArgs {
    std::optional<std::string> C;
    static AuthRewardArgs FromJson(const JsonValue& data);
};

} // namespace QORVX
