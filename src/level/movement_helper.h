#pragma once

#include "engine/core/ref.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class BoxCollider;
class Collider;
class Renderer;
class SphereCollider;
} // namespace engine

namespace holdvane {

class LevelElement;

/// The placing settings of a level element's template for the level editor: grid and rotation snapping, and the
/// shape that stands for the object. A running match only reads them.
class MovementHelper : public engine::Component {
public:
    float GridSize() const { return gridSizeLocal; }
    void SetGridSize(float size) { gridSizeLocal = size; }
    float RotationY() const { return rotationY; }
    /// Turns the object about the vertical axis, keeping its other two angles.
    void SetRotationY(float degrees);
    /// `input` to the nearest whole multiple of `step`, halves to the even multiple; 0 for a step of 0.
    static float Round(float input, float step);

    std::string parentTagName;
    bool setInHierarchy = true;
    bool snapRotation = true;
    engine::Vector3 rendererAnchorOffset{0};
    float gridSizeLocal = 0.01f;
    engine::Ref<engine::Renderer> usedRenderer;
    float rotationY = 0; ///< degrees
    bool snapHeight = true;
    engine::Ref<LevelElement> levelElement;

    static inline float rotationStep = 1; ///< degrees

    static void Describe(engine::TypeBuilder<MovementHelper>& type);
};

class FixedHeightMovementHelper : public MovementHelper {
public:
    static void Describe(engine::TypeBuilder<FixedHeightMovementHelper>& type);
};

/// Stands for its object by the bounds of its renderers.
class ChildRendererMovementHelper : public MovementHelper {
public:
    /// Encloses every renderer of the object and below; `boundsOffset` then points from their centre to the
    /// object.
    void CalculateBounds();

    engine::Bounds rendererBounds;
    engine::Vector3 boundsOffset{0};

    static void Describe(engine::TypeBuilder<ChildRendererMovementHelper>& type);
};

/// Stands for its object by its box collider.
class ChildColliderMovementHelper : public MovementHelper {
public:
    engine::BoxCollider* Collider();

    engine::Color gizmoColorBase{1, 1, 1, 0.1f};
    engine::Bounds gizmoBounds;

    static void Describe(engine::TypeBuilder<ChildColliderMovementHelper>& type);

private:
    engine::Ref<engine::BoxCollider> collider;
};

/// Stands for its object by its box collider, drawn solid with a red forward ray.
class ColliderMovementHelper : public MovementHelper {
public:
    engine::BoxCollider* Collider();
    void DrawMarker();

    engine::Color gizmoColorBase{1, 1, 1, 0.5f};

    static void Describe(engine::TypeBuilder<ColliderMovementHelper>& type);

private:
    engine::Ref<engine::BoxCollider> collider;
};

/// Stands for its object by its sphere collider, in its local frame.
class ColliderSphereMovementHelper : public MovementHelper {
public:
    engine::SphereCollider* Collider();
    void DrawMarker();

    engine::Color gizmoColorBase{1, 1, 1, 0.5f};

    static void Describe(engine::TypeBuilder<ColliderSphereMovementHelper>& type);

private:
    engine::Ref<engine::SphereCollider> collider;
};

/// Stands for its object by its sphere collider, sized in the world.
class SphereColliderMovementHelper : public ColliderMovementHelper {
public:
    engine::SphereCollider* SphereCollider();
    /// The radius times the larger of the object's x and y scale; 0 without a sphere collider.
    float SphereColliderSize();
    void DrawSphereMarker();

    static void Describe(engine::TypeBuilder<SphereColliderMovementHelper>& type);

private:
    engine::Ref<engine::SphereCollider> sphere;
};

} // namespace holdvane
