/*
 * Checks how bot drivers lay out a path, follow the shared difficulty and throttle, and pulse
 * their nitro. A lone bot is enough for the path tests, which call its path setup directly, while
 * the nitro test builds a match, a configuration and a car and then runs one difficulty step by
 * hand. The difficulty, throttle, green-light flag, configuration and navigation mesh are static
 * or global state. They have to be set before the step under test and put back afterwards, or a
 * later test would inherit them.
 */
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/follow_path_ai.h"
#include "combat/bots/remote_car_ai.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "game_types.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "support/engine_test.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/dynamics/car_dynamics.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Vector3;

/// A bot driver on an object of its own at the origin, with no car around it.
class PathAITest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The difficulty is static and outlives a test, so it is set here instead of being
        // inherited from whichever test ran before.
        AIManagerHandler::SetDifficulty(AIDifficulty::Medium);
        bot = &engine::SceneObject::Create("Bot").AddComponent<RemoteCarAI>();
        RunFrames(1);
    }

    RemoteCarAI* bot = nullptr;
};

// The two rows sit on either side of a limit. With the third corner at x = 14, which is 9 past the
// second, the bot heads for index 2; at x = 15, 10 past it, the bot keeps index 1.
TEST_F(PathAITest, APathSkipsItsStartAndTheNextCornerOnlyWhenTheThirdIsNear) {
    struct Case {
        float third;
        int index;
    };
    for (const Case c : {Case{14, 2}, Case{15, 1}}) {
        bot->SetupPath({Vector3(0), Vector3(5, 0, 0), Vector3(c.third, 0, 0)});
        EXPECT_EQ(bot->pathPointIndex, c.index) << c.third;
        EXPECT_EQ(bot->nextPathPoint, bot->pathPoints[static_cast<std::size_t>(c.index)]);
    }
    // With two points there is no third corner to look at, so only the start is skipped. A single
    // point is not skipped at all, because index 1 would lie past the end of the path.
    bot->SetupPath({Vector3(0), Vector3(30, 0, 0)});
    EXPECT_EQ(bot->pathPointIndex, 1);
    bot->SetupPath({Vector3(3, 0, 0)});
    EXPECT_EQ(bot->pathPointIndex, 0);
}

TEST_F(PathAITest, EveryBotFollowsTheManagersDifficultyAtOnce) {
    EXPECT_EQ(bot->Difficulty(), AIDifficulty::Medium);
    EXPECT_FLOAT_EQ(bot->nitroCoolDown, 10);
    EXPECT_FLOAT_EQ(bot->focusOnPlayerProbability, 1);
    // No frame runs between the change and the checks, so a bot that already exists must see the
    // new numbers without waiting for an update.
    AIManagerHandler::SetDifficulty(AIDifficulty::Easy);
    EXPECT_EQ(bot->Difficulty(), AIDifficulty::Easy);
    EXPECT_FLOAT_EQ(bot->nitroCoolDown, 30);
    EXPECT_FLOAT_EQ(bot->focusOnPlayerProbability, 0.1f);
    AIManagerHandler::SetDifficulty(AIDifficulty::Hard);
    EXPECT_FLOAT_EQ(bot->nitroCoolDown, 5);
}

TEST_F(PathAITest, ARemoteBotTakesTheSharedThrottleAndNeverSteers) {
    RemoteCarAI::Throttle = 0.7f;
    RunFrames(1);
    EXPECT_FLOAT_EQ(bot->throttleInput, 0.7f);
    EXPECT_FLOAT_EQ(bot->steerInput, 0);
    ASSERT_EQ(RemoteCarAI::Remotes.size(), 1u);
    bot->SetEnabled(false);
    EXPECT_TRUE(RemoteCarAI::Remotes.empty());
    RemoteCarAI::Throttle = 0;
}

