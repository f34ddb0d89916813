#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <vector>

namespace holdvane {

/// A window of the latest samples of a value and their mean. Each call adds one sample and drops at most one old
/// one, so the window holds up to `limit` + 1 samples.
template <class T>
class SmoothValue {
public:
    explicit SmoothValue(std::int32_t limit) : limit(limit) { values.reserve(static_cast<std::size_t>(limit) + 1); }

    /// Adds `currentValue` (after emptying the window with `forceClear`) and returns the new mean.
    T CalculateSmoothValue(const T& currentValue, bool forceClear) {
        if (forceClear)
            values.clear();
        if (static_cast<std::int32_t>(values.size()) > limit)
            values.erase(values.begin());
        values.push_back(currentValue);
        return GetSmoothValue();
    }
    /// The mean of the samples held; the last mean when there are none.
    virtual T GetSmoothValue() = 0;

    std::int32_t limit;
    std::vector<T> values;
    T currentSmooth{};

protected:
    ~SmoothValue() = default;
};

/// Component by component.
class SmoothVector3 final : public SmoothValue<engine::Vector3> {
public:
    using SmoothValue::SmoothValue;
    engine::Vector3 GetSmoothValue() override;
};

/// Each sample's Euler angles (0 to 360 degrees) averaged one by one, with no wrap-around: 350 and 10 give 180.
class SmoothQuaternion final : public SmoothValue<engine::Quaternion> {
public:
    explicit SmoothQuaternion(std::int32_t limit) : SmoothValue(limit) {
        currentSmooth = engine::Quaternion(1, 0, 0, 0);
    }
    engine::Quaternion GetSmoothValue() override;
};

} // namespace holdvane
