/*
 * Simulates particles on the CPU and draws them as camera-facing quads in one instanced draw item.
 * Play, Stop and Pause switch between states, and Step moves the system on: it ages and moves the
 * living particles, then turns bursts, elapsed time and distance travelled into calls of Spawn.
 * Stopping ends emission only, so living particles run out their time. Positions and velocities
 * are kept in world or local space as simulationSpace says, and the bounds and Gather convert
 * local ones when they are needed.
 */
#include "engine/render/particle_system.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/internal/draw_list.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <numbers>

namespace engine {

namespace {

constexpr float gravity = 9.81f; // m/s², downwards

// Linear between the ends: a range of 2 to 6 with 0.25 gives 3.
float Draw(const RandomRange& range, float unit) {
    return range.min + (range.max - range.min) * unit;
}

} // namespace

float ParticleSystem::Random01() {
    // xorshift32: cheap, and the same sequence from the same seed.
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    // The upper 24 of the 32 bits fit a float exactly, so the result can be 0 but never rounds up
    // to 1. The state must not be 0, as the shifts would keep it there for good.
    return static_cast<float>(random >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Forgets where the object was, so that a move made while disabled does not count as distance
    // travelled.
    lastPosition.reset();
    if (playOnAwake)
        Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    // The particles and the paused flag stay as they are, so a paused system that is enabled and
    // played goes on from where it was.
    playing = false;
}

void ParticleSystem::Play() {
    if (!playing) {
        // Only a fresh start resets the clock, the delay and the debts; after Pause they carry on.
        // Calling Play on a playing system restarts nothing.
        if (!paused) {
            time = 0;
            delayLeft = startDelay;
            emissionDebt = 0;
            distanceDebt = 0;
            // Bursts at time 0 go out at once.
            if (delayLeft <= 0)
                EmitBursts(-1, 0);
        }
        // Set on resuming as well, so that a move made during the pause emits nothing.
        lastPosition = GetTransform().Position();
    }
    playing = true;
    paused = false;
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    paused = false;
    if (clear)
        particles.clear();
}

void ParticleSystem::Pause() {
    // A stopped system with no particles is not marked as paused, because the next Play would then
    // skip its reset and its opening bursts.
    if (playing || !particles.empty()) {
        playing = false;
        paused = true;
    }
}

void ParticleSystem::Clear() {
    particles.clear();
}

void ParticleSystem::Emit(int count) {
    Spawn(count);
}

void ParticleSystem::Simulate(float seconds) {
    Step(seconds);
}

// Emits the bursts due after from and up to to, inclusive. Because the start is excluded,
// adjoining windows never emit a burst twice, and callers pass -1 to take in time 0. A burst at
// 0.5 with 3 cycles 0.25 apart falls at 0.5, 0.75 and 1; the window from 0.5 to 1 emits the last
// two.
void ParticleSystem::EmitBursts(float from, float to) {
    for (const Burst& burst : bursts) {
        // Zero or fewer cycles means repeating until the duration ends.
        const int cycles = burst.cycles <= 0 ? std::numeric_limits<int>::max() : burst.cycles;
        // An interval of 0 would keep the time of every cycle the same, and an endless burst would
        // never leave the loop.
        const float interval = std::max(burst.interval, 1e-3f);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const float at = burst.time + static_cast<float>(cycle) * interval;
            if (at > to || at > duration)
                break;
            if (at > from)
                Spawn(burst.count);
        }
    }
}

void ParticleSystem::Spawn(int count) {
    const Matrix4& toWorld = GetTransform().LocalToWorld();
    const Vector3 origin = GetTransform().Position();
    // The cap applies to all living particles: with a maximum of 100 and 95 alive, a count of 10
    // adds 5. The rest are dropped, not kept for later.
    for (int i = 0; i < count && static_cast<int>(particles.size()) < std::max(maxParticles, 0); ++i) {
        Vector3 position(0), direction(0, 0, 1);
        // Drawn for every shape, even where not all are used, so changing between shapes does not
        // shift the random numbers that follow.
        const float u = Random01(), v = Random01(), w = Random01();
        const float azimuth = u * 2 * std::numbers::pi_v<float>;
        switch (shape) {
        case ParticleShape::Point: direction = Vector3(0, 0, 1); break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An even spread of heights gives an even spread over the sphere's surface; an even
            // spread of polar angles would crowd the poles.
            const float z = v * 2 - 1;
            const float ring = std::sqrt(std::max(0.f, 1 - z * z));
            direction = Vector3(ring * std::cos(azimuth), z, ring * std::sin(azimuth));
            if (shape == ParticleShape::Hemisphere)
                direction.y = std::abs(direction.y);
            // The cube root fills the ball evenly by volume: w = 0.125 gives half the radius,
            // which encloses an eighth of the volume.
            position = direction * (radius * std::cbrt(w));
            break;
        }
        case ParticleShape::Cone: {
            // The square root fills the disc evenly by area: v = 0.25 gives half the radius, which
            // encloses a quarter of it.
            const float distance = radius * std::sqrt(v);
            position = Vector3(std::cos(azimuth) * distance, std::sin(azimuth) * distance, 0);
            // The limit of 89 degrees keeps the tangent finite and positive.
            const float spread = std::tan(std::clamp(angle, 0.f, 89.f) * degreesToRadians);
            // The tilt grows from none at the centre to the full angle at the rim. With radius 2
            // and 45 degrees, a start at x = 2 heads along (1, 0, 1), and one at x = 1 along (0.5,
            // 0, 1), about 27 degrees. The lower limit on the radius avoids dividing by 0.
            direction = Normalized(Vector3(position.x / std::max(radius, 1e-4f) * spread,
                                           position.y / std::max(radius, 1e-4f) * spread, 1));
            break;
        }
        case ParticleShape::Box:
            position = (Vector3(u, v, w) - 0.5f) * boxSize;
            direction = Vector3(0, 0, 1);
            break;
        case ParticleShape::Circle: {
            const float distance = radius * std::sqrt(v);
            direction = Vector3(std::cos(azimuth), 0, std::sin(azimuth));
            position = direction * distance;
            break;
        }
        }
        // Replaces the direction alone; the particle still starts where the shape put it.
        if (randomDirection) {
            const float z = Random01() * 2 - 1, a = Random01() * 2 * std::numbers::pi_v<float>;
            const float ring = std::sqrt(std::max(0.f, 1 - z * z));
            direction = Vector3(ring * std::cos(a), z, ring * std::sin(a));
        }
        Particle particle;
        const float speed = Draw(startSpeed, Random01());
        // World particles are converted once, at birth, and no longer follow the object.
        // Normalising after the conversion keeps the object's scale out of their speed.
        if (simulationSpace == SimulationSpace::World) {
            particle.position = MultiplyPoint(toWorld, position);
            particle.velocity = Normalized(MultiplyVector(toWorld, direction)) * speed;
        } else {
            particle.position = position;
            particle.velocity = direction * speed;
        }
        (void)origin;
        // Kept above 0 because Gather divides the age by it.
        particle.lifetime = std::max(Draw(startLifetime, Random01()), 1e-3f);
        particle.size = Draw(startSize, Random01());
        particle.rotation = Draw(startRotation, Random01());
        particle.color = startColorAlternative ? Lerp(startColor, *startColorAlternative, Random01()) : startColor;
        particles.push_back(particle);
    }
}

