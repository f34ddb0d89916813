#pragma once

#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "foundation/util/animation_curve_data.h"
#include "framework/namespaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace holdvane {
class CustomEase;
}

namespace engine {
class Transform;
}

namespace Velmoran {

/// The cubic and quadratic Bézier formulas; t is clamped to 0..1, except in the quadratic derivative.
class Bezier {
public:
    static Vector3 GetPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);
    static Vector3 GetPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t);
    static Vector3 GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                      float t);
    static Vector3 GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t);
};

/// How an anchor's two handles follow each other.
enum class BezierControlPointMode : std::int32_t {
    Free = 0,
    Aligned = 1,  ///< on one line through the anchor, each keeping its own distance
    Mirrored = 2, ///< on one line at the same distance
};

/// A chain of cubic Bézier curves that level files and configuration keep: anchor, handle, handle, anchor, ... in
/// the spline's own space, placed by `position` and `rotation`, and in the world through `parent` when it has one.
/// A parameter t runs from 0 to 1 over the whole chain, each curve taking an equal share; nothing here measures
/// length. Index arguments must lie within the points; `GetPoint` and `GetVelocity` need at least one curve.
class BezierSplineSerializable {
public:
    /// Gives the one straight curve from (0, 0, 0) to (30, 0, 0), walked at 4 points.
    void Reset();

    int ControlPointCount() const { return static_cast<int>(points.size()); }
    int CurveCount() const { return (ControlPointCount() - 1) / 3; }
    /// In local space (rotation and position applied, not the parent).
    Vector3 GetControlPoint(int index) const;
    /// `point` is in local space. Moving an anchor drags its handles along; the anchor's mode is then enforced.
    void SetControlPoint(int index, const Vector3& point);
    BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);

    bool Loop() const { return loop; }
    /// Closing the chain moves the last anchor onto the first.
    void SetLoop(bool value);
    bool IndividualDensity() const { return individualDensity; }
    /// On: one walk setting per curve, all copied from the first; off: the first one only.
    void SetIndividualDensity(bool value);

    /// Local when `localValue` or without a parent, else in the world.
    Vector3 GetPoint(float t, bool localValue = false) const;
    Vector3 GetVelocity(float t, bool localValue = false) const;
    /// Of the world velocity; zero where it has none.
    Vector3 GetDirection(float t) const;
    /// Beyond 0..1 the spline goes on straight along its end tangents.
    Vector3 GetPointUnclamped(float t, bool localValue = false) const;
    /// The middle of the box around 21 points along the spline.
    Vector3 GetCenter(bool localValue = false) const;
    /// The parameter of the point nearest to a world position, refined until the direction to it is within
    /// `precision` degrees of square to the spline; 0 for a spline without a curve.
    float PositionToClosestSplinePoint(const Vector3& position, float precision) const;

    /// Appends a straight curve of 30 m along x from the last point.
    void AddCurve();
    /// Removes the anchor of that mode index with two of its neighbouring points.
    void RemoveSegment(int index);
    /// Gives every point the coordinate of point `index` on that axis.
    void CollapseX(int index);
    void CollapseY(int index);
    void CollapseZ(int index);
    int GetTotalDensity() const;
    /// Puts a copy aside, as an editor clipboard.
    void Copy() const;
    static const BezierSplineSerializable* CopiedBezier();

    /// Puts the two handles before (or after) an anchor on the straight line to the neighbouring anchor.
    void ResetBackControls(int index);
    void ResetForwardControls(int index);
    /// Places both handles of an anchor along the chord of its neighbours, `controlsDistance` from it. Meant for
    /// closed chains.
    void SmoothForwardControls(int index, float controlsDistance);
    bool IsControlBackAvailable(int index, int& controlIndex) const;
    bool IsControlForwardAvailable(int index, int& controlIndex) const;

    /// Fills the stored copies before writing, and rebuilds from them after reading.
    void Serialize();
    void Deserialize();

    static void Describe(TypeBuilder<BezierSplineSerializable>& type);

    Ref<Transform> parent;
    std::vector<Vector3> points; ///< 3n + 1 for n curves
    std::optional<std::vector<std::shared_ptr<Float3>>> pointsSerialized;
    std::vector<BezierControlPointMode> modes; ///< one per anchor
    std::vector<std::int32_t> density;         ///< points per curve; one entry, or one per curve
    /// How a walk spreads its points within a curve: one entry per `density` entry; a missing one is linear.
    std::vector<std::shared_ptr<holdvane::CustomEase>> easeType;
    std::vector<bool> reachCurveEnd; ///< whether a curve's walk ends on its last point
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    std::shared_ptr<Float3> positionSerialized;
    std::shared_ptr<Float4> rotationSerialized;
    std::int32_t smoothness = 20; ///< for editors
    bool useSpinCurve = false;
    std::shared_ptr<AnimationCurveData> spinCurveData;
    engine::Curve spinCurve; ///< 0..1 of a turn about the walking direction

private:
    Vector3 LocalToWorldPoint(const Vector3& local) const;
    /// The first point of the curve at t, and t within it.
    int SelectCurve(float t, float& local) const;
    void EnforceMode(int index);
    void Collapse(int index, int axis);

    bool loop = false;
    bool individualDensity = false;
};

/// Walks a spline at its density, giving a position and an orientation per point.
class SplineIterator {
public:
    explicit SplineIterator(std::shared_ptr<const BezierSplineSerializable> spline);

    /// The next point and its orientation as Euler angles in degrees (0..360); false with zeros when done.
    bool Iterate(Vector3& position, Vector3& direction);
    /// The last parameter visited, 0 to 1 over the whole spline.
    float Progress() const { return progress; }

    bool localValue = true;

private:
    void StartCurve(int curve, float share);

    std::shared_ptr<const BezierSplineSerializable> spline;
    int steps = 0;
    float stepDelta = 0;
    int currentStep = 0;
    int currentStepProgress = 0;
    int currentStepLimit = 0;
    std::function<float(float)> easer;
    float progress = 0;
};

} // namespace Velmoran
