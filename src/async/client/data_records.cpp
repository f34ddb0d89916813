/*
 * Turns JSON from the game server into the client's typed records and answers small questions
 * about them. The FromJson functions open a RecordReader under the record's name, build a default
 * record and fill it key by key, passing nested objects through ToRecord. Connection records share
 * their reading in layers, the clan layer calling the plain one. Clan messages go another way:
 * they are picked apart by hand and yield no message for input that is not a filled object.
 * Several answers depend on static state in Configuration and MultiplayerSettings, so the player
 * id and the settings should be in place before records are read or asked.
 */
#include "async/client/data_records.h"

#include "async/client/configuration.h"
#include "async/client/qorvx_util.h"
#include "foundation/util/text_utils.h"

#include <charconv>
#include <string_view>

namespace QORVX {

using namespace JsonSerializer;

namespace {

// The result of ToEnum over this list is cast straight to UserStatus, so the order of the names
// and the values of the enum must change together. The same holds for the three lists below.
const std::vector<std::string_view> userStatusNames{"Busy", "Active", "Offline", "Playing", "Waiting"};
const std::vector<std::string_view> platformNames{"Unknown", "IOS", "Android", "Amazon", "Windows", "Facebook"};
// ClanInfo finds a role by its name in this list, while ClanMessage casts a plain number to the
// same ClanRole. Renumbering the enum therefore touches both ways of reading.
const std::vector<std::string_view> clanRoleNames{"None", "Leader", "CoLeader", "Elder", "Member"};
const std::vector<std::string_view> connectionStateNames{"Wait", "Play", "Bot"};

/// The compact text of a JSON value kept as it came; none for null.
std::optional<std::string> CompactOrNone(const JsonValue& value) {
    return value.IsNull() ? std::nullopt : std::optional<std::string>(JsonText::Write(value));
}

// Both ids must be present. Comparing the two optionals directly would call two missing ids equal,
// and a row without an id would then pass as the player before the client has an id of its own.
bool IsConfiguredPlayer(const std::optional<std::string>& id) {
    return id && Configuration::PlayerId && *id == *Configuration::PlayerId;
}

// A row for which ToRecord gives nothing is kept as a default Ranking, so the rows after it keep
// their positions in the list.
std::optional<std::vector<Ranking>> RowsOf(const JsonValue& value) {
    return ToList<Ranking>(
        value, [](const JsonValue& row) { return ToRecord(row, "Ranking", Ranking::FromJson).value_or(Ranking{}); });
}

// Null gives no map, while an empty object gives an empty one; any other kind of value is a
// mapping error and throws.
std::optional<std::map<std::string, std::int32_t>> AmountsOf(const JsonValue& value) {
    if (value.IsNull())
        return std::nullopt;
    if (!value.IsObject())
        throw JsonMappingError("an object of amounts was expected, not " + value.Text());
    std::map<std::string, std::int32_t> amounts;
    for (const auto& [key, amount] : value.AsObject())
        amounts[key] = ToInt32(amount);
    return amounts;
}

// A missing map, a missing key and a stored 0 all read as 0, so a caller who must tell them apart
// has to look at the map itself.
std::int32_t AmountOf(const std::optional<std::map<std::string, std::int32_t>>& amounts, const char* key) {
    if (!amounts)
        return 0;
    const auto found = amounts->find(key);
    return found == amounts->end() ? 0 : found->second;
}

} // namespace

namespace {

// The values under "S" and "CD" may have any JSON shape, so they are kept as compact text instead
// of being mapped to fields. A JSON null there leaves no text.
UserData ReadUserData(const JsonValue& value) {
    const RecordReader reader(value, "UserData");
    UserData data;
    Read(value, "A", data.avatarId, ToInt32);
    if (const JsonValue* stats = Lookup(value, "S"))
        data.stats = CompactOrNone(*stats);
    Read(value, "DP", data.dataPointId, ToString);
    if (const JsonValue* custom = Lookup(value, "CD"))
        data.customData = CompactOrNone(*custom);
    return data;
}

} // namespace

// The result may be none, and the callers treat that differently: Ranking and Friend store it as
// it is, while ReadConnection puts an empty UserData in its place.
std::optional<UserData> UserDataFromJson(const JsonValue& value) {
    return ToRecord(value, "UserData", ReadUserData);
}

UserStatus UserStatusFromJson(const JsonValue& value) {
    return static_cast<UserStatus>(ToEnum(value, userStatusNames));
}

SeasonScore SeasonScore::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "SeasonScore");
    SeasonScore score;
    Read(data, "current_score", score.currentScore, ToInt32);
    Read(data, "best_cur_season", score.currentSeasonBestScore, ToInt32);
    Read(data, "best", score.bestScore, ToInt32);
    Read(data, "prev_best", score.previousSeasonBestScore, ToInt32);
    Read(data, "best_place", score.bestPlace, ToInt32);
    Read(data, "prev_best_place", score.previousBestPlace, ToInt32);
    Read(data, "threshold", score.threshold, ToInt32);
    Read(data, "eot_score", score.estimatedSeasonScore, ToInt32);
    Read(data, "prev_score", score.previousScore, ToInt32);
    return score;
}

