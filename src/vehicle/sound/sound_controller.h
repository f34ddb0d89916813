#pragma once

#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <set>
#include <span>
#include <vector>

namespace engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
class SceneObject;
struct Collision;
} // namespace engine

namespace holdvane {

class Axles;
class CarController;
class Drivetrain;
class MultiplayerCarControllerVoxel;

/// The sound of one car: five cross-faded engine loops that follow engine speed and throttle, a turbo, shift clicks,
/// a reverse beeper, brake noise, a skid loop per wheel, rim scraping, crashes and a horn. Its sources are children
/// of the car, made a second after it is enabled; it fades in over 10 s of real time. A class-wide volume mutes every
/// car at once.
class SoundController : public engine::Component {
public:
    /// What a physics step reads off the drivetrain.
    struct EngineReading {
        float rpm = 0;
        float maxRPM = 1;
        float throttle = 0; ///< 0 to 1
        float turboRpm = 0;
        float turboPressure = 0; ///< 0 to 1
        bool shifted = false;    ///< The gearbox changed gear since the last step.
    };
    /// What a physics step reads off one wheel.
    struct WheelReading {
        float angularVelocity = 0; ///< rad/s
        float slipSpeed = 0;       ///< m/s
        bool rimScraping = false;
    };
    /// Loudness of the three engine bands at a normalised engine speed.
    struct EngineBands {
        float idle = 0, low = 0, high = 0;
    };

    static void MuteCarSounds() { GlobalVolume = 0; }
    static void UnmuteCarSounds() { GlobalVolume = unmutedVolume; }
    /// Forgets every clip given to a source, as a level is left.
    static void UnloadClips() { allClips.clear(); }
    /// Lets a stopped game run one frame at full speed and stops it again, so that what changed while it stood
    /// (a car's sounds among it) takes hold. Its caller starts it on a host of its choosing.
    static engine::Routine ForceTimeUpdate();
    /// The forced frame while it runs.
    static inline engine::Routine timeUpdate;
    static float GlobalVolume;
    static constexpr float unmutedVolume = 0.35f;

    /// As the car becomes active: the player's car at full level, others at half, fading in anew.
    void Reenable();
    /// Fades out over `time` s and then disables itself; at once when the car is not in the scene.
    void DisableAfterDelay(float time);
    /// For good: stops every source and plays the engine's stop.
    void Finish();
    void StartEngine();
    /// Only waits that long: a step for whoever sequences the engine's start.
    static engine::Routine WaitForEngineStart(float seconds);
    void StopAll();
    /// Silences the crashes, the engine and the turbo.
    void ClearAudio();
    void PlaySoundOnCollision(const engine::Collision& collision);
    /// A hit of this size, as the voxel damage gives it.
    void PlaySoundOnCollision(float size);
    /// Skid sources only on the fastest devices.
    void HandlePerformanceClassChanged();

    /// The share of full volume after the fade-in, the player's level, the global volume and a fade-out.
    float TargetVolume() const { return targetVolume; }
    /// 0 to 1 over the first 10 s of real time after enabling.
    float EnabledTime() const;
    float TimeScale() const;
    bool Initialized() const { return initialized; }

    /// The cross-fade of idle, low and high loops at f = engine speed / red line.
    EngineBands Bands(float f) const;
    /// One physics step of the engine, turbo and wheel sounds.
    void UpdateEngine(const EngineReading& engine, std::span<const WheelReading> wheels, float stepTime);
    /// One frame of brake, air-brake and reverse sounds.
    void UpdateFrame(float brake, float averageTyreSpeed, float drivetrainSpeed, int gear, float engageRPM, float rpm,
                     bool brakeHeld, bool matchRunning);

    /// The match car this sound belongs to, given when the car is set up; a wrecked car's engine pulls no throttle.
    engine::Ref<MultiplayerCarControllerVoxel> car;
    bool IsPlayer = false;
    bool ForceTime = false;
    /// Logs the target volume and the engine bands' volumes every physics step.
    bool debug = false;
    bool enableTurbo = false;

