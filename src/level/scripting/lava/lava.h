#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "match/level_element.h"

#include <memory>

namespace engine {
class Collider;
class Renderer;
class ParticleSystem;
class Transform;
} // namespace engine

namespace holdvane {

/// Places a level's lava sea from its template below the arena and, for a sudden-death level, lets it rise step by
/// step after a delay, without limit, for as long as the initializer lives. What the lava does to cars is up to the
/// colliders of its template.
///
/// Level parameters: "createLava", "suddenDeath", "lavaStartPosition" (local to the initializer), "lavaSquareSize",
/// "timeStart", "upSpeed", "timeSleep".
class LavaInitializer : public LevelElement {
public:
    static constexpr std::string_view lavaTemplate = "Prefabs/PerLevel/Obstacles/Voxel/Lava";

    /// The lava made; null when none was.
    const engine::Ref<engine::Transform>& Lava() const { return lava; }
    /// The lava's height in the world; the initializer's own without lava.
    float LavaHeight() const;

    bool createLava = true;
    bool suddenDeath = false;
    engine::Vector3 lavaStartPosition{500, -10, 500};
    std::int32_t lavaSquareSize = 2000; ///< kept with the level; nothing at run time depends on it
    float timeStart = 10;               ///< s before the rise, which begins 0.1 s after that
    float upSpeed = 0.1f;               ///< m per step
    float timeSleep = 0.1f;             ///< s between steps

    static void Describe(engine::TypeBuilder<LavaInitializer>& type);

protected:
    void OnStart() override;
    void ElementParametersSaving() override;
    void ElementParametersLoaded() override;

private:
    engine::Routine SuddenDeath();

    engine::Ref<engine::Transform> lava;
};

/// The surface of a lava sea: its texture breathes on every second frame, its surface glow follows where the car
/// camera looks, and whatever falls in splashes.
class Lava : public engine::Component {
public:
    /// Moves the surface effect under the point that the car camera looks at.
    void ShootRay();
    float Scale() const { return scale; }
    /// The splashes made so far.
    int Splashes() const { return splashes; }

    engine::Ref<engine::Transform> particles;
    engine::Ref<engine::ParticleSystem> splash;
    engine::LayerMask collisionMask = engine::LayerMask::All();
    int splashCount = 100;

    static void Describe(engine::TypeBuilder<Lava>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ApplyTiling();

    engine::Ref<engine::Renderer> m_lava;
    float scale = 0;
    engine::Vector3 scaleVec{0};
    bool expand = false;
    bool refresh = false;
    int i = 0;
    int splashes = 0;
    engine::Ref<engine::Transform> cam;
    float xScale = 1;
};

} // namespace holdvane
