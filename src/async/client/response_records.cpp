/*
 * Turns the parsed "Data" of a server answer into one typed record per call, and offers a few
 * lookups over the filled records. A `FromJson` starts from the member defaults, sets a member
 * when its key is present, and throws `JsonMappingError` to refuse the whole answer. Nested lists
 * and records go through the small helpers at the top, which choose between an absent value and a
 * default one. The two ranking records share one reader, and the message box alone catches mapping
 * errors entry by entry. The lookups need a filled record and change nothing.
 */
#include "async/client/response_records.h"

#include "async/client/application_info.h"
#include "async/client/json.h"
#include "engine/core/log.h"

#include <fmt/format.h>

#include <sstream>

namespace QORVX {

using namespace JsonSerializer;

namespace {

/// A nested record; what gives none gives the record's initial values.
template <class T>
T Record(const JsonValue& value, std::string_view type, T (*map)(const JsonValue&)) {
    return ToRecord(value, type, map).value_or(T{});
}

// Serves as the element mapper for "RwdCat", so one bad entry there fails the whole reward answer.
// An empty object gives an empty map. The map sorts its keys, so the order in which the server
// wrote the items is lost here.
std::map<std::string, std::int32_t> Amounts(const JsonValue& value) {
    if (!value.IsObject())
        throw JsonMappingError("an object of amounts was expected, not " + value.Text());
    std::map<std::string, std::int32_t> amounts;
    for (const auto& [key, amount] : value.AsObject())
        amounts[key] = ToInt32(amount);
    return amounts;
}

// A row that yields no record becomes a default `Ranking` instead of being dropped, so the list
// stays as long as the server's and later rows keep their positions.
std::optional<std::vector<Ranking>> Rows(const JsonValue& value) {
    return ToList<Ranking>(value, [](const JsonValue& row) { return Record(row, "Ranking", Ranking::FromJson); });
}

// Null and an empty object stay apart: null gives none, "{}" gives an empty map.
// `ManageHighscoreLeagueArgs::isPlayerAssigned` treats both as not assigned. An entry that yields
// no record still gets its category, with a default `LeagueResult`.
std::optional<std::map<std::string, LeagueResult>> ResultsByCategory(const JsonValue& value) {
    if (value.IsNull())
        return std::nullopt;
    if (!value.IsObject())
        throw JsonMappingError("an object of league results was expected, not " + value.Text());
    std::map<std::string, LeagueResult> results;
    for (const auto& [category, entry] : value.AsObject())
        results[category] = Record(entry, "LeagueResult", LeagueResultFromJson);
    return results;
}

} // namespace

StartSessionArgs StartSessionArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "StartSessionArgs");
    StartSessionArgs args;
    // The limit is inclusive and counts bytes, not characters: 256 bytes pass and 257 throw. An
    // absent id passes as none, so a caller has to test `sessionId` before using it.
    Read(data, "sessid", args.sessionId, ToString);
    // It goes with every call from now on; a server's absurd one would make every call as long.
    if (args.sessionId && args.sessionId->size() > StartSessionArgs::MaxSessionIdLength)
        throw JsonMappingError(fmt::format("a session id of {} bytes", args.sessionId->size()));
    return args;
}

GetGuestIdArgs GetGuestIdArgs::FromJson(const JsonValue& data) {
    RecordReader reader(data, "GetGuestIdArgs");
    // These three keys are ones that `SetPlayerDataArgs` reads; a guest record has no member for
    // them.
    reader.Skip("SHP");
    reader.Skip("Ulvl");
    reader.Skip("CL");
    GetGuestIdArgs args;
    // `ToString` can give none while `guestId` is a plain string, so the value passes through an
    // optional first. An answer without an id therefore ends as an empty `guestId`, not as an
    // error.
    std::optional<std::string> id;
    Read(data, "GId", id, ToString);
    args.guestId = id.value_or("");
    Read(data, "Pk", args.key, ToString);
    Read(data, "Pub", args.pub, ToString);
    Read(data, "F", args.friendIds, ToString);
    return args;
}

