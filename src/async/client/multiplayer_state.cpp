/*
 * Keeps the multiplayer clocks, the week and day numbers, the server's queues and the rank jumps.
 * Countdowns live in memory and are worked out from a tick count on each read, so nothing has to
 * update them per frame. Week and day numbers live in the shared preferences; setting one raises
 * its event only when it differs from the stored number. Changes in single queues and reset timers
 * are passed on to class-wide events. The current time stands still until SetCurrentTime has
 * started its clock.
 */
#include "async/client/multiplayer_state.h"

#include "async/client/reward_manager.h"
#include "async/client/stored_values.h"
#include "engine/core/time.h"
#include "engine/io/preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QORVX {

namespace {

engine::Preferences& SharedPreferences() {
    return engine::Preferences::Shared();
}

/// Stores a changed number and tells whether it changed; an unchanged one is not written.
bool StoreChanged(std::string_view key, std::int32_t value) {
    // An absent key reads as 0, so a first value of 0 counts as unchanged: nothing is written and
    // the caller raises no event.
    if (SharedPreferences().GetInt(key, 0) == value)
        return false;
    SharedPreferences().SetInt(key, value);
    // Stored before the caller raises its event, so a handler that reads the number back gets the
    // new one.
    SharedPreferences().Flush();
    return true;
}

void StoreInt(std::string_view key, std::int32_t value) {
    SharedPreferences().SetInt(key, value);
    SharedPreferences().Flush();
}

void StoreText(std::string_view key, std::string_view value) {
    SharedPreferences().SetString(key, value);
    SharedPreferences().Flush();
}

/// Whole seconds toward zero. A timer without bound gives the smallest count, as does a time that is no number.
std::int32_t Truncated(double seconds) {
    // Must come before the cast: std::clamp lets a NaN through, and casting that to an integer is
    // undefined.
    if (!std::isfinite(seconds))
        return std::numeric_limits<std::int32_t>::min();
    // 59.9 gives 59 and -59.9 gives -59. Both limits are exact as doubles, so the clamped value
    // always fits.
    return static_cast<std::int32_t>(std::clamp(std::trunc(seconds), double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

// The prefix is part of the saved data. With another one, stored weeks would read as 0 and the
// next nonzero week would count as a change.
std::string QueueWeekKey(std::string_view name) {
    return "qorvx_week_" + std::string(name);
}

} // namespace

// Timer

std::int32_t Timer::TickCount() {
    // Goes through 64 bits because a double beyond the 32-bit range must not be cast to 32 bits
    // directly. The count turns negative after 2^31 ms, about 24.8 days.
    const auto milliseconds = static_cast<std::int64_t>(engine::Time::Realtime() * 1000.0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}

// Holds for spans below 2^31 ms. Started at 2147483000 and read at -2147483296, the difference
// wraps to 1000, which is 1 second. A timer that was never started has 0 elapsed, so its whole
// countdown remains.
double Timer::ElapsedTime() const {
    if (!started)
        return 0;
    // Wrapping difference: right across the 32-bit roll-over.
    const auto elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(TickCount()) - static_cast<std::uint32_t>(startTickCount));
    return elapsed / 1000.0;
}

// Never negative: 90 seconds with 30.5 elapsed leave 59.5, and with 100 elapsed leave 0. An
// infinite countdown stays infinite, which Truncated turns into the smallest count.
double Timer::RemainingTime() const {
    const double elapsed = ElapsedTime();
    return elapsed < countDownTime ? countDownTime - elapsed : 0.0;
}

void Timer::CountDown(float seconds) {
    countDownTime = seconds;
    Start();
}

void Timer::Start() {
    started = true;
    startTickCount = TickCount();
}

// Queues and reset timers

std::int32_t WeekQueue::Week() const {
    return SharedPreferences().GetInt(QueueWeekKey(Name), 0);
}

// Handlers run inside this call, after the new week is stored.
void WeekQueue::SetWeek(std::int32_t value) {
    if (StoreChanged(QueueWeekKey(Name), value) && WeekEnded.HasHandlers())
        WeekEnded.Raise(*this);
}

std::int32_t WeekQueue::RemainingTime() const {
    return Truncated(timer.RemainingTime());
}

std::int32_t HighscoreResetTimer::Week() const {
    return SharedPreferences().GetInt(QueueWeekKey(Name), 0);
}

void HighscoreResetTimer::SetWeek(std::int32_t value) {
    if (StoreChanged(QueueWeekKey(Name), value) && WeekEnded.HasHandlers())
        WeekEnded.Raise(*this);
}

std::int32_t HighscoreResetTimer::RemainingTime() const {
    return Truncated(timer.RemainingTime());
}

// MultiplayerState

std::int32_t MultiplayerState::remainingLeagueTime() {
    return Truncated(leagueTimer.RemainingTime());
}

std::int32_t MultiplayerState::remainingDayTime() {
    return Truncated(dayTimer.RemainingTime());
}

std::int32_t MultiplayerState::highscoreResetRemainingTime() {
    return Truncated(highscoreResetTimer.RemainingTime());
}

// A start of 1000 with 12.7 seconds elapsed gives 1012.
std::int32_t MultiplayerState::currentTime() {
    return currentTimeAtStart + Truncated(globalTimer.ElapsedTime());
}

// The clock restarts and the base is replaced before currentTime() is read; otherwise seconds
// counted from the earlier start would be added to the new time. The day is the number of whole
// 86400-second spans, so 172805 gives day 2. It is derived here, not when the running clock passes
// midnight.
void MultiplayerState::SetCurrentTime(std::int32_t serverSeconds) {
    globalTimer.Start();
    currentTimeAtStart = serverSeconds;
    SetDay(currentTime() / 86400);
}

// The earliest end among the league and the queues; the day and highscore timers take no part. A
// timer without bound yields the smallest count and therefore wins the minimum.
std::int32_t MultiplayerState::GetRemainingTime() {
    std::int32_t remaining = remainingLeagueTime();
    for (const auto& queue : queues)
        remaining = std::min(remaining, queue->RemainingTime());
    return remaining;
}

// Waits for the part beyond the last full half hour, so refreshes fall near half-hour marks before
// the end and at the end itself. With 4000 seconds left and a spread of 0.5, it is 400 + 7.5 =
// 407.5 seconds. Once nothing remains, the base is 30 seconds.
float MultiplayerState::RefreshDelay(float spread) {
    const std::int32_t remaining = GetRemainingTime();
    if (remaining <= 0)
        return 30.0f + 15.0f * spread;
    return std::fmod(static_cast<float>(remaining), 1800.0f) + 15.0f * spread;
}

std::int32_t MultiplayerState::week() {
    return SharedPreferences().GetInt("qorvx_week", 0);
}

void MultiplayerState::SetWeek(std::int32_t value) {
    if (StoreChanged("qorvx_week", value) && WeekEnded.HasHandlers())
        WeekEnded.Raise();
}

std::int32_t MultiplayerState::day() {
    return SharedPreferences().GetInt("qorvx_day", 0);
}

void MultiplayerState::SetDay(std::int32_t value) {
    if (!StoreChanged("qorvx_day", value))
        return;
    // Called on each change of day, whether or not DayEnded has handlers, and before them, so they
    // find the rewards already told of the new day.
    RewardManager::OnDayChanged();
    if (DayEnded.HasHandlers())
        DayEnded.Raise();
}

std::int32_t MultiplayerState::highscoreResetWeek() {
    return SharedPreferences().GetInt("qorvx_reset_week", 0);
}

void MultiplayerState::SetHighscoreResetWeek(std::int32_t value) {
    if (StoreChanged("qorvx_reset_week", value) && HighscoreReset.HasHandlers())
        HighscoreReset.Raise();
}

// Merges by name: known queues are updated in place, new ones are added, and queues that the data
// leaves out stay. No data changes nothing. If a name occurs twice, the later element wins.
void MultiplayerState::SetQueues(std::optional<std::span<const GetApplicationInfoArgs::Queue>> data) {
    if (!data)
        return;
    for (const auto& element : *data) {
        auto found = std::ranges::find(queues, element.name, &WeekQueue::Name);
        std::shared_ptr<WeekQueue> queue;
        if (found == queues.end()) {
            queue = std::make_shared<WeekQueue>(element.name);
            // Attached before SetWeek below, so that a new queue's first change of week is passed
            // on too.
            queue->WeekEnded.AddStatic(&MultiplayerState::OnQueuedWeekEnded);
            queues.push_back(queue);
        } else {
            queue = *found;
        }
        // Set ahead of the week, since SetWeek may raise the event and its handlers receive this
        // queue.
        queue->weekMode = element.weekMode;
        queue->SetWeek(element.week);
        queue->SetRemainingTime(element.timeLeft);
    }
}

// Merges by name as SetQueues does, with the forwarding handler attached and the threshold set
// before the week can raise its event.
void MultiplayerState::SetHighscoreResetTimers(
    std::optional<std::span<const GetApplicationInfoArgs::HighscoreResetMulti>> data) {
    if (!data)
        return;
    for (const auto& element : *data) {
        auto found = std::ranges::find(resetTimers, element.name, &HighscoreResetTimer::Name);
        std::shared_ptr<HighscoreResetTimer> timer;
        if (found == resetTimers.end()) {
            timer = std::make_shared<HighscoreResetTimer>(element.name);
            timer->WeekEnded.AddStatic(&MultiplayerState::OnHighscoreResetMulti);
            resetTimers.push_back(timer);
        } else {
            timer = *found;
        }
        timer->Threshold = element.threshold;
        timer->SetWeek(element.week);
        timer->SetRemainingTime(element.timeLeft);
    }
}

// Lets listeners subscribe once on the class and still hear queues that are created later.
void MultiplayerState::OnQueuedWeekEnded(WeekQueue& queue) {
    if (QueuedWeekEnded.HasHandlers())
        QueuedWeekEnded.Raise(queue);
}

void MultiplayerState::OnHighscoreResetMulti(HighscoreResetTimer& timer) {
    if (HighscoreResetMulti.HasHandlers())
        HighscoreResetMulti.Raise(timer);
}

std::int32_t MultiplayerState::GetPlayersCount(std::string_view category) {
    const auto found = playersCount.find(std::string(category));
    return found == playersCount.end() ? 0 : found->second;
}

std::int32_t MultiplayerState::FBPromptCounter() {
    return SharedPreferences().GetInt("FBPromptCounter", 0);
}

void MultiplayerState::SetFBPromptCounter(std::int32_t value) {
    StoreInt("FBPromptCounter", value);
}

// Whether the key exists decides, not whether the text is empty; ClearDeviceId brings back the
// answer of none.
std::optional<std::string> MultiplayerState::deviceId() {
    if (!SharedPreferences().Has("PushNotificationsDeviceId"))
        return std::nullopt;
    return SharedPreferences().GetString("PushNotificationsDeviceId");
}

void MultiplayerState::SetDeviceId(std::string_view value) {
    StoreText("PushNotificationsDeviceId", value);
}

void MultiplayerState::ClearDeviceId() {
    SharedPreferences().Delete("PushNotificationsDeviceId");
    SharedPreferences().Flush();
}

bool MultiplayerState::wasFBExclusiveGiftUnlocked() {
    return SharedPreferences().GetInt("WasFBExclusiveGiftUnlocked", 0) != 0;
}

void MultiplayerState::SetWasFBExclusiveGiftUnlocked(bool value) {
    StoreInt("WasFBExclusiveGiftUnlocked", value ? 1 : 0);
}

std::string MultiplayerState::hashstampForReward() {
    return SharedPreferences().GetString("hashstampForReward");
}

void MultiplayerState::SetHashstampForReward(std::string_view value) {
    StoreText("hashstampForReward", value);
}

std::string MultiplayerState::shoppingData() {
    return SharedPreferences().GetString("qorvx_shopping");
}

void MultiplayerState::SetShoppingData(std::string_view value) {
    StoreText("qorvx_shopping", value);
}

// Without a stored answer this is false; only a stored 1 counts as consent.
bool MultiplayerState::IsConsent() {
    return SharedPreferences().GetInt("qorvx_consent", 0) == 1;
}

void MultiplayerState::SetIsConsent(bool value) {
    StoreInt("qorvx_consent", value ? 1 : 0);
}

// Clears memory only. Stored weeks, day, rewards and consent remain, so a queue rebuilt by
// SetQueues with its stored week raises no event. Fresh timers are not started, which puts
// currentTime() back to 0. Handlers attached to a queue itself do not carry over to the one
// rebuilt under its name.
void MultiplayerState::Reset() {
    refreshingServerTime = isInitialized = pluginsInitialized = multiplayerBlocked = false;
    leagueRewards.clear();
    leagueTimer = dayTimer = globalTimer = highscoreResetTimer = Timer{};
    weekMode.clear();
    dayMode.clear();
    highscoreResetThreshold = 0;
    forcedRegion.clear();
    avatarsForBots.clear();
    manualEloRankingOpponent.reset();
    playersCount.clear();
    singlePlayerGameAction = nullptr;
    currentTimeAtStart = 0;
    queues.clear();
    resetTimers.clear();
}

// Returns copies in their original order; a missing and an empty clan name are both left out.
std::vector<BotAvatar> MultiplayerState::avatarsForClanBots() {
    std::vector<BotAvatar> clanBots;
    for (const BotAvatar& bot : avatarsForBots)
        if (bot.clanName && !bot.clanName->empty())
            clanBots.push_back(bot);
    return clanBots;
}

// None and an empty list are stored alike, so an empty list that was set reads back as none.
std::optional<std::vector<Reward>> MultiplayerState::rewards() {
    auto stored = stored::Read<std::vector<Reward>>("qorvx_rewards");
    return stored.empty() ? std::nullopt : std::optional(std::move(stored));
}

void MultiplayerState::SetRewards(const std::optional<std::vector<Reward>>& value) {
    stored::Write<std::vector<Reward>>("qorvx_rewards", value.value_or(std::vector<Reward>{}));
}

// One boss reward at most, kept as a list of none or one.
std::optional<BossReward> MultiplayerState::bossReward() {
    const auto stored = stored::Read<std::vector<BossReward>>("qorvx_boss_reward");
    return stored.empty() ? std::nullopt : std::optional(stored.front());
}

void MultiplayerState::SetBossReward(const std::optional<BossReward>& value) {
    stored::Write<std::vector<BossReward>>("qorvx_boss_reward",
                                           value ? std::vector<BossReward>{*value} : std::vector<BossReward>{});
}

// MultiplayerStats

void MultiplayerStats::SetRanks(const std::string& category, std::int32_t globalRank, std::int32_t oldGlobalRank,
                                std::int32_t countryRank, std::int32_t oldCountryRank) {
    // Jumps are old rank minus new, so a climb is positive: from 20 to 12 gives 8.
    Ranks entry{globalRank, countryRank, oldGlobalRank - globalRank, oldCountryRank - countryRank, false};
    const auto found = stats.find(category);
    if (found == stats.end()) {
        stats.emplace(category, entry);
        return;
    }
    // Jumps add up over calls until a refresh flag is set: 20 to 12 and then 12 to 15 gives 8 - 3
    // = 5. With the flag set, the new jump replaces the sum, and the stored entry carries a
    // cleared flag, so adding resumes.
    if (!found->second.resetJumpsFlag) {
        entry.globalJump += found->second.globalJump;
        entry.countryJump += found->second.countryJump;
    }
    found->second = entry;
}

MultiplayerStats::Ranks MultiplayerStats::GetRanks(const std::string& category) {
    const auto found = stats.find(category);
    return found == stats.end() ? Ranks{} : found->second;
}

// Only marks the entry: the jumps stay readable until the next SetRanks. An unknown category needs
// no mark, as its first entry starts a new sum anyway.
void MultiplayerStats::SetRefreshFlag(const std::string& category) {
    if (const auto found = stats.find(category); found != stats.end())
        found->second.resetJumpsFlag = true;
}

void MultiplayerStats::SetRefreshFlags() {
    for (auto& [category, ranks] : stats)
        ranks.resetJumpsFlag = true;
}

} // namespace QORVX