// Missing user data becomes an empty UserData, so callers such as the GetPlayerData functions can
// pass on their optional without a check.
PlayerData::PlayerData(std::optional<std::string> id, std::optional<std::string> name,
                       std::optional<std::int32_t> level, std::optional<UserData> userData,
                       std::optional<std::string> facebookId)
    : id(std::move(id)), name(std::move(name)), level(level), facebookId(std::move(facebookId)),
      userData(userData.value_or(UserData{})) {}

// An empty id counts as no id, so no link is built from it.
std::optional<std::string> PlayerData::pictureLink() const {
    return facebookId && !facebookId->empty() ? QORVXUtil::GetPictureURL(facebookId) : std::nullopt;
}

bool PlayerData::isUser() const {
    return IsConfiguredPlayer(id);
}

// Splits a line at each ";;;;" into name, sex, picture, clan name and clan badge; parts missing at
// the end leave their fields at the defaults. For example "Bot7;;;;f;;;;a.png" gives the name
// "Bot7", Female and the picture url + "a.png", with the clan fields untouched. Parts beyond the
// fifth are ignored.
BotAvatar BotAvatar::Parse(std::string_view url, std::string_view line) {
    std::vector<std::string_view> parts;
    // The loop stores a part before it tests for the end, so even an empty line yields one part
    // and parts[0] below is valid. The views point into the caller's line, hence the copies into
    // std::string below.
    for (std::size_t from = 0;;) {
        // The search takes the first four semicolons it meets: "A;;;;;B" splits into "A" and ";B".
        // A shorter run of semicolons stays part of the text.
        const std::size_t at = line.find(";;;;", from);
        parts.push_back(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            break;
        from = at + 4;
    }
    BotAvatar bot;
    bot.name = std::string(parts[0]);
    // Any second part other than "F" or "f", an empty one included, means Male. Only a line
    // without a second part keeps the default.
    if (parts.size() > 1)
        bot.sex = parts[1] == "F" || parts[1] == "f" ? Sex::Female : Sex::Male;
    // An empty picture part must not leave a link that is just the bare url, so the field is then
    // not set. The clan name and badge have no such test and are assigned even when empty.
    if (parts.size() > 2 && !parts[2].empty())
        bot.pictureLink = std::string(url) + std::string(parts[2]);
    if (parts.size() > 3)
        bot.clanName = std::string(parts[3]);
    if (parts.size() > 4)
        bot.clanBadge = std::string(parts[4]);
    return bot;
}

std::int32_t RankingBase::rewardAmount() const {
    return AmountOf(rewards, "COINS");
}

std::int32_t RankingBase::secondaryRewardAmount() const {
    return AmountOf(rewards, "COINS2");
}

// Reads only the keys of the base part. A record built on it has to call this from its own
// FromJson, as Ranking does before it reads its further keys.
void RankingBase::ReadBase(const JsonValue& data) {
    Read(data, "S", score, ToFloat);
    Read(data, "Rk", rank, ToInt32);
    if (const JsonValue* place = Lookup(data, "SO"))
        storedRealRank = ToInt32(*place);
    if (const JsonValue* amounts = Lookup(data, "Rwd"))
        rewards = AmountsOf(*amounts);
}

Ranking::ClanInfo Ranking::ClanInfo::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "ClanInfo");
    ClanInfo clan;
    Read(data, "score", clan.score, ToFloat);
    if (const JsonValue* role = Lookup(data, "position"))
        clan.role = static_cast<ClanRole>(ToEnum(*role, clanRoleNames));
    Read(data, "short", clan.id, ToString);
    Read(data, "name", clan.name, ToString);
    Read(data, "badge", clan.badge, ToString);
    Read(data, "member_score", clan.memberScore, ToInt32);
    return clan;
}

