/*
 * Times one 0.02 s physics step of a crowded scene, through the engine's components and on a
 * Bullet world set up by hand. Shared helpers give both scenes the same ground triangles, starting
 * places and velocities, and each scene takes one step in its constructor, so set-up work stays
 * out of the loops. Both also keep their bodies awake; without that, resting cars would drop out
 * of the step and the figures would fall as the run goes on. The last benchmark steps the two side
 * by side and reports their ratio.
 */
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>

namespace engine {
namespace {

// An arena of 32 x 32 chunks of 16 m, each 512 triangles, with 108 car-sized boxes driving about on it: the same
// scene through the engine and through Bullet alone, so that the engine's own share of a step shows.
constexpr int chunksAcross = 32;
constexpr int chunkCells = 16;
constexpr int bodyCount = 108;

struct ChunkGeometry {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
};

ChunkGeometry MakeChunk() {
    ChunkGeometry chunk;
    for (int x = 0; x < chunkCells; ++x)
        for (int z = 0; z < chunkCells; ++z) {
            // Every cell brings four corners of its own, so a chunk has 1024 vertices, and this is
            // the index of the cell's first.
            const auto first = static_cast<std::uint32_t>(chunk.vertices.size());
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            chunk.vertices.insert(chunk.vertices.end(),
                                  {{fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}, {fx + 1, 0, fz}});
            chunk.indices.insert(chunk.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    return chunk;
}

// Lays the chunks out row by row with the middle of the arena at the origin: chunk 33 is column 1
// of row 1 and starts at x = -240, z = -240. The ground reaches from -256 to 256.
Vector3 ChunkOrigin(int i) {
    return {static_cast<float>(i % chunksAcross - chunksAcross / 2) * chunkCells, 0,
            static_cast<float>(i / chunksAcross - chunksAcross / 2) * chunkCells};
}

// Twelve cars to a row, nine rows, 8 m apart, so that 4 m long cars do not overlap at the start.
// Half a car's height is 0.5, so 0.55 leaves a gap of 5 cm above the ground.
Vector3 BodyStart(int i) {
    return {static_cast<float>(i % 12) * 8 - 44, 0.55f, static_cast<float>(i / 12) * 8 - 36};
}

// Each car sets off at 4 m/s at an angle of i radians, so headings differ and yet every run starts
// the same.
Vector3 BodyVelocity(int i) {
    return {std::sin(static_cast<float>(i)) * 4, 0, std::cos(static_cast<float>(i)) * 4};
}

const Vector3 carSize{2, 1, 4};

/// The scene through the engine's components.
class EngineScene {
public:
    EngineScene() : engine(Options()) {
        const ChunkGeometry geometry = MakeChunk();
        for (int i = 0; i < chunksAcross * chunksAcross; ++i) {
            SceneObject& chunk = SceneObject::Create("Chunk");
            chunk.GetTransform().SetPosition(ChunkOrigin(i));
            chunk.AddComponent<MeshCollider>().SetMesh(
                CollisionMesh::Triangles(geometry.vertices, geometry.indices).mesh);
        }
        for (int i = 0; i < bodyCount; ++i) {
            SceneObject& car = SceneObject::Create("Car");
            car.GetTransform().SetPosition(BodyStart(i));
            car.AddComponent<BoxCollider>().SetSize(carSize);
            Rigidbody& body = car.AddComponent<Rigidbody>();
            body.SetMass(1200);
            body.SetVelocity(BodyVelocity(i));
            bodies.push_back(&body);
        }
        Step();
    }

    void Step() {
        for (Rigidbody* body : bodies)
            body->WakeUp();
        Physics::Instance().Simulate(0.02f);
    }

private:
    static EngineOptions Options() {
        EngineOptions options;
        options.video = EngineOptions::Video::None;
        options.sound = EngineOptions::Sound::None;
        options.simulatedTime = true;
        return options;
    }

    Engine engine;
    std::vector<Rigidbody*> bodies;
};

/// The same scene made directly of Bullet's objects. Like the engine's chunks (and the game's), each chunk has a tree
/// and triangles of its own, and a box on a chunk grips as the engine's default material does (0.6), so that both
/// scenes touch the same triangles and walk as much memory.
class BulletScene {
public:
    BulletScene()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
          box({carSize.x / 2, carSize.y / 2, carSize.z / 2}) {
        world.setGravity({0, -9.81f, 0});
        for (int i = 0; i < chunksAcross * chunksAcross; ++i) {
            auto chunk = std::make_unique<Chunk>();
            chunk->object.setCollisionShape(&chunk->tree);
            // Bullet multiplies the friction of two touching objects, so 1 here and 0.6 on the box
            // give 0.6.
            chunk->object.setFriction(1);
            const Vector3 origin = ChunkOrigin(i);
            chunk->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), {origin.x, origin.y, origin.z}));
            world.addCollisionObject(&chunk->object);
            chunks.push_back(std::move(chunk));
        }
        btVector3 inertia;
        box.calculateLocalInertia(1200, inertia);
        for (int i = 0; i < bodyCount; ++i) {
            const Vector3 start = BodyStart(i), velocity = BodyVelocity(i);
            auto body = std::make_unique<btRigidBody>(1200, nullptr, &box, inertia);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {start.x, start.y, start.z}));
            body->setLinearVelocity({velocity.x, velocity.y, velocity.z});
            body->setFriction(0.6f);
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        Step();
    }

