#pragma once

#include "async/client/application_info.h"
#include "async/client/data_records.h"
#include "engine/core/event.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

/// A countdown and stopwatch on the device's monotonic millisecond tick, so that changing the device's date or time
/// zone moves nothing. The tick is a 32-bit count that wraps; differences are taken in wrapping arithmetic.
class Timer {
public:
    /// The device's tick: milliseconds since the engine started, wrapped to 32 bits.
    static std::int32_t TickCount();

    /// Seconds since the last start; 0 when never started.
    double ElapsedTime() const;
    /// Seconds left of the countdown, never below 0.
    double RemainingTime() const;
    /// Counts down `seconds` from now.
    void CountDown(float seconds);
    /// Restarts the stopwatch, keeping the countdown's length.
    void Start();

    bool started = false;
    std::int32_t startTickCount = 0; ///< ms
    double countDownTime = 0;        ///< s
};

/// A named weekly queue of the server. Its week number is kept on the device, so a change is noticed across restarts.
class WeekQueue {
public:
    explicit WeekQueue(std::string name) : Name(std::move(name)) {}

    const std::string Name;
    std::string weekMode;
    Timer timer;
    /// Raised with the queue when its week number changes.
    engine::Event<WeekQueue&> WeekEnded;

    /// Stored under "qorvx_week_" + name, which a reset timer of the same name shares.
    std::int32_t Week() const;
    /// Stores a different number, flushes and raises `WeekEnded`; the same number does nothing.
    void SetWeek(std::int32_t value);
    std::int32_t RemainingTime() const;
    void SetRemainingTime(std::int32_t seconds) { timer.CountDown(static_cast<float>(seconds)); }
};

/// A named high-score reset of the server: shaped as a queue, with the threshold in place of the week mode.
class HighscoreResetTimer {
public:
    explicit HighscoreResetTimer(std::string name) : Name(std::move(name)) {}

    const std::string Name;
    std::int32_t Threshold = 0;
    Timer timer;
    engine::Event<HighscoreResetTimer&> WeekEnded;

    std::int32_t Week() const;
    void SetWeek(std::int32_t value);
    std::int32_t RemainingTime() const;
    void SetRemainingTime(std::int32_t seconds) { timer.CountDown(static_cast<float>(seconds)); }
};

/// The framework's process-wide state: the server's clock, the time left in the league week, the day and until the
/// next high-score reset, the stored week and day numbers whose changes are announced, and the framework's flags.
/// Remaining times count down on the device's tick between two application infos; until the first one of a run
/// they are all 0, as is the clock.
class MultiplayerState {
public:
    /// Set when the app goes to the background, cleared once a new application info is applied.
    static inline bool refreshingServerTime = false;
    /// The player's data reached the server this run; most of the framework waits for it.
    static inline bool isInitialized = false;
    static inline bool pluginsInitialized = false;
    static inline bool multiplayerBlocked = false;
    static inline std::vector<std::map<std::string, std::int32_t>> leagueRewards;

    static inline engine::Event<> DayEnded;
    static inline engine::Event<> WeekEnded;
    static inline engine::Event<WeekQueue&> QueuedWeekEnded;
    static inline engine::Event<> HighscoreReset;
    static inline engine::Event<HighscoreResetTimer&> HighscoreResetMulti;

    static inline Timer leagueTimer;
    static inline Timer dayTimer;
    static inline Timer globalTimer;
    static inline Timer highscoreResetTimer;

    static inline std::string weekMode;
    /// Also the id of the current daily challenge.
    static inline std::string dayMode;
    static inline std::int32_t highscoreResetThreshold = 0;
    static inline std::string forcedRegion;
    /// The bots' names and pictures, from the server's bot list.
    static inline std::vector<BotAvatar> avatarsForBots;
    /// The opponent that the stake mode's result report names.
    static inline std::optional<std::string> manualEloRankingOpponent;
    /// Players per score category.
    static inline std::map<std::string, std::int32_t> playersCount;
    /// What a single-player game of another game kind runs; none unless one is set.
    static inline std::function<void()> singlePlayerGameAction;

    /// The bots of the server's list that play for a clan, in list order.
    static std::vector<BotAvatar> avatarsForClanBots();

    /// Seconds, truncated; setting one starts its countdown.
    static std::int32_t remainingLeagueTime();
    static void SetRemainingLeagueTime(std::int32_t seconds) { leagueTimer.CountDown(static_cast<float>(seconds)); }
    static std::int32_t remainingDayTime();
    static void SetRemainingDayTime(std::int32_t seconds) { dayTimer.CountDown(static_cast<float>(seconds)); }
    static std::int32_t highscoreResetRemainingTime();
    static void SetHighscoreResetRemainingTime(std::int32_t seconds) {
        highscoreResetTimer.CountDown(static_cast<float>(seconds));
    }
    /// The server's clock in seconds.
    static std::int32_t currentTime();
    /// Sets the clock and, from it, the day number (which may announce a new day).
    static void SetCurrentTime(std::int32_t serverSeconds);