SetPlayerDataArgs SetPlayerDataArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "SetPlayerDataArgs");
    SetPlayerDataArgs args;
    Read(data, "Pub", args.pub, ToString);
    std::optional<std::string> shopping;
    Read(data, "SHP", shopping, ToString);
    args.shoppingData = shopping.value_or("");
    // The two levels start differently: without its key `userLevel` stays 0, while `league` stays
    // none. Code that tells "no league" from league 0 depends on that.
    ReadOptional(data, "Ulvl", args.userLevel, ToInt32);
    ReadOptional(data, "CL", args.league, ToInt32);
    Read(data, "F", args.friendIds, ToString);
    // Without "LCh" the list stays none. Inside an entry, a missing level stays none but missing
    // points stay 0, so absent points cannot be told from a real zero.
    if (const JsonValue* changes = Lookup(data, "LCh"))
        args.leagueChanges = ToList<LeagueChange>(*changes, [](const JsonValue& entry) {
            LeagueChange change;
            Read(entry, "ClanLeagueCategory", change.category, ToString);
            ReadOptional(entry, "PreviousClanLeagueLevel", change.previousLegue, ToInt32);
            ReadOptional(entry, "NewClanLeagueLevel", change.currentLeague, ToInt32);
            Read(entry, "LastClanPts", change.lastClanPoints, ToInt32);
            Read(entry, "LastPlayerPts", change.lastPlayerPoints, ToInt32);
            return change;
        });
    return args;
}

ReportScoreArgs ReportScoreArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "ReportScoreArgs");
    ReportScoreArgs args;
    Read(data, "SAD", args.ghostServerUrl, ToString);
    // The ranks come under "HC" or under "CC"; an answer with both gives those of the group written later.
    if (!data.IsObject())
        return args;
    // Walking the members, instead of looking up the two names, is what makes the written order
    // count. Each rank is overwritten on its own: if "HC" comes first with only G/is = 5 and "CC"
    // follows with only G/was = 9, the result is `globalRank` 5 and `oldGlobalRank` 9. Ranks found
    // in neither group stay -1.
    for (const auto& [g, value] : data.AsObject()) {
        if (g != "HC" && g != "CC")
            continue;
        Read(data, g + "/G/is", args.globalRank, ToInt32);
        Read(data, g + "/G/was", args.oldGlobalRank, ToInt32);
        Read(data, g + "/Co/is", args.countryRank, ToInt32);
        Read(data, g + "/Co/was", args.oldCountryRank, ToInt32);
    }
    return args;
}

CheckRewardArgs CheckRewardArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "CheckRewardArgs");
    CheckRewardArgs args;
    if (const JsonValue* rwd = Lookup(data, "Rwd")) {
        // The text has three states: none without the key, "{}" for null, and otherwise the whole
        // value written back as JSON. It is taken from the parsed value itself, not rebuilt from
        // `rewards`, so it also holds anything the typed list has no room for.
        args.rewardsJson = rwd->IsNull() ? "{}" : JsonText::Write(*rwd);
        if (!rwd->IsNull()) {
            if (!rwd->IsObject())
                throw JsonMappingError("\"Rwd\" is no object");
            for (const auto& [name, amounts] : rwd->AsObject()) {
                if (!amounts.IsObject())
                    throw JsonMappingError("a reward is no object");
                // Vectors of pairs keep the order of the answer, which a map would replace with
                // sorted keys. The reference is used only until the next `emplace_back`, which may
                // move the elements. A reward with an empty object still gets an entry, with no
                // amounts.
                auto& entry = args.rewards.emplace_back(name, std::vector<std::pair<std::string, std::int32_t>>{});
                for (const auto& [item, amount] : amounts.AsObject())
                    entry.second.emplace_back(item, ToInt32(amount));
            }
        }
    }
    if (const JsonValue* boss = Lookup(data, "RwdBoss")) {
        args.bossRewardJson = boss->IsNull() ? "{}" : JsonText::Write(*boss);
        // The flag asks for content, the record below only for a value that is not null. For
        // "RwdBoss": {} the flag is false although `bossReward` is set, so the two cannot stand in
        // for each other.
        args.hasBossReward = boss->IsObject() && !boss->AsObject().empty();
        if (!boss->IsNull())
            args.bossReward = Record(*boss, "BossReward", BossReward::FromJson);
    }
    if (const JsonValue* info = Lookup(data, "RwdI"); info && !info->IsNull()) {
        if (!info->IsObject())
            throw JsonMappingError("\"RwdI\" is no object");
        // The map is created before the loop, so an empty "RwdI" object gives an empty map, while
        // null or a missing key leaves none.
        auto& details = args.rewardsInfo.emplace();
        for (const auto& [name, entry] : info->AsObject())
            details[name] = Record(entry, "RewardInfo", RewardInfo::FromJson);
    }
    // Rewards and their details arrive as two separate lists matched by index alone. A details
    // entry that yields no record becomes a default `RewardInfo`, because dropping it would shift
    // the later details onto the wrong rewards.
    if (const JsonValue* unnamed = Lookup(data, "RwdCat"))
        args.categoryRewards = ToList<std::map<std::string, std::int32_t>>(*unnamed, Amounts);
    if (const JsonValue* details = Lookup(data, "RwdICat"))
        args.categoryRewardsInfo = ToList<RewardInfo>(
            *details, [](const JsonValue& entry) { return Record(entry, "RewardInfo", RewardInfo::FromJson); });
    Read(data, "RwdC", args.RwdC, ToString);
    ReadOptional(data, "E", args.secondsToEnd, ToInt32);
    return args;
}

