/*
 * Implements the placing helpers of level objects: rounding and turning in the base, and in
 * subclasses the bounds or the collider that stands for the object. Collider lookups are cached on
 * first success and serve the size and marker methods, which give 0 or draw nothing when there is
 * no collider. The Describe methods at the end tell the type system each helper's base and fields.
 */
#include "level/movement_helper.h"

#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "match/level_element.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// The limits are on squared lengths, so 1e-10 means a length under 0.00001. Both must be tiny: a
// point-sized box away from the origin does not count as empty.
bool IsEmpty(const engine::Bounds& bounds) {
    return engine::SquaredLength(bounds.center) < 1e-10f && engine::SquaredLength(bounds.extents) < 1e-10f;
}

} // namespace

float MovementHelper::Round(float input, float step) {
    // A step of 0 would divide by zero; it gives 0, not the unrounded input. Otherwise 0.37 with a
    // step of 0.25 becomes 1.48, rounds to 1 and returns 0.25.
    if (step == 0)
        return 0;
    return engine::Round(input / step) * step;
}

void MovementHelper::SetRotationY(float degrees) {
    // Kept as given, not wrapped, so 450 reads back as 450. RotationY returns this field and does
    // not notice a turn made directly on the transform.
    rotationY = degrees;
    const engine::Vector3 current = GetTransform().LocalEulerAngles();
    GetTransform().SetLocalEulerAngles({current.x, degrees, current.z});
}

void ChildRendererMovementHelper::CalculateBounds() {
    rendererBounds = {};
    for (const auto& renderer : GetComponentsInChildren<engine::Renderer>(engine::Inactive::Include)) {
        const engine::Bounds bounds = renderer->WorldBounds();
        // The first box replaces the empty one, because growing an empty box at the origin would
        // pull the origin in: a single renderer spanning 9 to 11 in x would come out as 0 to 11.
        if (IsEmpty(rendererBounds))
            rendererBounds = bounds;
        else
            rendererBounds.Encapsulate(bounds);
    }
    // Measured in world axes: an object at height 0 whose renderers centre on height 1 gets -1 in
    // y. It is a snapshot, so it has to be calculated again after the object turns or its
    // renderers change.
    boundsOffset = GetTransform().Position() - rendererBounds.center;
}

// A failed lookup is not remembered, so the next call searches again.
engine::BoxCollider* ChildColliderMovementHelper::Collider() {
    if (!collider)
        collider = GetComponent<engine::BoxCollider>();
    return collider.Get();
}

engine::BoxCollider* ColliderMovementHelper::Collider() {
    if (!collider)
        collider = GetComponent<engine::BoxCollider>();
    return collider.Get();
}

void ColliderMovementHelper::DrawMarker() {
    engine::BoxCollider* box = Collider();
    if (!box)
        return;
    const engine::Transform& transform = GetTransform();
    engine::DebugDraw::Box(transform.TransformPoint(box->Center()), box->Size() * 0.5f, gizmoColorBase);
    const engine::Vector3 from =
        transform.Position() + box->Center() + transform.Forward() * (box->Size().z * 0.5f * transform.LocalScale().z);
    engine::DebugDraw::Ray(from, transform.Forward() * 2.f, {1, 0, 0, 1});
}

engine::SphereCollider* ColliderSphereMovementHelper::Collider() {
    if (!collider)
        collider = GetComponent<engine::SphereCollider>();
    return collider.Get();
}

void ColliderSphereMovementHelper::DrawMarker() {
    engine::SphereCollider* ball = Collider();
    if (!ball)
        return;
    const engine::Transform& transform = GetTransform();
    engine::DebugDraw::Sphere(transform.TransformPoint(ball->Center()), ball->Radius(), gizmoColorBase);
    const engine::Vector3 from = transform.Position() + ball->Center() +
                                 transform.Forward() * (ball->Radius() * 0.5f * transform.LocalScale().z);
    engine::DebugDraw::Ray(from, transform.Forward() * 2.f, {1, 0, 0, 1});
}

// Separate from the inherited Collider, which still looks for a box. On an object with just a
// sphere, DrawMarker draws nothing and DrawSphereMarker is the one to call.
engine::SphereCollider* SphereColliderMovementHelper::SphereCollider() {
    if (!sphere)
        sphere = GetComponent<engine::SphereCollider>();
    return sphere.Get();
}

float SphereColliderMovementHelper::SphereColliderSize() {
    engine::SphereCollider* ball = SphereCollider();
    if (!ball)
        return 0;
    const engine::Vector3 scale = GetTransform().LocalScale();
    // The z scale is left out: a radius of 0.5 at scale (2, 3, 4) gives 1.5.
    return ball->Radius() * std::max(scale.x, scale.y);
}

void SphereColliderMovementHelper::DrawSphereMarker() {
    engine::SphereCollider* ball = SphereCollider();
    if (!ball)
        return;
    const engine::Transform& transform = GetTransform();
    const float size = SphereColliderSize();
    const engine::Vector3 center = transform.Position() + ball->Center();
    engine::DebugDraw::Sphere(center, size, gizmoColorBase);
    engine::DebugDraw::Ray(center + transform.Forward() * size, transform.Forward() * 3.f, {1, 0, 0, 1});
}

void MovementHelper::Describe(engine::TypeBuilder<MovementHelper>& type) {
    type.Base<engine::Component>();
    type.Field("parentTagName", &MovementHelper::parentTagName);
    type.Field("setInHierarchy", &MovementHelper::setInHierarchy);
    type.Field("snapRotation", &MovementHelper::snapRotation);
    type.Field("rendererAnchorOffset", &MovementHelper::rendererAnchorOffset);
    type.Field("gridSizeLocal", &MovementHelper::gridSizeLocal);
    type.Field("usedRenderer", &MovementHelper::usedRenderer);
    type.Field("rotationY", &MovementHelper::rotationY);
    type.Field("snapHeight", &MovementHelper::snapHeight);
    type.Field("levelElement", &MovementHelper::levelElement);
}

void FixedHeightMovementHelper::Describe(engine::TypeBuilder<FixedHeightMovementHelper>& type) {
    type.Base<MovementHelper>();
}

void ChildRendererMovementHelper::Describe(engine::TypeBuilder<ChildRendererMovementHelper>& type) {
    type.Base<MovementHelper>();
}

void ChildColliderMovementHelper::Describe(engine::TypeBuilder<ChildColliderMovementHelper>& type) {
    type.Base<MovementHelper>();
    type.Field("gizmoColorBase", &ChildColliderMovementHelper::gizmoColorBase);
}

void ColliderMovementHelper::Describe(engine::TypeBuilder<ColliderMovementHelper>& type) {
    type.Base<MovementHelper>();
    type.Field("gizmoColorBase", &ColliderMovementHelper::gizmoColorBase);
}

void ColliderSphereMovementHelper::Describe(engine::TypeBuilder<ColliderSphereMovementHelper>& type) {
    type.Base<MovementHelper>();
    type.Field("gizmoColorBase", &ColliderSphereMovementHelper::gizmoColorBase);
}

// The base is the box helper, whose description already holds gizmoColorBase, so the field is not
// repeated here.
void SphereColliderMovementHelper::Describe(engine::TypeBuilder<SphereColliderMovementHelper>& type) {
    type.Base<ColliderMovementHelper>();
}

} // namespace holdvane
