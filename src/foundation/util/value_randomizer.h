#pragma once

#include "engine/math/curve.h"
#include "framework/namespaces.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class Random;
}

namespace Velmoran {

struct AnimationCurveData;

enum class AmountRandomizerType : std::int32_t {
    Additive = 0,
    Multiplicative = 1,
};

/// A random amount between `min` and `max`, spread as `distribution` says (a curve from 0..1 to 0..1; evenly
/// without one), that is added to or multiplies a value.
struct ValueRandomizer {
    float min = 0;
    float max = 0;
    std::shared_ptr<AnimationCurveData> distribution;
    AmountRandomizerType type = AmountRandomizerType::Additive;

    /// Draws from `random`, or from the gameplay stream without one.
    float GetRandomizedValue(engine::Random* random = nullptr);
    float RandomizeValue(float value, engine::Random* random = nullptr);
    /// The random amount is cut to a whole number first.
    int RandomizeValue(int value, engine::Random* random = nullptr);

    static void Describe(TypeBuilder<ValueRandomizer>& type);

private:
    std::optional<engine::Curve> curve; ///< built from `distribution` on first use
};

} // namespace Velmoran
