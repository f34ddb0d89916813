/*
 * Reads a JSON settings file into a ServerSettings value, or throws std::runtime_error with the
 * file's path in front of the message. Load first checks that the text parses to an object, then
 * takes four required texts through Secret, and after that the optional numbers and lists, where
 * an absent key leaves the field as ServerSettings initialised it or, in one case, gives a derived
 * value. Range checks come last, so they also cover values that were not in the file.
 */
#include "async_server.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace asyncserver {

namespace {

using Json = nlohmann::ordered_json;

// Rejects an absent key, a non-text value and an empty text alike. The type is tested before get,
// because Load calls this outside its second try block and a JSON type error would escape without
// the path.
std::string Secret(const Json& root, const std::string& path, const char* key) {
    const auto found = root.find(key);
    if (found == root.end() || !found->is_string() || found->get<std::string>().empty())
        throw std::runtime_error(fmt::format("{}: \"{}\" is missing or not a text", path, key));
    return found->get<std::string>();
}

// T is deduced from the fallback, so the field passed in decides the type read. Only an absent key
// yields the fallback: a present null, "5" or 5.0 throws.
template <typename T>
T Number(const Json& root, const std::string& path, const char* key, T fallback) {
    const auto found = root.find(key);
    if (found == root.end())
        return fallback;
    if (!found->is_number_integer())
        throw std::runtime_error(fmt::format("{}: \"{}\" is not a whole number", path, key));
    return found->get<T>();
}

} // namespace

ServerSettings ServerSettings::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(fmt::format("{}: the settings file cannot be read", path));
    std::stringstream text;
    text << file.rdbuf();
    Json root;
    try {
        // The last two arguments make parse throw on bad input and skip comments in the file. An
        // empty file also ends here as a parse error.
        root = Json::parse(text.str(), nullptr, true, true);
    } catch (const std::exception& error) {
        throw std::runtime_error(fmt::format("{}: {}", path, error.what()));
    }
    if (!root.is_object())
        throw std::runtime_error(fmt::format("{}: the settings are not an object", path));

    ServerSettings settings;
    settings.applicationId = Secret(root, path, "applicationId");
    settings.applicationCode = Secret(root, path, "applicationCode");
    settings.sessionSalt = Secret(root, path, "sessionSalt");
    settings.rewardCode = Secret(root, path, "rewardCode");
    // The handler below catches only the library's exceptions, so a runtime_error from Number,
    // which already carries the path, passes through without a second prefix.
    try {
        if (root.contains("leagueThresholds"))
            settings.leagueThresholds = root["leagueThresholds"].get<std::vector<int>>();
        settings.leagueCount = Number(root, path, "leagueCount", settings.leagueCount);
        settings.leagueGroupSize = Number(root, path, "leagueGroupSize", settings.leagueGroupSize);
        settings.leagueRewardPlaces = Number(root, path, "leagueRewardPlaces", settings.leagueRewardPlaces);
        settings.sessionLifetime = Number(root, path, "sessionLifetime", settings.sessionLifetime);
        settings.roomLifetime = Number(root, path, "roomLifetime", settings.roomLifetime);
        settings.randomSlotLifetime = Number(root, path, "randomSlotLifetime", settings.randomSlotLifetime);
        settings.largestScore = Number(root, path, "largestScore", settings.largestScore);
        settings.largestLeaguePoints = Number(root, path, "largestLeaguePoints", settings.largestLeaguePoints);
        // Must follow the read of largestLeaguePoints, since the fallback is twelve times the
        // value just loaded: 50 there gives 600 here.
        settings.largestLeaguePointsPerHour =
            Number(root, path, "largestLeaguePointsPerHour", settings.largestLeaguePoints * 12);
        if (root.contains("leagueRewards"))
            for (const Json& league : root["leagueRewards"]) {
                // One entry per league, in file order; ordered_json also keeps the items within a
                // league in the order written.
                auto& items = settings.leagueRewards.emplace_back();
                for (const auto& [item, amount] : league.items())
                    items.emplace_back(item, amount.get<int>());
            }
        if (root.contains("leagueRewardTiers"))
            for (const Json& tier : root["leagueRewardTiers"])
                settings.leagueRewardTiers.push_back({tier.at("to").get<int>(), tier.at("percent").get<int>()});
        if (root.contains("promotionRanges"))
            for (const Json& range : root["promotionRanges"])
                settings.promotionRanges.push_back(
                    {range.at("from").get<int>(), range.at("to").get<int>(), range.at("promotion").get<int>()});
        if (root.contains("dailyLevels"))
            settings.dailyLevels = root["dailyLevels"].get<std::vector<std::string>>();
        if (root.contains("leagueNames"))
            settings.leagueNames = root["leagueNames"].get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(fmt::format("{}: {}", path, error.what()));
    }
    // Each tier must end beyond the one before, and starting from 0 forces the first to end at 1
    // or later. Ends of 1, 3, 10 pass; 1, 3, 3 throws at the third, as 3 <= 3.
    int place = 0;
    for (const RewardTier& tier : settings.leagueRewardTiers) {
        if (tier.to <= place || tier.percent < 0 || tier.percent > 100)
            throw std::runtime_error(fmt::format("{}: \"leagueRewardTiers\" must end at rising places and give 0 to "
                                                 "100 percent",
                                                 path));
        place = tier.to;
    }
    if (settings.largestScore < 1 || settings.largestLeaguePoints < 1)
        throw std::runtime_error(
            fmt::format("{}: \"largestScore\" and \"largestLeaguePoints\" must be 1 or more", path));
    if (settings.leagueCount < 1 || settings.leagueGroupSize < 1)
        throw std::runtime_error(fmt::format("{}: \"leagueCount\" and \"leagueGroupSize\" must be 1 or more", path));
    return settings;
}

} // namespace asyncserver
