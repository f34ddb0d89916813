#pragma once

#include "async/client/data_records.h"
#include "async/client/error_codes.h"
#include "async/client/league_result.h"
#include "async/client/ranking_list.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

class JsonValue;

// The answers of the server's calls, each filled from the answer's "Data" by its `FromJson`, which throws
// `JsonMappingError` for a value of the wrong kind. A key that the answer lacks keeps the member's initial value.

/// StartSession.
struct StartSessionArgs {
    /// bytes: a longer session id is refused, as it would go with every call.
    static constexpr std::size_t MaxSessionIdLength = 256;

    std::optional<std::string> sessionId; ///< "sessid"
    static StartSessionArgs FromJson(const JsonValue& data);
};

/// GetGuestId.
struct GetGuestIdArgs {
    std::string guestId;                  ///< "GId"
    std::optional<std::string> key;       ///< "Pk"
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
    /// A clan league the player moved in.
    struct LeagueChange {
        std::optional<std::string> category;       ///< "ClanLeagueCategory"
        std::optional<std::int32_t> previousLegue; ///< "PreviousClanLeagueLevel"
        std::optional<std::int32_t> currentLeague; ///< "NewClanLeagueLevel"
        std::int32_t lastClanPoints = 0;           ///< "LastClanPts"
        std::int32_t lastPlayerPoints = 0;         ///< "LastPlayerPts"
    };
    std::optional<std::vector<LeagueChange>> leagueChanges; ///< "LCh"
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
    /// "RwdBoss" as a record; none without the key or for null.
    std::optional<BossReward> bossReward;
    /// "RwdI": the details of the named rewards.
    std::optional<std::map<std::string, RewardInfo>> rewardsInfo;
    /// "RwdCat" and "RwdICat": the unnamed rewards, and their details by position.
    std::optional<std::vector<std::map<std::string, std::int32_t>>> categoryRewards;
    std::optional<std::vector<RewardInfo>> categoryRewardsInfo;

    /// The named rewards in the answer's order, then the category rewards; never none.
    std::vector<Reward> GetRewardList() const;
    static CheckRewardArgs FromJson(const JsonValue& data);
};

/// AuthReward.
struct AuthRewardArgs {
    std::optional<std::string> C;
    static AuthRewardArgs FromJson(const JsonValue& data);
};

/// ReportRandomBattle: where the ghost of the run goes.
struct ReportRandomBattleArgs {
    std::optional<std::string> serverUrl; ///< "SAD"
    static ReportRandomBattleArgs FromJson(const JsonValue& data);
};

/// GetBattlesInfo.
struct GetBattlesInfoArgs {
    std::optional<std::vector<Battle>> battles; ///< "CB"
    static GetBattlesInfoArgs FromJson(const JsonValue& data);
};

/// The battle calls that start or find a battle: StartTransitiveBattles, QuickRace and the random battles.
struct PlayRandomBattleArgs {
    bool battleExisted = false;   ///< "BE"
    std::optional<Battle> battle; ///< "BI"
    static PlayRandomBattleArgs FromJson(const JsonValue& data);
};

/// GetFriends.
struct GetFriendsArgs {
    std::optional<std::vector<Friend>> friends; ///< "Fs"
    static GetFriendsArgs FromJson(const JsonValue& data);
};

/// A list of ranking rows with its totals, as every ranking call answers. Read from the answer: the rows from "Hs" or
/// "Ll", the total from "Tot", the league from "CL", the seconds to the end from "EndOfTime" or "E", the week from "WE"
/// and last week's results from "Lwr".
struct GetRankingsArgs : RankingList<Ranking> {
    std::optional<std::vector<Ranking>> previousWeekTop3; ///< "HsTopPrev"
    std::optional<Ranking> userRanking;                   ///< "HP"
    std::int32_t leagueDirectPromotionPoints = 0;         ///< "LDPP"
    std::int32_t bossFightersAmount = 0;                  ///< "BFightersAmount"
    std::int32_t fightersAmount = 0;                      ///< "FightersAmount"

    static GetRankingsArgs FromJson(const JsonValue& data);

protected:
    void ReadRankings(const JsonValue& data);
};

/// GetHighscoreLeagueList: a ranking list of one league group.
struct GetHighscoreLeagueListArgs : GetRankingsArgs {
    std::optional<std::string> chunkId; ///< "CId"
    static GetHighscoreLeagueListArgs FromJson(const JsonValue& data);
};

/// Which rows of a category's totals to show.
enum class ChallengeRankingFilter { Global = 0, Country = 1, Friends = 2, League = 3 };
std::string_view ChallengeRankingFilterName(ChallengeRankingFilter filter);

