#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class RectTransform;
}

namespace Velmoran::Effects::Internal {

/// Combines the pose offsets of every transform effector on one object onto its resting pose, once per frame after
/// all per-frame updates. Effectors never write the transform themselves: each registers once, keeps its id, and
/// reports its offset under that id. Offsets combine in the order in which their ids first reported.
///
/// For a UI object the position offsets apply to the anchored position (x, y) and the local z.
class TransformationsController : public engine::Component {
public:
    /// Finds the rectangle transform, takes the transform and caches the resting pose.
    void Initialize();

    /// Hands out a new id, the first being 2. An effector whose `currentId` already has a position entry is
    /// registered already: that is logged as an error and `currentId` comes back unchanged.
    int Register(int currentId);
    void Unregister(int id);

    void UpdatePosition(int id, const engine::Vector3& offset);
    void UpdateRotation(int id, const engine::Quaternion& rotation);
    /// Multiplies the scale component by component.
    void UpdateRelativeScale(int id, const engine::Vector3& factor);
    /// Replaces the resting scale as the base that relative factors multiply.
    void SetAbsoluteScale(int id, const engine::Vector3& scale);

    /// Takes the current pose as the resting pose.
    void FullRecache();
    /// Puts the object back at rest, moves it under `newParent`, recaches and applies.
    void Reparent(engine::Ref<engine::Transform> newParent);
    /// Writes every kind of offset that changed since the last call.
    void ApplyTransform();

    /// True when `a` and `b` differ by less than `distance` on every axis.
    static bool IsNear(const engine::Vector3& a, const engine::Vector3& b, float distance);

    /// Anchored position for a UI object, else the local position.
    engine::Vector3 LocalPosition() const;
    void SetLocalPosition(const engine::Vector3& position);

    engine::Vector3 DefaultPosition;
    engine::Vector3 DefaultLocalPosition;
    engine::Quaternion DefaultRotation;
    engine::Vector3 DefaultScale{1, 1, 1};
    bool IsRectTransform = false;
    engine::Ref<engine::RectTransform> RectTransform;

    static void Describe(engine::TypeBuilder<TransformationsController>& type);

private:
    /// A move from outside by this much on any axis makes the new place the resting position.
    static constexpr float externalMoveDistance = 0.05f;

    void OnLateFrame() override;
    void RecachePosition();

    template <class T>
    struct Keyed {
        std::vector<int> keys;
        std::vector<T> values;

        void Put(int id, const T& value);
        void Remove(int id);
        bool Has(int id) const;
    };

    int nextId = 1;
    engine::Vector3 lastAssignedPosition;
    bool positionDirty = false;
    bool rotationDirty = false;
    bool scaleDirty = false;
    engine::Vector3 deltaPosition;
    engine::Vector3 deltaScale;
    int absoluteScaleId = -1;
    engine::Vector3 absoluteScale;
    engine::Quaternion deltaRotation;
    Keyed<engine::Vector3> positionDelta;
    Keyed<engine::Vector3> relativeScale;
    Keyed<engine::Quaternion> rotationDelta;
};

} // namespace Velmoran::Effects::Internal
