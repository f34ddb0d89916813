/*
 * Times the start countdown against the moment the match became ready. The fixture writes down the
 * game time of each event, and the tests compare these with multiples of one step, whose length
 * depends on the gameplay type and can be scaled. Further tests pause the countdown, stop it, and
 * hold it back behind a level intro. The lights keep their progress, scaling and events in
 * statics, so the tests reset the scaling, destroy the lights between rounds and drop handlers
 * that would outlive them.
 */
#include "engine/animation/timeline.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "hud/start_lights.h"
#include "level/voxel_level_element_container.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/match_test.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/timeline_director_controller.h"

#include <map>
#include <string>
#include <vector>

namespace holdvane {
namespace {

/// The shipped three-light countdown, with the game time of each of its events recorded from the moment the match
/// became ready.
class StartLightsTest : public MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        // The scaling is static, so a value left by another test would shift the expected times.
        StartLights::ResetLightsSequenceSpeed();
        Record(StartLights::Appeared, "appeared");
        Record(StartLights::BeforeFirstLight, "before");
        Record(StartLights::OnFirstLight, "first");
        Record(StartLights::OnGreenLights, "green");
    }
    // The gameplay type is a global setting, and one test leaves it on multiplayer.
    void TearDown() override {
        GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
        MatchTest::TearDown();
    }

    // The name is captured by value because the handler outlives this call. Times are game time
    // since readyAt, so a pause adds nothing to them.
    void Record(engine::Event<>& event, std::string name) {
        event.Add(&owner, [this, name] { times[name].push_back(engine::Time::Now() - readyAt); });
    }
    // The instance is looked up after one frame. The object is kept in hud so that a test can
    // destroy it and start over.
    StartLights& MakeLights() {
        hud = &engine::Instantiate(*engine::Resources::LoadTemplate("Match/StartLights"));
        RunFrames(1);
        const auto lights = StartLights::Instance();
        EXPECT_TRUE(lights);
        return *lights;
    }
    void Ready() {
        // Taken before the call, because the lights appear within it and that event is timed as
        // well.
        readyAt = engine::Time::Now();
        MultiplayerInitVoxel::OnMultiplayerGameReady();
    }
    static int LitLights() {
        int lit = 0;
        // Adds 1 for each enabled image whose name starts with "Light"; the comparison binds no
        // lamp by number.
        for (const auto& image : engine::Scenes::FindComponents<engine::Image>())
            lit += image->Object().Name().starts_with("Light") && image->Enabled();
        return lit;
    }

    engine::SceneObject* hud = nullptr;
    float readyAt = 0;
    std::map<std::string, std::vector<float>> times;
};