    std::shared_ptr<engine::AudioMixerGroup> mixerGroup;
    std::shared_ptr<engine::AudioClip> startEngine;
    float startEngineVolume = 1;
    float startEnginePitch = 1; ///< Also the idle loop's base pitch.
    std::shared_ptr<engine::AudioClip> engineIdleKey;
    std::shared_ptr<engine::AudioClip> engineLowThrottleKey, engineHighThrottleKey;
    float engineThrottleVolume = 0.35f;
    float engineThrottlePitchFactor = 1; ///< Pitch rise per unit of engine speed / red line.
    std::shared_ptr<engine::AudioClip> engineLowNoThrottleKey, engineHighNoThrottleKey;
    float engineNoThrottleVolume = 0.35f;
    float engineNoThrottlePitchFactor = 1;
    float engineBlendingWidth = 0.2f;    ///< Of the low-to-high cross-fade, in engine speed / red line.
    float engineBlendingPosition = 0.5f; ///< Its centre.
    float engineStartPitchLow = 0, engineStartPitchHigh = 0;
    std::shared_ptr<engine::AudioClip> turboPressureKey, turboBlowOffKey;
    float turboPressureVolume = 1, turboPressurePitchFactor = 1, turboBlowOffVolume = 1;
    std::shared_ptr<engine::AudioClip> pressure; ///< Air-brake hiss.
    engine::Ref<engine::Transform> enginePosition;
    std::shared_ptr<engine::AudioClip> brakeNoise;
    float brakeNoiseVolume = 0.2f;
    std::shared_ptr<engine::AudioClip> skid;
    float skidVolume = 1, skidPitchFactor = 1;
    std::shared_ptr<engine::AudioClip> crashHiSpeed;
    float crashHighVolume = 0.75f;
    std::shared_ptr<engine::AudioClip> crashLowSpeed;
    float crashLowVolume = 0.7f;
    std::shared_ptr<engine::AudioClip> scrapeNoise;
    float scrapeNoiseVolume = 1;
    std::shared_ptr<engine::AudioClip> shiftTrigger;
    float shiftTriggerVolume = 1;
    std::shared_ptr<engine::AudioClip> reverseSound, engineStart, engineStop, carHorn;
    /// Local positions of the wheels, one skid source each.
    std::vector<engine::Vector3> wheelPositions;

    static void Describe(engine::TypeBuilder<SoundController>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnStep() override;

    void CreateSources();
    engine::Ref<engine::AudioSource> CreateAudioSource(const std::shared_ptr<engine::AudioClip>& clip, bool loop,
                                                       bool playImmediately, const engine::Vector3& position);
    void ComputeTargetVolume();
    /// Mutes while the listener is paused, after `Finish` and before the sources exist.
    bool Silent() const;
    engine::Routine FadeOut(float time);
    void ApplyEffectsVolume();

    static inline std::set<std::shared_ptr<engine::AudioClip>> allClips;

    void FindCar();

    engine::Ref<Drivetrain> drivetrain;
    engine::Ref<CarController> carController;
    engine::Ref<Axles> axles;
    std::vector<WheelReading> wheelReadings;
    std::vector<engine::Ref<engine::AudioSource>> sources;
    engine::Ref<engine::AudioSource> engineStartEndSource, reverseSource, engineIdleSource, engineLowThrottleSource,
        engineHighThrottleSource, engineLowNoThrottleSource, engineHighNoThrottleSource, turbochargerPressureSource,
        turbochargerBlowOffSource, startEngineSource, pressureSource, brakeNoiseSource, crashHiSpeedSource,
        crashLowSpeedSource, scrapeNoiseSource, shiftTriggerSource, carHornSource;
    std::vector<engine::Ref<engine::AudioSource>> skidSources;
    bool rimScraping = false;
    bool limitedSound = false;
    bool isFinished = false;
    bool initialized = false;
    double enabledTime = 0;
    float gameplayFade = 1;
    float playerMod = 0; ///< Set by `Reenable`: the car is silent until then.
    float targetVolume = 0;
    float wastegatePressure = 0;
};

} // namespace holdvane
