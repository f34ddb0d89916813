#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/namespaces.h"

#include <memory>

namespace Velmoran {

class BezierSplineSerializable;

/// Marks the object whose spline a tool is drawing.
class BezierDraw : public Component {};

/// Two points for a tool to draw a line between.
class Line : public Component {
public:
    static void Describe(TypeBuilder<Line>& type);

    Vector3 p0{0};
    Vector3 p1{0};
};

/// The spline that a tool is editing, and whether to draw it.
class BezierSceneViewManager {
public:
    /// Marks the spline's parent object for drawing, and draws when there is a spline.
    static void SetSpline(std::shared_ptr<BezierSplineSerializable> spline);
    static void DrawSpline() { shouldDraw = spline != nullptr; }
    static void StopDrawingSpline() { shouldDraw = false; }
    /// Removes the marker at once and forgets the spline.
    static void ClearSpline();

    static const std::shared_ptr<BezierSplineSerializable>& GetSpline() { return spline; }
    static bool ShouldDraw() { return shouldDraw; }
    static bool IsSplineInUse(const BezierSplineSerializable* candidate) { return spline.get() == candidate; }
    /// A straight one-curve spline under that parent.
    static std::shared_ptr<BezierSplineSerializable> NewSpline(Ref<Transform> parent);

private:
    static inline std::shared_ptr<BezierSplineSerializable> spline;
    static inline bool shouldDraw = false;
};

} // namespace Velmoran
