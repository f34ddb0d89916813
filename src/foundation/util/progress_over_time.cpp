/*
 * Turns clock readings into progress from 0 to 1, either statelessly from a given time or through
 * a timer that its owner steps. A stepped timer measures elapsed time against its duration; the
 * update after a completed run starts the next one, with a wave changing direction first. Stored
 * settings become such a timer through a pool, whose reuse depends on the timer's own reset. A
 * separate component samples real time to give the seconds between samples.
 */
#include "foundation/util/progress_over_time.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/networking.h"

#include <cmath>

namespace Velmoran {

float TimeSources::Time() {
    return engine::Time::Now();
}

float TimeSources::FixedTime() {
    return engine::Time::FixedNow();
}

float TimeSources::RealTime() {
    return static_cast<float>(engine::Time::Realtime());
}

float TimeSources::GameTime() {
    const auto match = holdvane::GameManager::Instance();
    return match ? match->ElapsedTime : 0.f;
}

float TimeSources::Multiplayer() {
    return holdvane::Networking::timestamp();
}

TimeSource TimeSources::FromType(TimeSourceType type, bool cacheStart) {
    float (*clock)() = nullptr;
    switch (type) {
    case TimeSourceType::Time: clock = &Time; break;
    case TimeSourceType::FixedTime: clock = &FixedTime; break;
    case TimeSourceType::RealTime: clock = &RealTime; break;
    case TimeSourceType::GameTime: clock = &GameTime; break;
    case TimeSourceType::Multiplayer: clock = &Multiplayer; break;
    }
    // A value outside the enumeration reads the shared game clock, counted from its own origin either way.
    if (!clock)
        return &Time;
    if (!cacheStart)
        return clock;
    // Read once and captured by value, so the new clock counts from its own zero: made at 12 s, it
    // reads 3 at 15 s.
    const float start = clock();
    return [clock, start] { return clock() - start; };
}

ProgressHandlers::ProgressHandler ProgressHandlers::FromType(ProgressHandlerType type) {
    return type == ProgressHandlerType::Wave ? &Wave : &Loop;
}

float ProgressHandlers::Loop(float duration, float offsetPercent, float time) {
    return std::fmod((duration * offsetPercent + time) / duration, 1.f);
}

// Folds time into one rise and fall, then measures the distance from the peak: duration 2, no
// offset and time 3 give r = 3, so (2 - 1) / 2 = 0.5.
float ProgressHandlers::Wave(float duration, float offsetPercent, float time) {
    const float t = duration * offsetPercent + time;
    const float period = 2 * duration;
    const float r = engine::Clamp(t - std::floor(t / period) * period, 0, period);
    return (duration - std::abs(r - duration)) / duration;
}

void ProgressOverTime::StartTimer() {
    // The clock is kept once chosen, so a later change of `timeSourceType` has no effect until
    // `Reset` drops it. `finiteCount` stays untouched, because restarts between runs come through
    // here too.
    if (!timeSource)
        timeSource = TimeSources::FromType(timeSourceType);
    startTime = timeSource();
    inProgress = true;
    progress = 0;
    done = false;
}

void ProgressOverTime::StartTimer(float seconds) {
    duration = seconds;
    StartTimer();
}

void ProgressOverTime::CalculateProgress() {
    if (inProgress == false || !timeSource)
        return;
    // This update only restarts, so time past the end of the last run isn't carried over.
    if (done) {
        if (IsWave())
            reversed = !reversed;
        StartTimer();
        return;
    }
    progress = (timeSource() - startTime) / duration;
    if (!(progress >= 1)) {
        inProgress = true;
        return;
    }
    progress = 1;
    // An endless timer, or a finite one with rounds to go, is done with this round.
    if (timerType == TimerType::InfiniteLoop || timerType == TimerType::InfiniteWave ||
        ++finiteCount != finiteRepeats) {
        // Empty, not false, lets the next update pass the guard at the top and restart. With
        // `finiteRepeats` 2, the first run ends here at a count of 1 and the second in the other
        // branch.
        done = true;
        inProgress.reset();
    } else {
        inProgress = false;
    }
}

float ProgressOverTime::ProgressOffset(float offset) const {
    float a;
    if (IsWave()) {
        // Wrapping to 0..2 carries the shift past the peak: progress 0.8 with offset 0.5 gives p =
        // 1.3 and a = 0.7, where a loop timer gives 0.3.
        float p = progress + offset;
        p -= std::floor(p / 2) * 2;
        a = 1 - std::abs(engine::Clamp(p, 0, 2) - 1);
    } else {
        a = progress + offset;
        if (a > 1)
            a = std::fmod(a, 1.f);
    }
    return reversed ? 1 - a : a;
}

void ProgressOverTime::Reset() {
    *this = ProgressOverTime();
}

std::unique_ptr<ProgressOverTime>
TimerData::GetTimer(MemoryManagment::ObjectPoolWithReset<ProgressOverTime>& pool) const {
    // A reused timer arrives without a clock, so its first start picks one from the type copied
    // below.
    std::unique_ptr<ProgressOverTime> timer = pool.New();
    timer->duration = duration;
    timer->reversed = reversed;
    timer->timerType = timerType;
    timer->timeSourceType = timeSourceType;
    timer->finiteRepeats = finiteRepeats;
    return timer;
}

void TimerData::Describe(TypeBuilder<TimerData>& type) {
    type.Field("duration", &TimerData::duration)
        .Field("reversed", &TimerData::reversed)
        .Field("timerType", &TimerData::timerType)
        .Field("timeSourceType", &TimerData::timeSourceType)
        .Field("finiteRepeats", &TimerData::finiteRepeats);
}

RealTimeDelta& RealTimeDelta::Instance() {
    if (!instance) {
        engine::LogError("FOOOOOT");
        instance = engine::Scenes::FindComponent<RealTimeDelta>();
        if (!instance)
            instance = engine::SceneObject::Create("RealTimeDelta").AddComponent<RealTimeDelta>();
    }
    return *instance;
}

void RealTimeDelta::UpdateValue() {
    const float now = TimeSources::RealTime();
    delta = now - lastValue;
    lastValue = now;
}

void RealTimeDelta::OnCreate() {
    // Without this seed, the first delta would span all the real time before the component
    // existed.
    lastValue = TimeSources::RealTime();
    UpdateValue();
}

void RealTimeDelta::OnStart() {
    UpdateValue();
}

void RealTimeDelta::OnLateFrame() {
    UpdateValue();
}

} // namespace Velmoran
