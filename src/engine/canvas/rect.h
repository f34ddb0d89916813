#pragma once

#include "engine/math/vector.h"

namespace engine {

template <class T>
class TypeBuilder;

/// An axis-aligned rectangle: its lower left corner and its size, y up.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect FromMinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    /// The point at `normalized` (0 to 1 on each axis) inside it.
    Vector2 At(Vector2 normalized) const { return {x + width * normalized.x, y + height * normalized.y}; }

    /// The lower and left edges are inside, the upper and right ones not.
    bool Contains(Vector2 point) const {
        return point.x >= x && point.y >= y && point.x < x + width && point.y < y + height;
    }
    bool Overlaps(const Rect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
    /// Empty (zero size at the nearer corner) when they do not overlap.
    Rect Intersection(const Rect& other) const {
        const Vector2 low = glm::max(Min(), other.Min());
        const Vector2 high = glm::max(low, glm::min(Max(), other.Max()));
        return FromMinMax(low, high);
    }
    Rect Union(const Rect& other) const {
        return FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
    bool operator==(const Rect&) const = default;

    static void Describe(TypeBuilder<Rect>& type);
};

/// Distances inward from each edge of a rectangle.
struct Borders {
    float left = 0, bottom = 0, right = 0, top = 0;

    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    bool operator==(const Borders&) const = default;

    static void Describe(TypeBuilder<Borders>& type);
};

} // namespace engine