bool Ranking::isUser() const {
    return IsConfiguredPlayer(id);
}

std::string Ranking::rankText() const {
    return Velmoran::TextUtils::NumberFormat(rank);
}

// Country, league and season score are set afterwards because the constructor does not take them.
// The row's status, avatar id and clan info are not carried over.
PlayerData Ranking::GetPlayerData() const {
    PlayerData player(id, nickname, userLevel, userData, facebookId);
    player.country = country;
    player.league = league;
    player.seasonScore = seasonScore;
    return player;
}

// "Data" and "IG" are named to the reader as skipped and fill no field. The base part, the
// platform and the nested records each need a step of their own; the other keys map straight to
// one field.
Ranking Ranking::FromJson(const JsonValue& data) {
    RecordReader reader(data, "Ranking");
    reader.Skip("Data");
    reader.Skip("IG");
    Ranking row;
    row.ReadBase(data);
    if (const JsonValue* platform = Lookup(data, "Pm"))
        row.playerPlatform = static_cast<PlayerPlatform>(ToEnum(*platform, platformNames));
    Read(data, "Co", row.country, ToString);
    Read(data, "Id", row.id, ToString);
    Read(data, "FId", row.facebookId, ToString);
    Read(data, "N", row.nickname, ToString);
    Read(data, "ST", row.scoreText, ToString);
    Read(data, "SCh", row.isChallegable, ToBool);
    Read(data, "PD", row.primaryData, ToString);
    Read(data, "SD", row.secondaryData, ToString);
    Read(data, "AD", row.additionalData, ToString);
    ReadOptional(data, "CL", row.league, ToInt32);
    ReadOptional(data, "Lvl", row.userLevel, ToInt32);
    if (const JsonValue* user = Lookup(data, "UD"))
        row.userData = UserDataFromJson(*user);
    if (const JsonValue* status = Lookup(data, "USt"))
        row.status = UserStatusFromJson(*status);
    Read(data, "BA", row.battleAvailable, ToBool);
    Read(data, "Trp", row.trophies, ToInt32);
    Read(data, "AvatarId", row.avatarId, ToString);
    if (const JsonValue* season = Lookup(data, "SeasonScore"))
        row.seasonScore = ToRecord(*season, "SeasonScore", SeasonScore::FromJson);
    if (const JsonValue* clan = Lookup(data, "ClanInfo"))
        row.clanInfo = ToRecord(*clan, "ClanInfo", ClanInfo::FromJson);
    return row;
}

