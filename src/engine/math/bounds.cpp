/*
 * Does box arithmetic on a centre and half sizes, going through the two corners where those are
 * handier, as when growing or clamping. Growing rebuilds the box with `FromMinMax`, whose absolute
 * value keeps extents from going negative. The overlap tests compare centre distances with extents
 * on the three axes at once.
 */
#include "engine/math/bounds.h"

namespace engine {

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    Bounds bounds;
    bounds.center = (min + max) * 0.5f;
    bounds.extents = glm::abs(max - min) * 0.5f;
    return bounds;
}

void Bounds::Encapsulate(const Vector3& point) {
    SetMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

void Bounds::Expand(const Vector3& amount) {
    // An extent of 1 with an amount of -3 would come to -0.5 and is held at 0.
    extents = glm::max(extents + amount * 0.5f, Vector3(0));
}

bool Bounds::Contains(const Vector3& point) const {
    return glm::all(glm::lessThanEqual(glm::abs(point - center), extents));
}

bool Bounds::Intersects(const Bounds& other) const {
    return glm::all(glm::lessThanEqual(glm::abs(other.center - center), extents + other.extents));
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    return glm::clamp(point, Min(), Max());
}

float Bounds::SquaredDistance(const Vector3& point) const {
    return SquaredLength(ClosestPoint(point) - point);
}

std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
    // Slabs: the ray is inside the box where it is between the two planes of every axis at once.
    float enter = 0, leave = infinity;
    const Vector3 min = Min(), max = Max();
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis], direction = ray.direction[axis];
        // A ray parallel to these planes never crosses them, so its origin alone decides, and
        // nothing is divided by zero.
        if (direction == 0) {
            if (origin < min[axis] || origin > max[axis])
                return std::nullopt;
            continue;
        }
        float near = (min[axis] - origin) / direction, far = (max[axis] - origin) / direction;
        if (near > far)
            std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        // As `enter` begins at 0, a box wholly behind the ray has a negative `leave` and is a
        // miss.
        if (enter > leave)
            return std::nullopt;
    }
    return enter;
}

Bounds Bounds::Transformed(const Matrix4& matrix) const {
    Bounds result;
    result.center = MultiplyPoint(matrix, center);
    // Summing the absolute parts of the columns reaches the farthest corner: turned 45 degrees
    // about z, extents of 1, 1, 1 become about 1.41, 1.41, 1.
    for (int axis = 0; axis < 3; ++axis)
        result.extents += glm::abs(Vector3(matrix[axis])) * extents[axis];
    return result;
}

} // namespace engine
