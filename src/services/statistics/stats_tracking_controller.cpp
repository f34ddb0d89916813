/*
 * Turns signals from the menu, windows, store, rewarded videos and matches into named events.
 * `Initialize` subscribes to the long-lived sources; each new match manager is then hooked in
 * `OnMatchManager`, and the rewind recorder in `WatchRecorder`. Handlers filter by active state
 * and top window, then call one of two `LogEvent` overloads: the one without parameters passes the
 * name to the tracking plug-in, the other keeps it in a short local list. `levelData` describes
 * the match for event parameters, while `currentLevelData` counts restarts and rewinds from the
 * loading of a level until another level loads or the state switches.
 */
#include "services/statistics/stats_tracking_controller.h"

#include "ads/core/ad_unit_contracts.h"
#include "ads/core/advertisements_extensions.h"
#include "ads/policy/video_behaviour.h"
#include "app/agents/social_agent.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "menus/carousel/scroll_rect_window.h"
#include "progression/records/level_score_data_manager.h"
#include "store/store_service_interface.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "worldmap/levels/level_unlock.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace holdvane::Statistics {

using Velmoran::Log;

namespace {

// Indexed by the enum's value in `NameOf`, so the order must match `ActivityEvent` entry for
// entry: CRASHED is 2 and finds the third name. An event inserted in only one of the two lists
// would shift the names after it.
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

// Function-local statics are built on first use and shared by the whole run, which lets the static
// query methods answer without a controller.
std::string& LastSent() {
    static std::string name;
    return name;
}

std::string& LastHandedOn() {
    static std::string name;
    return name;
}

/// How often each event was sent or handed on in this run.
std::map<std::string, int, std::less<>>& Counts() {
    // The transparent `std::less<>` lets `CountOf` search with a `string_view` without building a
    // string. Both `LogEvent` overloads count in this one table, so a name used through both has a
    // single sum.
    static std::map<std::string, int, std::less<>> counts;
    return counts;
}

// Looks up with `find` rather than `operator[]`, so asking for an unknown name gives 0 and adds no
// entry.
int CountOf(std::string_view name) {
    const auto found = Counts().find(name);
    return found == Counts().end() ? 0 : found->second;
}

constexpr std::string_view MenuState = "menu";
constexpr std::string_view GameplayState = "gameplay";
constexpr std::string_view SettingsWindow = "Settings";
// The coin store is the store that every button opens.
constexpr std::string_view StoreWindow = "CoinsStore";
// `OnLevelUnlocked`, `OnUnlockWindowShown` and `EndScreenActivityWithLevel` accept only this end
// screen; the wider `EndScreens` list serves the store event alone.
constexpr std::string_view EndGameWindow = "VoxelEndScreenWindow";
// The end screens of battles and challenges stand where the older result window stood.
constexpr std::array<std::string_view, 3> EndScreens = {EndGameWindow, "BattlesEndScreen", "ChallengesEndScreen"};
constexpr std::string_view GameModeWindow = "GameMode";
constexpr std::string_view LevelsWindow = "Levels2";
constexpr std::string_view CrashVideoKey = "crash";
constexpr std::size_t MaxDropped = 64;

} // namespace

// The cast to an unsigned index also turns a negative value into a huge one, so a single
// comparison catches both ends and gives "UNKNOWN".
std::string_view NameOf(ActivityEvent event) {
    const auto index = static_cast<std::size_t>(event);
    return index < EventNames.size() ? EventNames[index] : std::string_view("UNKNOWN");
}

// The upper bounds are inclusive: 3 of 12 waypoints is 0.25 and still the first quarter, 5 of 12
// is about 0.42 and the second, 10 of 12 the fourth. Raising the count to at least 1 avoids a
// division by zero.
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
    // With groups A of 10 levels and B of 12, "level7" of B gives 10 + 7 = "17". The loop stops at
    // the level's own group; a group not in the list gets the levels of all groups added before
    // it.
    int before = 0;
    for (const auto& [group, count] : groupsInOrder) {
        if (group == levelGroup)
            break;
        before += count;
    }
    std::string rest = levelName;
    if (const auto at = rest.find("level"); at != std::string::npos)
        rest.erase(at, 5);
    // After the first "level" is cut out, only digits may remain: "level7" leaves "7", while
    // "level" alone or "level7b" fails here and is returned unchanged. The `unsigned char`
    // parameter keeps `isdigit` defined for bytes above 127.
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); }))
        return levelName;
    // A number too long for an integer is no level number: the name stands for itself then.
    const auto number = engine::ParseInt(rest);
    if (!number)
        return levelName;
    // Widened to 64 bits before adding, so a large number in the name cannot overflow the sum.
    return std::to_string(static_cast<std::int64_t>(before) + *number);
}

