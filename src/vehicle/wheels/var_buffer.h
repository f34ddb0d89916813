#pragma once

#include "engine/math/vector.h"

#include <vector>

namespace holdvane {

/// A moving average over the last few values. A new window (or a changed size) starts from zeros, so the first
/// averages rise towards the input.
class VarBuffer {
public:
    /// The mean of the last `interpolation` values, this one included; the first call of a window returns `value`.
    float Average_Float(float value, int interpolation);
    float Average_Float(float value) { return Average_Float(value, _interpolation); }
    /// The same for vectors; the first call of a window returns zero.
    engine::Vector3 Average_Vector3(const engine::Vector3& value, int interpolation);
    engine::Vector3 Average_Vector3(const engine::Vector3& value) { return Average_Vector3(value, _interpolation); }

    int _interpolation = 3;

private:
    int m_frame = 0;
    std::vector<engine::Vector3> buffer_vec3;
    std::vector<float> buffer_float;
};

} // namespace holdvane