    /// The league week's time left, or the earliest queue's when that ends sooner.
    static std::int32_t GetRemainingTime();
    /// How long to wait before asking for the application info again: to the next 30-minute mark before
    /// `GetRemainingTime` runs out, or 30 to 45 s once it has; both with up to 15 s of spread so that devices do not
    /// ask together. `spread` is a uniform draw in [0, 1).
    static float RefreshDelay(float spread);

    /// The stored league week, day and high-score reset week. Setting a different number stores it, flushes, and
    /// raises `WeekEnded`, `DayEnded` or `HighscoreReset`.
    static std::int32_t week();
    static void SetWeek(std::int32_t value);
    static std::int32_t day();
    static void SetDay(std::int32_t value);
    static std::int32_t highscoreResetWeek();
    static void SetHighscoreResetWeek(std::int32_t value);

    /// Takes the server's queues and reset timers: finds or appends each by name (entries are never removed), then
    /// sets its week, which may announce it, and its time left.
    static void SetQueues(std::optional<std::span<const GetApplicationInfoArgs::Queue>> data);
    static void
    SetHighscoreResetTimers(std::optional<std::span<const GetApplicationInfoArgs::HighscoreResetMulti>> data);
    static const std::vector<std::shared_ptr<WeekQueue>>& Queues() { return queues; }
    static const std::vector<std::shared_ptr<HighscoreResetTimer>>& HighscoreResetTimers() { return resetTimers; }

    /// 0 for a category the server did not count.
    static std::int32_t GetPlayersCount(std::string_view category);

    /// Small values kept on the device.
    static std::int32_t FBPromptCounter();
    static void SetFBPromptCounter(std::int32_t value);
    static std::optional<std::string> deviceId();
    static void SetDeviceId(std::string_view value);
    static void ClearDeviceId();
    static bool wasFBExclusiveGiftUnlocked();
    static void SetWasFBExclusiveGiftUnlocked(bool value);
    static std::string hashstampForReward();
    static void SetHashstampForReward(std::string_view value);
    static std::string shoppingData();
    static void SetShoppingData(std::string_view value);
    static bool IsConsent();
    static void SetIsConsent(bool value);

    /// A reward check's rewards and boss reward, kept in the framework's container with the check's stamp
    /// (`hashstampForReward`) until the server confirms them; none when nothing waits.
    static std::optional<std::vector<Reward>> rewards();
    static void SetRewards(const std::optional<std::vector<Reward>>& value);
    static std::optional<BossReward> bossReward();
    static void SetBossReward(const std::optional<BossReward>& value);

    /// Forgets the run's state; stored numbers stay.
    static void Reset();

private:
    static void OnQueuedWeekEnded(WeekQueue& queue);
    static void OnHighscoreResetMulti(HighscoreResetTimer& timer);

    static inline std::int32_t currentTimeAtStart = 0; ///< server seconds when `globalTimer` last started
    static inline std::vector<std::shared_ptr<WeekQueue>> queues;
    static inline std::vector<std::shared_ptr<HighscoreResetTimer>> resetTimers;
};

/// The player's last known ranks per score category, with the places gained since the ranking screens last looked.
class MultiplayerStats {
public:
    struct Ranks {
        std::int32_t globalRank = -1;
        std::int32_t countryRank = -1;
        std::int32_t globalJump = 0; ///< places gained in the global ranking
        std::int32_t countryJump = 0;
        bool resetJumpsFlag = false;
    };

    static void SetRanks(const std::string& category, std::int32_t globalRank, std::int32_t countryRank) {
        SetRanks(category, globalRank, globalRank, countryRank, countryRank);
    }
    /// Jumps add up over reports until the entry is flagged for refresh; the report after that starts a new sum.
    static void SetRanks(const std::string& category, std::int32_t globalRank, std::int32_t oldGlobalRank,
                         std::int32_t countryRank, std::int32_t oldCountryRank);
    /// The stored entry, or ranks -1 with no jumps (nothing is stored).
    static Ranks GetRanks(const std::string& category);
    static void SetRefreshFlag(const std::string& category);
    static void SetRefreshFlags();
    static void Reset() { stats.clear(); }

    static inline std::map<std::string, Ranks> stats;
};

} // namespace QORVX