// Replaces the rows and looks up the player's own row among them. That row is a copy made with the
// player id of this moment: if the id changes later, the rows must be set again for the copy to
// follow.
void TotalRankings::SetWorld(std::optional<std::vector<Ranking>> rows) {
    world = std::move(rows);
    // Cleared before the search, as the new rows may not contain the player and the old copy would
    // then outlive its list.
    userWorldRanking.reset();
    if (world)
        for (const Ranking& row : *world)
            if (row.isUser()) {
                userWorldRanking = row;
                // If the player's id occurs twice, the first row counts.
                break;
            }
}

// Works like SetWorld on the country rows. The two lookups are independent, so the player may have
// a row in one list and none in the other.
void TotalRankings::SetCountry(std::optional<std::vector<Ranking>> rows) {
    country = std::move(rows);
    userCountryRanking.reset();
    if (country)
        for (const Ranking& row : *country)
            if (row.isUser()) {
                userCountryRanking = row;
                break;
            }
}

// The rows go in through the setters, not straight into the members, because the setters also find
// the player's row. Configuration::PlayerId must therefore be set before this runs, or both of the
// player's rows stay empty.
TotalRankings TotalRankings::FromJson(const JsonValue& data) {
    RecordReader reader(data, "TotalRankings");
    reader.Skip("hp");
    TotalRankings total;
    if (const JsonValue* rows = Lookup(data, "global"))
        total.SetWorld(RowsOf(*rows));
    if (const JsonValue* rows = Lookup(data, "country"))
        total.SetCountry(RowsOf(*rows));
    Read(data, "gtot", total.globalTotal, ToInt32);
    Read(data, "ctot", total.countryTotal, ToInt32);
    // The leaders are records of their own, not taken from the first rows of the lists, so a total
    // can name a leader without carrying any rows.
    if (const JsonValue* leader = Lookup(data, "glead"))
        total.globalLeader = ToRecord(*leader, "Ranking", Ranking::FromJson);
    if (const JsonValue* leader = Lookup(data, "clead"))
        total.countryLeader = ToRecord(*leader, "Ranking", Ranking::FromJson);
    return total;
}

LeagueResult LeagueResultFromJson(const JsonValue& data) {
    const RecordReader reader(data, "LeagueResult");
    LeagueResult result;
    ReadOptional(data, "CL", result.league, ToInt32);
    // Read into an optional first, since the field itself is a plain string; with no text it
    // becomes an empty string.
    std::optional<std::string> chunk;
    Read(data, "CId", chunk, ToString);
    result.chunkId = chunk.value_or("");
    Read(data, "Rk", result.rank, ToInt32);
    Read(data, "Wk", result.week, ToInt32);
    Read(data, "S", result.score, ToFloat);
    return result;
}

WeeklyLeaderboardsResult WeeklyLeaderboardsResult::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "WeeklyLeaderboardsResult");
    WeeklyLeaderboardsResult result;
    Read(data, "l_lpos", result.leagueRank, ToInt32);
    Read(data, "l_co", result.countryRank, ToInt32);
    Read(data, "l_gl", result.globalRank, ToInt32);
    Read(data, "l_pts", result.score, ToFloat);
    if (const JsonValue* league = Lookup(data, "l_cl"))
        result.leagueResult = ToRecord(*league, "LeagueResult", LeagueResultFromJson);
    return result;
}

// Matches Ranking's function of the same name, except that it sets no season score.
PlayerData Friend::GetPlayerData() const {
    PlayerData player(id, name, level, userData, facebookId);
    player.country = country;
    player.league = league;
    return player;
}

Friend Friend::FromJson(const JsonValue& data) {
    RecordReader reader(data, "Friend");
    reader.Skip("IG");
    Friend person;
    Read(data, "Id", person.id, ToString);
    Read(data, "FId", person.facebookId, ToString);
    Read(data, "Nnam", person.name, ToString);
    Read(data, "Co", person.country, ToString);
    if (const JsonValue* status = Lookup(data, "USt"))
        person.status = UserStatusFromJson(*status);
    if (const JsonValue* user = Lookup(data, "UD"))
        person.userData = UserDataFromJson(*user);
    Read(data, "CL", person.league, ToInt32);
    Read(data, "Lvl", person.level, ToInt32);
    if (const JsonValue* platform = Lookup(data, "Pm"))
        person.playerPlatform = static_cast<PlayerPlatform>(ToEnum(*platform, platformNames));
    return person;
}

