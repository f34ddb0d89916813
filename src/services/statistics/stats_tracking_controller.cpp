#include "services/statistics/stats_tracking_controller.h"

#include "app/agents/social_agent.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace holdvane::Statistics {

using Velmoran::Log;

namespace {

constexpr std::array<std::string_view, 39> EventNames = {
    "STARTED",
    "RESTARTED",
    "CRASHED",
    "FINISHED",
    "RESTART_GAME_MODE_OPENED",
    "VIDEO_AD_UNLOCK",
    "VIDEO_AD_CRASH",
    "VIDEO_AD_SKIP_LEVEL",
    "VIDEO_AD_REQUESTED",
    "VIDEO_AD_SUCCESS",
    "VIDEO_AD_FAIL",
    "VIDEO_AD_CANCEL",
    "STORE_POPUP_OPENED",
    "PURCHASE_STARTED",
    "PURCHASE_FINISHED",
    "MORE_GAMES",
    "VIDEO_AD_CONTINUE",
    "PLAY_BUTTON",
    "UNLOCK_FOR_FREE_LEVEL",
    "MAIN_MENU_OPTIONS",
    "MAIN_MENU_SHARE",
    "END_SCREEN_SHARE_LEVEL",
    "MAIN_MENU_STORE",
    "END_SCREEN_STORE_LEVEL",
    "MAIN_MENU_RATE_ME",
    "END_SCREEN_RATE_ME_LEVEL",
    "END_SCREEN_RETRY_LEVEL",
    "END_SCREEN_NEXT_LEVEL",
    "BACK_TO_MAIN_MENU_SUCCESS_LEVEL",
    "BACK_TO_MAIN_MENU_FAIL_LEVEL",
    "END_SCREEN_MORE_GAMES_LEVEL",
    "PLAY_BUTTON_FIRST_LAUNCH",
    "TRIES_FINISHED_LEVEL",
    "TRIES_SKIPPED_LEVEL",
    "REWINDS_USED_LEVEL",
    "FAILED_IN_FIRST_QUARTER_LEVEL",
    "FAILED_IN_SECOND_QUARTER_LEVEL",
    "FAILED_IN_THIRD_QUARTER_LEVEL",
    "FAILED_IN_FOURTH_QUARTER_LEVEL",
};

constexpr std::string_view MenuState = "menu";
constexpr std::string_view GameplayState = "gameplay";
constexpr std::string_view SettingsWindow = "Settings";
constexpr std::string_view StoreWindow = "Store";
constexpr std::string_view EndGameWindow = "VoxelEndScreenWindow";

} // namespace

std::string_view NameOf(ActivityEvent event) {
    const auto index = static_cast<std::size_t>(event);
    return index < EventNames.size() ? EventNames[index] : std::string_view("UNKNOWN");
}

ActivityEvent FailProgressEvent(int activeWaypoint, int waypointCount) {
    const float progress = static_cast<float>(activeWaypoint) / static_cast<float>(std::max(waypointCount, 1));
    if (progress <= 0.25f)
        return ActivityEvent::FAILED_IN_FIRST_QUARTER_LEVEL;
    if (progress <= 0.5f)
        return ActivityEvent::FAILED_IN_SECOND_QUARTER_LEVEL;
    if (progress <= 0.75f)
        return ActivityEvent::FAILED_IN_THIRD_QUARTER_LEVEL;
    return ActivityEvent::FAILED_IN_FOURTH_QUARTER_LEVEL;
}

std::string GlobalLevelNumber(const std::vector<std::pair<std::string, int>>& groupsInOrder,
                              const std::string& levelGroup, const std::string& levelName) {
    int before = 0;
    for (const auto& [group, count] : groupsInOrder) {
        if (group == levelGroup)
            break;
        before += count;
    }
    std::string rest = levelName;
    if (const auto at = rest.find("level"); at != std::string::npos)
        rest.erase(at, 5);
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); }))
        return levelName;
    return std::to_string(before + std::stoi(rest));
}

