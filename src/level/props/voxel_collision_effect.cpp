/*
 * Draws or digs marks in a voxel volume where an anchor moves or a collision lands. The trigger
 * decides who sets effectPosition and calls RunEffect: the anchor routine, the custom event or
 * OnCollisionEnter. Scope and type decide which of four build and destroy methods EffectAction
 * points to. Three of these first call FindMap, which turns the world position into adjustedHit in
 * the volume's own coordinates; Destroy2D works on the volume already set. A small separate
 * component plays a sound on collision.
 */
#include "level/props/voxel_collision_effect.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/line_plotter.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

namespace {

// Cuts towards zero, not down: 5.7 gives 5 and -1.5 gives -1.
int Truncated(float value) {
    return static_cast<int>(value);
}

} // namespace

void VoxelCollisionEffect::OnCreate() {
    effectPosition = engine::Vector3(0);
    rigid = GetComponent<engine::Rigidbody>();
    destructionAnchor = &GetTransform();
    UpdateEffectAction();
    // EffectAction is chosen above, before a routine can start. Only the trigger in use is hooked
    // up here; SetEffectTrigger swaps it later.
    if (effectTrigger == EffectTrigger::Coroutine)
        StartAnchorCoroutine();
    iterator.SetupSphere(4, 4, 4, false);
    colorIndex = General::TranslateColorToIndex(drawColor);
    effectTextureIndex = 2;
    popLimit = 1;
    if (effectTrigger == EffectTrigger::Event)
        Subscribe();
}

// The handler captures this, so it has to leave the event before the object goes.
void VoxelCollisionEffect::OnDestroy() {
    if (customEvent)
        customEvent->RemoveAll(this);
}

// Without a customEvent nothing is registered.
void VoxelCollisionEffect::Subscribe() {
    if (customEvent)
        customEvent->Add(this, [this](const int&) { EventAction(); });
}

// Has to run after each change of scope or type, as both setters do; assigning the fields directly
// leaves the old method selected.
void VoxelCollisionEffect::UpdateEffectAction() {
    const bool flat = effectScope == EffectScope::_2D;
    const bool build = effectType == EffectType::Build;
    EffectAction = flat ? (build ? &VoxelCollisionEffect::Build2D : &VoxelCollisionEffect::Destroy2D)
                        : (build ? &VoxelCollisionEffect::Build3D : &VoxelCollisionEffect::Destroy3D);
}

void VoxelCollisionEffect::SetEffectScope(EffectScope value) {
    effectScope = value;
    UpdateEffectAction();
}

void VoxelCollisionEffect::SetEffectType(EffectType value) {
    effectType = value;
    UpdateEffectAction();
}

void VoxelCollisionEffect::SetEffectTrigger(EffectTrigger value) {
    // Stopping here on an unchanged value keeps the handler from being added to the event a second
    // time.
    if (value == effectTrigger)
        return;
    if (effectTrigger == EffectTrigger::Event && customEvent)
        customEvent->RemoveAll(this);
    // Set before the routine is started, because StartAnchorCoroutine starts nothing unless the
    // trigger is already Coroutine.
    effectTrigger = value;
    if (value == EffectTrigger::Event)
        Subscribe();
    if (value != EffectTrigger::Coroutine) {
        anchorRoutine.Stop();
    } else if (destructionAnchor) {
        StartAnchorCoroutine();
    } else {
        // The trigger stays Coroutine, so the routine starts once SetDestructionAnchor supplies an
        // anchor.
        engine::LogInfo("Anchor was null, coroutine aborted");
    }
}

void VoxelCollisionEffect::SetDestructionAnchor(engine::Ref<engine::Transform> anchor) {
    if (anchor == destructionAnchor)
        return;
    destructionAnchor = std::move(anchor);
    if (!destructionAnchor)
        anchorRoutine.Stop();
    else if (effectTrigger == EffectTrigger::Coroutine)
        StartAnchorCoroutine();
}

// Clearing the attached volume leaves volume as it was, so Destroy2D goes on using the last one.
void VoxelCollisionEffect::SetAttachedVolume(engine::Ref<Volume> value) {
    attachedVolume = value;
    if (value)
        volume = value;
}

void VoxelCollisionEffect::StartCrashChecking() {
    StartRoutine(CrashChecking());
}

engine::Routine VoxelCollisionEffect::CrashChecking() {
    engine::LogInfo("Crash Check Started");
    for (;;)
        co_await engine::NextFrame();
}

