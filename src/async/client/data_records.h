#pragma once

#include "async/client/error_codes.h"
#include "async/client/json.h"
#include "async/client/league_result.h"
#include "async/client/user_data.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace QORVX {

// The records that several answers of the server share: battles, ranking rows and their totals, friends, rewards,
// ghosts, matchmaking connections and the messages kept in stored lists. Those read from answers have a `FromJson`
// that throws `JsonMappingError` for a value of the wrong kind; a key that the answer lacks keeps the initial value.

/// Maps JSON to the `UserData` as the server keeps it inside other records; null gives none.
std::optional<UserData> UserDataFromJson(const JsonValue& value);
/// A `UserStatus` read by member name or number.
UserStatus UserStatusFromJson(const JsonValue& value);

/// The device a player plays on.
enum class PlayerPlatform { Unknown = 0, IOS = 1, Android = 2, Amazon = 3, Windows = 4, Facebook = 5 };

/// A clan member's standing.
enum class ClanRole { None = 0, Leader = 1, CoLeader = 2, Elder = 3, Member = 4 };

/// A player's season statistics.
struct SeasonScore {
    std::int32_t currentScore = 0;            ///< "current_score"
    std::int32_t currentSeasonBestScore = 0;  ///< "best_cur_season"
    std::int32_t bestScore = 0;               ///< "best"
    std::int32_t previousSeasonBestScore = 0; ///< "prev_best"
    std::int32_t bestPlace = 0;               ///< "best_place"
    std::int32_t previousBestPlace = 0;       ///< "prev_best_place"
    std::int32_t threshold = 0;               ///< "threshold"
    std::int32_t estimatedSeasonScore = 0;    ///< "eot_score"
    std::int32_t previousScore = 0;           ///< "prev_score"

    static SeasonScore FromJson(const JsonValue& data);
};

/// Another player, or the player as others see him.
struct PlayerData {
    PlayerData() = default;
    PlayerData(std::optional<std::string> id, std::optional<std::string> name, std::optional<std::int32_t> level,
               std::optional<UserData> userData, std::optional<std::string> facebookId = std::string());

    std::optional<std::string> id;
    std::optional<std::string> name;
    /// Counted from 0.
    std::optional<std::int32_t> level;
    std::optional<std::string> facebookId = std::string();
    std::optional<std::int32_t> league;
    std::optional<std::string> country;
    UserData userData;
    std::optional<std::string> clanName;
    std::optional<std::string> clanBadge;
    std::optional<SeasonScore> seasonScore;

    /// The level as shown, from 1; none without a level.
    std::optional<std::int32_t> visibleLevel() const { return level ? std::optional(*level + 1) : std::nullopt; }
    /// The configured player's own record.
    bool isUser() const;
    bool isFacebook() const { return id && !id->empty() && facebookId && !facebookId->empty(); }
    /// The social network's picture of the player; none without a social id.
    std::optional<std::string> pictureLink() const;
};

/// One bot of the bot list: a line of ";;;;"-separated name, sex, picture file, clan name and clan badge.
struct BotAvatar {
    enum class Sex { Female = 0, Male = 1 };

    std::optional<std::string> name;
    std::optional<std::string> pictureLink;
    Sex sex = Sex::Female;
    std::optional<std::string> clanName;
    std::optional<std::string> clanBadge;

    /// `url` is the folder of the pictures. Missing parts leave their fields unset.
    static BotAvatar Parse(std::string_view url, std::string_view line);
};

/// The base of ranking rows: score, rank and the reward of the rank.
struct RankingBase {
    float score = 0;       ///< "S"
    std::int32_t rank = 0; ///< "Rk", from 1
    /// "Rwd": item key and amount.
    std::optional<std::map<std::string, std::int32_t>> rewards;

    /// "SO", the 0-based place in the list; `rank` - 1 when the server sent none.
    std::int32_t realRank() const { return storedRealRank != -1 ? storedRealRank : rank - 1; }
    void SetRealRank(std::int32_t value) { storedRealRank = value; }
    /// "COINS" and "COINS2" of `rewards`, 0 when missing.
    std::int32_t rewardAmount() const;
    std::int32_t secondaryRewardAmount() const;

protected:
    void ReadBase(const JsonValue& data);

private:
    std::int32_t storedRealRank = -1;
};

