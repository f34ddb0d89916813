/*
 * Sends the game's buzzes to the vibrator when the player's setting and the feature flag allow
 * them. Presets pass through PlayPredefined, which asks Enabled itself; PlayWaveform does not, so
 * Damage and MegaSlam must ask before they call it. A missing haptics service or vibrator ends a
 * request in silence.
 */
#include "presentation/audio/vibrations.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "framework/services/haptics_service.h"
#include "progression/live/features.h"
#include "voxel/scheduling/voxel_collector.h"

namespace holdvane {

using Velmoran::Core;
using Velmoran::Haptics::Vibration;

namespace {

std::shared_ptr<Velmoran::Haptics::IVibrator> Vibrator() {
    const auto haptics = Core::GetService<Velmoran::Haptics::IHapticsService>();
    return haptics ? haptics->Vibrator() : nullptr;
}

} // namespace

std::shared_ptr<Velmoran::SmartProperty<bool>> Vibrations::EnabledSetting() {
    if (!Core::Data)
        return nullptr;
    return Core::Data->GetProperty<bool>("VibrationsEnabled", true,
                                         Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
}

bool Vibrations::SettingOn() {
    const auto setting = EnabledSetting();
    return !setting || setting->Value();
}

bool Vibrations::Enabled() {
    return SettingOn() && Features::State(Features::VibrationsID);
}

// Without the data service the change is dropped, and SettingOn goes on answering true.
void Vibrations::SetEnabled(bool enabled) {
    if (const auto setting = EnabledSetting())
        setting->SetValue(enabled);
}

void Vibrations::PlayPredefined(std::string_view style) {
    if (!Enabled())
        return;
    if (auto vibrator = Vibrator())
        Vibration::MakePredefined(std::move(vibrator), std::string(style)).Play();
}

void Vibrations::PlayWaveform(const std::vector<std::int32_t>& timings, const std::vector<std::int32_t>& amplitudes) {
    if (auto vibrator = Vibrator())
        Vibration::MakeWaveform(std::move(vibrator), timings, amplitudes).Play();
}

void Vibrations::Soft() {
    PlayPredefined(Vibration::Predefined::Tick);
}

void Vibrations::Heavy() {
    PlayPredefined(Vibration::Predefined::HeavyClick);
}

void Vibrations::Damage(int /*size*/) {
    const float now = VoxelCollector::Time();
    if (!Enabled() || now < nextDamage)
        return;
    // Moves on only when a buzz is let through, so a stream of hits cannot push it ahead for ever:
    // after a buzz at 12.0 a hit at 12.05 is dropped and one at 12.2 buzzes. The timings add up to
    // 550 ms, so a new buzz can be asked for before the last has run out.
    nextDamage = now + damageInterval;
    PlayWaveform(damageTimings, damageAmplitudes);
}

// Stands outside the throttle: it neither waits for nextDamage nor moves it.
void Vibrations::MegaSlam() {
    if (Enabled())
        PlayWaveform(megaSlamTimings, megaSlamAmplitudes);
}

} // namespace holdvane
