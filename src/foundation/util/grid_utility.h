#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/namespaces.h"

#include <span>

namespace Velmoran {

/// Lays its child objects out on a grid, z fastest, then y, then x. Children beyond the grid's cells stay inactive.
class GridUtility : public Component {
public:
    static void Describe(TypeBuilder<GridUtility>& type);

    void Refresh();

    Vector3 gridLimits{1, 1, 1};  ///< cells per axis, rounded to whole numbers, at least 1
    Vector3 gridSpacing{1, 1, 1}; ///< m between cells
    bool resetRotation = false;
    bool resetScale = false;
};

/// Debug drawing of an arc between two points.
class EllipsePlotter {
public:
    /// An elliptic arc from p1 through a point `height` away (towards `up`) to p2 and back below: cyan on the way
    /// out, red on the way back, and a black line between the two points.
    static void DrawEllipse(const Vector3& p1, const Vector3& p2, float height, const Vector3& up);
    /// A line between each two consecutive points.
    static void DrawPath(std::span<const Vector3> points, const Color& color);
};

} // namespace Velmoran