/// One row of a ranking list.
struct Ranking : RankingBase {
    /// The player's clan as a ranking row shows it.
    struct ClanInfo {
        float score = 0;                  ///< "score"
        ClanRole role = ClanRole::None;   ///< "position"
        std::optional<std::string> id;    ///< "short"
        std::optional<std::string> name;  ///< "name"
        std::optional<std::string> badge; ///< "badge"
        std::int32_t memberScore = 0;     ///< "member_score"
        static ClanInfo FromJson(const JsonValue& data);
    };

    PlayerPlatform playerPlatform = PlayerPlatform::Unknown; ///< "Pm"
    std::optional<std::string> country;                      ///< "Co"
    std::optional<std::string> id;                           ///< "Id"
    std::optional<std::string> facebookId;                   ///< "FId"
    std::optional<std::string> nickname;                     ///< "N"
    std::optional<std::string> scoreText;                    ///< "ST"
    bool isChallegable = false;                              ///< "SCh"
    std::optional<std::string> primaryData;                  ///< "PD"
    std::optional<std::string> secondaryData;                ///< "SD"
    std::optional<std::string> additionalData;               ///< "AD"
    std::optional<std::int32_t> league;                      ///< "CL"
    /// "Lvl", from 0.
    std::optional<std::int32_t> userLevel;
    std::optional<UserData> userData;       ///< "UD"
    UserStatus status = UserStatus::Busy;   ///< "USt"
    bool battleAvailable = false;           ///< "BA"
    std::int32_t trophies = 0;              ///< "Trp"
    std::optional<std::string> avatarId;    ///< "AvatarId"
    std::optional<SeasonScore> seasonScore; ///< "SeasonScore"
    std::optional<ClanInfo> clanInfo;       ///< "ClanInfo"

    bool isFacebook() const { return facebookId && !facebookId->empty(); }
    /// The social network's picture of the player; none without a social id.
    std::optional<std::string> pictureLink() const;
    /// The level as shown, from 1.
    std::int32_t userVisualLevel() const { return userLevel.value_or(0) + 1; }
    /// The configured player's own row.
    bool isUser() const;
    /// The rank with its digits grouped as the player's language writes them: "1,234,567" in English, "1.234.567" in
    /// Spanish.
    std::string rankText() const;
    PlayerData GetPlayerData() const;

    static Ranking FromJson(const JsonValue& data);
};

/// The global and country rows of one category, with their totals and leaders.
struct TotalRankings {
    /// The key under which the answer sent this total.
    std::optional<std::string> category;
    /// "global" and "country"; set them through `SetWorld` and `SetCountry`, which find the player's own row.
    std::optional<std::vector<Ranking>> world;
    std::optional<std::vector<Ranking>> country;
    std::optional<Ranking> userWorldRanking;
    std::optional<Ranking> userCountryRanking;
    std::int32_t globalTotal = 0;         ///< "gtot"
    std::int32_t countryTotal = 0;        ///< "ctot"
    std::optional<Ranking> globalLeader;  ///< "glead"
    std::optional<Ranking> countryLeader; ///< "clead"

    void SetWorld(std::optional<std::vector<Ranking>> rows);
    void SetCountry(std::optional<std::vector<Ranking>> rows);

    static TotalRankings FromJson(const JsonValue& data);
};

/// Last week's result in a ranking list.
struct WeeklyLeaderboardsResult {
    std::int32_t leagueRank = 0;              ///< "l_lpos"
    std::int32_t countryRank = 0;             ///< "l_co"
    std::int32_t globalRank = 0;              ///< "l_gl"
    float score = 0;                          ///< "l_pts"
    std::optional<LeagueResult> leagueResult; ///< "l_cl"

    static WeeklyLeaderboardsResult FromJson(const JsonValue& data);
};

/// Maps a `LeagueResult` from an answer.
LeagueResult LeagueResultFromJson(const JsonValue& data);

