/*
 * Extends the generic object references with a step that runs whenever an object is fetched or
 * handed back. Materials join the animation of their controller configuration, a scene object with
 * a timeline director gets its timeline, and pooled scene objects are switched off and detached on
 * return. Each override calls its base class by name first or last, and passes on a null object
 * untouched.
 */
#include "app/persistence/object_references.h"

#include "engine/animation/timeline.h"
#include "engine/render/material.h"

#include <limits>

namespace holdvane {

namespace {

/// A material handed out while the game runs joins the animation of its controller configuration.
std::shared_ptr<engine::Material> JoinController(std::shared_ptr<engine::Material> material,
                                                 Velmoran::ObjectReference<MaterialControllerConfig>& controller) {
    // Both lookups may come back empty: without a material there is nothing to join, and without a
    // configuration the material is returned unanimated.
    if (material)
        if (const auto config = controller.GetInstance(true))
            config->Initialize(material, "");
    return material;
}

} // namespace

MaterialReference::Handle MaterialReference::GetInstance(bool referenceOnly) {
    return JoinController(ObjectReference::GetInstance(referenceOnly), materialController);
}

MaterialReference::Handle MaterialReference::GetInstancingVariant(bool referenceOnly) {
    // The variant is a plain reference with no controller of its own, so it joins the one of the
    // main material.
    return JoinController(instancingVariant.GetInstance(referenceOnly), materialController);
}

void MaterialReference::Describe(engine::TypeBuilder<MaterialReference>& type) {
    type.Base<Velmoran::ObjectReference<engine::Material>>();
    type.Field("instancingVariant", &MaterialReference::instancingVariant);
    type.Field("materialController", &MaterialReference::materialController);
}

MaterialStoreReference::Handle MaterialStoreReference::GetInstance(bool referenceOnly) {
    return JoinController(StoreObjectReference::GetInstance(referenceOnly), materialController);
}

void MaterialStoreReference::Describe(engine::TypeBuilder<MaterialStoreReference>& type) {
    type.Base<Velmoran::StoreObjectReference<engine::Material>>();
    type.Field("materialController", &MaterialStoreReference::materialController);
}

TimelinePlayableReference::Handle TimelinePlayableReference::GetInstance(bool referenceOnly) {
    Handle object = ObjectReference::GetInstance(referenceOnly);
    if (!object)
        return object;
    // An object without a director, or a reference whose timeline does not load, is still
    // returned, with its present timeline left alone.
    if (const auto director = object->GetComponent<engine::TimelineDirector>())
        if (auto timeline = playable.GetInstance(true))
            director->timeline = std::move(timeline);
    return object;
}

void TimelinePlayableReference::Describe(engine::TypeBuilder<TimelinePlayableReference>& type) {
    type.Base<Velmoran::ObjectReference<engine::SceneObject>>();
    type.Field("playable", &TimelinePlayableReference::playable);
}

SceneObjectReference::Handle SceneObjectReference::GetInstanceCopy(float time) {
    // The base call is named in full because the plain call without arguments is the override,
    // which leads back here with the auto-retrieve time.
    Handle copy = StoreObjectReference::GetInstanceCopy();
    // Zero and negative times start no timer, so a time of 0 hands the copy out for good, while
    // 2.5 takes it back after 2.5 seconds.
    if (copy && time > std::numeric_limits<float>::denorm_min())
        StoreInstanceCopyDelayed(copy, time);
    return copy;
}

void SceneObjectReference::StoreInstanceCopy(Handle copy) {
    if (!copy)
        return;
    // The copy is made inactive and loses its parent before the base class takes it, so a stored
    // copy no longer sits under the object that used it.
    copy->SetActive(false);
    copy->GetTransform().SetParent(nullptr);
    StoreObjectReference::StoreInstanceCopy(std::move(copy));
}

void SceneObjectReference::Initialize() {
    StoreObjectReference::Initialize();
    // The copies are held here until all are made. If each were stored at once, the next request
    // could be given that same copy, and a count of 3 might leave one copy in store.
    std::vector<Handle> copies;
    for (std::int32_t i = 0; i < prewarmCount; ++i) {
        // The base version starts no auto-retrieve timer, which would otherwise take back a copy
        // that is already stored.
        Handle copy = StoreObjectReference::GetInstanceCopy();
        if (!copy)
            break;
        copies.push_back(std::move(copy));
    }
    for (Handle& copy : copies)
        StoreInstanceCopy(std::move(copy));
}

void SceneObjectReference::Describe(engine::TypeBuilder<SceneObjectReference>& type) {
    type.Base<Velmoran::StoreObjectReference<engine::SceneObject>>();
    type.Field("prewarmCount", &SceneObjectReference::prewarmCount);
    type.Field("autoRetrieveTime", &SceneObjectReference::autoRetrieveTime);
}

} // namespace holdvane