void ParticleSystem::Step(float seconds) {
    seconds *= std::max(timeScale, 0.f);
    if (seconds <= 0 || paused)
        return;
    // Move and age the living ones first, so that new ones start at age 0.
    const Vector3 fall = Vector3(0, -gravity * gravityModifier, 0);
    // Velocities of local particles are in the object's space, so gravity is turned into it and
    // still pulls down in the world when the object is tilted.
    const Vector3 localFall =
        simulationSpace == SimulationSpace::Local ? GetTransform().InverseTransformDirection(fall) : fall;
    // With a drag of 2, a step of 0.1 s keeps 0.8 of the velocity. With a drag of 5, a step of 0.5
    // s would give -1.5 and throw the particles backwards, so it is held at 0.
    const float keep = std::clamp(1 - drag * seconds, 0.f, 1.f);
    for (Particle& particle : particles) {
        particle.age += seconds;
        particle.velocity = (particle.velocity + localFall * seconds) * keep;
        particle.position += particle.velocity * seconds;
        particle.rotation += rotationSpeed * seconds;
    }
    std::erase_if(particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });

    if (!playing)
        return;
    if (delayLeft > 0) {
        delayLeft -= seconds;
        if (delayLeft > 0)
            return;
        // Only the part of the step after the delay counts for emission: with 0.1 s left and a
        // step of 0.25 s, 0.15 s remain. The bursts at time 0, which Play held back, go out now.
        seconds = -delayLeft;
        EmitBursts(-1, 0);
    }
    const float before = time;
    time += seconds;
    EmitBursts(before, std::min(time, duration));
    // Fractions of a particle carry over between steps. At 10 per second and steps of 0.016 s the
    // debt grows by 0.16; the seventh step reaches 1.12, emits one and keeps 0.12.
    emissionDebt += std::max(rateOverTime, 0.f) * seconds;
    const Vector3 position = GetTransform().Position();
    if (lastPosition)
        distanceDebt += std::max(rateOverDistance, 0.f) * Distance(*lastPosition, position);
    lastPosition = position;
    const int due = static_cast<int>(emissionDebt) + static_cast<int>(distanceDebt);
    emissionDebt -= std::floor(emissionDebt);
    distanceDebt -= std::floor(distanceDebt);
    Spawn(due);
    if (time >= duration) {
        if (looping) {
            // The overshoot carries into the next round: with a duration of 5, a time of 5.1
            // becomes 0.1, and the bursts from 0 to 0.1 go out in this same step.
            time = std::fmod(time, std::max(duration, 1e-3f));
            EmitBursts(-1, time);
        } else {
            playing = false;
        }
    }
}