/// A friend of the player as the server lists him.
struct Friend {
    std::optional<std::string> id;                           ///< "Id"
    std::optional<std::string> facebookId;                   ///< "FId"
    std::optional<std::string> name;                         ///< "Nnam"
    std::optional<std::string> country;                      ///< "Co"
    UserStatus status = UserStatus::Busy;                    ///< "USt"
    std::optional<UserData> userData;                        ///< "UD"
    std::int32_t league = 0;                                 ///< "CL"
    std::int32_t level = 0;                                  ///< "Lvl"
    PlayerPlatform playerPlatform = PlayerPlatform::Unknown; ///< "Pm"

    /// The social network's picture of the friend; none without a social id.
    std::optional<std::string> pictureLink() const;
    PlayerData GetPlayerData() const;
    bool operator==(const Friend&) const = default;

    static Friend FromJson(const JsonValue& data);
    static void Describe(engine::TypeBuilder<Friend>& type);
};

/// The details of a reward: for which rank, score, scope and league it was given.
struct RewardInfo {
    std::int32_t rank = 0;                   ///< "Rk"
    float score = 0;                         ///< "S"
    std::optional<std::string> scope;        ///< "Scp"
    std::optional<std::string> category;     ///< "C"
    float best = 0;                          ///< "Best"
    std::optional<std::vector<float>> range; ///< "Range"
    std::int32_t league = 0;                 ///< "CL"
    std::int32_t fightersAmount = 0;         ///< "Users"
    std::int32_t bossType = 0;               ///< "BossType"

    bool operator==(const RewardInfo&) const = default;

    static RewardInfo FromJson(const JsonValue& data);
    static void Describe(engine::TypeBuilder<RewardInfo>& type);
};

/// One reward of the server, kept in the stored lists until the game grants it.
struct Reward {
    Reward() = default;
    Reward(std::string name, std::map<std::string, std::int32_t> items, std::optional<RewardInfo> info)
        : name(std::move(name)), items(std::move(items)), info(std::move(info)) {}

    /// Empty for the rewards of a category.
    std::string name;
    /// Item key ("COINS", "COINS2" and others) and amount.
    std::map<std::string, std::int32_t> items;
    std::optional<RewardInfo> info;

    std::int32_t primaryCurrencyAmount() const;
    std::int32_t secondaryCurrencyAmount() const;
    bool operator==(const Reward&) const = default;

    static void Describe(engine::TypeBuilder<Reward>& type);
};

/// The reward of a boss fight.
struct BossReward {
    std::optional<std::string> type; ///< "type"
    std::int32_t level = 0;          ///< "lvl"
    float damage = 0;                ///< "hp"
    std::int32_t rank = 0;           ///< "rank"

    bool operator==(const BossReward&) const = default;

    static BossReward FromJson(const JsonValue& data);
    static void Describe(engine::TypeBuilder<BossReward>& type);
};

/// A recorded run sent with a score. The bytes travel compressed and in Base64 under "AD".
struct Ghost {
    Ghost() = default;
    /// With the framework's ghost version.
    explicit Ghost(std::vector<std::uint8_t> data);

    std::int32_t version = 0; ///< "GV"
    std::vector<std::uint8_t> data;

    std::string CompressedData() const;
    /// Decodes the text into `data` unless the record's version is newer than the framework's.
    void SetCompressedData(std::string_view text);

    /// The compressed text is read before "GV", as the serialiser assigns properties before fields.
    static Ghost FromJson(const JsonValue& data);
};

/// A ghost of a transitive battle; the same as `Ghost`.
struct TransitiveGhost : Ghost {
    using Ghost::Ghost;
};

/// How a matchmaking request stands.
enum class ConnectionState { Wait = 0, Play = 1, Bot = 2 };

/// A matchmaking connection between the player and an opponent.
struct GameConnectionData {
    // The destructor is declared, so the moves must be asked for: without them every move of a connection copies it.
    GameConnectionData() = default;
    GameConnectionData(const GameConnectionData&) = default;
    GameConnectionData(GameConnectionData&&) = default;
    GameConnectionData& operator=(const GameConnectionData&) = default;
    GameConnectionData& operator=(GameConnectionData&&) = default;
    virtual ~GameConnectionData() = default;

