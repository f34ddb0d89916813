#pragma once

#include "engine/math/quaternion.h"
#include "engine/scene/component.h"

#include <span>

namespace engine {

/// Which pose an object keeps when it gets another parent.
enum class Keep { WorldPose, LocalPose };

enum class Space { Local, World };

/// An object's pose and its place in the hierarchy. A pose that is not finite is refused with an error.
class Transform final : public Component {
public:
    const Vector3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 LocalEulerAngles() const { return ToEuler(localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(FromEuler(degrees)); }
    const Vector3& LocalScale() const { return localScale; }
    void SetLocalScale(const Vector3& scale);

    Vector3 Position() const { return LocalToWorld()[3]; }
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const { return Refreshed().worldRotation; }
    void SetRotation(const Quaternion& rotation);
    void SetPose(const Vector3& position, const Quaternion& rotation);
    Vector3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(FromEuler(degrees)); }
    /// Only approximate below a rotated parent of uneven scale.
    Vector3 WorldScale() const;

    Vector3 Right() const { return Rotation() * Axis::right; }
    Vector3 Up() const { return Rotation() * Axis::up; }
    Vector3 Forward() const { return Rotation() * Axis::forward; }

    void Translate(const Vector3& offset, Space space = Space::Local);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Local);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Local);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& point, const Vector3& up = Axis::up);

    const Matrix4& LocalToWorld() const { return Refreshed().localToWorld; }
    /// An axis of scale 0 maps to 0.
    Matrix4 WorldToLocal() const;
    Vector3 TransformPoint(const Vector3& local) const { return MultiplyPoint(LocalToWorld(), local); }
    Vector3 InverseTransformPoint(const Vector3& world) const;
    /// Vectors are rotated and scaled, directions only rotated.
    Vector3 TransformVector(const Vector3& local) const { return MultiplyVector(LocalToWorld(), local); }
    Vector3 InverseTransformVector(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return Inverse(Rotation()) * world; }

    /// Differs from its earlier values whenever the world pose may have changed: a cheap way to notice moves.
    std::uint32_t PoseVersion() const { return Refreshed().poseVersion; }

    Ref<Transform> Parent() const { return parent; }
    Transform& Root();
    /// The object moves into the new parent's scene. A parent below the object itself is refused with an error.
    void SetParent(Ref<Transform> newParent, Keep keep = Keep::WorldPose);
    /// Also true for itself.
    bool IsChildOf(const Transform& ancestor) const;

    /// A snapshot, which is safe to walk while the hierarchy changes.
    std::vector<Ref<Transform>> Children() const { return {children.begin(), children.end()}; }
    /// The list itself, for walks that change nothing.
    std::span<Transform* const> ChildView() const { return children; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    /// Throws `std::out_of_range`.
    Transform& Child(int index) const { return *children.at(static_cast<std::size_t>(index)); }
    /// By names separated by "/", in which ".." is the parent. Inactive objects are found too.
    Ref<Transform> Find(std::string_view path);

    int SiblingIndex() const;
    /// Clamped to the siblings there are.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

private:
    friend class SceneObject;
    friend class World;
    friend class TreeCopier;

    Transform() = default;

    const Transform& Refreshed() const {
        if (stale)
            Refresh();
        return *this;
    }
    void Refresh() const;
    void MarkStale();
    bool Accepts(bool isFinite, std::string_view what) const;
    /// Its parent's children, or its scene's roots.
    std::vector<Transform*>& Siblings() const;

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale{1};
    Transform* parent = nullptr;
    std::vector<Transform*> children;

    mutable Matrix4 localToWorld;
    mutable Quaternion worldRotation;
    mutable std::uint32_t poseVersion = 0;
    mutable bool stale = true; ///< When set, it is set on everything below too.
};

} // namespace engine