Vector3 ParticleSystem::WorldBoundsCenter() const {
    if (particles.empty())
        return GetTransform().Position();
    // Starting from the opposite extremes lets the first particle set both corners, so the origin
    // is not drawn into the box.
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Particle& particle : particles) {
        low = glm::min(low, particle.position - particle.size);
        high = glm::max(high, particle.position + particle.size);
    }
    const Vector3 center = (low + high) * 0.5f;
    return simulationSpace == SimulationSpace::Local ? GetTransform().TransformPoint(center) : center;
}

Vector3 ParticleSystem::WorldBoundsExtents() const {
    if (particles.empty())
        return Vector3(0);
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Particle& particle : particles) {
        low = glm::min(low, particle.position - particle.size);
        high = glm::max(high, particle.position + particle.size);
    }
    Vector3 extents = (high - low) * 0.5f;
    if (simulationSpace == SimulationSpace::Local) {
        const Vector3 scale = glm::abs(GetTransform().WorldScale());
        extents *= std::max({scale.x, scale.y, scale.z}) * 1.7321f;
    }
    return extents;
}

void ParticleSystem::Gather(detail::DrawList& list, const detail::View& view) {
    if (particles.empty())
        return;
    detail::DrawItem item;
    item.mesh = Mesh::Quad().get();
    item.material = SharedMaterial().get();
    item.fallback = detail::DefaultMaterial::Particle;
    item.shadowCasting = shadowCasting;
    item.receiveShadows = false;
    item.order = sortingOrder;
    item.center = WorldBoundsCenter();
    // Read before this system's matrices are added, since it marks where they begin in the list
    // that all items share.
    item.firstInstance = static_cast<int>(list.instances.size());
    item.instanceCount = static_cast<int>(particles.size());
    ShaderProperties& properties = list.NewProperties();
    // Copied first, so that the particle colours set below take precedence over a _Color in the
    // block.
    if (!PropertyBlock().Empty())
        properties.CopyFrom(PropertyBlock());
    std::vector<Vector4> colors;
    colors.reserve(particles.size());
    const bool local = simulationSpace == SimulationSpace::Local;
    const Matrix4& toWorld = GetTransform().LocalToWorld();
    // Each instance's matrix is a quad facing the camera: the billboard's right and up, scaled by the size.
    for (const Particle& particle : particles) {
        const float t = std::clamp(particle.age / particle.lifetime, 0.f, 1.f);
        const float size = particle.size * sizeOverLifetime.Evaluate(t);
        const Color color = particle.color * colorOverLifetime.Evaluate(t);
        const Vector3 position = local ? MultiplyPoint(toWorld, particle.position) : particle.position;
        const float radians = particle.rotation * degreesToRadians;
        // Rolls the quad about the view direction: at 90 degrees right becomes the view's up, and
        // up becomes the view's left.
        Vector3 right = view.right * std::cos(radians) + view.up * std::sin(radians);
        Vector3 up = view.up * std::cos(radians) - view.right * std::sin(radians);
        if (velocityStretch > 0) {
            const Vector3 velocity = local ? MultiplyVector(toWorld, particle.velocity) : particle.velocity;
            const Vector3 along = ProjectOnPlane(velocity, view.forward);
            // A particle that flies straight at or away from the camera has no direction on the
            // screen, so it keeps its rolled axes.
            if (SquaredLength(along) > 1e-6f) {
                // Stretching replaces the roll and lengthens only the up axis: a speed of 4 with a
                // stretch of 0.5 makes the quad 1 + 2 = 3 times as long, at its normal width.
                up = Normalized(along) * (1 + Length(velocity) * velocityStretch);
                right = Normalized(Cross(view.forward, up));
            }
        }
        Matrix4 matrix(1);
        matrix[0] = Vector4(right * size, 0);
        matrix[1] = Vector4(up * size, 0);
        matrix[2] = Vector4(-view.forward * size, 0);
        matrix[3] = Vector4(position, 1);
        list.instances.push_back(matrix);
        // Added in step with the matrices, so that entry i is the colour of this item's instance
        // i.
        colors.emplace_back(color.r, color.g, color.b, color.a);
    }
    properties.SetVectorArray("_Color", colors);
    item.properties = &properties;
    list.items.push_back(item);
}