    ConnectionState state = ConnectionState::Wait; ///< "A"
    /// "Room" or "R".
    std::optional<std::string> roomId;
    std::optional<std::string> category; ///< "C"
    std::optional<std::string> region;   ///< "Rg"
    std::optional<std::string> sender;
    std::optional<std::string> receiver;
    std::optional<std::string> r; ///< "ReqId"
    bool rematch = false;

    /// Created empty on first use. "UD", "FId", "Ulvl" and "N" of the answer go into it, and "O" into `sender` and
    /// its id.
    PlayerData& opponentData();
    const std::optional<PlayerData>& storedOpponentData() const { return opponent; }
    /// `receiver` when the player sent the request, else `sender`.
    std::optional<std::string> opponentId() const;
    /// The opponent's id begins with "g_bot" or "g_fakebot".
    bool IsOpponentBot() const;

    static GameConnectionData FromJson(const JsonValue& data);

protected:
    void ReadConnection(const JsonValue& data);

private:
    std::optional<PlayerData> opponent;
};

/// A connection with the clans of both sides (the answer of a friend invitation).
struct BaseClanConnectionData : GameConnectionData {
    std::optional<std::string> clanId;         ///< "CId"
    std::optional<std::string> clanName;       ///< "CN"
    std::optional<std::string> clanBadge;      ///< "CB"
    std::optional<std::string> opponentClanId; ///< "OCId"
    std::int32_t currentOpponentPoints = 0;    ///< "OppTrp"

    /// "OCN" and "OCB"; setting them also sets the opponent's clan name and badge.
    const std::optional<std::string>& opponentClanName() const { return storedOpponentClanName; }
    void SetOpponentClanName(std::optional<std::string> value);
    const std::optional<std::string>& opponentClanBadge() const { return storedOpponentClanBadge; }
    void SetOpponentClanBadge(std::optional<std::string> value);

    static BaseClanConnectionData FromJson(const JsonValue& data);

protected:
    void ReadClanConnection(const JsonValue& data);

private:
    std::optional<std::string> storedOpponentClanName;
    std::optional<std::string> storedOpponentClanBadge;
};

/// A clan connection with the points that each side wins or loses.
struct EloConnectionData : BaseClanConnectionData {
    std::int32_t winPoints = 0;          ///< "WTrp"
    std::int32_t losePoints = 0;         ///< "LTrp"
    std::int32_t opponentWinPoints = 0;  ///< "OWTrp"
    std::int32_t opponentLosePoints = 0; ///< "OLTrp"

    static EloConnectionData FromJson(const JsonValue& data);
};

/// A direct-battle invitation of the matchmaking.
struct Invitation {
    enum class State { None = 0, Sent = 1, Received = 2, Accepted = 3 };

    Invitation(const GameConnectionData& data, bool isSender, State state)
        : state(state), data(data), isSender(isSender) {}

    State state = State::None;
    GameConnectionData data;
    bool isSender = false;
};

/// A gift or a gift request from a friend, kept in the stored gift list.
struct GiftMessage {
    enum class Type { Request = 0, Standard = 1 };

    GiftMessage() = default;
    GiftMessage(Type type, Friend sender) : type(type), sender(std::move(sender)) {}

    Type type = Type::Standard;
    /// Only the id and name are filled for a gift received.
    Friend sender;
    std::int32_t giftAmount = 1000;

    bool operator==(const GiftMessage&) const = default;

    static void Describe(engine::TypeBuilder<GiftMessage>& type);
};

/// One message of a chat room.
struct ClanMessage {
    enum class Type {
        Normal = 0,
        Battle = 1,
        JoinRequest = 2,
        FightResult = 3,
        MemberJoined = 4,
        MemberLeft = 5,
        MemberKicked = 6,
        MemberPromoted = 7,
        MemberDemoted = 8,
        MemberDonated = 9,
        Emote = 10
    };