// Joins the separately read parts into one list. Named rewards find their details by name,
// category rewards by index, and a reward without details is still listed, with none. Inside a
// reward the amounts become a map, so items are sorted by name here, even though the rewards keep
// their order.
std::vector<Reward> CheckRewardArgs::GetRewardList() const {
    std::vector<Reward> list;
    for (const auto& [name, amounts] : rewards) {
        std::optional<RewardInfo> info;
        if (rewardsInfo)
            if (const auto found = rewardsInfo->find(name); found != rewardsInfo->end())
                info = found->second;
        list.emplace_back(name, std::map<std::string, std::int32_t>(amounts.begin(), amounts.end()), info);
    }
    if (categoryRewards)
        for (std::size_t i = 0; i < categoryRewards->size(); ++i) {
            std::optional<RewardInfo> info;
            // The two lists may differ in length, hence the bounds test: with three category
            // rewards and one details entry, the first reward gets details and the other two get
            // none. Details beyond the last reward are ignored.
            if (categoryRewardsInfo && i < categoryRewardsInfo->size())
                info = (*categoryRewardsInfo)[i];
            // An empty name is what marks a category reward in the joined list.
            list.emplace_back(std::string(), (*categoryRewards)[i], info);
        }
    return list;
}

AuthRewardArgs AuthRewardArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "AuthRewardArgs");
    AuthRewardArgs args;
    Read(data, "C", args.C, ToString);
    return args;
}

