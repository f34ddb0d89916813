/*
 * Computes the means for the two sample windows; `CalculateSmoothValue` calls these after it has
 * updated the window, and the result is kept in `currentSmooth`.
 */
#include "multiplayer/smooth_value.h"

namespace holdvane {

engine::Vector3 SmoothVector3::GetSmoothValue() {
    // Dividing by a size of zero is avoided here: an empty window returns the stored mean.
    if (values.empty())
        return currentSmooth;
    engine::Vector3 sum(0);
    for (const engine::Vector3& value : values)
        sum += value;
    currentSmooth = sum / static_cast<float>(values.size());
    return currentSmooth;
}

engine::Quaternion SmoothQuaternion::GetSmoothValue() {
    if (values.empty())
        return currentSmooth;
    engine::Vector3 sum(0);
    for (const engine::Quaternion& value : values)
        sum += engine::ToEuler(value);
    currentSmooth = engine::FromEuler(sum / static_cast<float>(values.size()));
    return currentSmooth;
}

} // namespace holdvane