// While `DelayInit` answers true nothing is subscribed, and the module is marked initialized only
// after the last subscription. Services that are absent at this moment are skipped, not waited
// for.
void StatsTrackingController::Initialize() {
    if (DelayInit())
        return;
    // Both events are offered, and the filters inside the two calls exclude each other: one needs
    // the menu state, the other the gameplay state. One opening therefore logs at most one event.
    SocialAgent::OpeningSharePanel.Add(this, [this] {
        MainMenuActivity(ActivityEvent::MAIN_MENU_SHARE);
        EndScreenActivityWithLevel(ActivityEvent::END_SCREEN_SHARE_LEVEL);
    });
    SocialAgent::OpeningRateThisApp.Add(this, [this] {
        MainMenuActivity(ActivityEvent::MAIN_MENU_RATE_ME);
        EndScreenActivityWithLevel(ActivityEvent::END_SCREEN_RATE_ME_LEVEL);
    });
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateWillChange.Add(this, [this](Velmoran::States::State* from, Velmoran::States::State* to) {
            // A missing state becomes an empty key, which equals neither the menu nor the gameplay
            // key.
            OnStateWillChange(from ? from->Key() : std::string(), to ? to->Key() : std::string());
        });
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && ui->GetHierarchy()) {
        ui->GetHierarchy()->WindowShown.Add(this,
                                            [this](Velmoran::UI::Window& window) { OnWindowShown(window.Key()); });
        ui->GetHierarchy()->WindowWillShow.Add(
            this, [this](Velmoran::UI::Window& window) { OnWindowWillShow(window.Key()); });
    }
    Scoring::LevelScoreDataManager::Instance().LevelUnlocked.Add(
        this, [this](const std::string&, const std::string&, const std::string&, int) { OnLevelUnlocked(); });
    WatchRewardedVideos(Velmoran::Advertisements::AdvertisementsServiceExtensions::GetRewardedController(
        Velmoran::Advertisements::AdvertisementsServiceExtensions::Service().get()));
    // Matches come and go while this controller stays, so it listens for each new manager instead
    // of hooking one here.
    GameManager::InstanceInit.Add(this, &StatsTrackingController::OnMatchManager);
    if (const auto& store = Velmoran::Core::Store) {
        // Builds one handler per store signal. The event is captured by value because the handler
        // outlives this call; for an item "coins" the start signal logs "PURCHASE_STARTED_coins".
        const auto purchase = [this](ActivityEvent event) {
            return [this, event](const std::string& item) {
                LogEvent(std::string(NameOf(event)) + "_" + item, CreateInappEventContext());
            };
        };
        store->ItemPurchasePopupOpened.Add(this, purchase(ActivityEvent::STORE_POPUP_OPENED));
        store->ItemPurchaseStart.Add(this, purchase(ActivityEvent::PURCHASE_STARTED));
        store->ItemPurchaseSuccess.Add(this, purchase(ActivityEvent::PURCHASE_FINISHED));
    }
    // In the menu the settings and the store are pages of its carousel rather than windows of their own.
    ScrollRectWindow::Selected.Add(this, [this](engine::RectTransform& page, bool current) {
        // A selection signal with `current` false is ignored. The page's object name takes the
        // place of a window key, so it has to equal "Settings" or "CoinsStore" to be recognised.
        if (current)
            OnWindowShown(page.Object().Name());
    });
    SetIsInitialized(true);
}

std::string StatsTrackingController::ActiveStateKey() const {
    const auto states = Velmoran::States::StateService::Current();
    const auto* active = states ? states->Active() : nullptr;
    return active ? active->Key() : std::string();
}

// The unlock window's key is read from the live `UnlockLevel` instance, not from a constant, so it
// is compared first and only when that instance exists.
void StatsTrackingController::OnWindowShown(const std::string& windowKey) {
    if (UnlockLevel::Instance && windowKey == UnlockLevel::Instance->menuName)
        OnUnlockWindowShown(UnlockLevel::Instance->LevelID());
    else if (windowKey == SettingsWindow)
        MainMenuActivity(ActivityEvent::MAIN_MENU_OPTIONS);
    else if (windowKey == StoreWindow) {
        MainMenuActivity(ActivityEvent::MAIN_MENU_STORE);
        // Relies on `OnWindowWillShow` having noted the window beneath the store before this call.
        // Over another gameplay window, such as a pause screen, the store logs nothing here.
        if (ActiveStateKey() == GameplayState &&
            std::find(EndScreens.begin(), EndScreens.end(), windowUnderStore) != EndScreens.end())
            LogEvent(ActivityEvent::END_SCREEN_STORE_LEVEL, LevelIndexParameter());
    }
}