GetApplicationInfoArgs GetApplicationInfoArgs::FromJson(const JsonValue& data) {
    RecordReader reader(data, "GetApplicationInfoArgs");
    reader.Skip("Config/Id");
    reader.Skip("Config/IPF");
    reader.Skip("Config/RCats");
    GetApplicationInfoArgs args;
    Read(data, "Config/URL", args.serverUrl, ToString);
    Read(data, "Config/PlayerOrder", args.playerOrder, ToString);
    Read(data, "Config/Env", args.firebaseDirectory, ToString);
    // Anything but an object is passed over here and leaves the counts as they were, whereas
    // "ResetHighscores" below throws for a wrong kind. A count that is no number still fails the
    // answer.
    if (const JsonValue* players = Lookup(data, "Config/Players"); players && players->IsObject())
        for (const auto& [category, count] : players->AsObject())
            args.playersCount[category] = ToInt32(count);
    if (const JsonValue* leagues = Lookup(data, "Config/Leagues"))
        if (const auto text = ToString(*leagues); text && !text->empty()) {
            // Every piece must be a number: an empty one between two commas fails the answer.
            std::vector<int> thresholds;
            // Traced for "10,20": the comma at 2 gives "10" and moves `from` to 3; no further
            // comma is found, so the rest, "20", is the last piece and the loop ends. For "10,"
            // `from` equals the length, where `substr` is still valid and gives an empty piece, so
            // a trailing comma throws too.
            for (std::size_t from = 0;;) {
                const std::size_t comma = text->find(',', from);
                const std::string piece = text->substr(from, comma == std::string::npos ? comma : comma - from);
                if (piece.empty())
                    throw JsonMappingError("\"Config/Leagues\" has an empty piece: " + *text);
                // Wrapping the piece as a JSON value sends it through the same conversion, with
                // the same errors, as the other numbers of the answer.
                thresholds.push_back(ToInt32(JsonValue(piece)));
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
            // Assigned only once every piece has been converted. A missing or empty text never
            // gets here, so the thresholds keep their initial value.
            args.leagueThresholds = std::move(thresholds);
        }
    Read(data, "Config/EndOfTime", args.endOfTime, ToInt32);
    Read(data, "Config/EndOfTimeDaily", args.endOfTimeDaily, ToInt32);
    Read(data, "Config/CurrentTime", args.currentTime, ToInt32);
    Read(data, "Config/WeekMode", args.weekMode, ToString);
    Read(data, "Config/WeekModeDaily", args.dayMode, ToString);
    Read(data, "Config/WE", args.week, ToInt32);
    Read(data, "Config/MyRegion", args.forcedRegion, ToString);
    // The list replaces the initial `leagueRewards` as a whole, and only when `ToList` gives one.
    // A single entry that is no object, null included, fails the answer.
    if (const JsonValue* rewards = Lookup(data, "Config/LeagueRwds"))
        if (auto list = ToList<std::map<std::string, std::int32_t>>(*rewards, [](const JsonValue& entry) {
                if (!entry.IsObject())
                    throw JsonMappingError("a league reward is no object");
                std::map<std::string, std::int32_t> amounts;
                for (const auto& [key, amount] : entry.AsObject())
                    amounts[key] = ToInt32(amount);
                return amounts;
            }))
            args.leagueRewards = std::move(*list);
    // Name and week mode are plain strings in `Queue`, so both pass through an optional and end as
    // "" when absent. A queue without a name is kept.
    if (const JsonValue* queues = Lookup(data, "Config/CustomQueues"))
        args.customQueues = ToList<Queue>(*queues, [](const JsonValue& entry) {
            Queue queue;
            std::optional<std::string> name, mode;
            Read(entry, "Name", name, ToString);
            Read(entry, "WeekMode", mode, ToString);
            queue.name = name.value_or("");
            queue.weekMode = mode.value_or("");
            Read(entry, "WE", queue.week, ToInt32);
            Read(entry, "EndOfTime", queue.timeLeft, ToInt32);
            return queue;
        });
    // Shared by the single timer and the named ones. It writes through a `HighscoreReset`
    // reference, so a `HighscoreResetMulti` can be handed in as it is, and a field added here
    // reaches both.
    const auto reset = [](const JsonValue& entry, HighscoreReset& target) {
        Read(entry, "EndOfTime", target.timeLeft, ToInt32);
        Read(entry, "WE", target.week, ToInt32);
        Read(entry, "threshold", target.threshold, ToInt32);
    };
    if (const JsonValue* single = Lookup(data, "Config/ResetHighscores"); single && !single->IsNull()) {
        if (!single->IsObject())
            throw JsonMappingError("\"ResetHighscores\" is no object");
        // The timer is set first and then filled in place, so an empty object still counts as a
        // timer, with its initial values. Null or a missing key leaves none.
        reset(*single, args.highscoreReset.emplace(HighscoreReset{}));
    }
    if (const JsonValue* multi = Lookup(data, "Config/ResetHighscoresMulti"))
        args.highscoreResetMulti = ToList<HighscoreResetMulti>(*multi, [&](const JsonValue& entry) {
            HighscoreResetMulti timer;
            reset(entry, timer);
            std::optional<std::string> name;
            Read(entry, "Name", name, ToString);
            timer.name = name.value_or("");
            return timer;
        });
    return args;
}

ReportRandomBattleArgs ReportRandomBattleArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "ReportRandomBattleArgs");
    ReportRandomBattleArgs args;
    Read(data, "SAD", args.serverUrl, ToString);
    return args;
}

GetBattlesInfoArgs GetBattlesInfoArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetBattlesInfoArgs");
    GetBattlesInfoArgs args;
    // A battle that yields no record stays in the list as a default `Battle`, so the list can be
    // as long as the server's but hold entries without data.
    if (const JsonValue* battles = Lookup(data, "CB"))
        args.battles =
            ToList<Battle>(*battles, [](const JsonValue& entry) { return Record(entry, "Battle", Battle::FromJson); });
    return args;
}