RewardInfo RewardInfo::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "RewardInfo");
    RewardInfo info;
    Read(data, "Rk", info.rank, ToInt32);
    Read(data, "S", info.score, ToFloat);
    Read(data, "Scp", info.scope, ToString);
    Read(data, "C", info.category, ToString);
    Read(data, "Best", info.best, ToFloat);
    if (const JsonValue* range = Lookup(data, "Range"))
        info.range = ToList<float>(*range, ToFloat);
    Read(data, "CL", info.league, ToInt32);
    Read(data, "Users", info.fightersAmount, ToInt32);
    Read(data, "BossType", info.bossType, ToInt32);
    return info;
}

// A reward without this currency gives 0, the same answer as an entry of 0.
std::int32_t Reward::primaryCurrencyAmount() const {
    const auto found = items.find("COINS");
    return found == items.end() ? 0 : found->second;
}

std::int32_t Reward::secondaryCurrencyAmount() const {
    const auto found = items.find("COINS2");
    return found == items.end() ? 0 : found->second;
}

BossReward BossReward::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "BossReward");
    BossReward reward;
    Read(data, "type", reward.type, ToString);
    Read(data, "lvl", reward.level, ToInt32);
    Read(data, "hp", reward.damage, ToFloat);
    Read(data, "rank", reward.rank, ToInt32);
    return reward;
}

// Stamps the ghost with the version in force now. A later change of the setting does not touch it,
// and SetCompressedData compares the two.
Ghost::Ghost(std::vector<std::uint8_t> bytes) : version(MultiplayerSettings::ghostVersion), data(std::move(bytes)) {}

// If the packing gives nothing, the answer is an empty string and not an error.
std::string Ghost::CompressedData() const {
    return QORVXUtil::CompressBytes(data).value_or(std::string());
}

// Replaces the data only after the text has unpacked; when it throws, the old bytes are still
// there.
void Ghost::SetCompressedData(std::string_view text) {
    // A ghost of a newer version than the client's setting is left alone, without an error. With a
    // setting of 1 and a version of 2 the call returns here and the data stays as it was; equal
    // versions go on to unpack.
    if (MultiplayerSettings::ghostVersion < version)
        return;
    std::optional<std::vector<std::uint8_t>> unpacked;
    // Any standard exception from the unpacking, LzfCorruptError included through its base class,
    // leaves as a JsonMappingError. Callers thus meet one error type for a bad record, whether its
    // JSON or its packed content is at fault.
    try {
        unpacked = QORVXUtil::DecompressString(std::string(text));
    } catch (const std::exception& error) {
        throw JsonMappingError(std::string("the ghost does not unpack: ") + error.what());
    }
    if (!unpacked)
        throw JsonMappingError("the ghost is no Base64 text");
    data = std::move(*unpacked);
}

Ghost Ghost::FromJson(const JsonValue& json) {
    const RecordReader reader(json, "Ghost");
    Ghost ghost;
    // A ghost without text under "AD" is no error; its data stays as the default built it.
    if (const JsonValue* packed = Lookup(json, "AD"))
        if (const auto text = ToString(*packed))
            ghost.SetCompressedData(*text);
    Read(json, "GV", ghost.version, ToInt32);
    return ghost;
}

// Creates the opponent's record on first use and returns that same record afterwards, which lets
// several readers add to it in any order. Calling it has an effect: the opponent then exists, even
// if nothing is written to it. The reference holds until the optional is reset.
PlayerData& GameConnectionData::opponentData() {
    if (!opponent)
        opponent.emplace();
    return *opponent;
}

