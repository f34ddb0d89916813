#include "foundation/util/bezier_spline.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "foundation/util/pools.h"
#include "level/scripting/custom_ease.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Velmoran {

Vector3 Bezier::GetPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    t = engine::Clamp01(t);
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

Vector3 Bezier::GetPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    t = engine::Clamp01(t);
    const float u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

Vector3 Bezier::GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                   float t) {
    t = engine::Clamp01(t);
    const float u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

Vector3 Bezier::GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    return 2 * (1 - t) * (p1 - p0) + 2 * t * (p2 - p1);
}

void BezierSplineSerializable::Reset() {
    points = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
    density = {4};
    easeType = {std::make_shared<holdvane::CustomEase>()};
    reachCurveEnd = {true};
    position = Vector3(0);
    rotation = Quaternion(1, 0, 0, 0);
}

Vector3 BezierSplineSerializable::GetControlPoint(int index) const {
    return rotation * points.at(static_cast<std::size_t>(index)) + position;
}

void BezierSplineSerializable::SetControlPoint(int index, const Vector3& point) {
    const Vector3 own = engine::Inverse(rotation) * (point - position);
    const int length = ControlPointCount();
    auto at = [this](int i) -> Vector3& { return points.at(static_cast<std::size_t>(i)); };
    if (index % 3 == 0) {
        const Vector3 delta = own - at(index);
        if (!loop) {
            if (index > 0)
                at(index - 1) += delta;
            if (index + 1 < length)
                at(index + 1) += delta;
        } else if (index == 0) {
            at(1) += delta;
            at(length - 2) += delta;
            at(length - 1) = own;
        } else if (index == length - 1) {
            at(0) = own;
            at(1) += delta;
            at(index - 1) += delta;
        } else {
            at(index - 1) += delta;
            at(index + 1) += delta;
        }
    }
    at(index) = own;
    EnforceMode(index);
}

BezierControlPointMode BezierSplineSerializable::GetControlPointMode(int index) const {
    return modes.at(static_cast<std::size_t>((index + 1) / 3));
}

void BezierSplineSerializable::SetControlPointMode(int index, BezierControlPointMode mode) {
    const int m = (index + 1) / 3;
    modes.at(static_cast<std::size_t>(m)) = mode;
    if (loop) {
        if (m == 0)
            modes.back() = mode;
        else if (m == static_cast<int>(modes.size()) - 1)
            modes.front() = mode;
    }
    EnforceMode(index);
}

void BezierSplineSerializable::EnforceMode(int index) {
    const int m = (index + 1) / 3;
    const BezierControlPointMode mode = modes.at(static_cast<std::size_t>(m));
    if (mode == BezierControlPointMode::Free || (!loop && (m == 0 || m == static_cast<int>(modes.size()) - 1)))
        return;
    const int length = ControlPointCount();
    const int middle = 3 * m;
    const auto before = [&](int i) { return i < 0 ? length - 2 : i; };
    const auto after = [&](int i) { return i >= length ? 1 : i; };
    int fixed, enforced;
    if (index <= middle) {
        fixed = before(middle - 1);
        enforced = after(middle + 1);
    } else {
        fixed = after(middle + 1);
        enforced = before(middle - 1);
    }
    auto at = [this](int i) -> Vector3& { return points.at(static_cast<std::size_t>(i)); };
    Vector3 tangent = at(middle) - at(fixed);
    if (mode == BezierControlPointMode::Aligned)
        tangent = engine::Normalized(tangent) * engine::Distance(at(middle), at(enforced));
    at(enforced) = at(middle) + tangent;
}

void BezierSplineSerializable::SetLoop(bool value) {
    if (value == loop)
        return;
    loop = value;
    if (value) {
        modes.back() = modes.front();
        SetControlPoint(0, GetControlPoint(0));
    }
}

void BezierSplineSerializable::SetIndividualDensity(bool value) {
    if (value == individualDensity)
        return;
    individualDensity = value;
    if (value && modes.size() <= 2)
        return;
    const std::size_t entries = value ? static_cast<std::size_t>(CurveCount()) : 1;
    const std::int32_t firstDensity = density.at(0);
    const bool firstReach = reachCurveEnd.at(0);
    // The entries then share the first easing.
    const auto firstEase = easeType.empty() ? nullptr : easeType.front();
    density.assign(entries, firstDensity);
    easeType.assign(entries, firstEase);
    reachCurveEnd.assign(entries, firstReach);
}