void RandomRange::Describe(TypeBuilder<RandomRange>& type) {
    type.Field("min", &RandomRange::min);
    type.Field("max", &RandomRange::max);
}

void ParticleSystem::Burst::Describe(TypeBuilder<Burst>& type) {
    type.Field("time", &Burst::time);
    type.Field("count", &Burst::count);
    type.Field("cycles", &Burst::cycles);
    type.Field("interval", &Burst::interval);
}

// Only settings are registered as fields; running state such as the particles, the clock and the
// emission debts is left out.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
    type.Base<Renderer>();
    type.Field("duration", &ParticleSystem::duration);
    type.Field("looping", &ParticleSystem::looping);
    type.Field("playOnAwake", &ParticleSystem::playOnAwake);
    type.Field("startDelay", &ParticleSystem::startDelay);
    type.Field("startLifetime", &ParticleSystem::startLifetime);
    type.Field("startSpeed", &ParticleSystem::startSpeed);
    type.Field("startSize", &ParticleSystem::startSize);
    type.Field("startRotation", &ParticleSystem::startRotation);
    type.Field("startColor", &ParticleSystem::startColor);
    type.Field("startColorAlternative", &ParticleSystem::startColorAlternative);
    type.Field("gravityModifier", &ParticleSystem::gravityModifier);
    type.Field("drag", &ParticleSystem::drag);
    type.Field("simulationSpace", &ParticleSystem::simulationSpace);
    type.Field("maxParticles", &ParticleSystem::maxParticles);
    type.Field("timeScale", &ParticleSystem::timeScale);
    type.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    type.Field("rateOverTime", &ParticleSystem::rateOverTime);
    type.Field("rateOverDistance", &ParticleSystem::rateOverDistance);
    type.Field("bursts", &ParticleSystem::bursts);
    type.Field("shape", &ParticleSystem::shape);
    type.Field("radius", &ParticleSystem::radius);
    type.Field("angle", &ParticleSystem::angle);
    type.Field("boxSize", &ParticleSystem::boxSize);
    type.Field("randomDirection", &ParticleSystem::randomDirection);
    type.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    type.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    type.Field("rotationSpeed", &ParticleSystem::rotationSpeed);
    type.Field("velocityStretch", &ParticleSystem::velocityStretch);
    type.Command("Play", &ParticleSystem::Play);
    type.Command("Stop", &ParticleSystem::Stop);
    type.Command("Emit", &ParticleSystem::Emit);
    type.Command("IsPlaying", &ParticleSystem::IsPlaying);
    type.Command("ParticleCount", &ParticleSystem::ParticleCount);
}

} // namespace engine
