/*
 * Checks how sphere-cast slots are handed out, cast, answered and released, with a real floor in a
 * running scene. A caster asks the processor for a handler, and stepping frames makes the
 * processor cast for it and write the hit into the handler's result. The number of slots is fixed,
 * and released ones queue for reuse.
 */
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

/// A sphere processor over a floor, and casters a metre above it looking down.
class CastTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        // The box is 1 m thick, so a centre at -0.5 puts its top face at y = 0.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({100, 1, 100}); });
        processor = &engine::SceneObject::Create("Casts").AddComponent<SpherecastProcessor>();
    }

    std::shared_ptr<PhysicsCastHandler> Caster(int sleep = 0) {
        engine::SceneObject& caster = engine::SceneObject::Create("Caster");
        caster.GetTransform().SetPosition({0, 1, 0});
        return processor->GetSpherecastHandler(
            &caster.GetTransform(), {0, -1, 0}, [] { return 0.25f; }, [] { return 5.f; }, nullptr,
            engine::LayerMask::All(), sleep);
    }

    SpherecastProcessor* processor = nullptr;
};

TEST_F(CastTest, HandsOutFreshSlotsInOrderAndReusesTheOldestReleasedFirst) {
    auto a = Caster(), b = Caster(), c = Caster();
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(c->index, 2);
    processor->ReleaseHandler(*c);
    processor->ReleaseHandler(*a);
    // The queue holds 2, then 0, so both come back before the unused 3. Dropping the returned
    // pointer frees no slot: these three calls keep no handler, yet each gets a different index.
    EXPECT_EQ(Caster()->index, 2);
    EXPECT_EQ(Caster()->index, 0);
    EXPECT_EQ(Caster()->index, 3);
    processor->Reset();
    EXPECT_EQ(Caster()->index, 0);
}

TEST_F(CastTest, AHitArrivesOneStepAfterItsCastAndStopsAfterRelease) {
    auto handler = Caster();
    RunFrames(1);
    // Every slot is cast from the next step on; its first hit is handed back in the step after that.
    for (int i = 0; i < 5 && !handler->result; ++i)
        RunFrames(1);
    ASSERT_TRUE(handler->result);
    // The caster is at y = 1 and the radius is 0.25, so the sphere travels 1 - 0.25 = 0.75 before
    // it touches the floor.
    EXPECT_NEAR(handler->result->distance, 0.75f, 0.01f);
    EXPECT_NEAR(handler->result->normal.y, 1, 1e-4f);
    processor->ReleaseHandler(*handler);
    // Cleared by hand, so a result seen later can only have been written after the release.
    handler->result.reset();
    RunFrames(5);
    EXPECT_FALSE(handler->result);
}

TEST_F(CastTest, NothingIsCastOrHandedBackWhileTheMatchIsHidden) {
    auto handler = Caster();
    GameManager::GameVisible = false;
    RunFrames(10);
    // The flag is static, so it is put back for the tests that follow.
    GameManager::GameVisible = true;
    EXPECT_FALSE(handler->result);
}

TEST_F(CastTest, TheThousandAndFirstCallerGetsNoSlot) {
    std::vector<std::shared_ptr<PhysicsCastHandler>> handlers;
    for (int i = 0; i < PhysicsCastSlots::objectCount; ++i)
        handlers.push_back(Caster());
    EXPECT_EQ(handlers.back()->index, PhysicsCastSlots::objectCount - 1);
    EXPECT_EQ(Caster(), nullptr);
    EXPECT_TRUE(log.Contains("all 1000 slots are taken"));
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