// A path asked for between two points starts from the mesh below the first, even well above it.
TEST_F(PathAITest, APathBetweenTwoPointsStartsFromTheMeshBelowTheFirst) {
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0. It reaches 100 each
    // way, which covers both end points.
    engine::NavMeshBuildSource ground;
    ground.shape = engine::NavMeshBuildSource::Shape::Box;
    ground.size = Vector3(200, 1, 200);
    ground.transform = glm::translate(engine::Matrix4(1), Vector3(0, -0.5f, 0));
    const auto data = std::make_shared<engine::NavMeshData>();
    ASSERT_TRUE(engine::NavMesh::Build(data, engine::NavMesh::GetSettings(0), {ground}));
    engine::NavMesh::AddData(data);
    bot->GetPath(Vector3(0, 12, 0), Vector3(40, 0, 0));
    // The corners are copied and the mesh removed before the assertions, since a failed ASSERT
    // returns at once and would leave the mesh to later tests.
    const std::vector<Vector3> corners = bot->pathPoints;
    engine::NavMesh::RemoveAllData();
    ASSERT_GE(corners.size(), 2u);
    EXPECT_LT(engine::Distance(corners.front(), Vector3(0)), 1.f);
    EXPECT_LT(engine::Distance(corners.back(), Vector3(40, 0, 0)), 1.f);
}

/// A race bot whose difficulty mode is run by the test, on a car that has nothing but its nitro and its axles.
struct HardRaceBot : FollowPathAI {
    using FollowPathAI::HardMode;
    using PathAI::axles;
    using PathAI::nitro;
    static void Describe(engine::TypeBuilder<HardRaceBot>& type) {
        type.Name("Test.HardRaceBot");
        type.Base<FollowPathAI>();
    }
};

constexpr std::string_view nitroConfigText = R"({
    "holdvane_powerUpDataConfig": {
        "DefaultNitro": "Tank",
        "BaseTypes": [{"type": "Nitro", "group": "Stack"}],
        "powerUps": [{"core_InstanceType": "DrivetrainPowerUpData", "id": "Tank", "baseType": "Nitro",
                      "maxCharges": 10, "fumesReference": ""}]
    }
})";

class RaceBotNitroTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::TypeRegistry::Add<HardRaceBot>();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(
            std::optional<std::string>(Velmoran::WithoutOutsideTimeServers(nitroConfigText)));
        auto& host = engine::SceneObject::Create("Match");
        host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        engine::SceneObject::Create("PowerUpSync").AddComponent<PowerUpSync>();
        AIManagerHandler::SetDifficulty(AIDifficulty::Hard);
    }

    void TearDown() override {
        StartLights::onGreenLights = false;
        AIManagerHandler::SetDifficulty(AIDifficulty::Easy);
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }
};

// At Hard a race bot on a straight pulses its nitro only with more than three wheels on the ground: a car in the
// air, or landing on two wheels, would be thrown further off its line.
TEST_F(RaceBotNitroTest, AHardRaceBotPulsesItsNitroOnlyWithFourWheelsDown) {
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    car.AddComponent<CarController>();
    auto& axles = car.AddComponent<Axles>();
    auto& carNitro = car.AddComponent<BaseCarNitro>();
    auto& bot = car.AddComponent<HardRaceBot>();
    RunFrames(1);
    carNitro.ApplyNitro();
    ASSERT_TRUE(carNitro.Nitro());
    StartLights::onGreenLights = true;
    bot.nitro = engine::Ref<BaseCarNitro>(&carNitro);
    bot.axles = engine::Ref<Axles>(&axles);
    bot.useNitro = true;
    // The inputs set here stay the same for the three rows, which leaves the wheel count as the
    // only thing that can change the outcome.
    bot.nitroCoolDown = 0;
    bot.angle = 0;
    bot.localVelocityMag = 30;
    bot.brakeInput = 0;
    bot.collisionForecast = false;
    struct Case {
        int wheels;
        bool pulse;
    };
    // The order matters: the last row comes after a pulse, so it also shows that the nitro is
    // switched off again when wheels leave the ground.
    for (const Case c : {Case{3, false}, Case{4, true}, Case{2, false}}) {
        axles.wheelsOnGroundCount = c.wheels;
        bot.HardMode();
        EXPECT_EQ(bot.usingNitro, c.pulse) << c.wheels << " wheels down";
        EXPECT_EQ(carNitro.Active, c.pulse) << c.wheels << " wheels down";
    }
}

} // namespace
} // namespace holdvane