// Gives the side of the connection that is not the configured player. With player "p1", sender
// "p1" and receiver "p2" it gives "p2"; with sender "p2" it gives "p2" as well. While no player id
// is configured the answer is the sender, and without a sender it is none, even if a receiver is
// set.
std::optional<std::string> GameConnectionData::opponentId() const {
    return IsConfiguredPlayer(sender) ? receiver : sender;
}

// Goes by the start of the id in the opponent's record: "g_bot12" and "g_fakebot3" are bots,
// "my_g_bot" is not. An opponent not yet known, or one without an id, does not count as a bot.
bool GameConnectionData::IsOpponentBot() const {
    if (!opponent || !opponent->id)
        return false;
    const std::string_view id = *opponent->id;
    return id.starts_with("g_bot") || id.starts_with("g_fakebot");
}

// Each opponent key that is present creates or extends the opponent's record; if none of them
// comes and nobody created it before, there is no opponent afterwards.
void GameConnectionData::ReadConnection(const JsonValue& data) {
    // The hooks first, as the opponent's record is filled from them.
    if (const JsonValue* user = Lookup(data, "UD"))
        opponentData().userData = UserDataFromJson(*user).value_or(UserData{});
    if (const JsonValue* facebook = Lookup(data, "FId"))
        opponentData().facebookId = ToString(*facebook);
    // Null has to be caught before the conversion, because ToInt32 returns a plain number and
    // could not express "no level".
    if (const JsonValue* level = Lookup(data, "Ulvl"))
        opponentData().level = level->IsNull() ? std::nullopt : std::optional(ToInt32(*level));
    if (const JsonValue* name = Lookup(data, "N"))
        opponentData().name = ToString(*name);
    // The same id goes to the sender and to the opponent's record, because opponentId() reads the
    // first and IsOpponentBot() the second.
    if (const JsonValue* other = Lookup(data, "O")) {
        sender = ToString(*other);
        opponentData().id = sender;
    }
    if (const JsonValue* value = Lookup(data, "A"))
        state = static_cast<ConnectionState>(ToEnum(*value, connectionStateNames));
    Read(data, "Room", roomId, ToString);
    // Two keys fill the room id. This one is read last, so "R" stands when both are sent.
    Read(data, "R", roomId, ToString);
    Read(data, "C", category, ToString);
    Read(data, "Rg", region, ToString);
    Read(data, "ReqId", r, ToString);
}

GameConnectionData GameConnectionData::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GameConnectionData");
    GameConnectionData connection;
    connection.ReadConnection(data);
    return connection;
}

// The name is kept twice, in this connection and in the opponent's record, so change it through
// this setter to hold the two equal. The copy must come first, since the move below empties the
// parameter.
void BaseClanConnectionData::SetOpponentClanName(std::optional<std::string> value) {
    storedOpponentClanName = value;
    opponentData().clanName = std::move(value);
}

void BaseClanConnectionData::SetOpponentClanBadge(std::optional<std::string> value) {
    storedOpponentClanBadge = value;
    opponentData().clanBadge = std::move(value);
}

// The clan setters and ReadConnection write into one opponent record through opponentData(), so
// the later call adds to what the earlier one stored and does not replace it. EloConnectionData
// uses this function too and then adds its four point values.
void BaseClanConnectionData::ReadClanConnection(const JsonValue& data) {
    if (const JsonValue* name = Lookup(data, "OCN"))
        SetOpponentClanName(ToString(*name));
    if (const JsonValue* badge = Lookup(data, "OCB"))
        SetOpponentClanBadge(ToString(*badge));
    ReadConnection(data);
    Read(data, "CId", clanId, ToString);
    Read(data, "CN", clanName, ToString);
    Read(data, "CB", clanBadge, ToString);
    Read(data, "OCId", opponentClanId, ToString);
    Read(data, "OppTrp", currentOpponentPoints, ToInt32);
}

