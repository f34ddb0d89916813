#pragma once

#include "engine/animation/timeline.h"
#include "engine/render/material.h"
#include "foundation/util/object_reference.h"
#include "voxel/objects/materials/material_animation.h"

namespace holdvane {

/// A material, with the variant that instanced drawing uses.
class MaterialReference : public Velmoran::ObjectReference<engine::Material> {
public:
    Handle GetInstance(bool referenceOnly) override;
    Handle GetInstancingVariant(bool referenceOnly);

    Velmoran::ObjectReference<engine::Material> instancingVariant;
    /// The animation that a material handed out joins, by the material's name.
    Velmoran::ObjectReference<MaterialControllerConfig> materialController;

    static void Describe(engine::TypeBuilder<MaterialReference>& type);
};

/// A material that belongs to an item of the store.
class MaterialStoreReference : public Velmoran::StoreObjectReference<engine::Material> {
public:
    Handle GetInstance(bool referenceOnly) override;
    Velmoran::ObjectReference<MaterialControllerConfig> materialController;

    static void Describe(engine::TypeBuilder<MaterialStoreReference>& type);
};

/// An object template that plays a timeline: the object gets its timeline when it is loaded.
class TimelinePlayableReference : public Velmoran::ObjectReference<engine::SceneObject> {
public:
    Handle GetInstance(bool referenceOnly) override;

    Velmoran::ObjectReference<engine::TimelineAsset> playable;

    static void Describe(engine::TypeBuilder<TimelinePlayableReference>& type);
};

/// An object template whose copies are pooled: made ahead at `Initialize`, handed back inactive and detached, and,
/// with an auto-retrieve time, taken back by themselves that long after they were handed out.
class SceneObjectReference : public Velmoran::StoreObjectReference<engine::SceneObject> {
public:
    Handle GetInstanceCopy() override { return GetInstanceCopy(autoRetrieveTime); }
    /// Taken back after `time` seconds of game time, for this copy only.
    Handle GetInstanceCopy(float time);
    void StoreInstanceCopy(Handle copy) override;
    /// Makes `prewarmCount` copies and stores them.
    void Initialize() override;

    std::int32_t prewarmCount = 0;
    float autoRetrieveTime = 0; ///< s; 0 hands copies out for good

    static void Describe(engine::TypeBuilder<SceneObjectReference>& type);
};

} // namespace holdvane
