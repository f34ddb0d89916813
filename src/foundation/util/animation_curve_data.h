#pragma once

#include "engine/math/curve.h"
#include "foundation/util/vector_records.h"

#include <memory>
#include <vector>

namespace Velmoran {

/// The stored form of an engine curve: one record per key (time, value, in-tangent, out-tangent) and the two wrap
/// modes as numbers: 2 loops, 4 runs back and forth, anything else holds the end's value.
struct AnimationCurveData {
    std::vector<std::shared_ptr<Float4>> frames;
    std::int32_t preWrap = 0;
    std::int32_t postWrap = 0;

    AnimationCurveData() = default;
    explicit AnimationCurveData(const engine::Curve& curve) { UpdateData(curve); }

    void UpdateData(const engine::Curve& curve);
    /// Shares the other's key records rather than copying them.
    void UpdateData(const AnimationCurveData& data);
    /// Without keys, the straight line from (0, 0) to (1, 1).
    engine::Curve GetAnimationCurve() const;

    static void Describe(TypeBuilder<AnimationCurveData>& type);
};

} // namespace Velmoran
