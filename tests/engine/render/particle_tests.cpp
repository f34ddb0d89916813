/*
 * Runs particle systems, trails and lines for a known number of frames and compares their counts,
 * velocities and bounds with values worked out by hand. Sixty frames make one second, and many of
 * the expected numbers rest on that step. Particle tests start from a system that emits nothing by
 * itself and switch on just what they measure.
 */
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

class ParticleTest : public EngineTest {
protected:
    ParticleSystem& Make(FunctionRef<void(ParticleSystem&)> configure) {
        SceneObject& object = SceneObject::Create("Particles");
        return object.AddComponent<ParticleSystem>([&](ParticleSystem& particles) {
            // Set before configure runs, so a test can override both. A lifetime of 10 seconds
            // outlasts the counting tests, so no particle dies in the middle of a count unless a
            // test shortens it.
            particles.rateOverTime = 0;
            particles.startLifetime = 10;
            configure(particles);
        });
    }
};

TEST_F(ParticleTest, EmitsBurstsAndRatesOverTimeAndDistance) {
    struct Case {
        const char* name;
        float rateOverTime, rateOverDistance, moveEachFrame;
        std::vector<ParticleSystem::Burst> bursts;
        int expected; // after one second
    };
    // The repeated burst fires at 0.2, 0.45 and 0.7 seconds, 3 * 5 = 15. The moving system covers
    // 60 * 0.1 = 6 units at 2 for each unit, so 12.
    const Case cases[] = {
        {"burst at start", 0, 0, 0, {{.time = 0, .count = 25}}, 25},
        {"repeated burst", 0, 0, 0, {{.time = 0.2f, .count = 5, .cycles = 3, .interval = 0.25f}}, 15},
        {"rate over time", 30, 0, 0, {}, 30},
        {"rate over distance", 0, 2, 0.1f, {}, 12},
        {"standing still", 0, 2, 0, {}, 0},
    };
    for (const Case& test : cases) {
        ParticleSystem& particles = Make([&](ParticleSystem& system) {
            system.rateOverTime = test.rateOverTime;
            system.rateOverDistance = test.rateOverDistance;
            system.bursts = test.bursts;
        });
        for (int frame = 0; frame < 60; ++frame) {
            // Moves before the frame runs, so that frame already counts the distance.
            particles.GetTransform().Translate({test.moveEachFrame, 0, 0});
            RunFrames(1);
        }
        EXPECT_NEAR(particles.ParticleCount(), test.expected, 1) << test.name;
        // Removes the system, so cases do not pile up in the scene.
        DestroyImmediately(Ref<SceneObject>(particles.Object()));
    }
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetimeAndNeverExceedTheMost) {
    ParticleSystem& particles = Make([](ParticleSystem& system) {
        system.startLifetime = 0.5f;
        system.rateOverTime = 100;
        system.maxParticles = 20;
    });
    RunFrames(10);
    // Ten frames at 100 a second are due 16.67 particles, and only whole ones appear.
    EXPECT_EQ(particles.ParticleCount(), 16);
    RunFrames(30);
    // After 40 frames about 50 would be alive with this rate and lifetime, so the limit of 20 is
    // what holds the count.
    EXPECT_EQ(particles.ParticleCount(), 20);
    particles.Stop();
    // Stop ends the emission but not the particles, so the wait has to be longer than their
    // lifetime of 0.5.
    RunSeconds(0.6f);
    EXPECT_EQ(particles.ParticleCount(), 0);
    EXPECT_FALSE(particles.IsAlive());
}

