#pragma once

#include "framework/core/core_service.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// Short vibrations of the device: predefined styles, one-shot buzzes and waveforms of timed segments.
namespace Velmoran::Haptics {

class IVibrator;

/// A vibration to play, made once and played any number of times. It never changes after it is made.
class IVibration {
public:
    virtual ~IVibration() = default;
    /// The sum of the pattern.
    virtual float Seconds() const = 0;
    /// The predefined style; empty for the others.
    virtual const std::optional<std::string>& Style() const = 0;
    virtual bool IsPredefined() const = 0;
    /// `{"timings":[...],"amplitudes":[...]}`, without spaces.
    virtual std::string ToJson() const = 0;
    virtual const std::vector<std::int32_t>& Pattern() const = 0; ///< ms
    /// One per segment, 0 to 255, or -1 for the device's default strength; empty for a predefined style.
    virtual const std::vector<std::int32_t>& Amplitudes() const = 0;
    virtual IVibration& Play() = 0;
};

class Vibration : public IVibration {
public:
    struct Predefined {
        static constexpr std::string_view Tick = "TICK";
        static constexpr std::string_view Click = "CLICK";
        static constexpr std::string_view DoubleClick = "DOUBLE_CLICK";
        static constexpr std::string_view HeavyClick = "HEAVY_CLICK";
    };

    /// A predefined style, which counts as 50 ms.
    static Vibration MakePredefined(std::shared_ptr<IVibrator> vibrator, std::string style);
    /// -1 asks for the device's default strength.
    static Vibration MakeOneShot(std::shared_ptr<IVibrator> vibrator, std::int32_t milliseconds,
                                 std::int32_t amplitude = -1);
    static Vibration MakeWaveform(std::shared_ptr<IVibrator> vibrator, std::vector<std::int32_t> timings,
                                  std::vector<std::int32_t> amplitudes);

    float Seconds() const override;
    const std::optional<std::string>& Style() const override { return style; }
    bool IsPredefined() const override { return style.has_value(); }
    std::string ToJson() const override;
    const std::vector<std::int32_t>& Pattern() const override { return pattern; }
    const std::vector<std::int32_t>& Amplitudes() const override { return amplitudes; }
    /// Without a vibrator it does nothing.
    IVibration& Play() override;

    /// "Buzz. Length of effect in milliseconds: {0}, Average amplitude: {1}."
    std::string Describe() const;
    std::string ToString() const { return Describe(); }

private:
    std::shared_ptr<IVibrator> vibrator;
    std::vector<std::int32_t> pattern;
    std::vector<std::int32_t> amplitudes;
    std::optional<std::string> style;
};

/// The device's vibration motor.
class IVibrator {
public:
    virtual ~IVibrator() = default;
    /// From `Play` until the vibration's length has passed or it was cancelled.
    virtual bool IsPlaying() const = 0;
    /// Cancels one that is playing first.
    virtual void Play(const IVibration& vibe) = 0;
    virtual void Cancel() = 0;
    virtual bool HasVibrator() const = 0;
    virtual bool HasIntensityControl() const = 0;
    virtual bool CustomVibrationsSupport() const = 0;
};

/// The vibrator of the platform's haptics device.
class DeviceVibrator : public IVibrator {
public:
    bool IsPlaying() const override;
    void Play(const IVibration& vibe) override;
    void Cancel() override;
    bool HasVibrator() const override;
    bool HasIntensityControl() const override;
    bool CustomVibrationsSupport() const override { return true; }

private:
    double playingUntil = 0; ///< s of the engine's unscaled time
};

class IHapticsService : public virtual ICoreService {
public:
    /// Null when no vibrator was found; then vibrations do nothing and every capability is false.
    virtual std::shared_ptr<IVibrator> Vibrator() const = 0;
};

/// Makes and plays vibrations on the first vibrator class that is registered.
class HapticsService : public CoreService, public IHapticsService {
public:
    std::shared_ptr<IVibrator> Vibrator() const override { return vibrator; }
    bool HasVibrator() const { return vibrator && vibrator->HasVibrator(); }
    bool HasIntensityControl() const { return vibrator && vibrator->HasIntensityControl(); }
    bool CustomVibrationsSupport() const { return vibrator && vibrator->CustomVibrationsSupport(); }

    Vibration CreatePredefined(std::string style) const;
    Vibration CreateOneShot(std::int32_t milliseconds, std::int32_t amplitude = -1) const;
    Vibration CreateWaveform(std::vector<std::int32_t> timings, std::vector<std::int32_t> amplitudes) const;
    Vibration VibratePredefined(std::string style);
    Vibration VibrateOneShot(std::int32_t milliseconds, std::int32_t amplitude = -1);
    Vibration VibrateWaveform(std::vector<std::int32_t> timings, std::vector<std::int32_t> amplitudes);
    void CancelVibration();

    static void Describe(engine::TypeBuilder<HapticsService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

private:
    std::shared_ptr<IVibrator> vibrator;
};

void RegisterHapticsTypes();

} // namespace Velmoran::Haptics
