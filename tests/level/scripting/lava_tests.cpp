/*
 * Drives a lava object by its parameter records and watches the result in simulated time: a
 * delayed, stepwise rise, fallback values for absent parameters, and a particle splash when a car
 * drops in. The tests build the record, hand it to the component, then run frames before asking
 * for the lava, because it is not there until the component has had a frame. Rise tests read the
 * height through the lava's own transform and compare it against a start time taken before that
 * first frame.
 */
#include "engine/render/particle_system.h"
#include "foundation/timing/timing_update.h"
#include "level/scripting/lava/lava.h"
#include "match/level_data.h"
#include "scripting_fixture.h"

namespace holdvane {
namespace {

engine::Boxed Key(const char* name) {
    return engine::Boxed::Of(std::string(name));
}

class LavaTest : public ScriptingTest {
protected:
    // The record is filled before the component receives it, and no frame runs here, so a caller
    // can still note the time before the lava starts.
    LavaInitializer& Place(ParameterMap parameters) {
        auto record = std::make_shared<LevelElementSerializable>();
        *record->ElementParameters = std::move(parameters);
        engine::SceneObject& object = engine::SceneObject::Create("LavaInitializer");
        auto& lava = object.AddComponent<LavaInitializer>();
        lava.SetElementSerializable(record);
        return lava;
    }
};

TEST_F(LavaTest, SuddenDeathLavaWaitsThenRisesStepByStep) {
    LavaInitializer& lava = Place({{Key("suddenDeath"), engine::Boxed::Of(true)},
                                   {Key("lavaStartPosition"), engine::Boxed::Of(engine::Vector3(64, -6, 64))},
                                   {Key("timeStart"), engine::Boxed::Of(10.f)},
                                   {Key("upSpeed"), engine::Boxed::Of(0.5f)},
                                   {Key("timeSleep"), engine::Boxed::Of(1.f)}});
    const float start = Velmoran::TimingUpdate::Now();
    RunFrames(1);
    ASSERT_TRUE(lava.Lava());
    const auto height = [&] { return lava.Lava()->Position().y; };
    EXPECT_FLOAT_EQ(height(), -6);
    EXPECT_TRUE(RunUntil([&] { return Velmoran::TimingUpdate::Now() >= start + 10; }, 11));
    EXPECT_FLOAT_EQ(height(), -6) << "still at its start after 10 s";
    RunSeconds(0.2f);
    // One step of 0.5 takes -6 to -5.5 shortly after the 10 s wait. The 0.2 s window is shorter
    // than the 1 s between steps, so a second step cannot blur the check.
    EXPECT_FLOAT_EQ(height(), -5.5f);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(height(), -5);
}

TEST_F(LavaTest, ByDefaultTheLavaRisesATenthEveryTenthOfASecondFromTenPointOneSeconds) {
    LavaInitializer& lava = Place({{Key("suddenDeath"), engine::Boxed::Of(true)}});
    const float start = Velmoran::TimingUpdate::Now();
    RunFrames(1);
    ASSERT_TRUE(lava.Lava());
    const float base = lava.Lava()->Position().y;
    EXPECT_FLOAT_EQ(base, -10);
    EXPECT_TRUE(RunUntil([&] { return Velmoran::TimingUpdate::Now() >= start + 10.05f; }, 11));
    EXPECT_FLOAT_EQ(lava.Lava()->Position().y, base);
    RunSeconds(0.1f);
    EXPECT_NEAR(lava.Lava()->Position().y, base + 0.1f, 1e-4f);
    RunSeconds(1);
    // About eleven steps of 0.1 have passed by now. The tolerance of 0.11 admits one step more or
    // less, since frame times need not line up with step times.
    EXPECT_NEAR(lava.Lava()->Position().y, base + 1.1f, 0.11f);
}

TEST_F(LavaTest, ParametersKeepTheirFieldsWhenMissingExceptTheSquareSize) {
    auto record = std::make_shared<LevelElementSerializable>();
    engine::SceneObject& object = engine::SceneObject::Create("LavaInitializer");
    auto& lava = object.AddComponent<LavaInitializer>();
    // Both fields are set before the record arrives and neither is in it. The 7 gives way to 2000,
    // while the 3 survives.
    lava.lavaSquareSize = 7;
    lava.timeStart = 3;
    (*record->ElementParameters)[Key("createLava")] = engine::Boxed::Of(false);
    (*record->ElementParameters)[Key("suddenDeath")] = engine::Boxed::Of(true);
    lava.SetElementSerializable(record);
    EXPECT_EQ(lava.lavaSquareSize, 2000);
    EXPECT_EQ(lava.timeStart, 3);
    RunSeconds(0.5f);
    EXPECT_FALSE(lava.Lava()) << "without lava, sudden death does nothing";
}

TEST_F(LavaTest, ACarFallingInSplashesAHundredEmbersWhereItEntered) {
    LavaInitializer& lava = Place({{Key("lavaStartPosition"), engine::Boxed::Of(engine::Vector3(0, -6, 0))}});
    RunFrames(2);
    ASSERT_TRUE(lava.Lava());
    const auto splash = lava.Lava()->GetComponentInChildren<Lava>()->splash;
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->ParticleCount(), 0);
    auto& car = Car({3, 20, 4}, true);
    ASSERT_TRUE(RunUntil([&] { return splash->ParticleCount() > 0; }, 5));
    // One splash of a hundred per collider of the car that went in.
    EXPECT_GE(splash->ParticleCount(), 100);
    // Several colliders of the car may go in, each adding a full hundred, so the total is checked
    // as a multiple and not as an exact number.
    EXPECT_EQ(splash->ParticleCount() % 100, 0);
    EXPECT_NEAR(splash->GetTransform().Position().x, 3, 0.5f);
    (void)car;
}

} // namespace
} // namespace holdvane