void StatsTrackingController::OnWindowWillShow(const std::string& windowKey) {
    // Once the store is shown it is the top of the history itself: what it was opened from is read before.
    if (windowKey == StoreWindow)
        windowUnderStore = TopWindowKey();
    // The same window opened outside gameplay is no restart and logs nothing.
    if (windowKey == GameModeWindow && ActiveStateKey() == GameplayState)
        LogEvent(ActivityEvent::RESTART_GAME_MODE_OPENED, levelData);
}

// The unlock signal does not say how the level was unlocked, so the top window tells it: the level
// list means a video unlock, the end screen a skip. Under any other window the unlock is not
// logged.
void StatsTrackingController::OnLevelUnlocked() {
    const std::string top = TopWindowKey();
    if (top == LevelsWindow)
        LogEvent(ActivityEvent::VIDEO_AD_UNLOCK, levelData);
    else if (top == EndGameWindow)
        LogEvent(ActivityEvent::VIDEO_AD_SKIP_LEVEL, levelData);
}

// `levelId` already counts from 1 and is written as it comes, unlike `LevelIndexParameter`, which
// adds 1 to a zero-based index.
void StatsTrackingController::OnUnlockWindowShown(int levelId) {
    const std::string top = TopWindowKey();
    const EventParameters level = {{"LevelID", std::to_string(levelId)}};
    if (top == LevelsWindow)
        LogEvent(ActivityEvent::UNLOCK_FOR_FREE_LEVEL, level);
    else if (top == EndGameWindow)
        LogEvent(ActivityEvent::END_SCREEN_NEXT_LEVEL, level);
}

void StatsTrackingController::WatchRewardedVideos(
    std::shared_ptr<Velmoran::Advertisements::IRewardedController> controller) {
    // The old controller is released first. Without this, passing the same controller again would
    // leave two handlers on it, and each video would be logged twice. A null controller just ends
    // the watching.
    if (rewarded) {
        rewarded->WillShow.RemoveAll(this);
        rewarded->Finished.RemoveAll(this);
    }
    rewarded = std::move(controller);
    if (!rewarded)
        return;
    // The offer's key is known only to the video policy that asked for the show; a show asked for elsewhere is
    // named by its placement.
    const auto keyOf = [](const std::string& placement) {
        // Read when a signal fires rather than at subscription, since the key belongs to the show
        // then running.
        const std::string& key = VideoBehaviour::ShowingKey();
        return key.empty() ? placement : key;
    };
    // This signal brings no result and so no placement; the default one stands in when the policy
    // has no key.
    rewarded->WillShow.Add(
        this, [this, keyOf] { OnVideoStarted(keyOf(std::string(Velmoran::Advertisements::DefaultPlacement))); });
    // The result may be null, so the placement is read only if there is one, and the null test
    // comes before any question about success or reward.
    rewarded->Finished.Add(this, [this,
                                  keyOf](const std::shared_ptr<Velmoran::Advertisements::IRewardedAdResult>& result) {
        using Velmoran::Advertisements::VideoPlaybackResult;
        const std::string key = keyOf(result ? result->Placement() : std::string());
        // Shown but closed before the reward came is a cancel; not shown at all a failure.
        if (!result || !result->WasSuccess())
            OnVideoResult(key, VideoPlaybackResult::Failed);
        else
            OnVideoResult(key, result->WasRewarded() ? VideoPlaybackResult::Finished : VideoPlaybackResult::Canceled);
    });
}

// One start can log up to three events. For the key "crash" while the match is checking for a
// continue, the order is VIDEO_AD_CRASH, VIDEO_AD_REQUESTED_crash, VIDEO_AD_CONTINUE. The first
// depends on the match state, the last on the key, so either can occur without the other.
void StatsTrackingController::OnVideoStarted(const std::string& key) {
    const auto manager = GameManager::Instance();
    if (manager && manager->State() == GameState::CheckingContinue)
        LogEvent(ActivityEvent::VIDEO_AD_CRASH, levelData);
    LogEvent(std::string(NameOf(ActivityEvent::VIDEO_AD_REQUESTED)) + "_" + key, CreateInappEventContext());
    if (key == CrashVideoKey && manager)
        LogEvent(ActivityEvent::VIDEO_AD_CONTINUE, levelData);
}

