/*
 * Builds the ready-made steps that complex values run their number or vector through. Each plain
 * factory captures its operand in a lambda and passes it to the pool's `Make`, which takes a spare
 * modifier or creates one and overwrites both its function and its ID. The cumulative factories
 * bypass the pool, because the function of such a modifier reads the total stored in that same
 * object.
 */
#include "foundation/properties/value_modifier.h"

#include "engine/math/scalar.h"
#include "foundation/properties/complex_value.h"

#include <limits>

namespace Velmoran {

// Adding 1 to 2147483647 gives -2147483648.
std::shared_ptr<IntModifier> IntModifier::AdditiveModifier(std::int32_t value, std::string id) {
    return Make([value](std::int32_t x) { return engine::WrappingAdd(x, value); }, std::move(id));
}

std::shared_ptr<IntModifier> IntModifier::MultiplicativeModifier(std::int32_t value, std::string id) {
    return Make([value](std::int32_t x) { return engine::WrappingMultiply(x, value); }, std::move(id));
}

std::shared_ptr<IntModifier> IntModifier::DivisiveModifier(std::int32_t value, std::string id) {
    return Make(
        [value](std::int32_t x) -> std::int32_t {
            // Must come before the division, which is undefined for a zero divisor.
            if (value == 0)
                return 0;
            // The one quotient that does not fit wraps around to itself.
            if (value == -1)
                return engine::WrappingSubtract(std::int32_t{0}, x);
            // -7 divided by 2 gives -3.
            return x / value;
        },
        std::move(id));
}

// The total is reachable only by casting back to `CumulativeIntModifier`, as the return type hides
// it.
std::shared_ptr<IntModifier> IntModifier::CumulativeModifier(std::int32_t value, std::string id) {
    auto modifier = std::make_shared<CumulativeIntModifier>();
    modifier->Set(value);
    modifier->SetID(std::move(id));
    return modifier;
}

// An empty `mod` makes a step that returns its input unchanged.
std::shared_ptr<IntModifier> IntModifier::CustomModifier(Function mod, std::string id) {
    return Make(std::move(mod), std::move(id));
}

std::shared_ptr<IntModifier> IntModifier::CustomModifier(std::shared_ptr<ComplexInt> mod, std::string id) {
    // Reads `mod` on each `Modify`, so it must not be null. The lambda shares ownership, and
    // recycling clears only the ID, so a pooled modifier keeps `mod` alive until its function is
    // replaced.
    return Make([mod](std::int32_t x) { return engine::WrappingAdd(x, mod->GetValue(false)); }, std::move(id));
}

std::shared_ptr<FloatModifier> FloatModifier::AdditiveModifier(float value, std::string id) {
    return Make([value](float x) { return value + x; }, std::move(id));
}

std::shared_ptr<FloatModifier> FloatModifier::MultiplicativeModifier(float value, std::string id) {
    return Make([value](float x) { return value * x; }, std::move(id));
}

// Returns the derived type, so callers can change and watch the total without a cast.
std::shared_ptr<CumulativeFloatModifier> FloatModifier::CumulativeModifier(float value, std::string id) {
    auto modifier = std::make_shared<CumulativeFloatModifier>();
    modifier->Set(value);
    modifier->SetID(std::move(id));
    return modifier;
}

std::shared_ptr<FloatModifier> FloatModifier::CustomModifier(Function mod, std::string id) {
    return Make(std::move(mod), std::move(id));
}

std::shared_ptr<Float3Modifier> Float3Modifier::AdditiveModifier(engine::Vector3 value, std::string id) {
    return Make([value](engine::Vector3 x) { return x + value; }, std::move(id));
}

std::shared_ptr<Float3Modifier> Float3Modifier::MultiplicativeModifier(engine::Vector3 value, std::string id) {
    return Make([value](engine::Vector3 x) { return x * value; }, std::move(id));
}

std::shared_ptr<Float3Modifier> Float3Modifier::DivisiveModifier(engine::Vector3 value, std::string id) {
    return Make([value](engine::Vector3 x) { return x / value; }, std::move(id));
}

// As with the integer one, the total is hidden behind the base type.
std::shared_ptr<Float3Modifier> Float3Modifier::CumulativeModifier(engine::Vector3 value, std::string id) {
    auto modifier = std::make_shared<CumulativeFloat3Modifier>();
    modifier->Set(value);
    modifier->SetID(std::move(id));
    return modifier;
}

std::shared_ptr<Float3Modifier> Float3Modifier::CustomModifier(Function mod, std::string id) {
    return Make(std::move(mod), std::move(id));
}

} // namespace Velmoran
