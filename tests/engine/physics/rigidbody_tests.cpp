/*
 * Puts rigidbodies on box floors and chunk meshes, or fires them at a wall, then checks where they
 * end up and how much they were disturbed on the way. The tests build a scene with the fixture's
 * helpers, attach a body, advance time with RunSeconds and read back transform and velocities.
 * Where a StepProbe is used, it is added after a settling run, so the worst values it keeps leave
 * out the landing.
 */
#include "physics_test.h"

namespace engine {
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, FallsAndComesToRestOnTheFloor) {
    // Centred at -0.5 and 1 m high, the floor has its top at y = 0, so a crate resting on it has
    // its centre at 0.5.
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& crate = Box("Crate", {0, 3, 0});
    Rigidbody& body = Body(crate);
    RunSeconds(3);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(Length(body.Velocity()), 0.05f);
}

TEST_F(RigidbodyTest, SlidesTwoHundredMetresOverChunkSeamsWithoutABump) {
    // Chunks of 16 m whose seams and inner edges the box crosses some 200 times.
    std::vector<std::shared_ptr<const CollisionMesh>> meshes(15);
    // The vector is sized beforehand and each job writes only its own slot, so the jobs need no
    // lock.
    Engine::Jobs().ParallelFor(static_cast<int>(meshes.size()), [&](int i) { meshes[i] = ChunkFloor(16); });
    for (int i = 0; i < static_cast<int>(meshes.size()); ++i) {
        Chunk(meshes[i], {16.f * i - 8, 0, -8}).SetMaterial(Ice());
        Chunk(meshes[i], {16.f * i - 8, 0, 8}).SetMaterial(Ice());
    }
    // At z = 7.9 and 3.8 m wide the crate spans z = 6 to 9.8, so it straddles the seam between the
    // two rows at z = 8 the whole way.
    SceneObject& crate = Box("Crate", {0, 0.5f, 7.9f}, {1.6f, 1, 3.8f});
    crate.GetComponent<BoxCollider>()->SetMaterial(Ice());
    Rigidbody& body = Body(crate, 1200);
    RunSeconds(0.5f);
    body.SetVelocity({40, 0, 0});

    float worstRise = 0, worstSpin = 0, worstSideways = 0;
    StepProbe& probe = crate.AddComponent<StepProbe>();
    probe.onStep = [&] {
        worstRise = std::max(worstRise, std::abs(body.Velocity().y));
        worstSideways = std::max(worstSideways, std::abs(body.Velocity().z));
        worstSpin = std::max(worstSpin, Length(body.AngularVelocity()));
    };
    RunSeconds(5);
    EXPECT_GT(crate.GetTransform().Position().x, 200);
    EXPECT_NEAR(body.Velocity().x, 40, 0.5f);
    // Tripping on an edge throws the box metres per second up and spins it over; what is left is a shiver.
    EXPECT_LT(worstRise, 0.2f);
    EXPECT_LT(worstSideways, 0.05f);
    EXPECT_LT(worstSpin, 0.5f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
}

struct FastShape {
    const char* name;
    bool sphere;
};

class SweptCollisionTest : public PhysicsTest, public ::testing::WithParamInterface<FastShape> {};

TEST_P(SweptCollisionTest, ABodyAtSixtyMetresASecondStopsAtAThinWall) {
    World().SetGravity(Vector3(0));
    // At 60 m/s even a step of a hundredth of a second moves the shot 0.6 m, six times the wall's
    // thickness, so testing end positions alone could miss it.
    Box("Wall", {10, 0, 0}, {0.1f, 5, 5});
    SceneObject& shot = SceneObject::Create("Shot");
    if (GetParam().sphere)
        shot.AddComponent<SphereCollider>([](SphereCollider& sphere) { sphere.SetRadius(0.2f); });
    else
        shot.AddComponent<BoxCollider>([](BoxCollider& box) { box.SetSize(Vector3(0.4f)); });
    Rigidbody& body = Body(shot);
    body.SetCollisionDetection(CollisionDetection::Continuous);
    body.SetVelocity({60, 0, 0});
    RunSeconds(1);
    EXPECT_LT(shot.GetTransform().Position().x, 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SweptCollisionTest,
                         ::testing::Values(FastShape{"Sphere", true}, FastShape{"Box", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, SwappingTheFloorEveryStepNeitherDropsNorJoltsWhatRestsOnIt) {
    const std::shared_ptr<const CollisionMesh> first = ChunkFloor(8);
    MeshCollider& floor = Chunk(first, {-4, 0, -4});
    SceneObject& crate = Box("Crate", {0.3f, 0.5f, 0.2f});
    Rigidbody& body = Body(crate);
    RunSeconds(1);
    const Vector3 rest = crate.GetTransform().Position();

    float worstSpeed = 0;
    StepProbe& probe = crate.AddComponent<StepProbe>();
    probe.onStep = [&] {
        // The argument is the same every time, so the surface stays where it was and any speed
        // measured comes from the swap itself.
        floor.SetMesh(ChunkFloor(8));
        worstSpeed = std::max(worstSpeed, Length(body.Velocity()));
    };
    RunSeconds(3);
    EXPECT_LT(worstSpeed, 0.01f);
    EXPECT_LT(Distance(crate.GetTransform().Position(), rest), 0.002f);

    // Left alone it falls asleep, and losing its floor wakes it.
    probe.onStep = nullptr;
    EXPECT_TRUE(RunUntil([&] { return body.IsSleeping(); }, 10));
    // Destroys the whole object that owns the collider, which is why the reference to floor must
    // not be used after this.
    Destroy(Ref<SceneObject>(&floor.Object()));
    RunSeconds(0.5f);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_LT(crate.GetTransform().Position().y, 0);
}

} // namespace
} // namespace engine
