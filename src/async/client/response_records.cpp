#include "async/client/response_records.h"

#include "async/client/application_info.h"
#include "async/client/json.h"

#include <sstream>

namespace QORVX {

using namespace JsonSerializer;

StartSessionArgs StartSessionArgs::FromJson(const JsonValue& data) {
    StartSessionArgs args;
    Read(data, "sessid", args.sessionId, ToString);
    return args;
}

GetGuestIdArgs GetGuestIdArgs::FromJson(const JsonValue& data) {
    GetGuestIdArgs args;
    std::optional<std::string> id;
    Read(data, "GId", id, ToString);
    args.guestId = id.value_or("");
    Read(data, "Pub", args.pub, ToString);
    Read(data, "F", args.friendIds, ToString);
    return args;
}

SetPlayerDataArgs SetPlayerDataArgs::FromJson(const JsonValue& data) {
    SetPlayerDataArgs args;
    Read(data, "Pub", args.pub, ToString);
    std::optional<std::string> shopping;
    Read(data, "SHP", shopping, ToString);
    args.shoppingData = shopping.value_or("");
    ReadOptional(data, "Ulvl", args.userLevel, ToInt32);
    ReadOptional(data, "CL", args.league, ToInt32);
    Read(data, "F", args.friendIds, ToString);
    return args;
}

ReportScoreArgs ReportScoreArgs::FromJson(const JsonValue& data) {
    ReportScoreArgs args;
    Read(data, "SAD", args.ghostServerUrl, ToString);
    for (const char* group : {"HC", "CC"}) {
        const std::string g(group);
        Read(data, g + "/G/is", args.globalRank, ToInt32);
        Read(data, g + "/G/was", args.oldGlobalRank, ToInt32);
        Read(data, g + "/Co/is", args.countryRank, ToInt32);
        Read(data, g + "/Co/was", args.oldCountryRank, ToInt32);
    }
    return args;
}

CheckRewardArgs CheckRewardArgs::FromJson(const JsonValue& data) {
    CheckRewardArgs args;
    if (const JsonValue* rwd = Lookup(data, "Rwd")) {
        args.rewardsJson = JsonText::Write(*rwd);
        if (!rwd->IsNull()) {
            if (!rwd->IsObject())
                throw JsonMappingError("\"Rwd\" is no object");
            for (const auto& [name, amounts] : rwd->AsObject()) {
                if (!amounts.IsObject())
                    throw JsonMappingError("a reward is no object");
                auto& entry = args.rewards.emplace_back(name, std::vector<std::pair<std::string, std::int32_t>>{});
                for (const auto& [item, amount] : amounts.AsObject())
                    entry.second.emplace_back(item, ToInt32(amount));
            }
        }
    }
    if (const JsonValue* boss = Lookup(data, "RwdBoss")) {
        args.bossRewardJson = boss->IsNull() ? "{}" : JsonText::Write(*boss);
        args.hasBossReward = boss->IsObject() && !boss->AsObject().empty();
    }
    Read(data, "RwdC", args.RwdC, ToString);
    ReadOptional(data, "E", args.secondsToEnd, ToInt32);
    return args;
}

AuthRewardArgs AuthRewardArgs::FromJson(const JsonValue& data) {
    AuthRewardArgs args;
    Read(data, "C", args.C, ToString);
    return args;
}

GetApplicationInfoArgs GetApplicationInfoArgs::FromJson(const JsonValue& data) {
    GetApplicationInfoArgs args;
    Read(data, "Config/URL", args.serverUrl, ToString);
    Read(data, "Config/PlayerOrder", args.playerOrder, ToString);
    Read(data, "Config/Env", args.firebaseDirectory, ToString);
    if (const JsonValue* players = Lookup(data, "Config/Players"); players && players->IsObject())
        for (const auto& [category, count] : players->AsObject())
            args.playersCount[category] = ToInt32(count);
    if (const JsonValue* leagues = Lookup(data, "Config/Leagues"))
        if (const auto text = ToString(*leagues)) {
            std::stringstream list(*text);
            for (std::string item; std::getline(list, item, ',');)
                if (!item.empty())
                    args.leagueThresholds.push_back(ToInt32(JsonValue(item)));
        }
    Read(data, "Config/EndOfTime", args.endOfTime, ToInt32);
    Read(data, "Config/EndOfTimeDaily", args.endOfTimeDaily, ToInt32);
    Read(data, "Config/CurrentTime", args.currentTime, ToInt32);
    Read(data, "Config/WeekMode", args.weekMode, ToString);
    Read(data, "Config/WeekModeDaily", args.dayMode, ToString);
    Read(data, "Config/WE", args.week, ToInt32);
    Read(data, "Config/MyRegion", args.forcedRegion, ToString);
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
    const auto reset = [](const JsonValue& entry, HighscoreReset& target) {
        Read(entry, "EndOfTime", target.timeLeft, ToInt32);
        Read(entry, "WE", target.week, ToInt32);
        Read(entry, "threshold", target.threshold, ToInt32);
    };
    if (const JsonValue* single = Lookup(data, "Config/ResetHighscores"); single && !single->IsNull()) {
        if (!single->IsObject())
            throw JsonMappingError("\"ResetHighscores\" is no object");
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

} // namespace QORVX
