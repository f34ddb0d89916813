#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "match/level_element.h"

namespace engine {
class Collider;
class MeshRenderer;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class SpawnManager;
class Volume;

/// The glow of a healing tower's head: it pulses while cubes go out and fades when they stop.
class GlowingTowerHead {
public:
    enum class GlowingState { Glowing = 0, Fading = 1, Disabled = 2 };

    GlowingTowerHead() = default;
    /// Reads the head's emission colour; starts disabled with the glow at its green component.
    explicit GlowingTowerHead(engine::Ref<engine::MeshRenderer> head);

    /// One step of the glow, by the frame time; nothing while disabled.
    void Glow();
    /// Fades out what glows, or switches off at once when nothing does.
    void Stop();
    /// Brightening, glowing, one step.
    void Start();
    bool IsActive() const { return state != GlowingState::Disabled; }

    bool glowDirection = true;
    float glowValue = 0;
    engine::Color glowColor;
    GlowingState state = GlowingState::Disabled;

private:
    void UpdateValue();
    void UpdateColor();

    engine::Ref<engine::MeshRenderer> glowRenderer;
};

/// A healing tower: a car that drifts inside its zone gets healing cubes every `driftingSpawnFrequency` s, each
/// flying to the car's most recently lost voxel and restoring it, until the tower's healing runs out. Its fill bar
/// shows what is left, and its head glows while it works. Only the car that entered last is served.
class CarHealingSource : public LevelElement {
public:
    /// s between cubes
    float driftingSpawnFrequency = 0.35f;
    /// Healing of one cube, voxels.
    int singleHealAmount = 100;
    int totalHealAmount = 1000;
    float remainingHealAmount = 0;
    /// Where cubes start; the tower itself when not set.
    engine::Ref<engine::Transform> healingCubesSource;
    /// Scaled vertically by remaining over total.
    engine::Ref<engine::Transform> fill;
    engine::Ref<engine::MeshRenderer> head;
    GlowingTowerHead glowingHead;
    /// The pool "HealingCubes" exists.
    bool isActive = false;
    /// Cubes sent so far, for the tower's own display and tests.
    int cubesSent = 0;

    static void Describe(engine::TypeBuilder<CarHealingSource>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Routine SpawnHealingCubes(engine::Ref<Volume> body);
    engine::Routine AdjustFill();
    /// Sends one cube to the car's latest lost voxel; false when there is nothing to heal or no cube to take.
    bool SendCube(Volume& body);
    static bool IsDrifting(const Volume& body);

    engine::Ref<SpawnManager> healingCubes;
    engine::Routine spawnHealingCubesInstance, adjustFillInstance;
    float adjustFillDuration = 0;
    int carLayer = -1;
};

} // namespace holdvane
