/*
 * Holds the working parts of several small value types: choosing a comparison, blending a
 * rotation, randomizing an amount, measuring how different two colours look, and finding a
 * triangle's normal. These groups do not call one another. Randomizing runs from a draw through an
 * optional curve into a range, and the result then scales or shifts a value. Colours are converted
 * to Lab first and compared afterwards.
 */
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/animation_curve_data.h"
#include "foundation/util/cielab.h"
#include "foundation/util/compare_operators.h"
#include "foundation/util/triangle_test.h"
#include "foundation/util/unclamped_eulers.h"
#include "foundation/util/value_randomizer.h"
#include "progression/loot/custom_random.h"

#include <cmath>

namespace Velmoran {

// None, and a number outside the enumeration, leave the switch for the final return, so the result
// is never a null pointer.
CompareOperators::Comparer CompareOperators::FromType(CompareOperatorType type) {
    switch (type) {
    case CompareOperatorType::Equal: return &Equal;
    case CompareOperatorType::NotEqual: return &NotEqual;
    case CompareOperatorType::Greater: return &Greater;
    case CompareOperatorType::GreaterEqual: return &GreaterEqual;
    case CompareOperatorType::Less: return &Less;
    case CompareOperatorType::LessEqual: return &LessEqual;
    case CompareOperatorType::None: break;
    }
    return &None;
}

void Describe(TypeBuilder<CompareOperatorType>& type) {
    type.Name("Velmoran.CompareOperatorType");
    type.Value("None", CompareOperatorType::None)
        .Value("Equal", CompareOperatorType::Equal)
        .Value("NotEqual", CompareOperatorType::NotEqual)
        .Value("Greater", CompareOperatorType::Greater)
        .Value("GreaterEqual", CompareOperatorType::GreaterEqual)
        .Value("Less", CompareOperatorType::Less)
        .Value("LessEqual", CompareOperatorType::LessEqual);
}

// The end angles are turns relative to start, not a target orientation. Scaling the angles
// themselves keeps turns beyond half a circle: two full turns at fraction 0.5 make one full turn.
// The factors must stay in x, y, z order, because quaternion products do not commute.
Quaternion UnclampedEulers::Lerp(const Quaternion& start, const UnclampedEulers& end, float fraction) {
    const Vector3& angles = end.angles;
    return start * engine::AngleAxis(angles.x * fraction, right) * engine::AngleAxis(angles.y * fraction, up) *
           engine::AngleAxis(angles.z * fraction, forward);
}

void UnclampedEulers::Describe(TypeBuilder<UnclampedEulers>& type) {
    type.Field("angles", &UnclampedEulers::angles);
}

float ValueRandomizer::GetRandomizedValue(engine::Random* random) {
    // The curve is fetched at the first draw that needs it and then kept, so a later change of
    // distribution has no effect while curve is set.
    if (distribution && !curve)
        curve = distribution->GetAnimationCurve();
    // Without a generator the draw advances the gameplay stream, which shifts what its next user
    // gets.
    engine::Random& source = random ? *random : holdvane::CustomRandom::GameplayStream();
    // The engine's draw includes 1; the amount's range excludes it.
    float r = source.Value();
    if (r >= 1)
        r = std::nextafter(1.f, 0.f);
    // The curve's result is not clamped: 1.2 with min 10 and max 20 gives 22.
    const float v = curve ? curve->Evaluate(r) : r;
    return min + (max - min) * v;
}

float ValueRandomizer::RandomizeValue(float value, engine::Random* random) {
    const float amount = GetRandomizedValue(random);
    return type == AmountRandomizerType::Multiplicative ? value * amount : value + amount;
}

// The amount becomes an integer before it is applied, so a multiplicative amount acts as a whole
// factor. Results that overflow wrap around.
int ValueRandomizer::RandomizeValue(int value, engine::Random* random) {
    const int amount = engine::ToInt(GetRandomizedValue(random));
    return type == AmountRandomizerType::Multiplicative ? engine::WrappingMultiply(value, amount)
                                                        : engine::WrappingAdd(value, amount);
}

// The curve is not registered, since it is derived from distribution on demand.
void ValueRandomizer::Describe(TypeBuilder<ValueRandomizer>& type) {
    type.Field("min", &ValueRandomizer::min)
        .Field("max", &ValueRandomizer::max)
        .Field("distribution", &ValueRandomizer::distribution)
        .Field("type", &ValueRandomizer::type);
}

namespace {

// Undoes the sRGB transfer curve for a channel in 0 to 1 and scales it to 0 to 100: 0.5 gives
// about 21.4.
float LinearChannel(float c) {
    c = c > 0.04045f ? std::pow((c + 0.055f) / 1.055f, 2.4f) : c / 12.92f;
    return c * 100;
}

// A cube root, replaced near zero by a straight line. The line's offset is 16/116, which makes L
// come out as 0 for black.
float LabCurve(float t) {
    return t > 0.008856f ? std::pow(t, 0.33333334f) : 7.787f * t + 0.13793103f;
}

} // namespace

CCielab::CCielab(const Color& color) {
    const float r = LinearChannel(color.r), g = LinearChannel(color.g), bl = LinearChannel(color.b);
    // The divisors are the D65 white point, so white gives x, y and z of about 1, hence L near 100
    // and a and b near 0.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * bl) / 95.047f;
    const float y = (0.2126f * r + 0.7152f * g + 0.0722f * bl) / 100;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * bl) / 108.883f;
    L = 116 * LabCurve(y) - 16;
    a = 500 * (LabCurve(x) - LabCurve(y));
    b = 200 * (LabCurve(y) - LabCurve(z));
}

float CCielab::deltaE(const CCielab& other) const {
    const float dL = other.L - L;
    const float c1 = std::sqrt(a * a + b * b);
    const float c2 = std::sqrt(other.a * other.a + other.b * other.b);
    const float dC = c2 - c1;
    const float dE =
        std::sqrt((L - other.L) * (L - other.L) + (a - other.a) * (a - other.a) + (b - other.b) * (b - other.b));
    // Hue is what remains of the total distance after lightness and chroma. With equal L, (10, 0)
    // against (0, 10) has dC 0 and dH 14.14, which the weighting below turns into about 12.3.
    const float dH = std::sqrt(dE) > std::sqrt(std::abs(dL)) + std::sqrt(std::abs(dC))
                         ? std::sqrt(std::max(dE * dE - dL * dL - dC * dC, 0.f))
                         : 0.f;
    // The weights use this colour's chroma alone, so the measure is not symmetric: grey against a
    // = 100 gives 100, the reverse about 18.2.
    const float chroma = dC / (1 + 0.045f * c1), hue = dH / (1 + 0.015f * c1);
    return std::sqrt(dL * dL + chroma * chroma + hue * hue);
}

// The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping two
// corners flips it.
Vector3 TriangleTest::Normal() const {
    return engine::Normalized(engine::Cross(p2 - p1, p3 - p1));
}

void TriangleTest::OnEnable() {
    const Vector3 normal = Normal();
    engine::LogError("{} {} {}", normal.x, normal.y, normal.z);
}

void TriangleTest::Describe(TypeBuilder<TriangleTest>& type) {
    type.Base<Component>();
    type.Field("p1", &TriangleTest::p1).Field("p2", &TriangleTest::p2).Field("p3", &TriangleTest::p3);
}

} // namespace Velmoran