BaseClanConnectionData BaseClanConnectionData::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "BaseClanConnectionData");
    BaseClanConnectionData connection;
    connection.ReadClanConnection(data);
    return connection;
}

EloConnectionData EloConnectionData::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "EloConnectionData");
    EloConnectionData connection;
    connection.ReadClanConnection(data);
    Read(data, "WTrp", connection.winPoints, ToInt32);
    Read(data, "LTrp", connection.losePoints, ToInt32);
    Read(data, "OWTrp", connection.opponentWinPoints, ToInt32);
    Read(data, "OLTrp", connection.opponentLosePoints, ToInt32);
    return connection;
}

namespace {

// Takes an integer as it is and otherwise demands that the whole text be one. The text 12 gives
// 12, while 12a, 1.5, an empty text and a number beyond 64 bits give none.
std::optional<std::int64_t> IntegerText(const JsonValue& value) {
    if (value.IsInteger())
        return value.AsInteger();
    const std::string text = value.Text();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

} // namespace

// Text that does not parse, or that parses to something other than an object, gives no message.
// The other overload turns away an empty object as well.
std::optional<ClanMessage> ClanMessage::CreateFromJSON(std::string_view json, std::optional<std::string> messageID,
                                                       bool isAdding) {
    const auto parsed = JsonText::Parse(json);
    if (!parsed || !parsed->IsObject())
        return std::nullopt;
    return CreateFromJSON(*parsed, std::move(messageID), isAdding);
}

std::optional<ClanMessage> ClanMessage::CreateFromJSON(const JsonValue& object, std::optional<std::string> messageID,
                                                       bool) {
    if (!object.IsObject() || object.AsObject().empty())
        return std::nullopt;
    ClanMessage message;
    message.MessageID = std::move(messageID);
    // Starts as an empty text, not as none, so a message without a body, or one whose body goes to
    // RoomID, still has a Text.
    message.Text = std::string();
    // A missing key and a null both read as none, which leaves the field at its default. A value
    // that is not a string is taken by its text, so an id may also come as a number.
    const auto text = [&](std::string_view key) -> std::optional<std::string> {
        const JsonValue* found = object.Find(key);
        if (!found || found->IsNull())
            return std::nullopt;
        return found->IsString() ? found->AsString() : found->Text();
    };
    const auto number = [&](std::string_view key) -> std::optional<std::int64_t> {
        const JsonValue* found = object.Find(key);
        return found ? IntegerText(*found) : std::nullopt;
    };
    // Membership requests are marked under "type", not "m_type", and name their creator with keys
    // of their own. They return early, so role, body and date are not read for them.
    if (text("type") == "MembershipRequest") {
        if (auto id = text("CMB"))
            message.CreatorID = std::move(id);
        if (auto name = text("CMN"))
            message.CreatorName = std::move(name);
        if (const auto level = number("CML"))
            message.CreatorLvl = static_cast<std::int32_t>(*level);
        message.MessageType = Type::JoinRequest;
        return message;
    }
    if (const auto role = number("role"))
        message.CreatorRole = static_cast<ClanRole>(*role);
    if (auto name = text("name"))
        message.CreatorName = std::move(name);
    if (auto id = text("id"))
        message.CreatorID = std::move(id);
    if (auto winner = text("winner"))
        message.WinnerName = std::move(winner);
    if (auto loser = text("loser"))
        message.LoserName = std::move(loser);
    // Must be read before the body and the date, because the type decides where the body goes and
    // whether a date is taken.
    if (const auto type = number("m_type"))
        message.MessageType = static_cast<Type>(*type);
    // In a battle message the body is the id of the room, not words to show, so Text stays empty
    // there.
    if (auto body = text("msg")) {
        if (message.MessageType == Type::Battle)
            message.RoomID = std::move(body);
        else
            message.Text = std::move(body);
    }
    // Only a Normal message takes a date, and only if it is readable as an integer. Check this
    // flag before using Date.
    message.IsDateSet = false;
    if (message.MessageType == Type::Normal)
        if (const auto seconds = number("date")) {
            message.Date = *seconds;
            message.IsDateSet = true;
        }
    return message;
}

// The starter's turn falls on even rounds and the other side's on odd ones. In round 1 this is
// false for the player who started and true for the one who did not; in round 2 it is the other
// way round. With isAba set the round does not matter.
bool Battle::isChallenged() const {
    if (MultiplayerSettings::isAba)
        return true;
    if (isBattleStartedByMe())
        return currentRound % 2 == 0;
    return currentRound % 2 == 1;
}

// Any winner text but these two, or none at all, counts as a draw. A battle still without a winner
// therefore reads as Draw too, so look at isBattleOver first.
Battle::Result Battle::result() const {
    if (winner == "me")
        return Result::Win;
    if (winner == "opponent")
        return Result::Lose;
    return Result::Draw;
}

Battle Battle::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "Battle");
    Battle battle;
    Read(data, "Id", battle.battleId, ToString);
    Read(data, "Co", battle.opponentCountry, ToString);
    Read(data, "O", battle.opponentId, ToString);
    Read(data, "FId", battle.facebookId, ToString);
    Read(data, "ON", battle.opponentName, ToString);
    Read(data, "OD", battle.opponentAdditionalData, ToString);
    Read(data, "OIG", battle.isOpponentAGuest, ToBool);
    Read(data, "DS", battle.startDate, ToString);
    Read(data, "DE", battle.endDate, ToString);
    Read(data, "C", battle.category, ToString);
    Read(data, "MS", battle.myScore, ToInt32);
    Read(data, "RS", battle.roundStamp, ToInt32);
    Read(data, "OS", battle.opponentScore, ToInt32);
    Read(data, "CR", battle.currentRound, ToInt32);
    Read(data, "SPk", battle.isPokeAvailable, ToBool);
    Read(data, "MLR", battle.myLastResult, ToFloat);
    Read(data, "MLRT", battle.myLastResultText, ToString);
    Read(data, "OLR", battle.opponentLastResult, ToFloat);
    Read(data, "OLRT", battle.opponentLastResultText, ToString);
    Read(data, "GO", battle.isBattleOver, ToBool);
    Read(data, "PD", battle.primaryData, ToString);
    Read(data, "SD", battle.secondaryData, ToString);
    Read(data, "AD", battle.additionalDataLink, ToString);
    Read(data, "WonR", battle.winner, ToString);
    Read(data, "SP", battle.startPlayer, ToString);
    Read(data, "CP", battle.currentPlayer, ToString);
    // The value under "PR" is copied whole, without mapping, and so is the one under "OR". Null
    // becomes none, so a caller needs only one test for absence.
    if (const JsonValue* mine = Lookup(data, "PR"))
        battle.PR = mine->IsNull() ? std::nullopt : std::optional<JsonValue>(*mine);
    if (const JsonValue* theirs = Lookup(data, "OR"))
        battle.OR = theirs->IsNull() ? std::nullopt : std::optional<JsonValue>(*theirs);
    Read(data, "SAD", battle.SAD, ToString);
    return battle;
}

std::optional<std::string> Ranking::pictureLink() const {
    return isFacebook() ? QORVXUtil::GetPictureURL(facebookId) : std::nullopt;
}

std::optional<std::string> Friend::pictureLink() const {
    return facebookId ? QORVXUtil::GetPictureURL(facebookId) : std::nullopt;
}

// A guest gives an empty string where the other picture links give none, so test the result for
// both.
std::optional<std::string> Battle::opponentPictureLink() const {
    if (isOpponentAGuest)
        return std::string();
    return QORVXUtil::GetPictureURL(opponentId);
}

} // namespace QORVX