TEST_F(StartLightsTest, ThreeLightsTurnRedStepByStepThenGreenAfterTheStepsOfTheGameplayType) {
    struct Case {
        GameplayType type;
        float step;
    };
    for (const Case c : {Case{GameplayType::Singleplayer, 0.425f}, Case{GameplayType::Multiplayer, 0.3f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Drops the times of the previous gameplay type, which would otherwise spoil the counts
        // below.
        times.clear();
        GameplaySettings::GameplayType.SetValue(c.type);
        StartLights& lights = MakeLights();
        EXPECT_EQ(LitLights(), 0);
        Ready();
        EXPECT_EQ(times["appeared"].size(), 1u);
        ASSERT_TRUE(RunUntil([] { return StartLights::onGreenLights; }, 10));

        const float frame = 0.05f;
        ASSERT_EQ(times["before"].size(), 3u);
        // Each light is announced one step before it turns on: steps 1, 3 and 5, which is 0.425,
        // 1.275 and 2.125 s in single player.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(times["before"][k], (2 * k + 1) * c.step, frame);
        // The event belongs to the first of the three lights, so it comes once.
        ASSERT_EQ(times["first"].size(), 1u);
        EXPECT_NEAR(times["first"][0], 2 * c.step, frame);
        ASSERT_EQ(times["green"].size(), 1u);
        // Green comes after 8 steps: 3.4 s in single player, 2.4 s in multiplayer.
        EXPECT_NEAR(times["green"][0], 8 * c.step, frame);
        EXPECT_TRUE(StartLights::onFirstLight);
        EXPECT_EQ(LitLights(), 3);
        EXPECT_TRUE(lights.IsRunning());
        RunSeconds(1.2f);
        EXPECT_FALSE(lights.IsRunning());
        // Destroying the lights also clears the static green flag. If it stayed set, the wait in
        // the next round would end at once.
        engine::Destroy(engine::Ref<engine::SceneObject>(hud));
        RunFrames(1);
        EXPECT_FALSE(StartLights::Exists());
        EXPECT_FALSE(StartLights::onGreenLights);
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(StartLightsTest, APauseHoldsTheCountdownAndANewReadyStartsAFreshOne) {
    StartLights& lights = MakeLights();
    Ready();
    RunSeconds(1);
    engine::Time::SetScale(0);
    // Counts frames, as game time stands still at scale 0.
    RunFrames(30);
    EXPECT_EQ(times["green"].size(), 0u);
    engine::Time::SetScale(1);
    ASSERT_TRUE(RunUntil([] { return StartLights::onGreenLights; }, 10));
    // The same 8 x 0.425 = 3.4 s as without a pause.
    EXPECT_NEAR(times["green"][0], 3.4f, 0.05f);

    // Stopped half-way, the countdown goes no further until the match is ready again, then starts from dark.
    times.clear();
    Ready();
    // Becoming ready again clears the flag and the lamps within the call, before a frame has run.
    EXPECT_FALSE(StartLights::onGreenLights);
    EXPECT_EQ(LitLights(), 0);
    RunSeconds(1.5f);
    lights.Instance_RestartLevel();
    // 1.5 s before the stop and 3 s after make 4.5 s, well past the 3.4 s at which green would
    // have come.
    RunSeconds(3);
    EXPECT_EQ(times["green"].size(), 0u);
    Ready();
    ASSERT_TRUE(RunUntil([] { return StartLights::onGreenLights; }, 10));
    EXPECT_NEAR(times["green"][0], 3.4f, 0.05f);
    log.Take(engine::LogLevel::Error);
}

TEST_F(StartLightsTest, ASpanFixedBeforeTheSceneLoadsIsKept) {
    // The value scales the step, so a smaller one is quicker: 8 x 0.5 x 0.425 = 1.7 s to green.
    // Creating the lights must not put it back to the default.
    StartLights::SetLightsSequenceSpeed(0.5f);
    MakeLights();
    EXPECT_EQ(StartLights::TimeSpan(), 0.5f);
    Ready();
    ASSERT_TRUE(RunUntil([] { return StartLights::onGreenLights; }, 10));
    EXPECT_NEAR(times["green"][0], 8 * 0.5f * 0.425f, 0.05f);
    StartLights::ResetLightsSequenceSpeed();
    log.Take(engine::LogLevel::Error);
}

TEST_F(StartLightsTest, ALevelIntroHoldsTheCountdownBackUntilItEnds) {
    TimelineDirectorController::ResetStatics();
    auto& flight = engine::SceneObject::Create("Intro");
    auto& director = flight.AddComponent<engine::TimelineDirector>();
    director.timeline = std::make_shared<engine::TimelineAsset>();
    director.timeline->duration = 2;
    auto& intro = flight.AddComponent<TimelineDirectorController>();
    intro.playables.push_back(&director);
    RunFrames(1);
    intro.Play(true);
    ASSERT_TRUE(TimelineDirectorController::IsIntroPlaying());

    MakeLights();
    Ready();
    // Half of the 2 s intro, so the match is ready while the intro still plays.
    RunSeconds(1);
    EXPECT_TRUE(times["appeared"].empty());
    EXPECT_EQ(LitLights(), 0);
    // The intro's end starts one countdown, however often the match was ready before.
    Ready();
    ASSERT_TRUE(RunUntil([] { return !TimelineDirectorController::IsIntroPlaying(); }, 5));
    ASSERT_TRUE(RunUntil([] { return StartLights::onGreenLights; }, 10));
    // Two ready calls during the intro still lead to a single countdown.
    EXPECT_EQ(times["appeared"].size(), 1u);
    EXPECT_EQ(times["green"].size(), 1u);
    TimelineDirectorController::ResetStatics();
}

TEST_F(StartLightsTest, TheLevelHearsOfGreenOnlyWhenTheMatchListensForIt) {
    int level = 0;
    VoxelLevelElementContainer::GreenLights.Add(&owner, [&] { ++level; });
    for (const bool listened : {false, true}) {
        SCOPED_TRACE(listened);
        level = 0;
        // Removes the recorder the fixture added, as well as the one from the previous round, so
        // that the first round runs without a listener.
        StartLights::OnGreenLights.RemoveAll(&owner);
        if (listened)
            Record(StartLights::OnGreenLights, "green");
        // Makes sure that no other handler is left on the static event, since one would make the
        // round without a listener meaningless.
        ASSERT_EQ(StartLights::OnGreenLights.HasHandlers(), listened);
        MakeLights();
        Ready();
        ASSERT_TRUE(RunUntil([] { return StartLights::onGreenLights; }, 10));
        EXPECT_EQ(level, listened ? 1 : 0);
        engine::Destroy(engine::Ref<engine::SceneObject>(hud));
        RunFrames(1);
    }
    // The handler refers to a local variable, so it must be off the static event before the test
    // returns.
    VoxelLevelElementContainer::GreenLights.RemoveAll(&owner);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