Vector3 BezierSplineSerializable::LocalToWorldPoint(const Vector3& local) const {
    return parent ? parent->TransformPoint(local) : local;
}

int BezierSplineSerializable::SelectCurve(float t, float& local) const {
    if (t >= 1) {
        local = 1;
        return ControlPointCount() - 4;
    }
    const float s = engine::Clamp01(t) * static_cast<float>(CurveCount());
    const int curve = static_cast<int>(s);
    local = s - static_cast<float>(curve);
    return 3 * curve;
}

Vector3 BezierSplineSerializable::GetPoint(float t, bool localValue) const {
    float u;
    const auto i = static_cast<std::size_t>(SelectCurve(t, u));
    const Vector3 local =
        rotation * Bezier::GetPoint(points.at(i), points.at(i + 1), points.at(i + 2), points.at(i + 3), u) + position;
    return localValue ? local : LocalToWorldPoint(local);
}

Vector3 BezierSplineSerializable::GetVelocity(float t, bool localValue) const {
    float u;
    const auto i = static_cast<std::size_t>(SelectCurve(t, u));
    const Vector3 velocity =
        rotation * Bezier::GetFirstDerivative(points.at(i), points.at(i + 1), points.at(i + 2), points.at(i + 3), u);
    if (localValue || !parent)
        return velocity;
    return parent->TransformPoint(velocity) - parent->Position();
}

Vector3 BezierSplineSerializable::GetDirection(float t) const {
    return engine::Normalized(GetVelocity(t, false));
}

Vector3 BezierSplineSerializable::GetPointUnclamped(float t, bool localValue) const {
    if (t < 0)
        return GetPoint(0, localValue) - std::abs(t) * GetVelocity(0, localValue);
    if (t > 1)
        return GetPoint(1, localValue) + (t - 1) * GetVelocity(1, localValue);
    return GetPoint(t, localValue);
}

