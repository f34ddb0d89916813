/*
 * Holds small scene components and registers them with the type registry. Most act in their start
 * or create hooks; EditorRefresher works through static state instead, so its UpdateTransform
 * needs no object from the caller.
 */
#include "app/widgets/util_components.h"

#include "app/widgets/animator_behaviour.h"
#include "app/widgets/performance_module.h"
#include "app/widgets/util.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"
#include "voxel/storage/volume.h"

namespace holdvane {

void ResetTransformAtStart::OnStart() {
    engine::Transform& transform = GetTransform();
    const engine::Ref<engine::Transform> parent = transform.Parent();
    // Without a parent, the local scale set below is also the world scale.
    transform.SetParent({});
    transform.SetPosition({0, 0, 0});
    transform.SetRotation(engine::Quaternion{});
    transform.SetLocalScale({1, 1, 1});
    // Keeping the world pose moves the offset into the local values: under an unrotated, unscaled
    // parent at (5, 0, 0) the local position becomes (-5, 0, 0).
    transform.SetParent(parent, engine::Keep::WorldPose);
}

void ResetTransformAtStart::Describe(engine::TypeBuilder<ResetTransformAtStart>& type) {
    type.Base<engine::Component>();
}

void UtilRebuilder::RebuildMeshesInChildren(engine::SceneObject& object) {
    for (const auto& volume : object.GetComponentsInChildren<Volume>())
        if (volume)
            volume->Rebuild(0);
}

// With both switches on, the volumes are rebuilt twice, once here and once from OnStart.
void UtilRebuilder::OnCreate() {
    if (rebuildOnAwake)
        Rebuild();
}

void UtilRebuilder::OnStart() {
    if (rebuildOnStart)
        Rebuild();
}

void UtilRebuilder::Rebuild() {
    // A delay of 0 or less rebuilds within this call, without a routine.
    if (framesDelay > 0)
        StartRoutine(RebuildAfterDelay());
    else
        RebuildMeshesInChildren(Object());
}

engine::Routine UtilRebuilder::RebuildAfterDelay() {
    engine::Routine wait = Util::WaitForFrames(framesDelay);
    co_await wait;
    // The volumes are collected after the wait, so children added during the delay are rebuilt
    // too.
    RebuildMeshesInChildren(Object());
}

void UtilRebuilder::Describe(engine::TypeBuilder<UtilRebuilder>& type) {
    type.Base<engine::Component>()
        .Field("rebuildOnAwake", &UtilRebuilder::rebuildOnAwake)
        .Field("rebuildOnStart", &UtilRebuilder::rebuildOnStart)
        .Field("framesDelay", &UtilRebuilder::framesDelay);
}

engine::Ref<EditorRefresher> EditorRefresher::Instance() {
    // Nothing else sets instance, so the first call logs the error even when the scene holds a
    // refresher. While none is found, each call logs and searches again.
    if (!instance) {
        Velmoran::Log::Error("FOOOOOT");
        instance = engine::Scenes::FindComponent<EditorRefresher>();
    }
    return instance;
}

void EditorRefresher::UpdateTransform() {
    // Before any refresher has started, the transform comes from the scene search; if that finds
    // none, the call does nothing.
    engine::Ref<engine::Transform> transform = cachedTransform;
    if (!transform)
        if (const engine::Ref<EditorRefresher> found = Instance())
            transform = &found->GetTransform();
    if (transform)
        transform->Rotate(engine::Vector3(1, 1, 1), engine::Space::Local);
}

void EditorRefresher::OnStart() {
    // The cache is shared by all refreshers, so the last one to start is the one that turns.
    cachedTransform = &GetTransform();
}

void EditorRefresher::Describe(engine::TypeBuilder<EditorRefresher>& type) {
    type.Base<engine::Component>();
}

void CreateChildWithCollider::Describe(engine::TypeBuilder<CreateChildWithCollider>& type) {
    type.Base<engine::Component>()
        .Field("child", &CreateChildWithCollider::child)
        .Field("colliderType", &CreateChildWithCollider::colliderType)
        .Field("changeY", &CreateChildWithCollider::changeY)
        .Field("colliderSize", &CreateChildWithCollider::colliderSize);
}

} // namespace holdvane

namespace holdvane {

void RegisterAppUtilityTypes() {
    engine::TypeRegistry::Add<ResetTransformAtStart, UtilRebuilder, PerformanceModule, AnimatorBehaviour,
                              EditorRefresher, CreateChildWithCollider>();
}

} // namespace holdvane