PlayRandomBattleArgs PlayRandomBattleArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "PlayRandomBattleArgs");
    PlayRandomBattleArgs args;
    Read(data, "BE", args.battleExisted, ToBool);
    // Uses `ToRecord` directly, not `Record`, so that no battle stays none and is not mistaken for
    // a default one. `battleExisted` is read independently and says nothing about whether `battle`
    // is set.
    if (const JsonValue* battle = Lookup(data, "BI"))
        args.battle = ToRecord(*battle, "Battle", Battle::FromJson);
    return args;
}

GetFriendsArgs GetFriendsArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetFriendsArgs");
    GetFriendsArgs args;
    if (const JsonValue* friends = Lookup(data, "Fs"))
        args.friends =
            ToList<Friend>(*friends, [](const JsonValue& entry) { return Record(entry, "Friend", Friend::FromJson); });
    return args;
}

// Fills the inherited list members for both ranking records, so a key added here is read for both.
// The order of the reads decides when an answer carries two spellings: "Ll" replaces the rows of
// "Hs", and "E" replaces "EndOfTime", so 100 under "EndOfTime" and 90 under "E" give 90.
void GetRankingsArgs::ReadRankings(const JsonValue& data) {
    if (const JsonValue* rows = Lookup(data, "Hs"))
        rankings = Rows(*rows);
    if (const JsonValue* rows = Lookup(data, "Ll"))
        rankings = Rows(*rows);
    Read(data, "Tot", totalRecordsCount, ToInt32);
    ReadOptional(data, "CL", league, ToInt32);
    ReadOptional(data, "EndOfTime", secondsToEnd, ToInt32);
    ReadOptional(data, "E", secondsToEnd, ToInt32);
    ReadOptional(data, "WE", week, ToInt32);
    if (const JsonValue* last = Lookup(data, "Lwr"))
        lastWeekResults = ToRecord(*last, "WeeklyLeaderboardsResult", WeeklyLeaderboardsResult::FromJson);
    if (const JsonValue* rows = Lookup(data, "HsTopPrev"))
        previousWeekTop3 = Rows(*rows);
    if (const JsonValue* own = Lookup(data, "HP"))
        userRanking = ToRecord(*own, "Ranking", Ranking::FromJson);
    Read(data, "LDPP", leagueDirectPromotionPoints, ToInt32);
    Read(data, "BFightersAmount", bossFightersAmount, ToInt32);
    Read(data, "FightersAmount", fightersAmount, ToInt32);
}

GetRankingsArgs GetRankingsArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetRankingsArgs");
    GetRankingsArgs args;
    args.ReadRankings(data);
    return args;
}

GetHighscoreLeagueListArgs GetHighscoreLeagueListArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetHighscoreLeagueListArgs");
    GetHighscoreLeagueListArgs args;
    // The shared part goes straight into this derived record; calling `GetRankingsArgs::FromJson`
    // would return the base type, without room for the chunk id.
    args.ReadRankings(data);
    Read(data, "CId", args.chunkId, ToString);
    return args;
}

// The names serve the error line in `GetRanking`. They are string literals, so the returned view
// stays valid. A value outside the enumeration, as a cast can make, falls through the switch to
// "Unknown".
std::string_view ChallengeRankingFilterName(ChallengeRankingFilter filter) {
    switch (filter) {
    case ChallengeRankingFilter::Global: return "Global";
    case ChallengeRankingFilter::Country: return "Country";
    case ChallengeRankingFilter::Friends: return "Friends";
    case ChallengeRankingFilter::League: return "League";
    }
    return "Unknown";
}

// Searches in the order of the answer and returns the first match. The pointer leads into
// `categories`, so it is valid only while this record lives and that vector is not changed.
const TotalRankings* GetChallengesTotalArgs::GetTotalRanking(std::string_view category) const {
    for (const TotalRankings& total : categories)
        if (total.category == category)
            return &total;
    return nullptr;
}

