#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/particle_effect.h"
#include "progression/items/player_gameplay_properties.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using Velmoran::Core;

/// The game as shipped, started, with its gameplay particles configured.
class ParticleEffectTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized() && GameplayVisualSettings::ConfigNode(); }, 10));
        // The start-up's own scenes come and go first.
        RunSeconds(2);
    }
    void TearDown() override {
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
};

// The shipped "Electricity" effect goes back after 5 s when it is played on its own; on a stunned car it lasts as
// long as the stun, which the car's resistance shortens.
TEST_F(ParticleEffectTest, AnEmpSparkOnACarLastsAsLongAsTheStunAndNoLonger) {
    auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
    car.GetPlayerProperties().EMPResistance.ApplyModifier("test", PropertyModifierApproach::Additive, 50);
    car.ApplyEMP(4, "Electricity");
    ASSERT_TRUE(car.empApplied);
    ASSERT_EQ(1, car.GetTransform().ChildCount());
    const engine::Ref<engine::SceneObject> spark(&car.GetTransform().Child(0).Object());
    EXPECT_TRUE(spark->ActiveSelf());

    RunSeconds(1.8f);
    EXPECT_TRUE(spark->ActiveSelf()) << "the stun of 2 s still runs";
    EXPECT_EQ(&spark->GetTransform().Parent()->Object(), &car.Object());
    RunSeconds(0.4f);
    EXPECT_FALSE(spark->ActiveSelf()) << "the spark went back with the end of the stun, not after the effect's 5 s";
    EXPECT_EQ(0, car.GetTransform().ChildCount());

    // Played on its own the same effect keeps the time its reference gives it.
    const engine::Ref<engine::SceneObject> alone =
        ParticleEffect::Play("Electricity", {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(alone);
    RunSeconds(2.5f);
    EXPECT_TRUE(alone->ActiveSelf());
}

// Whatever falls into the shipped lake splashes at the surface, right where it went in.
TEST_F(ParticleEffectTest, SomethingFallingIntoTheLakeSplashesWhereItGoesIn) {
    const auto lake = engine::Resources::LoadTemplate("Prefabs/PerLevel/Props/Lake");
    ASSERT_TRUE(lake);
    engine::Instantiate(*lake, {.position = engine::Vector3(64, -3, 64)});
    const auto splashes = [] {
        std::vector<engine::Vector3> at;
        for (const auto& system : engine::Scenes::FindComponents<engine::ParticleSystem>())
            if (system->Object().Name().starts_with("WaterSplash"))
                at.push_back(system->GetTransform().Position());
        return at;
    };
    ASSERT_TRUE(splashes().empty());

    engine::SceneObject& crate = engine::SceneObject::Create("Crate");
    crate.GetTransform().SetPosition({20, 4, 30});
    crate.AddComponent<engine::BoxCollider>();
    crate.AddComponent<engine::Rigidbody>();
    ASSERT_TRUE(RunUntil([&] { return !splashes().empty(); }, 3)) << "the crate fell through the surface unseen";
    const auto at = splashes();
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0].x, 20, 0.01f);
    EXPECT_NEAR(at[0].y, -3, 0.01f) << "on the water, not where the crate was when it was caught";
    EXPECT_NEAR(at[0].z, 30, 0.01f);
}

} // namespace
} // namespace holdvane