    Type MessageType = Type::Normal;
    ClanRole CreatorRole = ClanRole::None;
    std::optional<std::string> CreatorName;
    std::optional<std::string> CreatorID;
    std::optional<std::string> MessageID;
    std::optional<std::string> Text;
    std::optional<std::string> RoomID;
    std::optional<std::string> WinnerName;
    std::optional<std::string> LoserName;
    /// Seconds since 1970 in UTC; shown in local time.
    std::int64_t Date = 0;
    bool IsDateSet = false;
    std::int32_t CreatorLvl = 0;

    /// None for a text that is no JSON object, or an empty one.
    static std::optional<ClanMessage> CreateFromJSON(std::string_view json, std::optional<std::string> messageID,
                                                     bool isAdding);
    static std::optional<ClanMessage> CreateFromJSON(const JsonValue& object, std::optional<std::string> messageID,
                                                     bool isAdding);
    /// A text, not a JSON string value.
    static std::optional<ClanMessage> CreateFromJSON(const char* json, std::optional<std::string> messageID,
                                                     bool isAdding) {
        return CreateFromJSON(std::string_view(json), std::move(messageID), isAdding);
    }
    static std::optional<ClanMessage> CreateFromJSON(const std::string& json, std::optional<std::string> messageID,
                                                     bool isAdding) {
        return CreateFromJSON(std::string_view(json), std::move(messageID), isAdding);
    }
};

/// One asynchronous battle with one opponent.
struct Battle {
    enum class Result { Win = 0, Lose = 1, Draw = 2 };

    std::optional<std::string> battleId;                               ///< "Id"
    std::optional<std::string> opponentCountry;                        ///< "Co"
    std::optional<std::string> opponentId = std::string();             ///< "O"
    std::optional<std::string> facebookId;                             ///< "FId"
    std::optional<std::string> opponentName = std::string();           ///< "ON"
    std::optional<std::string> opponentAdditionalData = std::string(); ///< "OD"
    bool isOpponentAGuest = false;                                     ///< "OIG"
    std::optional<std::string> startDate = std::string();              ///< "DS"
    std::optional<std::string> endDate = std::string();                ///< "DE"
    std::optional<std::string> category = std::string();               ///< "C"
    std::int32_t myScore = 0;                                          ///< "MS"
    std::int32_t roundStamp = 0;                                       ///< "RS"
    std::int32_t opponentScore = 0;                                    ///< "OS"
    std::int32_t currentRound = 0;                                     ///< "CR"
    bool isPokeAvailable = false;                                      ///< "SPk"
    float myLastResult = 0;                                            ///< "MLR"
    std::optional<std::string> myLastResultText = std::string();       ///< "MLRT"
    float opponentLastResult = 0;                                      ///< "OLR"
    std::optional<std::string> opponentLastResultText = std::string(); ///< "OLRT"
    bool isBattleOver = false;                                         ///< "GO"
    bool isBattleWon = false;
    std::optional<std::string> primaryData;                        ///< "PD"
    std::optional<std::string> secondaryData;                      ///< "SD"
    std::optional<std::string> additionalDataLink = std::string(); ///< "AD", where the opponent's ghost lies
    /// "WonR": "me", "opponent", or anything else for a draw.
    std::optional<std::string> winner = std::string();
    /// "SP" and "CP": "me" or "opponent".
    std::optional<std::string> startPlayer = std::string();
    std::optional<std::string> currentPlayer = std::string();
    std::optional<JsonValue> PR;    ///< "PR"
    std::optional<JsonValue> OR;    ///< "OR"
    std::optional<std::string> SAD; ///< "SAD", where the ghost of the run goes

    bool isBattleStartedByMe() const { return startPlayer != "opponent"; }
    void SetBattleStartedByMe(bool value) { startPlayer = value ? "me" : "opponent"; }
    bool isMyTurn() const { return currentPlayer != "opponent"; }
    void SetMyTurn(bool value) { currentPlayer = value ? "me" : "opponent"; }
    /// Empty for a guest opponent; otherwise the picture of the opponent's id, none when there is no id.
    std::optional<std::string> opponentPictureLink() const;
    /// Always with alternating rounds; otherwise in the even rounds of a battle the player started and the odd
    /// rounds of one the opponent started.
    bool isChallenged() const;
    Result result() const;

    static Battle FromJson(const JsonValue& data);
};

} // namespace QORVX
