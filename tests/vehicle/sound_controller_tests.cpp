/*
 * Checks the volumes and pitches that a car's sound sources get from engine, wheel and collision
 * readings, and the fades that scale them. A test builds a disabled controller, calls Reenable and
 * steps time: the sources are made about a second later, and the overall volume climbs for ten
 * seconds. Readings are then handed straight to the controller, so no driven car is needed. Muting
 * and the forced time update are static and reach beyond a single controller.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "presentation/performance/device_performance.h"
#include "support/engine_test.h"
#include "vehicle/sound/sound_controller.h"

#include <cmath>

namespace holdvane {
namespace {

class SoundControllerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // A mute left on by an earlier test would otherwise silence this one.
        SoundController::UnmuteCarSounds();
    }

    static std::shared_ptr<engine::AudioClip> Tone() {
        std::vector<float> samples(800);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(0.3f * static_cast<float>(i));
        return engine::AudioClip::Create("tone", std::move(samples), 1, 8000);
    }

    /// A car's sound as the match binds it: disabled until the car is activated.
    SoundController& MakeCar(bool player) {
        engine::SceneObject& car = engine::SceneObject::Create("Car");
        return car.AddComponent<SoundController>([&](SoundController& sound) {
            sound.IsPlayer = player;
            sound.engineIdleKey = sound.engineLowThrottleKey = sound.engineHighThrottleKey = Tone();
            sound.engineLowNoThrottleKey = sound.engineHighNoThrottleKey = sound.skid = Tone();
            sound.engineStartPitchLow = 0.6f;
            sound.engineStartPitchHigh = 0.4f;
            sound.wheelPositions = {{-1, 0, 1.5f}, {1, 0, 1.5f}};
            sound.SetEnabled(false);
        });
    }

    // Finds a source by its order of creation, so a source added ahead of the wanted one shifts
    // its index. An index past the end throws.
    static engine::Ref<engine::AudioSource> SourceAt(SoundController& sound, int index) {
        const auto all = sound.GetComponentsInChildren<engine::AudioSource>();
        return all.at(static_cast<std::size_t>(index));
    }
};

TEST_F(SoundControllerTest, IdleLowAndHighCrossFadeWithEngineSpeed) {
    SoundController& sound = MakeCar(true);
    struct Case {
        float f, idle, low, high;
    };
    // Low holds at 1 up to 0.4 and falls to 0 at 0.6 while high rises to match, so 0.5 gives half
    // of each. Idle is full at 0 and gone by 0.35.
    for (const Case c : {Case{0, 1, 1, 0}, Case{0.35f, 0, 1, 0}, Case{0.4f, 0, 1, 0}, Case{0.5f, 0, 0.5f, 0.5f},
                         Case{0.6f, 0, 0, 1}, Case{1, 0, 0, 1}}) {
        const auto bands = sound.Bands(c.f);
        EXPECT_NEAR(bands.idle, c.idle, 1e-5f) << c.f;
        EXPECT_NEAR(bands.low, c.low, 1e-5f) << c.f;
        EXPECT_NEAR(bands.high, c.high, 1e-5f) << c.f;
    }
}

TEST_F(SoundControllerTest, ACarFadesInOverTenSecondsAndOnlyOnceItIsActivated) {
    SoundController& player = MakeCar(true);
    SoundController& forgotten = MakeCar(true);
    SoundController& opponent = MakeCar(false);
    player.Reenable();
    opponent.Reenable();
    forgotten.SetEnabled(true);
    RunFrames(1);
    EXPECT_NEAR(player.TargetVolume(), 0, 0.01f);
    RunSeconds(5);
    // Halfway through the fade: 0.35 x 5 / 10 = 0.175. An opponent's full volume, checked below,
    // is that same figure because it is half the player's.
    EXPECT_NEAR(player.TargetVolume(), 0.175f, 0.01f);
    RunSeconds(5.5f);
    EXPECT_FLOAT_EQ(player.TargetVolume(), 0.35f);
    EXPECT_FLOAT_EQ(opponent.TargetVolume(), 0.175f);
    EXPECT_FLOAT_EQ(forgotten.TargetVolume(), 0) << "a car whose sound was never activated stays silent";

    SoundController::MuteCarSounds();
    RunFrames(1);
    EXPECT_FLOAT_EQ(player.TargetVolume(), 0);
    SoundController::UnmuteCarSounds();
    RunFrames(1);
    // Unmuting brings the full volume back at once; the ten-second fade does not run again.
    EXPECT_FLOAT_EQ(player.TargetVolume(), 0.35f);

    // The fade-out is linear over the given 2 s: after 1 s half of 0.35 is left, and after 2.2 s
    // the component has disabled itself.
    player.DisableAfterDelay(2);
    RunSeconds(1);
    EXPECT_NEAR(player.TargetVolume(), 0.175f, 0.02f);
    RunSeconds(1.2f);
    EXPECT_FALSE(player.Enabled());
}

TEST_F(SoundControllerTest, TheEngineLoopsFollowTheRevsAndTheThrottle) {
    SoundController& sound = MakeCar(true);
    sound.Reenable();
    RunSeconds(0.5f);
    EXPECT_FALSE(sound.Initialized()) << "the sources come a second after enabling";
    // Long enough to end the ten-second fade, so the overall volume is its full 0.35 in the sums
    // below.
    RunSeconds(11);
    ASSERT_TRUE(sound.Initialized());
    // Sources in the order they are made: reverse, start/stop, horn, idle, low, high, low off, high off.
    const auto idle = SourceAt(sound, 3), low = SourceAt(sound, 4), high = SourceAt(sound, 5);
    const auto lowOff = SourceAt(sound, 6), highOff = SourceAt(sound, 7);
    EXPECT_TRUE(idle->IsPlaying() && idle->loop);

    SoundController::EngineReading engine;
    engine.maxRPM = 6000;
    const SoundController::WheelReading still[2]{};
    engine.rpm = 0;
    sound.UpdateEngine(engine, still, 0.02f);
    EXPECT_FLOAT_EQ(idle->volume, 0.35f);
    EXPECT_FLOAT_EQ(idle->pitch, 1);

    // Flat out at 4,800 rpm: the high loop at its full share, pitched up with the revs.
    engine.rpm = 4800;
    engine.throttle = 1;
    sound.UpdateEngine(engine, still, 0.02f);
    EXPECT_FLOAT_EQ(idle->volume, 0);
    EXPECT_FLOAT_EQ(low->volume, 0);
    // 4800 / 6000 = 0.8 is past the cross-over, so high has its whole share. One 0.35 is the
    // overall volume and the other scales this loop; idle has no such second factor. The pitch
    // below is the loop's start pitch plus the same 0.8.
    EXPECT_FLOAT_EQ(high->volume, 0.35f * 0.35f);
    EXPECT_FLOAT_EQ(high->pitch, 0.4f + 0.8f);
    EXPECT_FLOAT_EQ(idle->pitch, 1.8f);
    EXPECT_FLOAT_EQ(highOff->volume, 0);

    // Lifting off at the cross-over: both off-throttle loops share the sound.
    engine.rpm = 3000;
    engine.throttle = 0;
    sound.UpdateEngine(engine, still, 0.02f);
    EXPECT_FLOAT_EQ(low->volume, 0);
    // 3000 / 6000 = 0.5 splits the sound evenly, so each loop gets 0.35 x 0.5 x 0.35 = 0.06125.
    // With the throttle at 0, all of it goes to the off-throttle pair.
    EXPECT_FLOAT_EQ(lowOff->volume, 0.35f * 0.5f * 0.35f);
    EXPECT_FLOAT_EQ(highOff->volume, 0.35f * 0.5f * 0.35f);
    EXPECT_FLOAT_EQ(lowOff->pitch, 0.6f + 0.5f);
}

TEST_F(SoundControllerTest, SkidsAreHeardOnlyAboveAWhisperAndOnlyOnTheFastestDevices) {
    // The class has to be set before the controller makes its sources, because it decides whether
    // skid sources are made at all.
    DevicePerformance::Instance().SetPerformanceClass(DevicePerformanceClass::Medium_Fast);
    SoundController& slow = MakeCar(false);
    slow.Reenable();
    RunSeconds(1.5f);
    const std::size_t withoutSkids = slow.GetComponentsInChildren<engine::AudioSource>().size();

    DevicePerformance::Instance().SetPerformanceClass(DevicePerformanceClass::Fast);
    SoundController& sound = MakeCar(true);
    sound.Reenable();
    RunSeconds(11);
    const auto sources = sound.GetComponentsInChildren<engine::AudioSource>();
    EXPECT_EQ(sources.size(), withoutSkids + 2) << "one skid source a wheel";
    // Skid sources are made last, one for each wheel position in order, so the final two are left
    // and right.
    const auto left = sources[sources.size() - 2], right = sources.back();
    SoundController::EngineReading engine;
    // 0.35 x 0.00275 x 10 m/s is below 0.01; at 200 m/s the skid reaches its cap of half the skid volume.
    const SoundController::WheelReading wheels[2]{{0, 10, false}, {0, 200, false}};
    sound.UpdateEngine(engine, wheels, 0.02f);
    EXPECT_FLOAT_EQ(left->volume, 0);
    // 0.35 x 0.00275 x 200 = 0.1925 is above the cap of 0.5 x 0.35 = 0.175, so the cap applies.
    EXPECT_FLOAT_EQ(right->volume, 0.5f * 0.35f);
}

TEST_F(SoundControllerTest, HardHitsAddTheBigCrashAndWheelsMakeNone) {
    SoundController& sound = MakeCar(true);
    sound.crashHiSpeed = sound.crashLowSpeed = Tone();
    sound.Reenable();
    RunSeconds(1.5f);
    // After the engine, turbo, brake and start sources come the hard and the light crash.
    const auto high = SourceAt(sound, 12), low = SourceAt(sound, 13);
    ASSERT_EQ(high->clip, sound.crashHiSpeed);

    sound.PlaySoundOnCollision(3.f); // a size-3 hit: 0.6 of full, only the light crash
    EXPECT_FALSE(high->IsPlaying());
    EXPECT_TRUE(low->IsPlaying());
    EXPECT_FLOAT_EQ(low->volume, 0.6f * 0.7f);
    low->Stop();
    sound.PlaySoundOnCollision(6.f);
    EXPECT_TRUE(high->IsPlaying());
    EXPECT_FLOAT_EQ(high->volume, 0.75f);

    high->Stop();
    low->Stop();
    engine::SceneObject& wheel = engine::SceneObject::Create("Wheel");
    // The hit below is 30 m/s straight along the normal, so its silence comes from the layer of
    // the car's own collider, not from a weak impact.
    wheel.SetLayer(engine::Layers::Index("Wheel"));
    auto& collider = wheel.AddComponent<engine::SphereCollider>();
    engine::Collision hit;
    hit.thisCollider = collider;
    hit.relativeVelocity = {0, 0, 30};
    hit.normal = {0, 0, -1};
    sound.PlaySoundOnCollision(hit);
    EXPECT_FALSE(low->IsPlaying() || high->IsPlaying());
}

TEST_F(SoundControllerTest, AForcedTimeUpdateRunsOneFrameAtFullSpeedAndStopsTheGameAgain) {
    auto& host = engine::SceneObject::Create("Car").AddComponent<SoundController>();
    engine::Time::SetScale(0);
    // The routine runs up to its first wait inside StartRoutine, so the scale is 1 before any
    // frame has passed. The next frame lets it finish, which stops time again and leaves the
    // handle empty.
    SoundController::timeUpdate = host.StartRoutine(SoundController::ForceTimeUpdate());
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    EXPECT_TRUE(SoundController::timeUpdate);
    RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 0);
    EXPECT_FALSE(SoundController::timeUpdate);
    // The time scale belongs to the whole engine, so it is set back to normal for later tests.
    engine::Time::SetScale(1);
}

} // namespace
} // namespace holdvane
