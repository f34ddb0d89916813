/*
 * Advances the game's clocks once a frame from a single source, either the steady clock or a
 * simulated time computed from the frame count. `BeginFrame` caps and scales the elapsed time into
 * game time, and each successful `BeginStep` then moves the physics clock one fixed step towards
 * it.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

using std::chrono::steady_clock;
using std::chrono::system_clock;

constexpr double standardSimulatedFrame = 1.0 / 60;
constexpr float smoothing = 0.2f;
/// Keeps rounding from moving a step that ends exactly with a frame into the next one.
constexpr double stepTolerance = 1e-6;

bool isSimulated = false;
double simulatedFrame = standardSimulatedFrame;
/// The simulated clock at the last change of the frame's length, and the frame then.
double simulatedBase = 0;
int simulatedBaseFrame = 0;
steady_clock::time_point started = steady_clock::now();
system_clock::time_point startedOnWall = system_clock::now();
std::atomic<double> simulatedNow = 0;
std::atomic<std::chrono::seconds> wallShift{};

} // namespace

Time::State Time::state;

void Time::SetFixedDelta(float seconds) {
    // The lower bound matters: with a step of zero, `BeginStep` could succeed without end.
    if (std::isfinite(seconds))
        state.stepDelta = std::max(seconds, 0.0001f);
}

void Time::SetScale(float scale) {
    if (std::isfinite(scale))
        state.scale = std::clamp(scale, 0.f, 100.f);
}

double Time::Realtime() {
    return isSimulated ? simulatedNow.load() : std::chrono::duration<double>(steady_clock::now() - started).count();
}

system_clock::time_point Time::WallClock() {
    const auto elapsed = std::chrono::round<system_clock::duration>(std::chrono::duration<double>(Realtime()));
    return (isSimulated ? startedOnWall + elapsed : system_clock::now()) + wallShift.load();
}

void Time::ShiftWallClock(std::chrono::seconds offset) {
    wallShift = wallShift.load() + offset;
}

bool Time::IsSimulated() {
    return isSimulated;
}

void Time::SetSimulatedFrame(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    // Starts counting afresh so that past frames keep their length: after 60 frames of 1/60 s, a
    // change to 0.1 makes frame 61 read 1.1 s.
    simulatedBase = simulatedNow;
    simulatedBaseFrame = state.frameCount;
    simulatedFrame = seconds;
}

double Time::SimulatedFrame() {
    return simulatedFrame;
}

void Time::Reset(bool simulated) {
    state = {};
    isSimulated = simulated;
    started = steady_clock::now();
    startedOnWall = system_clock::now();
    simulatedNow = 0;
    simulatedFrame = standardSimulatedFrame;
    simulatedBase = 0;
    simulatedBaseFrame = 0;
    wallShift = std::chrono::seconds(0);
}

void Time::BeginFrame() {
    ++state.frameCount;
    // Multiplied out from the base rather than summed, so rounding does not build up over frames.
    if (isSimulated)
        simulatedNow = simulatedBase + (state.frameCount - simulatedBaseFrame) * simulatedFrame;

    const double real = Realtime();
    const double elapsed = real - state.unscaledNow;
    // With the default cap of 1/3 s and a scale of 0.5, a 2 s hitch adds 1/6 s of game time, while
    // the unscaled clock moves the full 2 s.
    const double scaled = std::min<double>(elapsed, state.maximumDelta) * state.scale;
    state.unscaledNow = real;
    state.unscaledDelta = static_cast<float>(elapsed);
    state.now += scaled;
    state.delta = static_cast<float>(scaled);
    state.smoothDelta = state.frameCount == 1 ? state.delta : std::lerp(state.smoothDelta, state.delta, smoothing);
}

bool Time::BeginStep() {
    // With steps of 0.02 and game time at 0.05, two steps pass and a third, ending at 0.06, is
    // refused; the remaining 0.01 carries over to the next frame.
    if (state.stepNow + state.stepDelta > state.now + stepTolerance)
        return false;
    state.stepNow += state.stepDelta;
    state.inStep = true;
    return true;
}

} // namespace engine