// Clears onceTriggered whatever the trigger is, but starts the routine only for Coroutine.
void VoxelCollisionEffect::StartAnchorCoroutine() {
    onceTriggered = false;
    if (effectTrigger == EffectTrigger::Coroutine)
        anchorRoutine = StartRoutine(AnchorRoutine());
}

void VoxelCollisionEffect::StartEffect() {
    StartAnchorCoroutine();
}

// Moves the last position along with the current one, so the next event does not draw a line from
// wherever the anchor was before.
void VoxelCollisionEffect::ResetEffectPositions() {
    if (!destructionAnchor)
        return;
    effectPosition = lastEffectPosition = adjustedHit = destructionAnchor->Position();
}

engine::Routine VoxelCollisionEffect::AnchorRoutine() {
    engine::LogInfo("STARTING anchor based coroutine");
    checkCoroutineActive = true;
    while (true) {
        // Waits skipFrame frames between effects, and at least one. That minimum matters: with no
        // anchor the loop goes straight round again, and without a wait it would never give
        // control back.
        for (int frame = 0; frame < std::max(skipFrame, 1); ++frame)
            co_await engine::NextFrame();
        if (!destructionAnchor)
            continue;
        effectPosition = destructionAnchor->Position();
        RunEffect();
    }
}

// Runs the effect at the anchor. When the anchor has moved more than 2 since the last event, the
// effect runs at each cell of the line between, so a fast anchor leaves no gaps.
void VoxelCollisionEffect::EventAction() {
    if (!destructionAnchor)
        return;
    const engine::Vector3 p = destructionAnchor->Position();
    effectPosition = p;
    if (engine::Distance(p, lastEffectPosition) > 2) {
        const engine::Vector3 from = lastEffectPosition;
        std::array<int, 3> cell{};
        // The line is worked out relative to its start, so from is added back to every cell.
        while (Velmoran::LinePlotter::GetLine(engine::Vector3(0), p - from, {0, 1, 0}, cell)) {
            effectPosition = from + engine::Vector3(static_cast<float>(cell[0] + tempXInt), static_cast<float>(cell[1]),
                                                    static_cast<float>(cell[2] + tempZInt));
            RunEffect();
        }
    } else {
        RunEffect();
    }
    // After a line this is the last cell where the effect ran, not the anchor's exact position, so
    // the next line starts from there.
    lastEffectPosition = effectPosition;
}

// Sets volume and adjustedHit for the current effectPosition and tells whether the hit can be
// used. Callers must go by the result: volume can be set even when this returns false, and it is
// replaced by every call.
bool VoxelCollisionEffect::FindMap() {
    volume = VoxelCollector::FindVolumeFromWorldPosition(effectPosition, adjustedHit, true);
    if (!volume)
        // Arenas that never registered their map still have the main map.
        if (const auto main = VoxelCollector::MainMapVolume()) {
            adjustedHit = General::NormalizeWorldPositionToVolume(effectPosition, main.Get(), true);
            volume = main;
        }
    if (!volume || General::IsDebugVector(adjustedHit))
        return false;
    const VolumeConfig& config = volume->Config();
    // Allows one cell beyond each side, so a hit on an outer face still counts: with a size of 16,
    // values from -1 to 16 pass.
    const auto inside = [](float value, int size) { return value >= -1 && value <= static_cast<float>(size); };
    return inside(adjustedHit.x, config.xSize) && inside(adjustedHit.y, config.ySize) &&
           inside(adjustedHit.z, config.zSize);
}

// Writes a value and a colour to a block of 2 x 2 x 2 cells. A hit at x = 5.7 covers x 4 and 5,
// and z goes the same way. Unlike the build methods it gives up without a warning.
void VoxelCollisionEffect::Destroy3D() {
    if (!FindMap())
        return;
    // The two lowest layers of the map, whatever the hit's height: a mark in the floor.
    for (int cx = -1; cx < 1; ++cx)
        for (int cy = 0; cy < 2; ++cy)
            for (int cz = -1; cz < 1; ++cz)
                volume->SetValueAndColor(Truncated(adjustedHit.x) + cx, cy, Truncated(adjustedHit.z) + cz,
                                         effectTextureIndex, static_cast<std::uint8_t>(colorIndex));
}