    ~BulletScene() {
        // The world holds plain pointers, and members are destroyed in reverse order, bodies and
        // chunks before the world. Taking them out first leaves it none that dangle.
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        for (auto& chunk : chunks)
            world.removeCollisionObject(&chunk->object);
    }

    // With 0 substeps Bullet advances by exactly the time given, in one step, and keeps no
    // remainder for the next call.
    void Step() { world.stepSimulation(0.02f, 0, 0.02f); }

private:
    // The triangle array points into geometry's vectors and the tree points at the array, so the
    // three must be declared in this order. A chunk must also stay where it was built, which
    // holding it by unique_ptr ensures. The casts need btScalar to be float and Vector3 to begin
    // with x, y and z as floats.
    struct Chunk {
        Chunk()
            : geometry(MakeChunk()),
              triangles(static_cast<int>(geometry.indices.size() / 3), reinterpret_cast<int*>(geometry.indices.data()),
                        3 * sizeof(std::uint32_t), static_cast<int>(geometry.vertices.size()),
                        reinterpret_cast<btScalar*>(geometry.vertices.data()), sizeof(Vector3)),
              tree(&triangles, true, true) {}
        ChunkGeometry geometry;
        btTriangleIndexVertexArray triangles;
        btBvhTriangleMeshShape tree;
        btCollisionObject object;
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the four parts that it points to, so that it is destroyed before them.
    btDiscreteDynamicsWorld world;
    btBoxShape box;
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void PhysicsStepThroughTheEngine(benchmark::State& state) {
    EngineScene scene;
    for (auto _ : state)
        scene.Step();
}
BENCHMARK(PhysicsStepThroughTheEngine)->Unit(benchmark::kMillisecond);

void PhysicsStepInBulletAlone(benchmark::State& state) {
    BulletScene scene;
    for (auto _ : state)
        scene.Step();
}
BENCHMARK(PhysicsStepInBulletAlone)->Unit(benchmark::kMillisecond);

/// Both scenes stepped in turn, so that a busy machine slows both alike; "ratio" is the engine's time over Bullet's.
void PhysicsStepEngineOverBullet(benchmark::State& state) {
    EngineScene ours;
    BulletScene bare;
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, bulletTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        ours.Step();
        // One reading ends the engine's step and begins Bullet's, so nothing falls between the
        // two.
        const auto middle = Clock::now();
        bare.Step();
        engineTime += middle - start;
        bulletTime += Clock::now() - middle;
    }
    const auto milliseconds = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
    };
    state.counters["engine_ms"] = milliseconds(engineTime);
    state.counters["bullet_ms"] = milliseconds(bulletTime);
    state.counters["ratio"] = milliseconds(engineTime) / milliseconds(bulletTime);
}
BENCHMARK(PhysicsStepEngineOverBullet)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace engine