TEST_F(ParticleTest, AOneShotSystemStopsAfterItsDurationAndChangesCountFromThenOn) {
    ParticleSystem& particles = Make([](ParticleSystem& system) {
        system.looping = false;
        system.duration = 0.5f;
        system.rateOverTime = 20;
    });
    RunSeconds(0.25f);
    const int early = particles.ParticleCount();
    particles.rateOverTime = 0;
    // Brings the total to 0.75 seconds, past the duration of 0.5, so the system has also stopped
    // by itself.
    RunSeconds(0.5f);
    EXPECT_EQ(particles.ParticleCount(), early) << "a change counts from then on";
    EXPECT_FALSE(particles.IsPlaying());
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheirObjectAndWorldOnesStay) {
    for (const SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        ParticleSystem& particles = Make([&](ParticleSystem& system) {
            system.simulationSpace = space;
            // Without speed and from a single point, the particle stays where it was emitted, and
            // the centre of the bounds is its position.
            system.startSpeed = 0;
            system.shape = ParticleShape::Point;
        });
        // Emitted at the origin before the move; the other way round, both spaces would give x =
        // 5.
        particles.Emit(1);
        particles.GetTransform().SetPosition({5, 0, 0});
        RunFrames(1);
        const Vector3 center = particles.WorldBoundsCenter();
        EXPECT_NEAR(center.x, space == SimulationSpace::Local ? 5 : 0, 1e-4f);
        DestroyImmediately(Ref<SceneObject>(particles.Object()));
    }
}

TEST_F(ParticleTest, ConeParticlesLeaveAlongTheSystemsForwardAxis) {
    ParticleSystem& particles = Make([](ParticleSystem& system) {
        system.shape = ParticleShape::Cone;
        system.angle = 10;
        system.startSpeed = 4;
        system.simulationSpace = SimulationSpace::World;
    });
    particles.GetTransform().SetEulerAngles({-90, 0, 0}); // forward is up
    particles.Emit(50);
    for (const auto& particle : particles.Particles()) {
        // At 10 degrees off the axis the upward part is 4 * cos(10) = 3.94, and 3.8 allows about
        // 18 degrees. No frame runs after Emit, so these are the starting velocities.
        EXPECT_GT(particle.velocity.y, 3.8f);
        EXPECT_NEAR(Length(particle.velocity), 4, 1e-3f);
    }
}

TEST_F(ParticleTest, ATrailKeepsPointsForItsTimeAndForgetsThemWhenCleared) {
    SceneObject& object = SceneObject::Create("Rocket");
    auto& trail = object.AddComponent<TrailRenderer>([](TrailRenderer& t) {
        t.time = 0.5f;
        t.minVertexDistance = 0.5f;
    });
    for (int frame = 0; frame < 20; ++frame) {
        object.GetTransform().Translate({0, 0, 1});
        RunFrames(1);
    }
    // Each step of 1 exceeds the minimum distance of 0.5, so each frame adds a point, and 20
    // frames last 0.33 seconds, too short for the first to fade.
    EXPECT_EQ(trail.PointCount(), 20);
    RunFrames(40);
    EXPECT_LE(trail.PointCount(), 1) << "standing still, the old points fade";
    trail.Clear();
    EXPECT_EQ(trail.PointCount(), 0);
}

TEST_F(ParticleTest, ALineCoversItsPointsInWorldOrObjectSpace) {
    SceneObject& object = SceneObject::Create("Laser");
    object.GetTransform().SetPosition({10, 0, 0});
    auto& line = object.AddComponent<LineRenderer>();
    const Vector3 points[] = {{0, 0, 0}, {0, 0, 4}};
    line.SetPositions(points);
    EXPECT_NEAR(line.WorldBoundsCenter().x, 0, 1e-5f);
    // Takes effect without running a frame, as the bounds follow the setting when asked. The same
    // points now count from the object at x = 10.
    line.useWorldSpace = false;
    EXPECT_NEAR(line.WorldBoundsCenter().x, 10, 1e-5f);
    // Half of the length 4, plus half the width, as the line's thickness belongs to its bounds.
    EXPECT_NEAR(line.WorldBoundsExtents().z, 2 + line.startWidth / 2, 1e-5f);
}

} // namespace
} // namespace engine
