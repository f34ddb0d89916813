/*
 * Plays vibration patterns on the connected pads as a list of timed segments. Vibrate replaces the
 * list and starts its first segment at once; Step, hooked to the engine's FrameStarted, then moves
 * on by the unscaled clock. Nothing is playing once `current` has reached the end of the list,
 * which is also the state after Cancel.
 */
#include "platform/haptics_device.h"

#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/input/input_system.h"

#include <algorithm>

namespace holdvane::platform {

namespace {

/// What each style feels like on a pad: segments of ms at a strength.
struct Style {
    std::string_view name;
    std::vector<std::int32_t> timings;
    std::vector<std::int32_t> amplitudes;
};
const Style styles[]{
    {"TICK", {20}, {90}},
    {"CLICK", {40}, {170}},
    {"DOUBLE_CLICK", {40, 60, 40}, {170, 0, 170}},
    {"HEAVY_CLICK", {60}, {255}},
};

} // namespace

IHapticsDevice& IHapticsDevice::Shared() {
    static PadHaptics device;
    return device;
}

PadHaptics::PadHaptics() {
    engine::Engine::FrameStarted.Add(this, &PadHaptics::Step);
}

void PadHaptics::VibratePredefined(std::string_view style) {
    // An unknown style matches no entry, so a pattern already playing goes on.
    for (const Style& known : styles)
        if (known.name == style)
            Vibrate(known.timings, known.amplitudes);
}

void PadHaptics::Vibrate(std::span<const std::int32_t> timings, std::span<const std::int32_t> amplitudes) {
    segments.clear();
    for (std::size_t i = 0; i < timings.size(); ++i) {
        // A missing amplitude counts as -1, and a negative one gives DefaultStrength. Others are
        // scaled and capped: 170 gives about 0.67, 300 gives 1.
        const std::int32_t amplitude = i < amplitudes.size() ? amplitudes[i] : -1;
        const float strength = amplitude < 0 ? DefaultStrength : std::min(amplitude, 255) / 255.f;
        segments.push_back({std::max(timings[i], 0) / 1000.0, strength});
    }
    current = 0;
    segmentEnd = engine::Engine::Exists() ? engine::Time::PreciseUnscaledNow() : 0;
    if (segments.empty())
        return;
    segmentEnd += segments.front().seconds;
    RumbleAll(segments.front().strength, static_cast<float>(segments.front().seconds));
}

void PadHaptics::Cancel() {
    if (current < segments.size())
        RumbleAll(0, 0);
    segments.clear();
    current = 0;
}

bool PadHaptics::HasVibrator() const {
    return engine::Engine::Exists() && !engine::Engine::System<engine::InputSystem>().Gamepads().empty();
}

void PadHaptics::Step() {
    if (current >= segments.size())
        return;
    const double now = engine::Time::PreciseUnscaledNow();
    while (current < segments.size() && now >= segmentEnd) {
        // The next end is counted from the planned end, not from `now`, so slow frames don't
        // stretch the pattern. DOUBLE_CLICK ends its segments at 40, 100 and 140 ms; a first frame
        // at 110 ms skips the pause and plays the last click for its remaining 30 ms.
        if (++current < segments.size())
            segmentEnd += segments[current].seconds;
    }
    // Sent again each frame with the time left, so a pad connected in mid-pattern joins in.
    if (current < segments.size())
        RumbleAll(segments[current].strength, static_cast<float>(segmentEnd - now));
    else
        RumbleAll(0, 0);
}

void PadHaptics::RumbleAll(float strength, float seconds) {
    if (!engine::Engine::Exists())
        return;
    for (const engine::Ref<engine::Gamepad>& pad : engine::Engine::System<engine::InputSystem>().Gamepads())
        if (pad)
            pad->Rumble(strength, strength, seconds);
}

} // namespace holdvane::platform
