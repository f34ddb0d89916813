/*
 * Raises world texts through a FloatingTextManager and checks their wording, speed, colour, growth
 * and return to the pool. The set-up builds the camera, the pool, the manager and a match host in
 * turn, then waits for the level, so a test starts with the match loaded. The manager's set-up
 * calls hand back no text, so a test passes a position and looks the text up there through At. The
 * camera lives in a static field, which is cleared after each test.
 */
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "game_types.h"
#include "hud/texts/floating_text.h"
#include "level/spawn_manager.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace holdvane {
namespace {

/// The shipped world text in a pool of six, under a manager with plain colours, seen by a match camera.
class FloatingTextsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        MultiplayerInitVoxel::GameplayCamera = engine::SceneObject::Create("Camera").AddComponent<engine::Camera>();
        engine::Ref<SpawnManager> pool;
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so a
        // test does not go on without its pool or its level.
        ASSERT_TRUE(SpawnManager::GetSpawnManager(pool, "Match/WorldText", {}, 6));
        manager =
            engine::SceneObject::Create("FloatingTexts").AddComponent<FloatingTextManager>([](FloatingTextManager& m) {
                // The light colours are black and each heavy colour has a single channel at 1, so
                // that channel reads directly as the blend between the two.
                m.colorHealingLight = {0, 0, 0, 1};
                m.colorHealingHeavy = {0, 1, 0, 1};
                m.colorDamageTakenLight = {0, 0, 0, 1};
                m.colorDamageTakenHeavy = {1, 0, 0, 1};
            });
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        RunFrames(3);
    }
    void TearDown() override {
        MultiplayerInitVoxel::GameplayCamera = {};
        EngineTest::TearDown();
    }
    /// The text that the last set-up placed at `at`.
    engine::Ref<FloatingText> At(engine::Vector3 at) {
        // Matching is by distance with a tolerance of a thousandth of a unit, so texts looked up
        // this way must stand apart and must not have drifted yet.
        for (const auto& text : engine::Scenes::FindComponents<FloatingText>())
            if (engine::Distance(text->GetTransform().Position(), at) < 1e-3f)
                return text;
        return {};
    }

    engine::Ref<FloatingTextManager> manager;
    engine::Ref<GameManager> match;
};

TEST_F(FloatingTextsTest, LargerValuesStandLargerRiseSlowerAndTakeTheHeavyColour) {
    struct Case {
        const char* kind;
        int value;
        std::string text;
        float k;
    };
    // The last column is the strength k, and the expected speed is 1 - k: healing 250 gives 0.5
    // and so half speed, while 40 damage gives 0 and full speed.
    const Case cases[] = {{"healing", 250, "250", 0.5f},
                          {"taken", 1000, TextUtils::NumberFormat(-1000), 1},
                          {"taken", -40, "40", 0},
                          {"coins", 50, "50", 1},
                          {"multiplier", 3, "x3", 0.6f}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case stands 10 further along x, from 10 to 50. No frame runs in the loop, so the
        // five texts fit the pool of six and the later lookups still find the first two in place.
        const engine::Vector3 at{x += 10, 2, 0};
        const std::string kind = c.kind;
        if (kind == "healing")
            manager->SetupHealingText(at, c.value);
        else if (kind == "taken")
            manager->SetupDamageTakenText(at, c.value);
        else if (kind == "coins")
            manager->SetupCoinCollect(at, c.value);
        else
            manager->SetupCoinCollectMultiplier(at, c.value);
        const auto text = At(at);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->label->nonLocalizedText, c.text);
        EXPECT_NEAR(text->speedMod, 1 - c.k, 1e-5f);
        EXPECT_NEAR(text->label->GetTransform().LocalScale().y, 0, 1e-5f); // it starts flat and pops up
    }
    // Healing 250 has k = 0.5, so green lies halfway between 0 and 1; the 1000 damage at x = 20
    // has k = 1 and takes the full red.
    EXPECT_NEAR(At({10, 2, 0})->label->GetColor().g, 0.5f, 1e-5f);
    EXPECT_NEAR(At({20, 2, 0})->label->GetColor().r, 1, 1e-5f);
    // Nothing is shown for nothing.
    manager->SetupDamageDealtText({99, 2, 0}, 0);
    EXPECT_FALSE(At({99, 2, 0}));
}

TEST_F(FloatingTextsTest, ATextDriftsUpForItsLifeAndGoesBackToItsPool) {
    manager->SetupHealingText({0, 2, 0}, 100);
    // The reference is taken before time runs, because the lookup by position would miss the text
    // once it has drifted.
    const auto text = At({0, 2, 0});
    ASSERT_TRUE(text);
    RunSeconds(1.2f);
    EXPECT_GT(text->GetTransform().Position().y, 2);
    EXPECT_NEAR(text->label->GetTransform().LocalScale().x, 0.022f, 1e-4f);
    // Going back to the pool switches the object off instead of destroying it, so the held
    // reference can still be asked.
    ASSERT_TRUE(RunUntil([&] { return !text->Object().ActiveSelf(); }, 2));
}

} // namespace
} // namespace holdvane
