/*
 * Passes scores and requests for leaderboard screens on to the games plug-in of the test plug-ins
 * service. The plug-in is looked up anew for each call; without the service, reports and screens
 * do nothing and `IsLeaderboardsAvailable` answers false. The overloads that take level details
 * first turn them into an id with `CreateLeaderboardID`, then use the same plug-in calls.
 */
#include "services/gameservices/leaderboard_manager.h"

#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "match/gameplay_settings.h"

namespace holdvane {

namespace {

// The pointer leads into the service and is null without it, so callers test it, use it at once
// and do not store it.
Velmoran::TestPlugins::GameServicesPlugin* Plugin() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins ? &plugins->GameServices() : nullptr;
}

} // namespace

// Built on the first call and kept until the program ends.
LeaderboardManager& LeaderboardManager::Instance() {
    static LeaderboardManager manager;
    return manager;
}

void LeaderboardManager::RegisterScore(const std::string& levelGroup, const std::string& gameDifficulty,
                                       const std::string& carType, const std::string& levelName, int score) {
    // The id is made before the plug-in is looked up, so `CreateLeaderboardID` runs, and logs,
    // even when no score can be sent.
    const std::string id = CreateLeaderboardID(levelGroup, gameDifficulty, carType, levelName);
    if (auto* plugin = Plugin())
        plugin->ReportLeaderboardsScore(score, id);
}

std::string LeaderboardManager::CreateLeaderboardID(const std::string&, const std::string&, const std::string&,
                                                    const std::string&) {
    Velmoran::Log::Error("Rewrite leaderboard configuration");
    return "leaderboard_Normal";
}

std::string LeaderboardManager::CreateLeaderboardID(const std::string&, const std::string&) {
    Velmoran::Log::Error("Rewrite leaderboard configuration");
    return "leaderboard_Normal";
}

// Reads the gameplay settings at the moment of the call, so an id kept from earlier does not
// follow a later change of level or car.
std::string LeaderboardManager::GetCurrentLeaderboardID() {
    return CreateLeaderboardID(GameplaySettings::LevelGroup.Value(), GameplaySettings::Difficulty.Value(),
                               GameplaySettings::VehicleType.Value(), GameplaySettings::LevelName.Value());
}

void LeaderboardManager::ShowLeaderboard() {
    if (auto* plugin = Plugin())
        plugin->ShowLeaderboards(Velmoran::TestPlugins::LeaderboardTimeScope::All);
}

// Only an absent id opens the full list; an empty text counts as present and goes to the plug-in
// as an id.
void LeaderboardManager::ShowLeaderboard(const std::optional<std::string>& leaderboardID) {
    if (!leaderboardID)
        return ShowLeaderboard();
    if (auto* plugin = Plugin())
        plugin->ShowLeaderboard(*leaderboardID);
}

void LeaderboardManager::ShowLeaderboard(const std::string& levelGroup, const std::string& gameDifficulty,
                                         const std::string& carType, const std::string& levelName) {
    ShowLeaderboard(std::optional(CreateLeaderboardID(levelGroup, gameDifficulty, carType, levelName)));
}

std::string LeaderboardManager::GetSectionName(const std::string&, const std::string&) const {
    return "Desert";
}

// Needs both the service and the plug-in's own consent. The report and show methods test only for
// the service.
bool LeaderboardManager::IsLeaderboardsAvailable() const {
    const auto* plugin = Plugin();
    return plugin && plugin->IsAvailable();
}

} // namespace holdvane
