#pragma once

#include "engine/core/ref.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace holdvane::platform {

/// The device's vibration motor.
class IHapticsDevice {
public:
    virtual ~IHapticsDevice() = default;
    /// One of the styles "TICK", "CLICK", "DOUBLE_CLICK" and "HEAVY_CLICK"; another is ignored.
    virtual void VibratePredefined(std::string_view style) = 0;
    /// Segments of `timings` ms, each at its amplitude: 0 to 255, or -1 for the device's default strength.
    virtual void Vibrate(std::span<const std::int32_t> timings, std::span<const std::int32_t> amplitudes) = 0;
    virtual void Cancel() = 0;
    virtual bool HasVibrator() const = 0;
    virtual bool HasAmplitudeControl() const = 0;

    /// The one that the game uses: the desktop stand-in.
    static IHapticsDevice& Shared();
};

/// The desktop stand-in: both motors of every connected pad play the segments, one after another, frame by frame.
class PadHaptics : public IHapticsDevice, public engine::Tracked {
public:
    /// The strength of -1.
    static constexpr float DefaultStrength = 0.7f;

    PadHaptics();
    void VibratePredefined(std::string_view style) override;
    void Vibrate(std::span<const std::int32_t> timings, std::span<const std::int32_t> amplitudes) override;
    void Cancel() override;
    /// Whether a pad is connected now.
    bool HasVibrator() const override;
    bool HasAmplitudeControl() const override { return true; }

private:
    struct Segment {
        double seconds;
        float strength; ///< 0 to 1
    };
    void Step();
    void RumbleAll(float strength, float seconds);

    std::vector<Segment> segments;
    std::size_t current = 0;
    double segmentEnd = 0; ///< s of unscaled time; before it the current segment plays
};

} // namespace holdvane::platform