std::optional<std::vector<Ranking>> GetChallengesTotalArgs::GetRanking(std::string_view category,
                                                                       ChallengeRankingFilter filter) const {
    const TotalRankings* total = GetTotalRanking(category);
    if (!total) {
        engine::LogError("{} {}", category, ChallengeRankingFilterName(filter));
        return std::vector<Ranking>{};
    }
    // None and an empty list mean different things here: none comes from the stored totals when
    // they hold no rows, and an empty list from an unknown category, a filter without rows of its
    // own, or a list that the server sent empty.
    if (filter == ChallengeRankingFilter::Global)
        return total->world;
    if (filter == ChallengeRankingFilter::Country)
        return total->country;
    return std::vector<Ranking>{};
}

// Follows the same choice as `GetRanking`, but an unknown category gives none without a log line.
// None therefore does not tell whether the category, the filter or the leader was missing.
std::optional<Ranking> GetChallengesTotalArgs::GetLeader(std::string_view category,
                                                         ChallengeRankingFilter filter) const {
    const TotalRankings* total = GetTotalRanking(category);
    if (!total)
        return std::nullopt;
    if (filter == ChallengeRankingFilter::Global)
        return total->globalLeader;
    if (filter == ChallengeRankingFilter::Country)
        return total->countryLeader;
    return std::nullopt;
}

GetChallengesTotalArgs GetChallengesTotalArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetChallengesTotalArgs");
    GetChallengesTotalArgs args;
    if (const JsonValue* all = Lookup(data, "All"); all && !all->IsNull()) {
        if (!all->IsObject())
            throw JsonMappingError("\"All\" is no object");
        for (const auto& [category, entry] : all->AsObject()) {
            TotalRankings total = Record(entry, "TotalRankings", TotalRankings::FromJson);
            // The category name is the key in "All", which the mapper never sees as it gets only
            // the value. Setting it after the mapping is what lets `GetTotalRanking` find the
            // entry, and it overrides any name the mapper may have set.
            total.category = category;
            args.categories.push_back(std::move(total));
        }
    }
    return args;
}

// Here "Hs" is a single `TotalRankings` record, not the list of rows that `ReadRankings` expects
// under the same key, so the two readers cannot be swapped. Only "Ll" has the same shape in both.
GetLeagueTotalArgs GetLeagueTotalArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetLeagueTotalArgs");
    GetLeagueTotalArgs args;
    Read(data, "CL", args.league, ToInt32);
    if (const JsonValue* rows = Lookup(data, "Ll"))
        args.leagueList = Rows(*rows);
    if (const JsonValue* total = Lookup(data, "Hs"))
        args.leagueHighscores = ToRecord(*total, "TotalRankings", TotalRankings::FromJson);
    return args;
}

ManageLeagueArgs ManageLeagueArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "ManageLeagueArgs");
    ManageLeagueArgs args;
    if (const JsonValue* last = Lookup(data, "Lwr"))
        args.lastWeekResults = ToRecord(*last, "LeagueResult", LeagueResultFromJson);
    // Stays none when there is no record, which `isPlayerAssigned` relies on along with the league
    // inside it: a result without a league does not count as assigned.
    if (const JsonValue* current = Lookup(data, "LC"))
        args.currentWeekResults = ToRecord(*current, "LeagueResult", LeagueResultFromJson);
    Read(data, "EndOfTime", args.remainingLeaguetime, ToInt32);
    return args;
}

ManageHighscoreLeagueArgs ManageHighscoreLeagueArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "ManageHighscoreLeagueArgs");
    ManageHighscoreLeagueArgs args;
    if (const JsonValue* last = Lookup(data, "Lwr"))
        args.lastWeekResults = ResultsByCategory(*last);
    // An empty object gives an empty map, for which `isPlayerAssigned` is false; one category is
    // enough to make it true, whatever its result holds.
    if (const JsonValue* current = Lookup(data, "LC"))
        args.currentWeekResults = ResultsByCategory(*current);
    Read(data, "EndOfTime", args.remainingLeaguetime, ToInt32);
    return args;
}

AddLeaguePointsArgs AddLeaguePointsArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "AddLeaguePointsArgs");
    AddLeaguePointsArgs args;
    Read(data, "S", args.score, ToInt32);
    return args;
}