/// GetChallengesTotal: the totals of every category, in the answer's order of "All".
struct GetChallengesTotalArgs {
    std::vector<TotalRankings> categories;

    /// None for a category the answer did not name.
    const TotalRankings* GetTotalRanking(std::string_view category) const;
    /// Global and country rows of the category (none when the server sent none); empty for the other filters, and
    /// empty with an error line for an unknown category.
    std::optional<std::vector<Ranking>> GetRanking(std::string_view category, ChallengeRankingFilter filter) const;
    std::optional<Ranking> GetLeader(std::string_view category, ChallengeRankingFilter filter) const;

    static GetChallengesTotalArgs FromJson(const JsonValue& data);
};

/// GetLeagueTotal.
struct GetLeagueTotalArgs {
    std::int32_t league = 0;                        ///< "CL"
    std::optional<std::vector<Ranking>> leagueList; ///< "Ll"
    std::optional<TotalRankings> leagueHighscores;  ///< "Hs"
    static GetLeagueTotalArgs FromJson(const JsonValue& data);
};

/// ManageLeague: the player's result of last week and of this one.
struct ManageLeagueArgs {
    std::optional<LeagueResult> lastWeekResults;    ///< "Lwr"
    std::optional<LeagueResult> currentWeekResults; ///< "LC"
    std::int32_t remainingLeaguetime = 0;           ///< "EndOfTime", s

    /// The player has a league this week.
    bool isPlayerAssigned() const { return currentWeekResults && currentWeekResults->league.has_value(); }
    static ManageLeagueArgs FromJson(const JsonValue& data);
};

/// ManageHighscoreLeague: the results per category.
struct ManageHighscoreLeagueArgs {
    std::optional<std::map<std::string, LeagueResult>> lastWeekResults;    ///< "Lwr"
    std::optional<std::map<std::string, LeagueResult>> currentWeekResults; ///< "LC"
    std::int32_t remainingLeaguetime = 0;                                  ///< "EndOfTime", s

    bool isPlayerAssigned() const { return currentWeekResults && !currentWeekResults->empty(); }
    static ManageHighscoreLeagueArgs FromJson(const JsonValue& data);
};

/// AddLeaguePoints.
struct AddLeaguePointsArgs {
    std::int32_t score = 0; ///< "S"
    static AddLeaguePointsArgs FromJson(const JsonValue& data);
};

/// ReportDirectPromotion.
struct ReportDirectPromotionArgs {
    std::int32_t previousLeague = 0; ///< "LCh/previous_league"
    std::int32_t currentLeague = 0;  ///< "LCh/current_league"
    std::int32_t currentWins = 0;    ///< "LCh/current_wins"
    static ReportDirectPromotionArgs FromJson(const JsonValue& data);
};

/// FillUpRoom and CloseRoom: the room the server fills for the real-time lobby.
struct FillUpRoomArgs {
    UserStatus status = UserStatus::Busy;            ///< "A"
    std::optional<std::string> roomId;               ///< "R"
    std::int32_t currentPlayersCount = 0;            ///< "RPA"
    std::int32_t maxPlayersCount = 0;                ///< "R_max"
    std::optional<std::string> roomOwner;            ///< "RO"
    std::optional<std::vector<std::string>> players; ///< "RPN"
    std::optional<std::string> category;             ///< "C"
    std::int32_t timeToStart = 0;                    ///< "tl", s
    static FillUpRoomArgs FromJson(const JsonValue& data);
};

/// The boss-fight reports. Nothing in the game reads their answers; the data is kept as it came.
struct ReportBossFightResultArgs {
    JsonValue data;
    static ReportBossFightResultArgs FromJson(const JsonValue& data);
};
struct ReportBossFightResultV2Args {
    JsonValue data;
    static ReportBossFightResultV2Args FromJson(const JsonValue& data);
};

/// The day-flag calls.
struct GetNewDayFlagArgs {
    std::int32_t newDayFlag = 0;
    static GetNewDayFlagArgs FromJson(const JsonValue& data);
};

/// GetMessages: what waited in the player's message box, oldest first. The server forgets what it hands over, so an
/// entry that cannot be read is logged and left out, and the others still arrive.
struct GetMessagesArgs {
    /// One message of the box; the time that the server took it ("At") is not read.
    struct BoxMessage {
        std::optional<std::string> id; ///< "Id"
        JsonObject message;            ///< "M": the message's own dictionary, whatever keys it holds
        static std::optional<BoxMessage> FromJson(const JsonValue& data);
    };
    std::vector<BoxMessage> messages; ///< "Msgs"
    static GetMessagesArgs FromJson(const JsonValue& data);
};

} // namespace QORVX