void StatsTrackingController::OnVideoResult(const std::string& key,
                                            Velmoran::Advertisements::VideoPlaybackResult result) {
    using Velmoran::Advertisements::VideoPlaybackResult;
    // Any result other than finished or canceled is logged as a failure.
    const ActivityEvent event = result == VideoPlaybackResult::Finished   ? ActivityEvent::VIDEO_AD_SUCCESS
                                : result == VideoPlaybackResult::Canceled ? ActivityEvent::VIDEO_AD_CANCEL
                                                                          : ActivityEvent::VIDEO_AD_FAIL;
    LogEvent(std::string(NameOf(event)) + "_" + key, CreateInappEventContext());
}

void StatsTrackingController::OnMoreGames() {
    LogEvent(ActivityEvent::MORE_GAMES, EventParameters{{"menu", TopWindowKey()}});
}

// The state arrives as an integer because the header only forward-declares the recorder and cannot
// name its nested enum.
void StatsTrackingController::OnRecorderState(std::int32_t state) {
    const bool now = state == static_cast<std::int32_t>(GameStateRecorder::RecorderState::Rewinding);
    // Counts the change into rewinding, not each report of it: rewinding, rewinding, another
    // state, rewinding makes two. Without a level record nothing is counted, yet `rewinding` below
    // still follows the recorder.
    if (now && !rewinding && currentLevelData)
        ++currentLevelData->rewindCounter;
    rewinding = now;
}

// Called both when a level loads and when the game starts, as the recorder may be missing at
// either moment. The comparison with `watchedRecorder` keeps the second call from subscribing
// twice, which would repeat every state report.
void StatsTrackingController::WatchRecorder() {
    if (!GameStateRecorder::Exists())
        return;
    const engine::Ref<GameStateRecorder> recorder = GameStateRecorder::Instance();
    if (!recorder || recorder == watchedRecorder)
        return;
    watchedRecorder = recorder;
    // Takes over the recorder's present state, so a rewind already under way when watching begins
    // is not counted as a new entry.
    rewinding = recorder->State() == GameStateRecorder::RecorderState::Rewinding;
    recorder->StateChanged.Add(
        this, [this](GameStateRecorder::RecorderState state) { OnRecorderState(static_cast<std::int32_t>(state)); });
}

// Runs for each new match manager and subscribes to that one. The groups are gathered in the mode
// order because `GlobalLevelNumber` adds up the ones that come first.
void StatsTrackingController::OnMatchManager(GameManager& manager) {
    std::vector<std::pair<std::string, int>> groups;
    for (const std::string& group : GameConfigDataManager::Instance().Config().GameModeOrder)
        groups.emplace_back(group, static_cast<int>(LevelDataManager::Instance().GetLevelList(group).size()));
    // A snapshot of the settings, replaced as a whole: settings changed later show up in events
    // only once the next manager arrives. "Level" is the global number, while "GameMode_Level"
    // joins group and file name, as in "B_level7".
    levelData = {
        {"GameMode", GameplaySettings::LevelGroup.Value()},
        {"GameDifficulty", GameplaySettings::Difficulty.Value()},
        {"Vehicle", GameplaySettings::VehicleType.Value()},
        {"Level", GlobalLevelNumber(groups, GameplaySettings::LevelGroup.Value(), GameplaySettings::LevelName.Value())},
        {"GameMode_Level", GameplaySettings::LevelGroup.Value() + "_" + GameplaySettings::LevelName.Value()}};
    manager.GameStarted.Add(this, &StatsTrackingController::OnGameStarted);
    manager.GameFinished.Add(this, &StatsTrackingController::OnGameFinished);
    manager.GameRestart.Add(this, &StatsTrackingController::OnGameRestart);
    manager.LevelLoaded.Add(this, &StatsTrackingController::OnLevelLoaded);
}

void StatsTrackingController::LogFailProgressOfTrack() {
    if (const auto waypoints = WaypointManager::Instance())
        LogLevelFailProgress(waypoints->ActiveWaypointIndex(), waypoints->Count());
}

