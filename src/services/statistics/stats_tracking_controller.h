#pragma once

#include "engine/core/ref.h"
#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace holdvane {
class GameManager;
class GameStateRecorder;
} // namespace holdvane
namespace Velmoran::Advertisements {
enum class VideoPlaybackResult : std::int32_t;
class IRewardedController;
} // namespace Velmoran::Advertisements

namespace holdvane::Statistics {

using EventParameters = std::map<std::string, std::string>;

/// What the player does, named for the tracking plug-in.
enum class ActivityEvent {
    STARTED,
    RESTARTED,
    CRASHED,
    FINISHED,
    RESTART_GAME_MODE_OPENED,
    VIDEO_AD_UNLOCK,
    VIDEO_AD_CRASH,
    VIDEO_AD_SKIP_LEVEL,
    VIDEO_AD_REQUESTED,
    VIDEO_AD_SUCCESS,
    VIDEO_AD_FAIL,
    VIDEO_AD_CANCEL,
    STORE_POPUP_OPENED,
    PURCHASE_STARTED,
    PURCHASE_FINISHED,
    MORE_GAMES,
    VIDEO_AD_CONTINUE,
    PLAY_BUTTON,
    UNLOCK_FOR_FREE_LEVEL,
    MAIN_MENU_OPTIONS,
    MAIN_MENU_SHARE,
    END_SCREEN_SHARE_LEVEL,
    MAIN_MENU_STORE,
    END_SCREEN_STORE_LEVEL,
    MAIN_MENU_RATE_ME,
    END_SCREEN_RATE_ME_LEVEL,
    END_SCREEN_RETRY_LEVEL,
    END_SCREEN_NEXT_LEVEL,
    BACK_TO_MAIN_MENU_SUCCESS_LEVEL,
    BACK_TO_MAIN_MENU_FAIL_LEVEL,
    END_SCREEN_MORE_GAMES_LEVEL,
    PLAY_BUTTON_FIRST_LAUNCH,
    TRIES_FINISHED_LEVEL,
    TRIES_SKIPPED_LEVEL,
    REWINDS_USED_LEVEL,
    FAILED_IN_FIRST_QUARTER_LEVEL,
    FAILED_IN_SECOND_QUARTER_LEVEL,
    FAILED_IN_THIRD_QUARTER_LEVEL,
    FAILED_IN_FOURTH_QUARTER_LEVEL,
};
std::string_view NameOf(ActivityEvent event);

/// The quarter of the track where a failed run stopped: the active waypoint over the waypoint count.
ActivityEvent FailProgressEvent(int activeWaypoint, int waypointCount);

/// The global number of a level: the level files of the groups before its group in the mode order, plus the
/// number in its name ("level7"); a name without a number is given back as it is.
std::string GlobalLevelNumber(const std::vector<std::pair<std::string, int>>& groupsInOrder,
                              const std::string& levelGroup, const std::string& levelName);

/// Watches the menu, the windows, the store and the matches, and names what the player does. Events without
/// parameters go to the tracking plug-in; those with parameters are built and dropped.
class StatsTrackingController : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;

    void LogEvent(ActivityEvent event) { LogEvent(NameOf(event)); }
    void LogEvent(std::string_view name);
    void LogEvent(ActivityEvent event, const EventParameters& parameters) { LogEvent(NameOf(event), parameters); }
    void LogEvent(std::string_view name, const EventParameters& parameters);
    /// Only while the active state is the menu.
    void MainMenuActivity(ActivityEvent event);
    /// Only on the end screen of a match.
    void EndScreenActivityWithLevel(ActivityEvent event);
    /// Logs the quarter of the track where the run stopped; nothing without waypoints.
    void LogLevelFailProgress(int activeWaypoint, int waypointCount);
    EventParameters CreateInappEventContext() const;

    /// The name of the last event that reached the tracking plug-in in this run; empty before the first.
    static std::string LastSentEvent();
    /// How often the last event sent has been sent in this run.
    static int TimesLastSent();
    /// The name of the last event handed on with parameters in this run, and how often that one was.
    static std::string LastHandedOnEvent();
    static int TimesLastHandedOn();
    /// The latest events handed on with parameters, oldest first, for tests.
    const std::vector<std::pair<std::string, EventParameters>>& Dropped() const { return dropped; }
    std::optional<std::pair<std::string, EventParameters>> LastDropped() const {
        return dropped.empty() ? std::nullopt : std::optional(dropped.back());
    }

    static void Describe(engine::TypeBuilder<StatsTrackingController>& type);

    /// The level's record: made when a level loads, dropped at a state switch.
    struct CurrentLevelData {
        std::string levelName;
        std::string gameMode;
        bool wasFinished = false;
        int restartCounter = 0;
        int rewindCounter = 0;
    };
    const std::optional<CurrentLevelData>& LevelRecord() const { return currentLevelData; }

    /// What the match manager's events call.
    void OnGameStarted();
    void OnGameFinished();
    void OnGameRestart();
    void OnLevelLoaded();
    /// What the state service's will-change event calls, with the keys of both states.
    void OnStateWillChange(const std::string& from, const std::string& to);

    /// A level was unlocked: by a video from the level list, or by a skip from the end screen.
    void OnLevelUnlocked();
    /// The unlock-level window opened for `levelId`, counted from 1.
    void OnUnlockWindowShown(int levelId);
    void OnWindowWillShow(const std::string& windowKey);
    /// A rewarded video starts for the offer `key`.
    void OnVideoStarted(const std::string& key);
    void OnVideoResult(const std::string& key, Velmoran::Advertisements::VideoPlaybackResult result);
    /// The more-games page opened.
    void OnMoreGames();
    /// The match's rewind recorder changed state; each entry into rewinding counts as one rewind.
    void OnRecorderState(std::int32_t state);
    /// Listens to the rewarded unit's shows; none when ads are off.
    void WatchRewardedVideos(std::shared_ptr<Velmoran::Advertisements::IRewardedController> controller);

private:
    void OnWindowShown(const std::string& windowKey);
    void OnMatchManager(GameManager& manager);
    EventParameters LevelIndexParameter(std::string_view name = "LevelIndex") const;
    void LogFailProgressOfTrack();
    std::string ActiveStateKey() const;
    std::string TopWindowKey() const;

    void WatchRecorder();
    /// Whether the player's record of the level now set has any stars.
    static bool CurrentLevelHasStars();

    std::vector<std::pair<std::string, EventParameters>> dropped;
    std::shared_ptr<Velmoran::Advertisements::IRewardedController> rewarded;
    engine::Ref<GameStateRecorder> watchedRecorder;
    bool rewinding = false;
    std::optional<CurrentLevelData> currentLevelData;
    EventParameters levelData;
    /// The top window of the history when the store was last about to show.
    std::string windowUnderStore;
};

} // namespace holdvane::Statistics
