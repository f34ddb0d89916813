#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/properties/custom_event.h"
#include "foundation/util/iterator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Rigidbody;
class Transform;
struct Collision;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class Chunk;
class Volume;

enum class EffectTrigger : std::int32_t { Collision = 0, Coroutine = 1, Event = 2 };
enum class EffectScope : std::int32_t { _3D = 0, _2D = 1 };
enum class EffectType : std::int32_t { Destroy = 0, Build = 1 };
enum class EffectShape : std::int32_t { Box = 0, Sphere = 1 };

/// Marks, fills or cuts the voxel map where something touches it or passes: on a collision with the map, every few
/// frames at an anchor, or on a scripted event along the anchor's path. It writes the level's voxels directly and
/// sends nothing to other peers.
class VoxelCollisionEffect : public engine::Component {
public:
    using EFFECT_ACTION = void (VoxelCollisionEffect::*)();

    void SetEffectTrigger(EffectTrigger value);
    EffectTrigger GetEffectTrigger() const { return effectTrigger; }
    void SetEffectScope(EffectScope value);
    void SetEffectType(EffectType value);
    void SetDestructionAnchor(engine::Ref<engine::Transform> anchor);
    void SetAttachedVolume(engine::Ref<Volume> value);
    void UpdateEffectAction();
    /// A developer's check: logs that it started and then waits, frame after frame, until the effect goes away.
    void StartCrashChecking();
    void StartAnchorCoroutine();
    void StartEffect();
    void ResetEffectPositions();
    /// One step of the event trigger: the effect at every cell from the last position to the anchor's.
    void EventAction();
    /// Runs the selected effect at `effectPosition`.
    void RunEffect() { (this->*EffectAction)(); }
    void Destroy3D();
    void Destroy2D();
    void Build2D();
    void Build3D();
    int Size() const { return 2; }

    void OnCollisionEnter(const engine::Collision& collision) override;

    EffectShape effectShape = EffectShape::Box;
    engine::Color drawColor = engine::Color::white;
    int colorIndex = 0;
    std::uint8_t effectTextureIndex = 2;
    float brickSpawnChance = 0.7f;
    float brickSpawnChanceDiminishValue = 0.2f;
    int brickSpawnChanceDiminishInterval = 10;
    /// Frames between two anchor steps.
    int skipFrame = 1;
    int failForEmpty = 50, popEffectCnt = 5, popLimit = 1;
    /// Raising it runs an event step while the trigger is `Event`.
    std::shared_ptr<Velmoran::CustomEvent<int>> customEvent;
    engine::Vector3 effectPosition{0}, lastEffectPosition{0}, adjustedHit{0};
    engine::Ref<Volume> volume;
    engine::Ref<Chunk> chunk;
    bool onceTriggered = false, checkCoroutineActive = false;

    static void Describe(engine::TypeBuilder<VoxelCollisionEffect>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine AnchorRoutine();
    engine::Routine CrashChecking();
    /// The map volume holding `effectPosition` and its voxel coordinates; false when there is none.
    bool FindMap();
    void Subscribe();

    EffectTrigger effectTrigger = EffectTrigger::Collision;
    EffectScope effectScope = EffectScope::_3D;
    EffectType effectType = EffectType::Destroy;
    engine::Ref<engine::Transform> destructionAnchor;
    engine::Ref<Volume> attachedVolume;
    EFFECT_ACTION EffectAction = &VoxelCollisionEffect::Destroy3D;
    Velmoran::Iterator iterator;
    engine::Ref<engine::Rigidbody> rigid;
    engine::Routine anchorRoutine;
    int tempXInt = 0, tempZInt = 0;
};

/// Plays a sound when its visible object collides, at most one such sound in the whole game every 0.1 s; switched
/// off while a loot crate is shown and opening.
class PlayAudioOnCollision : public engine::Component {
public:
    void OnBecameVisible() override { IsVisible = true; }
    void OnBecameInvisible() override { IsVisible = false; }
    void OnCollisionEnter(const engine::Collision& collision) override;

    std::string AudioID;
    bool IsVisible = false;
    static inline bool Enabled = false;
    static inline float nextPlay = 0; ///< s of real time

    static void Describe(engine::TypeBuilder<PlayAudioOnCollision>& type);
};

} // namespace holdvane