// Turns the zero-based index into a number from 1: index 6 gives "7". Without a match manager it
// is -1 + 1, so "0" stands for no match.
EventParameters StatsTrackingController::LevelIndexParameter(std::string_view name) const {
    const auto manager = GameManager::Instance();
    return {{std::string(name), std::to_string((manager ? manager->LevelIndex : -1) + 1)}};
}

void StatsTrackingController::OnGameStarted() {
    WatchRecorder();
    LogEvent(ActivityEvent::STARTED, levelData);
}

// The retry event passes only from a showing end screen, so a restart in the middle of a run logs
// RESTARTED alone. The record survives the restart and keeps counting.
void StatsTrackingController::OnGameRestart() {
    LogEvent(ActivityEvent::RESTARTED, levelData);
    EndScreenActivityWithLevel(ActivityEvent::END_SCREEN_RETRY_LEVEL);
    if (currentLevelData)
        ++currentLevelData->restartCounter;
}

void StatsTrackingController::OnGameFinished() {
    const auto manager = GameManager::Instance();
    if (!manager)
        return;
    // Only `Failed` takes this branch; every other result goes on as finished. A crash leaves the
    // record open, so a later win on the same level can still report its tries.
    if (manager->Result == GameResult::Failed) {
        LogEvent(ActivityEvent::CRASHED, levelData);
        LogFailProgressOfTrack();
        return;
    }
    LogEvent(ActivityEvent::FINISHED, levelData);
    // Tries and rewinds are reported once per record. `wasFinished` blocks a second report when
    // the level is won again, and also the skipped event when the level is left.
    if (currentLevelData && !currentLevelData->wasFinished) {
        auto tries = LevelIndexParameter();
        tries["triesCount"] = std::to_string(currentLevelData->restartCounter);
        LogEvent(ActivityEvent::TRIES_FINISHED_LEVEL, tries);
        auto rewinds = LevelIndexParameter();
        rewinds["rewindCount"] = std::to_string(currentLevelData->rewindCounter);
        LogEvent(ActivityEvent::REWINDS_USED_LEVEL, rewinds);
        currentLevelData->wasFinished = true;
    }
}

// Scores are matched to levels by position: the level's place in its group's list is the index
// into the scores loaded for the same group, difficulty and vehicle.
bool StatsTrackingController::CurrentLevelHasStars() {
    const std::string& group = GameplaySettings::LevelGroup.Value();
    const auto& levels = LevelDataManager::Instance().GetLevelList(group);
    const auto found = std::ranges::find(levels, GameplaySettings::LevelName.Value());
    if (found == levels.end())
        return false;
    const auto scores = Scoring::LevelScoreDataManager::Instance().LoadModeScores(
        group, GameplaySettings::Difficulty.Value(), GameplaySettings::VehicleType.Value());
    const auto index = static_cast<std::size_t>(found - levels.begin());
    // The score list may be shorter than the level list and may hold empty entries, so range and
    // entry are checked before the stars are read.
    return index < scores.size() && scores[index] && scores[index]->StarCount > 0;
}

void StatsTrackingController::OnLevelLoaded() {
    const std::string& name = GameplaySettings::LevelName.Value();
    const std::string& mode = GameplaySettings::LevelGroup.Value();
    if (currentLevelData) {
        engine::LogInfo("Curr lvl Data = {}, {}", currentLevelData->levelName, currentLevelData->gameMode);
        // The same level loading again keeps its record, so the counters run on across reloads.
        // Name and group must both match, since "level7" can exist in several groups.
        if (currentLevelData->levelName == name && currentLevelData->gameMode == mode)
            return;
        // The old record has to be reported before it is overwritten below; a level already
        // finished is replaced without a skipped event.
        if (!currentLevelData->wasFinished) {
            auto skipped = LevelIndexParameter();
            skipped["triesCount"] = std::to_string(currentLevelData->restartCounter + 1);
            LogEvent(ActivityEvent::TRIES_SKIPPED_LEVEL, skipped);
            LogFailProgressOfTrack();
        }
    }
    // A level already won once counts as finished: its tries were reported then.
    currentLevelData = CurrentLevelData{name, mode, CurrentLevelHasStars()};
    WatchRecorder();
}