void StatsTrackingController::Initialize() {
    if (DelayInit())
        return;
    SocialAgent::OpeningSharePanel.Add(this, [this] {
        MainMenuActivity(ActivityEvent::MAIN_MENU_SHARE);
        EndScreenActivityWithLevel(ActivityEvent::END_SCREEN_SHARE_LEVEL);
    });
    SocialAgent::OpeningRateThisApp.Add(this, [this] {
        MainMenuActivity(ActivityEvent::MAIN_MENU_RATE_ME);
        EndScreenActivityWithLevel(ActivityEvent::END_SCREEN_RATE_ME_LEVEL);
    });
    if (const auto states = Velmoran::States::StateService::Current()) {
        states->ActiveStateWillChange.Add(this, &StatsTrackingController::OnStateWillChange);
        // The menu's windows come with its scenes, so they are looked for again after each switch.
        states->ActiveStateChanged.Add(this, &StatsTrackingController::WatchWindows);
    }
    WatchWindows();
    SetIsInitialized(true);
}

void StatsTrackingController::WatchWindows() {
    auto* ui = Velmoran::UI::UIService::Current();
    if (!ui)
        return;
    for (const std::string_view key : {SettingsWindow, StoreWindow}) {
        Velmoran::UI::Window* window = ui->GetWindow(key);
        if (!window)
            continue;
        window->Shown.RemoveAll(this);
        window->Shown.Add(this, [this, name = std::string(key)] { OnWindowShown(name); });
    }
}

std::string StatsTrackingController::ActiveStateKey() const {
    const auto states = Velmoran::States::StateService::Current();
    const auto* active = states ? states->Active() : nullptr;
    return active ? active->Key() : std::string();
}

void StatsTrackingController::OnWindowShown(const std::string& windowKey) {
    if (windowKey == SettingsWindow)
        MainMenuActivity(ActivityEvent::MAIN_MENU_OPTIONS);
    else if (windowKey == StoreWindow)
        MainMenuActivity(ActivityEvent::MAIN_MENU_STORE);
}

void StatsTrackingController::OnStateWillChange() {}

void StatsTrackingController::LogEvent(std::string_view name) {
    Log::InfoFormat("Log Event '{0}'", name);
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (auto plugins = std::dynamic_pointer_cast<Velmoran::TestPlugins::TestPluginsService>(Velmoran::Core::Plugins))
        plugins->GetTracking().LogEvent(upper);
}

void StatsTrackingController::LogEvent(std::string_view name, const EventParameters& parameters) {
    // Events with parameters have no consumer: they are built and dropped here.
    lastDropped = std::pair(std::string(name), parameters);
}

void StatsTrackingController::MainMenuActivity(ActivityEvent event) {
    if (ActiveStateKey() == MenuState)
        LogEvent(event);
}

void StatsTrackingController::EndScreenActivityWithLevel(ActivityEvent event) {
    auto* ui = Velmoran::UI::UIService::Current();
    const auto* window = ui ? ui->GetWindow(EndGameWindow) : nullptr;
    if (!window || !window->IsShowing() || ActiveStateKey() != GameplayState)
        return;
    LogEvent(event, EventParameters{{"LevelIndex", levelIndex ? std::to_string(*levelIndex + 1) : std::string("0")}});
}

void StatsTrackingController::LogLevelFailProgress(int activeWaypoint, int waypointCount) {
    if (waypointCount <= 0)
        return;
    LogEvent(FailProgressEvent(activeWaypoint, waypointCount),
             EventParameters{{"LevelIndex", levelIndex ? std::to_string(*levelIndex + 1) : std::string("0")}});
}

EventParameters StatsTrackingController::CreateInappEventContext() const {
    std::string top = "NONE";
    if (auto* ui = Velmoran::UI::UIService::Current()) {
        const auto history = ui->GetWindowsHistory();
        if (!history.empty() && history.back())
            top = history.back()->Key();
    }
    return {{"MenuWindow", ActiveStateKey() + "_" + top}};
}

} // namespace holdvane::Statistics