ReportDirectPromotionArgs ReportDirectPromotionArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "ReportDirectPromotionArgs");
    ReportDirectPromotionArgs args;
    // All three values lie inside one "LCh" object and are reached by path. Each starts at 0, so
    // an answer without "LCh" looks the same as one with three zeros.
    Read(data, "LCh/previous_league", args.previousLeague, ToInt32);
    Read(data, "LCh/current_league", args.currentLeague, ToInt32);
    Read(data, "LCh/current_wins", args.currentWins, ToInt32);
    return args;
}

FillUpRoomArgs FillUpRoomArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "FillUpRoomArgs");
    FillUpRoomArgs args;
    // Without "A" the room keeps its initial status, `Busy`.
    if (const JsonValue* status = Lookup(data, "A"))
        args.status = UserStatusFromJson(*status);
    Read(data, "R", args.roomId, ToString);
    Read(data, "RPA", args.currentPlayersCount, ToInt32);
    Read(data, "R_max", args.maxPlayersCount, ToInt32);
    Read(data, "RO", args.roomOwner, ToString);
    // An id that gives no text becomes an empty string and keeps its place, so the number of ids
    // still matches the list in the answer.
    if (const JsonValue* players = Lookup(data, "RPN"))
        args.players = ToList<std::string>(*players, [](const JsonValue& id) { return ToString(id).value_or(""); });
    Read(data, "C", args.category, ToString);
    Read(data, "tl", args.timeToStart, ToInt32);
    return args;
}

ReportBossFightResultArgs ReportBossFightResultArgs::FromJson(const JsonValue& data) {
    // Copies the value whole, without reading a key or checking its kind, so the record does not
    // depend on the parsed answer staying alive.
    return {data};
}

ReportBossFightResultV2Args ReportBossFightResultV2Args::FromJson(const JsonValue& data) {
    return {data};
}

GetNewDayFlagArgs GetNewDayFlagArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetNewDayFlagArgs");
    GetNewDayFlagArgs args;
    Read(data, "newDayFlag", args.newDayFlag, ToInt32);
    return args;
}

std::optional<GetMessagesArgs::BoxMessage> GetMessagesArgs::BoxMessage::FromJson(const JsonValue& data) {
    // The reader is created inside the block so that an error from it also costs only this
    // message. Other kinds of exception are not caught and still end the whole answer.
    try {
        RecordReader reader(data, "BoxMessage");
        reader.Skip("At");
        BoxMessage entry;
        Read(data, "Id", entry.id, ToString);
        const JsonValue* message = Lookup(data, "M");
        // A missing "M", null, a list or a plain text all end here: the message is logged and
        // dropped. A missing "Id", in contrast, is accepted and leaves `id` none.
        if (!message || !message->IsObject()) {
            engine::LogWarning("the message box gave a message that is no dictionary: {}",
                               PrintableExcerpt(data.Text(), 200));
            return std::nullopt;
        }
        // The dictionary is stored in the record itself, so the message can be used after the
        // parsed answer is gone.
        entry.message = message->AsObject();
        return entry;
    } catch (const JsonMappingError& error) {
        engine::LogWarning("a message of the message box cannot be read: {}", error.what());
        return std::nullopt;
    }
}

GetMessagesArgs GetMessagesArgs::FromJson(const JsonValue& data) {
    const RecordReader reader(data, "GetMessagesArgs");
    GetMessagesArgs args;
    const JsonValue* list = Lookup(data, "Msgs");
    if (!list)
        return args;
    // The element type is an optional so that an unreadable entry can come back as none instead of
    // ending the list. Objects go to `BoxMessage::FromJson`; the other kinds are told apart only
    // to choose which function reports them.
    const auto entries = ToList<std::optional<BoxMessage>>(*list, [](const JsonValue& entry) {
        if (entry.IsObject())
            return BoxMessage::FromJson(entry);
        if (entry.IsString())
            CannotReadFromString(entry, "BoxMessage");
        else
            CannotReadFromValue(entry, "BoxMessage");
        return std::optional<BoxMessage>();
    });
    // Drops the empty places and keeps the order: of three entries with an unreadable second, the
    // first and third arrive. When `ToList` gives no list, an empty vector takes its place and
    // `messages` stays empty.
    for (const auto& entry : entries.value_or(std::vector<std::optional<BoxMessage>>()))
        if (entry)
            args.messages.push_back(*entry);
    return args;
}

} // namespace QORVX