void VoxelCollisionEffect::Build3D() {
    if (!FindMap()) {
        engine::LogWarning("VOLUME APPROXIMATION NULLED");
        return;
    }
    // A copy of the hit for the loops, which visit a cube around it and keep the cells within 2.
    // For a hit at (5, 5, 5), y runs from 7 to 4, x and z from 3 to 6; (3, 5, 5) is filled, while
    // the corner (3, 7, 3), about 3.5 away, is not.
    const engine::Vector3 h = adjustedHit;
    for (int y = Truncated(h.y + 2); y > Truncated(h.y - 2); --y)
        for (int x = Truncated(h.x - 2); x < Truncated(h.x + 2); ++x)
            for (int z = Truncated(h.z - 2); z < Truncated(h.z + 2); ++z)
                if (engine::Distance(engine::Vector3(x, y, z), h) <= 2)
                    volume->SetValue(x, y, z, 1);
}

void VoxelCollisionEffect::Build2D() {
    if (!FindMap()) {
        engine::LogWarning("VOLUME APPROXIMATION NULLED");
        return;
    }
    // The same shape as Build3D but flat: the distance uses x and y only, and the cells go to
    // layer z = 0 whatever the hit's z.
    const engine::Vector3 h = adjustedHit;
    for (int y = Truncated(h.y + 2); y > Truncated(h.y - 2); --y)
        for (int x = Truncated(h.x - 2); x < Truncated(h.x + 2); ++x)
            if (engine::Distance(engine::Vector2(x, y), engine::Vector2(h.x, h.y)) <= 2)
                volume->SetValue(x, y, 0, 1);
}

// Does not search for a map: volume must already come from SetAttachedVolume, a collision or an
// earlier FindMap.
void VoxelCollisionEffect::Destroy2D() {
    if (!volume) {
        engine::LogWarning("VOLUME APPROXIMATION NULLED");
        return;
    }
    adjustedHit = General::NormalizeWorldPositionToVolume2D(*volume, effectPosition);
    // The conversion reports failure through a special vector, so it is tested before the hit is
    // used.
    if (General::IsDebugVector(adjustedHit)) {
        engine::LogWarning("VOLUME APPROXIMATION NULLED");
        return;
    }
    General::CollapseCircle2D(*volume, adjustedHit, 2, 2, 2.5f, true, brickSpawnChance, 3, 400, 0.1f);
}

// Reacts only to colliders on the two destructible layers that also carry a Chunk; other contacts
// change nothing.
void VoxelCollisionEffect::OnCollisionEnter(const engine::Collision& collision) {
    if (effectTrigger != EffectTrigger::Collision || !collision.collider)
        return;
    const int layer = collision.collider->Object().Layer();
    if (layer != engine::Layers::Index("Destructible") && layer != engine::Layers::Index("DestructibleDynamic"))
        return;
    const auto hit = collision.collider->GetComponent<Chunk>();
    if (!hit)
        return;
    chunk = hit;
    effectPosition = collision.point;
    // Destroy2D uses this volume directly. The other three methods look the map up again from
    // effectPosition.
    volume = hit->Parent();
    RunEffect();
}

// Registers the settings only; the positions, the current volume and the running routine are not
// included.
void VoxelCollisionEffect::Describe(engine::TypeBuilder<VoxelCollisionEffect>& type) {
    type.Base<engine::Component>();
    type.Field("effectTrigger", &VoxelCollisionEffect::effectTrigger);
    type.Field("effectScope", &VoxelCollisionEffect::effectScope);
    type.Field("effectType", &VoxelCollisionEffect::effectType);
    type.Field("effectShape", &VoxelCollisionEffect::effectShape);
    type.Field("destructionAnchor", &VoxelCollisionEffect::destructionAnchor);
    type.Field("attachedVolume", &VoxelCollisionEffect::attachedVolume);
    type.Field("drawColor", &VoxelCollisionEffect::drawColor);
    type.Field("skipFrame", &VoxelCollisionEffect::skipFrame);
    type.Field("brickSpawnChance", &VoxelCollisionEffect::brickSpawnChance);
    type.Field("failForEmpty", &VoxelCollisionEffect::failForEmpty);
    type.Field("popEffectCnt", &VoxelCollisionEffect::popEffectCnt);
}

void PlayAudioOnCollision::OnCollisionEnter(const engine::Collision& /*collision*/) {
    const float now = static_cast<float>(engine::Time::Realtime());
    if (!Enabled || !IsVisible || now < nextPlay)
        return;
    // Contacts in the next 0.1 s are dropped, so a burst of them gives one sound. The wait starts
    // even when there is no AudioID or no audio service.
    nextPlay = now + 0.1f;
    if (!AudioID.empty() && Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play(AudioID);
}

void PlayAudioOnCollision::Describe(engine::TypeBuilder<PlayAudioOnCollision>& type) {
    type.Base<engine::Component>();
    type.Field("AudioID", &PlayAudioOnCollision::AudioID);
}

} // namespace holdvane
