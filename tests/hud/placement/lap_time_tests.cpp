/*
 * Checks how lap times are written and how the lap panel shows them. The format tests need no
 * scene. The panel test drives a car's lap event and the green-light event by hand: green starts
 * the timer, a finished lap shows its time and restarts the timer, and from the second lap a
 * difference joins it before the panel closes.
 */
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/placement/lap_time.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace holdvane {
namespace {

// Minutes are cut before the seconds are rounded, and the rounding doesn't carry over: 59.999 s
// gives 0 minutes and 60.00 seconds.
TEST(LapTimeFormatTest, MinutesAreCutAndSecondsKeepTwoDecimalsWithoutALeadingZero) {
    const std::pair<float, const char*> laps[] = {{65.5f, "1:5.50"}, {59.999f, "0:60.00"}, {125.25f, "2:5.25"}};
    for (const auto& [seconds, text] : laps)
        EXPECT_EQ(LapTime::FormatLap(seconds), text) << seconds;
    EXPECT_EQ(LapTime::FormatDifference(40, 40), "+0.00");
    // The earlier time comes first and the new one is taken from it, so a plus means quicker: 40 -
    // 38.75 = +1.25. Equal times count as plus.
    EXPECT_EQ(LapTime::FormatDifference(40, 38.75), "+1.25");
    EXPECT_EQ(LapTime::FormatDifference(40, 41.5), "-1.50");
}

/// The player's car in a match with the shipped lap panel.
class LapTimeTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        auto& body = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
        body.myID = 10;
        body.entityID = 0;
        body.IsLocalPlayersCar = true;
        car = &body;
        // The local car must be in the match before the panel is made.
        RunFrames(2);
        panel = engine::Instantiate(*engine::Resources::LoadTemplate("Match/HUD/LapPanel")).GetComponent<LapTime>();
        RunFrames(3);
    }
    // The extra frame lets the panel react before the test looks.
    void FinishLap() {
        car->OnLapFinished.Raise();
        RunFrames(1);
    }

    engine::Ref<GameManager> match;
    engine::Ref<MultiplayerCarControllerVoxel> car;
    engine::Ref<LapTime> panel;
};

TEST_F(LapTimeTest, TheTimerRunsFromTheGreenLightAndTheSecondLapShowsItsDifference) {
    RunSeconds(1);
    // A second has passed, but the clock waits for the green light.
    EXPECT_FLOAT_EQ(panel->RunningLap(), 0);
    StartLights::OnGreenLights.Raise();
    RunSeconds(2);
    // With no earlier lap to compare, the time stands alone at the right.
    FinishLap();
    ASSERT_TRUE(panel->Showing());
    EXPECT_TRUE(panel->message->Object().ActiveSelf());
    EXPECT_FALSE(panel->argument->Object().ActiveSelf());
    EXPECT_EQ(panel->message->alignment, engine::TextAnchor::MiddleRight);
    EXPECT_NEAR(panel->RunningLap(), 0, 0.05f);

    // The next lap is quicker: its time and a green difference, held on screen.
    RunSeconds(1.5f);
    FinishLap();
    // The difference comes some time after the lap's own time, hence the wait. It then has to last
    // 3 s more and be gone within another 3.
    ASSERT_TRUE(RunUntil([&] { return panel->argument->Object().ActiveSelf(); }, 6));
    EXPECT_EQ(panel->argument->nonLocalizedText.front(), '+');
    EXPECT_EQ(panel->argument->GetColor(), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(panel->message->alignment, engine::TextAnchor::MiddleCenter);
    RunSeconds(3);
    EXPECT_TRUE(panel->argument->Object().ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !panel->Showing(); }, 3));
    EXPECT_FALSE(panel->message->Object().ActiveSelf());
}

} // namespace
} // namespace holdvane
