#pragma once

#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace holdvane {

/// The game's haptic feedback: a soft tick, a heavy click, a buzz when the player's car hurts another and a long
/// rumble for a mega slam. All of it stays silent while the player's setting "VibrationsEnabled" or the vibrations
/// feature is off.
class Vibrations {
public:
    /// The stored switch, in the local container, on by default; null before the data service runs.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> EnabledSetting();
    /// The player's own switch, whatever the feature flag says; on while the data service is not running.
    static bool SettingOn();
    /// The setting and the feature flag are both on.
    static bool Enabled();
    static void SetEnabled(bool enabled);
    /// The soft tick of a pressed control.
    static void Soft();
    static void Heavy();
    /// At most one buzz per 0.1 s of game time; the size of the hit does not change it.
    static void Damage(int size);
    static void MegaSlam();

    /// ms and 0..255, one amplitude a timing.
    static inline const std::vector<std::int32_t> damageTimings{25, 25, 100, 50, 50, 50, 50, 50, 50, 50, 50};
    static inline const std::vector<std::int32_t> damageAmplitudes{150, 200, 255, 220, 190, 150, 120, 90, 60, 30, 10};
    static inline const std::vector<std::int32_t> megaSlamTimings{25, 25, 300, 50, 50, 50, 50, 50, 50, 50, 50};
    static inline const std::vector<std::int32_t> megaSlamAmplitudes{180, 220, 255, 220, 190, 150, 120, 90, 60, 30, 10};
    static constexpr float damageInterval = 0.1f; ///< s of game time

    /// Forgets the throttle, for a new match.
    static void ResetForRestart() { nextDamage = 0; }

private:
    static void PlayPredefined(std::string_view style);
    static void PlayWaveform(const std::vector<std::int32_t>& timings, const std::vector<std::int32_t>& amplitudes);

    static inline float nextDamage = 0;
};

} // namespace holdvane
