#pragma once

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

/// A number drawn anew for each particle between `min` and `max`; equal ends give a constant.
struct RandomRange {
    float min = 0;
    float max = 0;

    RandomRange() = default;
    RandomRange(float value) : min(value), max(value) {}
    RandomRange(float min, float max) : min(min), max(max) {}

    static void Describe(TypeBuilder<RandomRange>& type);
};

enum class ParticleShape {
    Point,
    Sphere,     ///< From anywhere inside, outwards.
    Hemisphere, ///< The upper half (+y of the system).
    Cone,       ///< From a disc of `radius` along +z, spread by `angle`.
    Box,        ///< From anywhere inside `boxSize`, along +z.
    Circle,     ///< From a disc in the x-z plane, outwards.
};

enum class SimulationSpace {
    Local, ///< Particles move with the system's object.
    World, ///< Particles stay where they were born: smoke left behind a car.
};

/// Emits, moves and draws small camera-facing quads: sparks, smoke, dust, snow. Emission runs over time and over the
/// distance that the object travels, plus bursts at set times of each cycle; everything here may change while it
/// plays and counts from then on. Particles fade and shrink over their lifetime by the `...OverLifetime` curve and
/// gradient.
class ParticleSystem : public Renderer {
public:
    ParticleSystem() { shadowCasting = ShadowCasting::Off; }

    struct Burst {
        float time = 0; ///< s into each cycle.
        int count = 10;
        int cycles = 1; ///< How often, `interval` apart; 0 for every interval of the cycle.
        float interval = 0.01f;

        static void Describe(TypeBuilder<Burst>& type);
    };

    void Play();
    /// Stops emitting; with `clear`, the living particles go too.
    void Stop(bool clear = false);
    void Pause();
    void Clear();
    /// Emits that many at once, whether playing or not.
    void Emit(int count);
    bool IsPlaying() const { return playing; }
    bool IsPaused() const { return paused; }
    /// Playing, or with living particles.
    bool IsAlive() const { return playing || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    /// Seconds into the current cycle.
    float Time() const { return time; }
    /// Steps the system by hand, as the frame does.
    void Simulate(float seconds);
    /// A new sequence of random draws.
    void SetSeed(std::uint32_t seed) { random = seed ? seed : 1; }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        Color color;
        float size = 1;
        float age = 0;
        float lifetime = 1;
        float rotation = 0; ///< Degrees about the view axis.
    };
    std::span<const Particle> Particles() const { return particles; }

    Vector3 WorldBoundsCenter() const override;
    Vector3 WorldBoundsExtents() const override;

    float duration = 5; ///< s of a cycle.
    bool looping = true;
    bool playOnAwake = true; ///< Plays when enabled.
    float startDelay = 0;    ///< s
    RandomRange startLifetime{5};
    RandomRange startSpeed{5};
    RandomRange startSize{1};
    RandomRange startRotation{0};
    Color startColor = Color::white;
    /// Another colour chosen at random per particle, between this and `startColor`, when set.
    std::optional<Color> startColorAlternative;
    float gravityModifier = 0; ///< Times the world's gravity of 9.81 m/s² downwards.
    float drag = 0;            ///< Of the speed lost per second.
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    float timeScale = 1;
    bool useUnscaledTime = false;

    float rateOverTime = 10;    ///< Per second.
    float rateOverDistance = 0; ///< Per metre travelled.
    std::vector<Burst> bursts;

    ParticleShape shape = ParticleShape::Cone;
    float radius = 1; ///< m
    float angle = 25; ///< Degrees, for cones.
    Vector3 boxSize{1};
    bool randomDirection = false;

    /// Multipliers of the start size and colour over each particle's life, from 0 at birth to 1 at death.
    Curve sizeOverLifetime = Curve::Constant(0, 1, 1);
    Gradient colorOverLifetime;
    float rotationSpeed = 0; ///< Degrees per second.
    /// Quads stretched along their velocity, times their speed.
    float velocityStretch = 0;

    static void Describe(TypeBuilder<ParticleSystem>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Gather(detail::DrawList& list, const detail::View& view) override;
    friend class RenderSystem;

    void Step(float seconds);
    void EmitBursts(float from, float to);
    void Spawn(int count);
    float Random01();

    std::vector<Particle> particles;
    bool playing = false;
    bool paused = false;
    float time = 0;
    float delayLeft = 0;
    float emissionDebt = 0;
    float distanceDebt = 0;
    std::optional<Vector3> lastPosition;
    std::uint32_t random = 0x9e3779b9u;
    std::uint64_t steppedFrame = 0;
};

} // namespace engine
