#pragma once

#include "engine/math/ray.h"
#include "engine/math/vector.h"

#include <optional>

namespace engine {

template <class T>
class TypeBuilder;

/// An axis-aligned box, as a centre and half its size. Extents are never negative.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    /// `size` is the whole width, height and depth.
    Bounds(const Vector3& center, const Vector3& size) : center(center), extents(glm::abs(size) * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.f; }
    void SetMinMax(const Vector3& min, const Vector3& max) { *this = FromMinMax(min, max); }

    /// Grows to take in the point or the box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    /// Grows by `amount` along each axis in all, half on each side; shrinking stops at a flat box.
    void Expand(float amount) { Expand(Vector3(amount)); }
    void Expand(const Vector3& amount);

    /// Faces count as inside, so boxes that touch intersect.
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    /// The point itself when it is inside.
    Vector3 ClosestPoint(const Vector3& point) const;
    float SquaredDistance(const Vector3& point) const;
    /// Distance along the ray to where it enters the box: 0 from inside, none when it misses.
    std::optional<float> IntersectRay(const Ray& ray) const;

    /// The box around this one after the matrix has moved, turned or scaled it.
    Bounds Transformed(const Matrix4& matrix) const;

    bool operator==(const Bounds&) const = default;

    static void Describe(TypeBuilder<Bounds>& type);
};

} // namespace engine