void StatsTrackingController::OnStateWillChange(const std::string& from, const std::string& to) {
    const auto manager = GameManager::Instance();
    // Success needs both the end screen and a finished result. Leaving during a run, or after a
    // crash, logs the fail variant.
    if (from == GameplayState && to == MenuState && manager)
        LogEvent(manager->State() == GameState::EndGameScreen && manager->Result == GameResult::Finished
                     ? ActivityEvent::BACK_TO_MAIN_MENU_SUCCESS_LEVEL
                     : ActivityEvent::BACK_TO_MAIN_MENU_FAIL_LEVEL,
                 LevelIndexParameter("LevelNumber"));
    // Independent of the two keys: any state switch closes the record, and an unfinished level is
    // then logged as skipped.
    if (currentLevelData && !currentLevelData->wasFinished) {
        auto skipped = LevelIndexParameter();
        skipped["TriesCount"] = std::to_string(currentLevelData->restartCounter);
        LogEvent(ActivityEvent::TRIES_SKIPPED_LEVEL, skipped);
        LogFailProgressOfTrack();
    }
    // Cleared for finished levels too, so coming back to the same level starts a new record with
    // both counters at zero.
    currentLevelData.reset();
}

// Events without parameters come here. The name is upper-cased before it is sent and counted, so
// spellings that differ only in case share one count.
void StatsTrackingController::LogEvent(std::string_view name) {
    Log::InfoFormat("Log Event '{0}'", name);
    std::string upper(name);
    // `toupper` is undefined for negative values, hence the `unsigned char` parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (const auto& plugins = Velmoran::Core::Plugins)
        plugins->Tracking().LogEvent(upper);
    // Outside the plug-in check, so count and last name are kept even when there are no plug-ins.
    ++Counts()[upper];
    LastSent() = upper;
}

std::string StatsTrackingController::LastSentEvent() {
    return LastSent();
}

int StatsTrackingController::TimesLastSent() {
    return CountOf(LastSent());
}

std::string StatsTrackingController::LastHandedOnEvent() {
    return LastHandedOn();
}

int StatsTrackingController::TimesLastHandedOn() {
    return CountOf(LastHandedOn());
}

// The name is kept as given, not upper-cased as in the other overload, so an item key inside it
// stays readable. Room is made before adding: with 64 entries held, the next event pushes out the
// oldest and the size stays 64.
void StatsTrackingController::LogEvent(std::string_view name, const EventParameters& parameters) {
    // Events with parameters have no consumer: they are built and dropped here.
    // Only the latest are kept, for tests and the tester overlay.
    if (dropped.size() >= MaxDropped)
        dropped.erase(dropped.begin());
    ++Counts()[std::string(name)];
    LastHandedOn() = name;
    dropped.emplace_back(std::string(name), parameters);
}

void StatsTrackingController::MainMenuActivity(ActivityEvent event) {
    if (ActiveStateKey() == MenuState)
        LogEvent(event);
}

// Needs the end window to exist and be showing, the gameplay state to be active and a match
// manager to be present; the manager supplies the level number in the parameters.
void StatsTrackingController::EndScreenActivityWithLevel(ActivityEvent event) {
    auto* ui = Velmoran::UI::UIService::Current();
    const auto* window = ui ? ui->GetWindow(EndGameWindow) : nullptr;
    if (!window || !window->IsShowing() || ActiveStateKey() != GameplayState || !GameManager::Instance())
        return;
    LogEvent(event, LevelIndexParameter());
}

// Stops here without waypoints, because `FailProgressEvent` would treat a count of 0 as 1 and
// still name a quarter.
void StatsTrackingController::LogLevelFailProgress(int activeWaypoint, int waypointCount) {
    if (waypointCount <= 0)
        return;
    LogEvent(FailProgressEvent(activeWaypoint, waypointCount), LevelIndexParameter());
}

// The last entry of the history is the top window. An absent service, an empty history or a null
// entry gives an empty key, which matches none of the window names compared in the handlers.
std::string StatsTrackingController::TopWindowKey() const {
    auto* ui = Velmoran::UI::UIService::Current();
    if (!ui)
        return {};
    const auto history = ui->GetWindowsHistory();
    return !history.empty() && history.back() ? history.back()->Key() : std::string();
}

// Joins the state key and the top window, marking modal windows: a modal "Offer" in the menu gives
// "menu_Popup_Offer", and no window at all gives "menu_NONE".
EventParameters StatsTrackingController::CreateInappEventContext() const {
    std::string top = "NONE";
    if (auto* ui = Velmoran::UI::UIService::Current()) {
        const auto history = ui->GetWindowsHistory();
        if (!history.empty() && history.back())
            top = (dynamic_cast<Velmoran::UI::ModalWindow*>(history.back()) ? "Popup_" : "") + history.back()->Key();
    }
    return {{"MenuWindow", ActiveStateKey() + "_" + top}};
}

} // namespace holdvane::Statistics
