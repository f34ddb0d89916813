/*
 * Checks vibration effects first as plain data, compared by JSON, length and description, then as
 * rumble on an injected gamepad. The fixture starts the engine before the service. A test then
 * adds a pad, runs a frame so that the service finds it, asks for a vibration and reads the pad's
 * rumble levels as time advances.
 */
#include "engine/input/injected_input.h"
#include "engine/input/input_system.h"
#include "framework/framework_types.h"
#include "framework/services/haptics_service.h"
#include "support/engine_test.h"

namespace Velmoran::Haptics {
namespace {

TEST(Vibration, EachKindHasItsPatternAndJson) {
    const Vibration click = Vibration::MakePredefined(nullptr, std::string(Vibration::Predefined::Click));
    EXPECT_TRUE(click.IsPredefined());
    EXPECT_EQ(click.Style(), "CLICK");
    EXPECT_FLOAT_EQ(click.Seconds(), 0.05f);
    EXPECT_TRUE(click.Amplitudes().empty());

    const struct {
        Vibration vibe;
        std::string json;
        float seconds;
    } cases[]{
        {Vibration::MakeOneShot(nullptr, 100), R"({"timings":[100],"amplitudes":[-1]})", 0.1f},
        {Vibration::MakeOneShot(nullptr, 100, 255), R"({"timings":[100],"amplitudes":[255]})", 0.1f},
        {Vibration::MakeWaveform(nullptr, {0, 30, 50}, {0, 200, 0}), R"({"timings":[0,30,50],"amplitudes":[0,200,0]})",
         0.08f},
    };
    for (const auto& [vibe, json, seconds] : cases) {
        EXPECT_FALSE(vibe.IsPredefined());
        EXPECT_EQ(vibe.ToJson(), json);
        EXPECT_FLOAT_EQ(vibe.Seconds(), seconds);
    }
    EXPECT_EQ(Vibration::MakeOneShot(nullptr, 100).Describe(),
              "Buzz. Length of effect in milliseconds: 100, Average amplitude: -1.");
}

class HapticsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        EngineTest::SetUp();
        service.Initialize();
        ASSERT_TRUE(service.Vibrator());
    }
    // Call this only once a pad is connected, because front() of an empty list is undefined.
    engine::Gamepad& Pad() {
        auto pads = engine::Engine::System<engine::InputSystem>().Gamepads();
        return *pads.front();
    }
    HapticsService service;
};

TEST_F(HapticsTest, ADesktopPadRumblesTheSegmentsForTheirLength) {
    EXPECT_FALSE(service.HasVibrator());
    engine::InjectedInput::AddPad();
    RunFrames(1);
    EXPECT_TRUE(service.HasVibrator());
    EXPECT_TRUE(service.HasIntensityControl());

    // The segments last 0, 30 and 50 ms, 80 ms in all. After one frame the 200 segment is on.
    // After 50 ms more the silent last segment runs, so the level is 0 while the effect still
    // plays, and another 50 ms passes its end.
    service.VibrateWaveform({0, 30, 50}, {0, 200, 0});
    EXPECT_TRUE(service.Vibrator()->IsPlaying());
    RunFrames(1);
    EXPECT_FLOAT_EQ(Pad().RumbleLevels()[0], 200 / 255.f);
    RunSeconds(0.05f);
    EXPECT_FLOAT_EQ(Pad().RumbleLevels()[0], 0);
    EXPECT_TRUE(service.Vibrator()->IsPlaying());
    RunSeconds(0.05f);
    EXPECT_FALSE(service.Vibrator()->IsPlaying());
}

TEST_F(HapticsTest, ANewVibrationCancelsThePlayingOne) {
    engine::InjectedInput::AddPad();
    RunFrames(1);
    service.VibrateOneShot(1000, 255);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Pad().RumbleLevels()[1], 1);
    // The click takes over within this call, before any frame runs. It lasts 0.05 s, so after the
    // 0.1 s below the 1000 ms effect would still be playing had it not been cancelled.
    const Vibration click = service.VibratePredefined("CLICK");
    EXPECT_LT(Pad().RumbleLevels()[1], 1);
    RunSeconds(0.1f);
    EXPECT_FALSE(service.Vibrator()->IsPlaying());
    EXPECT_FLOAT_EQ(Pad().RumbleLevels()[1], 0);
    service.VibrateOneShot(1000);
    service.CancelVibration();
    EXPECT_FALSE(service.Vibrator()->IsPlaying());
    EXPECT_FLOAT_EQ(Pad().RumbleLevels()[1], 0);
}

} // namespace
} // namespace Velmoran::Haptics
