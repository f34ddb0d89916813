/*
 * Turns a car's drivetrain, wheel and collision state into volumes and pitches for a set of audio
 * sources. OnEnable finds the car's parts and schedules CreateSources; until that has run, Silent
 * makes the updates return early. From then on OnStep copies the drivetrain and wheels into plain
 * readings for UpdateEngine, while OnFrame feeds brake, air-brake and reverse sounds through
 * UpdateFrame. Both paths first refresh targetVolume, the common factor that carries mute,
 * fade-in, fade-out and player level. Collision sounds are triggered by calls from outside and
 * play beside these loops.
 */
#include "vehicle/sound/sound_controller.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "match/game_manager.h"
#include "menus/settings/settings_window.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/audio/audio_config_node.h"
#include "presentation/performance/device_performance.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"
#include "worldmap/endscreens/end_game_animation.h"

#include <cmath>

namespace holdvane {

using engine::AudioSource;
using engine::Ref;
using engine::Vector3;

// One value shared by every car. ComputeTargetVolume reads it anew each time, so muting or
// unmuting reaches a car at its next frame or physics step without any notification.
float SoundController::GlobalVolume = SoundController::unmutedVolume;

namespace {

constexpr float fadeInRate = 0.1f; ///< Per second: full volume 10 s after enabling.

// Null when no match exists, so callers test the result before they subscribe or unsubscribe.
Ref<EndGameAnimation> MatchEndAnimation() {
    const auto match = GameManager::Instance();
    return match ? match->EndGameAnimation() : Ref<EndGameAnimation>();
}

} // namespace

void SoundController::Reenable() {
    // A FadeOut still running would go on lowering gameplayFade and finally disable the component
    // again, so routines are stopped before the fade is reset.
    StopAllRoutines();
    gameplayFade = 1;
    playerMod = IsPlayer ? 1.f : 0.5f;
    SetEnabled(true);
}

void SoundController::DisableAfterDelay(float time) {
    if (Object().ActiveInHierarchy())
        StartRoutine(FadeOut(time));
    else
        SetEnabled(false);
}

// Lowers gameplayFade linearly with elapsed time; one second into a two-second fade it is 0.5. The
// sources follow because ComputeTargetVolume multiplies by it. With a time of zero the loop body
// never runs, so the division by time is not reached.
engine::Routine SoundController::FadeOut(float time) {
    float elapsed = 0;
    while (elapsed < time) {
        elapsed += engine::Time::Delta();
        gameplayFade = 1 - elapsed / time;
        co_await engine::NextFrame();
    }
    gameplayFade = 0;
    // One more frame at zero lets the updates write the silent volume to the loops before they are
    // stopped, so the stop itself is not heard as a cut.
    co_await engine::NextFrame();
    StopAll();
    SetEnabled(false);
}

// The order matters: engineStartEndSource is itself in the list that StopAll walks, so the
// engine's stop clip has to be started after it. Setting isFinished makes Silent true, and later
// updates then leave the sources alone.
void SoundController::Finish() {
    isFinished = true;
    StopAll();
    if (engineStop && engineStartEndSource) {
        engineStartEndSource->clip = engineStop;
        engineStartEndSource->Play();
    }
}

void SoundController::StartEngine() {
    if (startEngineSource)
        startEngineSource->Play();
}

void SoundController::StopAll() {
    for (const auto& source : sources)
        if (source)
            source->Stop();
}

// Stops only this selection, unlike StopAll. The scrape source is turned down to zero instead of
// stopped, and skid, brake, reverse and horn sources are left as they are.
void SoundController::ClearAudio() {
    for (const auto* source : {&crashHiSpeedSource, &crashLowSpeedSource, &engineIdleSource, &engineLowThrottleSource,
                               &engineHighThrottleSource, &engineLowNoThrottleSource, &engineHighNoThrottleSource})
        if (*source)
            (*source)->Stop();
    if (enableTurbo)
        for (const auto* source : {&turbochargerPressureSource, &turbochargerBlowOffSource})
            if (*source)
                (*source)->Stop();
    if (scrapeNoiseSource)
        scrapeNoiseSource->volume = 0;
}

// Runs on every enable as well as on a change of class. In OnEnable it comes before the delayed
// CreateSources, which reads limitedSound to decide whether to make skid sources at all. Leaving
// the fast class destroys the existing ones with their scene objects; returning to it only clears
// the flag, since skid sources are made in CreateSources alone.
void SoundController::HandlePerformanceClassChanged() {
    const DevicePerformance& performance = DevicePerformance::Instance();
    limitedSound = performance.PerformanceClass() != DevicePerformanceClass::Fast;
    if (limitedSound) {
        for (const auto& source : skidSources)
            if (source)
                engine::Destroy(Ref<engine::SceneObject>(source->Object()));
        skidSources.clear();
    }
}

// Uses real time, so a slowed or stopped game does not hold up the fade-in. Four seconds after
// enabling it gives 0.4, and from ten seconds on it stays at 1.
float SoundController::EnabledTime() const {
    return std::clamp(static_cast<float>(engine::Time::Realtime() - enabledTime) * fadeInRate, 0.f, 1.f);
}

engine::Routine SoundController::WaitForEngineStart(float seconds) {
    co_await engine::Seconds(seconds);
}

// Ends at scale 0 whatever the scale was before, so it suits only a game that is already stopped.
engine::Routine SoundController::ForceTimeUpdate() {
    engine::Time::SetScale(1);
    co_await engine::NextFrame();
    engine::Time::SetScale(0);
    timeUpdate = {};
}

float SoundController::TimeScale() const {
    return ForceTime ? 1.f : engine::Time::Scale();
}

// A plain product, so any factor at zero silences what is scaled by it. A player's car four
// seconds after enabling, unmuted and not fading out, gets 1 * 0.35 * 1 * 0.4 = 0.14; another car
// gets half of that, 0.07.
void SoundController::ComputeTargetVolume() {
    targetVolume = playerMod * GlobalVolume * gameplayFade * EnabledTime();
}

// The updates return early while this holds, so volumes and pitches stay as they were last
// written. Looping sources are created at volume zero and thus remain unheard until the first
// update that gets past this check.
bool SoundController::Silent() const {
    return engine::AudioListener::Pause() || isFinished || !initialized;
}

// Idle fades out linearly from f = 0 to 0.35. Low and high always add up to 1 and cross over
// around engineBlendingPosition. With the default width 0.2 and position 0.5, f = 0.175 gives idle
// 0.5, low 1, high 0, and f = 0.5 gives idle 0, low 0.5, high 0.5.
SoundController::EngineBands SoundController::Bands(float f) const {
    EngineBands bands;
    bands.idle = 1 - std::clamp(f / 0.35f, 0.f, 1.f);
    const float width = engineBlendingWidth > 0 ? engineBlendingWidth : 1e-6f;
    const float o = (f - (engineBlendingPosition - 0.5f * engineBlendingWidth)) / width;
    bands.low = std::clamp(1 - o, 0.f, 1.f);
    bands.high = std::clamp(o, 0.f, 1.f);
    return bands;
}

// Works only on the readings and its own sources, never on the drivetrain, so the caller decides
// what the engine appears to do. The target volume is refreshed before the Silent check, which
// keeps TargetVolume current even while nothing is played.
void SoundController::UpdateEngine(const EngineReading& engine, std::span<const WheelReading> wheels, float stepTime) {
    ComputeTargetVolume();
    if (Silent())
        return;
    const float scale = TimeScale();
    if (engine.shifted && shiftTriggerSource && shiftTrigger) {
        shiftTriggerSource->volume = targetVolume * shiftTriggerVolume;
        shiftTriggerSource->Play();
    }
    const float throttle = engine.throttle;
    const float maxRPM = engine.maxRPM > 0 ? engine.maxRPM : 1.f;
    // Including the time scale makes slow motion lower the pitch and move the blend towards the
    // low and idle loops. At 6000 of 8000 rpm f is 0.75; at half speed it is 0.375, which with the
    // default blending is all low band.
    const float f = engine.rpm / maxRPM * scale;
    const EngineBands bands = Bands(f);
    if (debug) {
        engine::LogInfo("Tar v {}", targetVolume);
        engine::LogInfo("Tar 2 v {}", bands.low);
        engine::LogInfo("Tar 3 v {}", bands.high);
        engine::LogInfo("idle {}", bands.idle);
    }

    if (engineIdleSource) {
        engineIdleSource->volume = targetVolume * startEngineVolume * bands.idle;
        engineIdleSource->pitch = startEnginePitch + f * engineThrottlePitchFactor;
    }
    // Throttle loops and no-throttle loops are weighted by throttle and 1 - throttle, so at full
    // throttle only the first pair sounds and with the pedal released only the second. A pair is
    // updated only if both of its sources exist.
    if (engineLowThrottleSource && engineHighThrottleSource) {
        engineLowThrottleSource->volume =
            std::clamp(throttle * bands.low * engineThrottleVolume, 0.f, 1.f) * targetVolume;
        engineHighThrottleSource->volume =
            std::clamp(throttle * bands.high * engineThrottleVolume, 0.f, 1.f) * targetVolume;
        engineLowThrottleSource->pitch = engineStartPitchLow + f * engineThrottlePitchFactor;
        engineHighThrottleSource->pitch = engineStartPitchHigh + f * engineThrottlePitchFactor;
    }
    if (engineLowNoThrottleSource && engineHighNoThrottleSource) {
        const float u = 1 - throttle;
        // Idle is subtracted so that the coasting loop does not double the idle loop at low speed.
        // At f = 0.07 idle is 0.8 and low is 1, leaving 0.2; where idle exceeds low, the clamp
        // keeps the volume at zero.
        engineLowNoThrottleSource->volume =
            std::clamp(engineNoThrottleVolume * u * (bands.low - bands.idle), 0.f, 1.f) * targetVolume;
        engineHighNoThrottleSource->volume =
            std::clamp(u * bands.high * engineNoThrottleVolume, 0.f, 1.f) * targetVolume;
        engineLowNoThrottleSource->pitch = engineStartPitchLow + f * engineNoThrottlePitchFactor;
        engineHighNoThrottleSource->pitch = engineStartPitchHigh + f * engineNoThrottlePitchFactor;
    }
    if (enableTurbo) {
        const float t = engine.turboRpm / maxRPM;
        if (turbochargerPressureSource) {
            turbochargerPressureSource->volume =
                std::clamp(engine.turboPressure * turboPressureVolume, 0.f, 1.f) * targetVolume;
            turbochargerPressureSource->pitch = t * turboPressurePitchFactor + 0.5f;
        }
        // Pressure builds with turbo speed, throttle and time, up to 1. With t = 0.5 at full
        // throttle, one second adds 0.5.
        wastegatePressure = std::min(wastegatePressure + t * stepTime * throttle, 1.f);
        // Pressure is held while throttle is full and released once it drops below 1. The release
        // sets the loudness from what was stored and empties the store. While a blow-off is still
        // playing no new one starts, and pressure keeps gathering for the next.
        if (throttle < 1 && wastegatePressure > 0 && turbochargerBlowOffSource &&
            !turbochargerBlowOffSource->IsPlaying()) {
            turbochargerBlowOffSource->volume =
                std::clamp(wastegatePressure * turboBlowOffVolume, 0.f, 1.f) * targetVolume;
            turbochargerBlowOffSource->pitch = 1;
            turbochargerBlowOffSource->Play();
            wastegatePressure = 0;
        }
    }
    // On limited devices the per-wheel work is skipped, which covers rim scraping as well as
    // skidding.
    if (limitedSound)
        return;
    for (std::size_t k = 0; k < wheels.size(); ++k) {
        const WheelReading& wheel = wheels[k];
        if (scrapeNoiseSource) {
            if (wheel.rimScraping) {
                rimScraping = true;
                // Wheel spin and slip add up to a loudness capped at 1: 40 rad/s with 10 m/s of
                // slip gives 0.4 + 0.35 = 0.75 before the target and scrape volumes are applied.
                scrapeNoiseSource->volume =
                    targetVolume *
                    std::min(std::abs(wheel.angularVelocity) * 0.01f + std::abs(wheel.slipSpeed) * 0.035f, 1.f) *
                    scrapeNoiseVolume;
                scrapeNoiseSource->pitch = scale;
                scrapeNoiseSource->loop = true;
                if (!scrapeNoiseSource->IsPlaying())
                    scrapeNoiseSource->Play();
            } else {
                scrapeNoiseSource->loop = false;
            }
        }
        // Skid source k was made from wheelPositions[k] and is driven by the k-th reading, so both
        // lists must name the wheels in the same order. Wheels beyond the end of the source list
        // have no skid loop.
        if (k < skidSources.size() && skidSources[k]) {
            AudioSource& source = *skidSources[k];
            source.pitch = skidPitchFactor * scale;
            const float volume = std::min(std::abs(wheel.slipSpeed) * 0.00275f, skidVolume * 0.5f) * targetVolume;
            // Cuts faint skidding to true silence. At a target volume of 0.35, a slip of 10 m/s
            // gives about 0.0096 and is muted, while 20 m/s gives about 0.019 and is heard.
            source.volume = volume <= 0.01f ? 0.f : volume;
        }
    }
}

void SoundController::UpdateFrame(float brake, float averageTyreSpeed, float drivetrainSpeed, int gear, float engageRPM,
                                  float rpm, bool brakeHeld, bool matchRunning) {
    ComputeTargetVolume();
    if (Silent())
        return;
    if (brakeNoiseSource)
        brakeNoiseSource->volume = std::clamp(brake * std::abs(averageTyreSpeed) * 0.1f, 0.f, 1.f) * brakeNoiseVolume *
                                   TimeScale() * targetVolume;
    // The hiss of an air brake as the car comes to rest: slower than 0.5 m/s, yet not quite still.
    if (pressureSource && brakeHeld && std::nearbyint(drivetrainSpeed) == 0 &&
        std::nearbyint(drivetrainSpeed * 10) / 10 != 0 && !pressureSource->IsPlaying()) {
        // At a speed of 0.3 the whole-number rounding gives 0 but the rounding to tenths gives
        // 0.3, so the hiss plays; at 0.04 both give 0 and it does not.
        pressureSource->volume = targetVolume;
        pressureSource->Play();
    }
    if (!reverseSource)
        return;
    // Gear 0 is reverse. The clip loops, so it needs the explicit stop below, which comes on a
    // forward gear or when engine speed falls under engageRPM. The match state gates only the
    // start, and the volume is set only at that moment.
    if (gear == 0 && rpm > engageRPM && !reverseSource->IsPlaying() && matchRunning) {
        reverseSource->volume = targetVolume;
        reverseSource->Play();
        return;
    }
    if (reverseSource->IsPlaying() && (gear > 0 || rpm < engageRPM))
        reverseSource->Stop();
}

// Inactive children are searched too, so parts that are switched off when the sound is enabled are
// still found. Any of the three may stay null, and the updates check for that.
void SoundController::FindCar() {
    drivetrain = GetComponentInChildren<Drivetrain>(engine::Inactive::Include);
    carController = GetComponentInChildren<CarController>(engine::Inactive::Include);
    axles = GetComponentInChildren<Axles>(engine::Inactive::Include);
}

void SoundController::OnFrame() {
    ComputeTargetVolume();
    if (!drivetrain)
        return;
    // A fault in the car's state must not silence the rest of the game: it is logged and the frame goes on.
    try {
        float tyreSpeed = 0;
        if (axles && !axles->allWheels.empty()) {
            for (const Wheel* wheel : axles->allWheels)
                tyreSpeed += wheel->wheelTireVelo;
            tyreSpeed /= static_cast<float>(axles->allWheels.size());
        }
        const float brake = carController ? carController->brake : 0.f;
        const auto match = GameManager::Instance();
        const bool running = match && match->State() == GameState::Playing && engine::Time::Scale() > 0;
        UpdateFrame(brake, tyreSpeed, drivetrain->velo, drivetrain->gear, drivetrain->engageRPM, drivetrain->rpm,
                    brake > 0, running);
    } catch (const std::exception& error) {
        engine::LogWarning("Car sound: {}", error.what());
    }
}

void SoundController::OnStep() {
    ComputeTargetVolume();
    if (!drivetrain)
        return;
    EngineReading engine;
    engine.rpm = drivetrain->rpm;
    engine.maxRPM = drivetrain->maxRPM;
    const auto match = car ? car : GetComponentInParent<MultiplayerCarControllerVoxel>();
    // A wrecked car reads as zero throttle, which hands its engine sound to the no-throttle loops.
    engine.throttle = match && !match->IsAlive() ? 0.f : drivetrain->throttle;
    engine.turboRpm = drivetrain->turbo_rpm;
    engine.turboPressure = drivetrain->turbo_pressure;
    engine.shifted = drivetrain->shiftTriggered && shiftTriggerSource && shiftTrigger;
    // Consuming the flag gives one click per gear change. It is left set while there is no shift
    // source or clip to play it with.
    if (engine.shifted)
        drivetrain->shiftTriggered = false;
    // The vector is a member so that its storage is reused from step to step.
    wheelReadings.clear();
    if (axles)
        for (const Wheel* wheel : axles->allWheels)
            wheelReadings.push_back({wheel->angularVelocity, wheel->slipVelo, wheel->ScrapesRim()});
    UpdateEngine(engine, wheelReadings, engine::Time::FixedDelta());
}

void SoundController::PlaySoundOnCollision(const engine::Collision& collision) {
    if (engine::AudioListener::Pause())
        return;
    // Contacts of the wheels themselves are ignored, so that rolling over the ground does not
    // count as a crash.
    if (collision.thisCollider && collision.thisCollider->Object().Layer() == engine::Layers::Index("Wheel"))
        return;
    const float speed = engine::Length(collision.relativeVelocity);
    // The zero check avoids dividing by a zero length; the direction is then the zero vector and
    // along becomes 0.
    const Vector3 direction = speed > 0 ? collision.relativeVelocity / speed : Vector3{};
    const float along = std::abs(engine::Dot(direction, collision.normal));
    // Combines speed, full from 10 on, with how squarely the surfaces meet, full from 0.7 on.
    // Speed 10 straight into a wall gives 1; the same speed with along = 0.2 gives 0.5. Above 0.9
    // the high-speed crash sounds together with the low-speed one. A crash source that is still
    // playing is not restarted.
    const float volumeFactor = std::min(speed * 0.1f, 1.f) * std::min(along + 0.3f, 1.f);
    if (volumeFactor > 0.9f && crashHiSpeedSource && !crashHiSpeedSource->IsPlaying()) {
        crashHiSpeedSource->volume = std::clamp(volumeFactor * crashHighVolume, 0.f, 1.f);
        crashHiSpeedSource->Play();
    }
    if (crashLowSpeedSource && !crashLowSpeedSource->IsPlaying()) {
        crashLowSpeedSource->volume = std::clamp(volumeFactor * crashLowVolume, 0.f, 1.f);
        crashLowSpeedSource->Play();
    }
    if (scrapeNoiseSource && !scrapeNoiseSource->IsPlaying()) {
        scrapeNoiseSource->loop = false;
        scrapeNoiseSource->volume =
            engine::Time::Delta() * std::clamp(scrapeNoiseVolume * speed * (1 - along), 0.f, 1.f);
        scrapeNoiseSource->Play();
    }
}

// Has only a size to go by, so there is no direction and no scraping. Size 3 gives 0.6 and the low
// crash alone, at 0.42 with the default crashLowVolume; size 5 or more gives 1 and both crashes.
void SoundController::PlaySoundOnCollision(float size) {
    const float volumeFactor = std::clamp(size * 0.2f, 0.f, 1.f);
    if (volumeFactor > 0.9f && crashHiSpeedSource && !crashHiSpeedSource->IsPlaying()) {
        crashHiSpeedSource->volume = std::clamp(volumeFactor * crashHighVolume, 0.f, 1.f);
        crashHiSpeedSource->Play();
    }
    if (crashLowSpeedSource && !crashLowSpeedSource->IsPlaying()) {
        crashLowSpeedSource->volume = std::clamp(volumeFactor * crashLowVolume, 0.f, 1.f);
        crashLowSpeedSource->Play();
    }
}

void SoundController::ApplyEffectsVolume() {
    if (!mixerGroup)
        return;
    const float effects =
        Velmoran::Core::Audio ? Velmoran::Core::Audio->GetVolume(Velmoran::Audio::SoundType::Sfx) : 1.f;
    engine::AudioMixerGroup& mixer = mixerGroup->Mixer();
    // Maps the setting to decibels, from 0 at full to -80 at zero. The fourth root keeps small
    // settings audible: 0.0625 has the root 0.5 and gives -40. Without an audio service the
    // setting counts as full.
    mixer.SetFloat("Volume", (1 - std::pow(std::clamp(effects, 0.f, 1.f), 0.25f)) * -80.f);
    mixer.SetFloat("Pitch", 1);
}

void SoundController::OnEnable() {
    SettingsWindow::SFXChanged.Add(this, &SoundController::ApplyEffectsVolume);
    // The event reports only later changes, so the current setting is applied once by hand.
    ApplyEffectsVolume();
    gameplayFade = 1;
    enabledTime = engine::Time::Realtime();
    FindCar();
    if (const auto animation = MatchEndAnimation()) {
        // OnDisable leaves this subscription in place, so the handler is removed before it is
        // added; otherwise each new enabling would add another call to Finish.
        animation->AnimationFinished.Remove(this, &SoundController::Finish);
        animation->AnimationFinished.Add(this, &SoundController::Finish);
    }
    HandlePerformanceClassChanged();
    CallAfter(
        1, [this] { CreateSources(); }, "StartDelay");
}

// Only the settings subscription ends here. The one for the performance class lasts from OnCreate
// to OnDestroy, so a change of class reaches a disabled component too.
void SoundController::OnDisable() {
    SettingsWindow::SFXChanged.RemoveAll(this);
}

void SoundController::OnCreate() {
    DevicePerformance::Instance().PerformanceClassChanged.Add(this, &SoundController::HandlePerformanceClassChanged);
}

void SoundController::OnDestroy() {
    DevicePerformance::Instance().PerformanceClassChanged.RemoveAll(this);
    // The delayed call captures this and must not run after destruction. Its name has to match the
    // one given in OnEnable.
    CancelCalls("StartDelay");
    if (const auto animation = MatchEndAnimation())
        animation->AnimationFinished.RemoveAll(this);
    for (const auto& source : sources)
        if (source)
            engine::Destroy(Ref<engine::SceneObject>(source->Object()));
    sources.clear();
}

// Makes a child object with one source and records it in sources, the list that StopAll and
// OnDestroy work from; a source made any other way would escape both. A null clip still yields a
// source, which is just not started.
Ref<AudioSource> SoundController::CreateAudioSource(const std::shared_ptr<engine::AudioClip>& clip, bool loop,
                                                    bool playImmediately, const Vector3& position) {
    // The shared pointer in this class-wide set keeps the clip loaded after the car is gone, until
    // UnloadClips empties the set.
    if (clip)
        allClips.insert(clip);
    engine::SceneObject& object = engine::SceneObject::Create("audio", GetTransform());
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalRotation(engine::Quaternion{});
    AudioSource& source = object.AddComponent<AudioSource>();
    source.outputAudioMixerGroup = mixerGroup;
    source.clip = clip;
    source.playOnEnable = false;
    source.loop = loop;
    // Loops start silent and before Play is called, so nothing is heard until an update gives them
    // a volume. One-shot sources keep the volume a new source has unless the caller sets one.
    if (loop)
        source.volume = 0;
    source.minDistance = 10;
    source.spatialBlend = 1;
    source.rolloffMode = engine::AudioRolloffMode::Linear;
    source.dopplerLevel = 1.5f;
    if (playImmediately && clip)
        source.Play();
    sources.emplace_back(source);
    return source;
}

void SoundController::CreateSources() {
    const Vector3 origin;
    // The engine sits where its marker is; without one at the car's origin.
    const Vector3 engineAt = enginePosition ? enginePosition->Position() - GetTransform().Position() : origin;
    reverseSource = CreateAudioSource(reverseSound, true, false, origin);
    // Begins with the start clip; Finish later swaps in the stop clip on this same source.
    engineStartEndSource = CreateAudioSource(engineStart, false, false, origin);
    carHornSource = CreateAudioSource(carHorn, false, false, origin);
    engineIdleSource = CreateAudioSource(engineIdleKey, true, true, engineAt);
    engineLowThrottleSource = CreateAudioSource(engineLowThrottleKey, true, true, engineAt);
    engineHighThrottleSource = CreateAudioSource(engineHighThrottleKey, true, true, engineAt);
    engineLowNoThrottleSource = CreateAudioSource(engineLowNoThrottleKey, true, true, engineAt);
    engineHighNoThrottleSource = CreateAudioSource(engineHighNoThrottleKey, true, true, engineAt);
    turbochargerPressureSource = CreateAudioSource(turboPressureKey, true, true, engineAt);
    turbochargerBlowOffSource = CreateAudioSource(turboBlowOffKey, false, false, engineAt);
    turbochargerBlowOffSource->volume = 0;
    brakeNoiseSource = CreateAudioSource(brakeNoise, true, true, origin);
    startEngineSource = CreateAudioSource(startEngine, false, false, engineAt);
    startEngineSource->volume = startEngineVolume;
    startEngineSource->pitch = startEnginePitch;
    // Made only when there is a clip, which is why UpdateFrame tests the source before using it.
    if (pressure) {
        pressureSource = CreateAudioSource(pressure, false, false, engineAt);
        pressureSource->volume = startEngineVolume;
        pressureSource->pitch = startEnginePitch;
    }
    crashHiSpeedSource = CreateAudioSource(crashHiSpeed, false, false, origin);
    crashLowSpeedSource = CreateAudioSource(crashLowSpeed, false, false, origin);
    scrapeNoiseSource = CreateAudioSource(scrapeNoise, false, false, origin);
    shiftTriggerSource = CreateAudioSource(shiftTrigger, false, false, origin);
    shiftTriggerSource->volume = shiftTriggerVolume;
    skidSources.clear();
    if (!limitedSound)
        for (const Vector3& wheel : wheelPositions)
            skidSources.push_back(CreateAudioSource(skid, true, true, wheel));
    // Set last, because it lifts the Silent check and lets the updates use the sources.
    initialized = true;
}

// Registers the tunable settings and clips. The car reference and all runtime state are left out,
// since they are filled in while the game runs.
void SoundController::Describe(engine::TypeBuilder<SoundController>& type) {
    type.Base<engine::Component>();
    type.Field("IsPlayer", &SoundController::IsPlayer);
    type.Field("ForceTime", &SoundController::ForceTime);
    type.Field("debug", &SoundController::debug);
    type.Field("enableTurbo", &SoundController::enableTurbo);
    type.Field("mixerGroup", &SoundController::mixerGroup);
    type.Field("startEngine", &SoundController::startEngine);
    type.Field("startEngineVolume", &SoundController::startEngineVolume);
    type.Field("startEnginePitch", &SoundController::startEnginePitch);
    type.Field("engineIdleKey", &SoundController::engineIdleKey);
    type.Field("engineLowThrottleKey", &SoundController::engineLowThrottleKey);
    type.Field("engineHighThrottleKey", &SoundController::engineHighThrottleKey);
    type.Field("engineThrottleVolume", &SoundController::engineThrottleVolume);
    type.Field("engineThrottlePitchFactor", &SoundController::engineThrottlePitchFactor);
    type.Field("engineLowNoThrottleKey", &SoundController::engineLowNoThrottleKey);
    type.Field("engineHighNoThrottleKey", &SoundController::engineHighNoThrottleKey);
    type.Field("engineNoThrottleVolume", &SoundController::engineNoThrottleVolume);
    type.Field("engineNoThrottlePitchFactor", &SoundController::engineNoThrottlePitchFactor);
    type.Field("engineBlendingWidth", &SoundController::engineBlendingWidth);
    type.Field("engineBlendingPosition", &SoundController::engineBlendingPosition);
    type.Field("engineStartPitchLow", &SoundController::engineStartPitchLow);
    type.Field("engineStartPitchHigh", &SoundController::engineStartPitchHigh);
    type.Field("turboPressureKey", &SoundController::turboPressureKey);
    type.Field("turboBlowOffKey", &SoundController::turboBlowOffKey);
    type.Field("turboPressureVolume", &SoundController::turboPressureVolume);
    type.Field("turboPressurePitchFactor", &SoundController::turboPressurePitchFactor);
    type.Field("turboBlowOffVolume", &SoundController::turboBlowOffVolume);
    type.Field("pressure", &SoundController::pressure);
    type.Field("enginePosition", &SoundController::enginePosition);
    type.Field("brakeNoise", &SoundController::brakeNoise);
    type.Field("brakeNoiseVolume", &SoundController::brakeNoiseVolume);
    type.Field("skid", &SoundController::skid);
    type.Field("skidVolume", &SoundController::skidVolume);
    type.Field("skidPitchFactor", &SoundController::skidPitchFactor);
    type.Field("crashHiSpeed", &SoundController::crashHiSpeed);
    type.Field("crashHighVolume", &SoundController::crashHighVolume);
    type.Field("crashLowSpeed", &SoundController::crashLowSpeed);
    type.Field("crashLowVolume", &SoundController::crashLowVolume);
    type.Field("scrapeNoise", &SoundController::scrapeNoise);
    type.Field("scrapeNoiseVolume", &SoundController::scrapeNoiseVolume);
    type.Field("shiftTrigger", &SoundController::shiftTrigger);
    type.Field("shiftTriggerVolume", &SoundController::shiftTriggerVolume);
    type.Field("reverseSound", &SoundController::reverseSound);
    type.Field("engineStart", &SoundController::engineStart);
    type.Field("engineStop", &SoundController::engineStop);
    type.Field("carHorn", &SoundController::carHorn);
    type.Field("wheelPositions", &SoundController::wheelPositions);
}

} // namespace holdvane
