/*
 * Builds vibrations as plain values and plays them on a vibrator that the service finds by
 * reflection when it initializes. A vibration carries a shared pointer to that vibrator, so
 * playing it goes straight there and not back through the service. The vibrator forwards to the
 * shared platform device and keeps only the time at which the current effect ends. Whether
 * something is playing is therefore worked out from the engine's clock, not asked of the device.
 */
#include "framework/services/haptics_service.h"

#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "framework/util/reflection_utility.h"
#include "platform/haptics_device.h"

#include <fmt/format.h>

#include <numeric>

namespace Velmoran::Haptics {

namespace {

// Without an engine the clock stands at 0.
double Now() {
    return engine::Engine::Exists() ? engine::Time::PreciseUnscaledNow() : 0;
}

std::string JsonList(const std::vector<std::int32_t>& values) {
    return fmt::format("[{}]", fmt::join(values, ","));
}

} // namespace

Vibration Vibration::MakePredefined(std::shared_ptr<IVibrator> vibrator, std::string style) {
    Vibration made;
    made.vibrator = std::move(vibrator);
    made.pattern = {50};
    made.style = std::move(style);
    return made;
}

Vibration Vibration::MakeOneShot(std::shared_ptr<IVibrator> vibrator, std::int32_t milliseconds,
                                 std::int32_t amplitude) {
    // A waveform of one segment; its style stays empty, which later sends it down the timed path
    // of `DeviceVibrator::Play`.
    return MakeWaveform(std::move(vibrator), {milliseconds}, {amplitude});
}

Vibration Vibration::MakeWaveform(std::shared_ptr<IVibrator> vibrator, std::vector<std::int32_t> timings,
                                  std::vector<std::int32_t> amplitudes) {
    // The lists are kept as given, so matching their lengths is up to the caller.
    Vibration made;
    made.vibrator = std::move(vibrator);
    made.pattern = std::move(timings);
    made.amplitudes = std::move(amplitudes);
    return made;
}

float Vibration::Seconds() const {
    // Summed in 64 bits, so that long segments cannot overflow an `int32_t`. The pattern {100, 50,
    // 200} gives 350 ms, so 0.35 s.
    return static_cast<float>(std::accumulate(pattern.begin(), pattern.end(), std::int64_t{0})) / 1000.f;
}

std::string Vibration::ToJson() const {
    // Doubled braces print as single ones. The style is left out: a predefined vibration gives
    // {"timings":[50],"amplitudes":[]}.
    return fmt::format(R"({{"timings":{},"amplitudes":{}}})", JsonList(pattern), JsonList(amplitudes));
}

IVibration& Vibration::Play() {
    if (vibrator)
        vibrator->Play(*this);
    return *this;
}

std::string Vibration::Describe() const {
    const std::int64_t length = std::accumulate(pattern.begin(), pattern.end(), std::int64_t{0});
    const double average =
        amplitudes.empty()
            ? 0
            : static_cast<double>(std::accumulate(amplitudes.begin(), amplitudes.end(), std::int64_t{0})) /
                  static_cast<double>(amplitudes.size());
    return fmt::format("Buzz. Length of effect in milliseconds: {}, Average amplitude: {}.", length, average);
}

bool DeviceVibrator::IsPlaying() const {
    return Now() < playingUntil;
}

void DeviceVibrator::Play(const IVibration& vibe) {
    // This must come before the new end time is set, because `Cancel` resets that to 0. Played at
    // 10.0 s, a 350 ms vibration ends at 10.35 s.
    if (IsPlaying())
        Cancel();
    playingUntil = Now() + vibe.Seconds();
    auto& device = holdvane::platform::IHapticsDevice::Shared();
    // `Style()` may be dereferenced only on this branch.
    if (vibe.IsPredefined())
        device.VibratePredefined(*vibe.Style());
    else
        device.Vibrate(vibe.Pattern(), vibe.Amplitudes());
}

void DeviceVibrator::Cancel() {
    playingUntil = 0;
    holdvane::platform::IHapticsDevice::Shared().Cancel();
}

bool DeviceVibrator::HasVibrator() const {
    return holdvane::platform::IHapticsDevice::Shared().HasVibrator();
}

bool DeviceVibrator::HasIntensityControl() const {
    return holdvane::platform::IHapticsDevice::Shared().HasAmplitudeControl();
}

Vibration HapticsService::CreatePredefined(std::string style) const {
    // The vibration keeps the vibrator as it is now; one made before `OnInitialize` found it stays
    // silent.
    return Vibration::MakePredefined(vibrator, std::move(style));
}

Vibration HapticsService::CreateOneShot(std::int32_t milliseconds, std::int32_t amplitude) const {
    return Vibration::MakeOneShot(vibrator, milliseconds, amplitude);
}

Vibration HapticsService::CreateWaveform(std::vector<std::int32_t> timings,
                                         std::vector<std::int32_t> amplitudes) const {
    return Vibration::MakeWaveform(vibrator, std::move(timings), std::move(amplitudes));
}

Vibration HapticsService::VibratePredefined(std::string style) {
    Vibration vibe = CreatePredefined(std::move(style));
    vibe.Play();
    return vibe;
}

Vibration HapticsService::VibrateOneShot(std::int32_t milliseconds, std::int32_t amplitude) {
    Vibration vibe = CreateOneShot(milliseconds, amplitude);
    vibe.Play();
    return vibe;
}

Vibration HapticsService::VibrateWaveform(std::vector<std::int32_t> timings, std::vector<std::int32_t> amplitudes) {
    Vibration vibe = CreateWaveform(std::move(timings), std::move(amplitudes));
    vibe.Play();
    return vibe;
}

void HapticsService::CancelVibration() {
    // Stops whatever the shared vibrator is playing, whichever vibration started it.
    if (vibrator)
        vibrator->Cancel();
}

void HapticsService::OnInitialize() {
    const auto types = ReflectionUtility::GetInheritingTypes(engine::TypeOf<IVibrator>());
    for (const engine::TypeInfo* type : types)
        if (auto made = ReflectionUtility::CreateInstance(*type, engine::TypeOf<IVibrator>())) {
            vibrator = std::static_pointer_cast<IVibrator>(made);
            return;
        }
}

void HapticsService::Describe(engine::TypeBuilder<HapticsService>& type) {
    type.Base<CoreService, IHapticsService>();
    // It needs nothing of the others.
    type.Attribute(InitializeAfterServices{});
}

void Describe(engine::TypeBuilder<IVibrator>&) {}
void Describe(engine::TypeBuilder<DeviceVibrator>& type) {
    type.Base<IVibrator>();
}
void Describe(engine::TypeBuilder<IHapticsService>& type) {
    type.Base<ICoreService>();
}

void RegisterHapticsTypes() {
    // `OnInitialize` looks vibrators up by type, so this has to run before the service
    // initializes.
    engine::TypeRegistry::Add<IVibrator, DeviceVibrator, IHapticsService, HapticsService>();
}

} // namespace Velmoran::Haptics