Vector3 BezierSplineSerializable::GetCenter(bool localValue) const {
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (int i = 0; i <= 20; ++i) {
        const Vector3 point = GetPoint(static_cast<float>(i) * 0.05f, localValue);
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    return (low + high) * 0.5f;
}

float BezierSplineSerializable::PositionToClosestSplinePoint(const Vector3& target, float precision) const {
    const int k = ControlPointCount() - 1;
    if (k < 3)
        return 0;
    const int n = k / 3;
    std::vector<std::pair<float, int>> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order.emplace_back(engine::Distance(target, GetControlPoint(i == 0 ? 0 : 3 * i + 1)), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const int c = k < 6 || loop ? 0 : -1;
    float best = std::numeric_limits<float>::max();
    float result = 0;
    const auto distanceAt = [&](float t) { return engine::Distance(GetPoint(t, false), target); };
    for (const auto& [distance, curve] : order) {
        const float t = static_cast<float>(curve) / static_cast<float>(n + c);
        if (const float d = distanceAt(t); d < best)
            result = t, best = d;
        float lower = engine::Clamp01(t - 1), upper = engine::Clamp01(t + 1);
        float stepUp = 1, stepDown = 1;
        for (int step = 0; step < 125; ++step) {
            const Vector3 direction = GetDirection(result);
            const Vector3 toPoint = GetPoint(result, false) - target;
            const float lengths = std::sqrt(engine::SquaredLength(direction) * engine::SquaredLength(toPoint));
            const float angle =
                lengths < 1e-15f
                    ? 0
                    : std::acos(engine::Clamp(engine::Dot(direction, toPoint) / lengths, -1, 1)) * 57.29578f;
            if (std::abs(angle - 90) <= precision)
                break;
            if (const float d = distanceAt(upper); d < best) {
                result = upper, best = d;
                stepDown *= 0.9f;
            } else {
                stepUp *= 0.9f;
                if (const float dl = distanceAt(lower); dl < best)
                    result = lower, best = dl;
                else
                    stepDown *= 0.9f;
            }
            upper = std::min(result + stepUp, 1.f);
            lower = std::max(result - stepDown, 0.f);
        }
    }
    return result;
}

void BezierSplineSerializable::AddCurve() {
    const Vector3 last = points.back();
    points.push_back(last + Vector3(10, 0, 0));
    points.push_back(last + Vector3(20, 0, 0));
    points.push_back(last + Vector3(30, 0, 0));
    modes.push_back(modes.back());
    EnforceMode(ControlPointCount() - 4);
    if (individualDensity) {
        density.push_back(density.back());
        const auto& lastEase = easeType.empty() ? nullptr : easeType.back();
        easeType.push_back(lastEase ? lastEase->Clone() : std::make_shared<holdvane::CustomEase>());
        const bool lastReach = reachCurveEnd.back();
        reachCurveEnd.push_back(lastReach);
    }
    if (loop) {
        points.back() = points.front();
        modes.back() = modes.front();
        EnforceMode(0);
    }
}

void BezierSplineSerializable::RemoveSegment(int index) {
    const int n = CurveCount();
    const int shift = index == 0 ? 0 : index == n ? 2 : 1;
    points = ArrayMod<Vector3>::RemoveFromArray(points, 3 * index - shift, 3);
    modes = ArrayMod<BezierControlPointMode>::RemoveFromArray(modes, index, 1);
    if (individualDensity) {
        const int entry = index == 0 ? 0 : index - shift + 1;
        density = ArrayMod<std::int32_t>::RemoveFromArray(density, entry, 1);
        if (static_cast<std::size_t>(entry) < easeType.size())
            easeType.erase(easeType.begin() + entry);
        reachCurveEnd.erase(reachCurveEnd.begin() + entry);
    }
}

void BezierSplineSerializable::Collapse(int index, int axis) {
    const float value = points.at(static_cast<std::size_t>(index))[axis];
    for (Vector3& point : points)
        point[axis] = value;
}
void BezierSplineSerializable::CollapseX(int index) {
    Collapse(index, 0);
}
void BezierSplineSerializable::CollapseY(int index) {
    Collapse(index, 1);
}
void BezierSplineSerializable::CollapseZ(int index) {
    Collapse(index, 2);
}

int BezierSplineSerializable::GetTotalDensity() const {
    return individualDensity ? std::accumulate(density.begin(), density.end(), 0) : density.at(0);
}

namespace {
std::unique_ptr<BezierSplineSerializable> copiedBezier;
}

void BezierSplineSerializable::Copy() const {
    copiedBezier = std::make_unique<BezierSplineSerializable>(*this);
}

const BezierSplineSerializable* BezierSplineSerializable::CopiedBezier() {
    return copiedBezier.get();
}

void BezierSplineSerializable::ResetBackControls(int index) {
    if (index == 0 && loop)
        index = ControlPointCount() - 1;
    Vector3 a = GetControlPoint(index - 3), b = GetControlPoint(index);
    SetControlPoint(index - 1, a + (b - a) * 0.6666667f);
    a = GetControlPoint(index - 3), b = GetControlPoint(index);
    SetControlPoint(index - 2, a + (b - a) * 0.33333334f);
}

void BezierSplineSerializable::ResetForwardControls(int index) {
    if (index == ControlPointCount() - 1 && loop)
        index = 0;
    Vector3 a = GetControlPoint(index + 3), b = GetControlPoint(index);
    SetControlPoint(index + 1, a + (b - a) * 0.6666667f);
    a = GetControlPoint(index + 3), b = GetControlPoint(index);
    SetControlPoint(index + 2, a + (b - a) * 0.33333334f);
}

void BezierSplineSerializable::SmoothForwardControls(int index, float controlsDistance) {
    if (!loop)
        engine::LogError("Smooth only works if loop is enabled.");
    const int length = ControlPointCount();
    int previous = 0, next = 0, back = 0, forward = 0;
    if (index == 0)
        previous = length - 4, next = 3, back = length - 2, forward = 1;
    else if (index > 2)
        previous = index - 3, next = index + 3, back = index - 1, forward = index + 1;
    const Vector3 forwardDirection = engine::Normalized(GetControlPoint(next) - GetControlPoint(previous));
    const Vector3 backDirection = engine::Normalized(GetControlPoint(previous) - GetControlPoint(next));
    const Vector3 anchor = GetControlPoint(index);
    SetControlPoint(back, anchor + backDirection * controlsDistance);
    SetControlPoint(forward, anchor + forwardDirection * controlsDistance);
}

bool BezierSplineSerializable::IsControlBackAvailable(int index, int& controlIndex) const {
    if (index != 0) {
        controlIndex = index - 1;
        return true;
    }
    if (loop) {
        controlIndex = ControlPointCount() - 2;
        return true;
    }
    controlIndex = -1;
    return false;
}

bool BezierSplineSerializable::IsControlForwardAvailable(int index, int& controlIndex) const {
    if (index != ControlPointCount() - 1) {
        controlIndex = index + 1;
        return true;
    }
    controlIndex = 1;
    return loop;
}

void BezierSplineSerializable::Serialize() {
    if (points.empty())
        return;
    pointsSerialized = Float3::Float3Array(points);
    positionSerialized = std::make_shared<Float3>(position);
    rotationSerialized = std::make_shared<Float4>(rotation);
}

void BezierSplineSerializable::Deserialize() {
    if (pointsSerialized) {
        points = Float3::Float3toVector3Array(*pointsSerialized);
        if (positionSerialized)
            position = positionSerialized->ToVector3();
        if (rotationSerialized)
            rotation = rotationSerialized->ToQuaternion();
        if (useSpinCurve && spinCurveData)
            spinCurve = spinCurveData->GetAnimationCurve();
    }
    pointsSerialized.reset();
}

void BezierSplineSerializable::Describe(TypeBuilder<BezierSplineSerializable>& type) {
    // The spline's own vectors and rotation are kept through their stored copies, which do not depend on how the
    // engine lays out its types.
    type.Field("pointsSerialized", &BezierSplineSerializable::pointsSerialized)
        .Field("modes", &BezierSplineSerializable::modes)
        .Field("density", &BezierSplineSerializable::density)
        .Field("easeType", &BezierSplineSerializable::easeType)
        .Field("reachCurveEnd", &BezierSplineSerializable::reachCurveEnd)
        .Field("loop", &BezierSplineSerializable::loop)
        .Field("individualDensity", &BezierSplineSerializable::individualDensity)
        .Field("positionSerialized", &BezierSplineSerializable::positionSerialized)
        .Field("rotationSerialized", &BezierSplineSerializable::rotationSerialized)
        .Field("smoothness", &BezierSplineSerializable::smoothness)
        .Field("useSpinCurve", &BezierSplineSerializable::useSpinCurve)
        .Field("spinCurveData", &BezierSplineSerializable::spinCurveData);
    type.BeforeWrite(&BezierSplineSerializable::Serialize);
    type.AfterRead(&BezierSplineSerializable::Deserialize);
}

SplineIterator::SplineIterator(std::shared_ptr<const BezierSplineSerializable> source) : spline(std::move(source)) {
    if (!spline->IndividualDensity()) {
        if (spline->density.at(0) < 1)
            return;
        steps = 1;
        StartCurve(0, 1);
        return;
    }
    const int curves = spline->ControlPointCount() < 4 ? 0 : spline->CurveCount();
    for (int curve = 0; curve < curves; ++curve)
        if (spline->density.at(static_cast<std::size_t>(curve)) >= 1) {
            steps = curves;
            StartCurve(curve, 1.f / static_cast<float>(curves));
            return;
        }
}

void SplineIterator::StartCurve(int curve, float share) {
    const auto entry = static_cast<std::size_t>(curve);
    const int d = spline->density.at(entry);
    const bool reachEnd = spline->reachCurveEnd.at(entry);
    currentStep = curve;
    stepDelta = share / static_cast<float>(d > 1 && reachEnd ? d - 1 : d);
    currentStepLimit = d;
    currentStepProgress = 0;
    const auto& ease = entry < spline->easeType.size() ? spline->easeType[entry] : nullptr;
    if (ease)
        easer = ease->GetEaser();
    else
        easer = [](float t) { return t; };
}

bool SplineIterator::Iterate(Vector3& position, Vector3& direction) {
    if (currentStep == steps) {
        position = direction = Vector3(0);
        return false;
    }
    const auto stepCount = static_cast<float>(steps);
    const float e = easer(stepDelta * static_cast<float>(currentStepProgress) * stepCount);
    progress = static_cast<float>(currentStep) / stepCount + e / stepCount;
    position = spline->GetPointUnclamped(progress, localValue);

    const Vector3 forward = spline->GetDirection(progress);
    Quaternion orientation = engine::LookRotation(forward);
    if (spline->useSpinCurve) {
        const float angle = std::fmod(spline->spinCurve.Evaluate(progress) * 360 + 90, 360.f);
        const Vector3 up = engine::AngleAxis(angle, forward) * (orientation * Vector3(1, 0, 0));
        orientation = engine::LookRotation(forward, up);
    }
    direction = engine::ToEuler(orientation);

    if (++currentStepProgress >= currentStepLimit) {
        bool moved = false;
        if (spline->IndividualDensity())
            for (int curve = currentStep + 1; curve < steps; ++curve)
                if (spline->density.at(static_cast<std::size_t>(curve)) > 0) {
                    StartCurve(curve, 1.f / stepCount);
                    moved = true;
                    break;
                }
        if (!moved)
            steps = currentStep = 0;
    }
    return true;
}

} // namespace Velmoran
