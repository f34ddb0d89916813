/*
 * Checks that the math types can be found by name and filled in through reflection. Writing
 * through a field pointer skips the checks and sorting that the types' own functions do, so each
 * type has a finishing step that must run after its fields are written. The cases write raw
 * values, call that step and then use the object normally.
 */
#include "engine/engine_types.h"
#include "engine/math/curve.h"
#include "engine/math/date_time.h"
#include "engine/math/gradient.h"
#include "engine/reflect/type_builder.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MathTypes, DataCanNameCurvesAndGradients) {
    RegisterMathTypes();
    for (const char* name : {"Curve", "Gradient", "Bounds", "Keyframe", "Color", "DateTime", "TimeSpan"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
}

TEST(MathTypes, ReadingACurveSortsItsKeys) {
    const TypeInfo& type = TypeOf<Curve>();
    Curve curve;
    auto* keys = static_cast<std::vector<Keyframe>*>(type.FindField("keys", &curve).value);
    ASSERT_NE(keys, nullptr);
    *keys = {{1, 10, 0, 0}, {0, 0, 0, 0}};
    *static_cast<CurveWrap*>(type.FindField("after", &curve).value) = CurveWrap::PingPong;
    type.FinishReading(&curve);
    EXPECT_EQ(curve.Keys().front().time, 0);
    // Time 1.5 is reflected to 0.5, and with flat tangents the curve is halfway between 0 and 10
    // there.
    EXPECT_NEAR(curve.Evaluate(1.5f), 5, 1e-4f);

    const TypeInfo& gradientType = TypeOf<Gradient>();
    Gradient gradient;
    auto* colors = static_cast<std::vector<Gradient::ColorKey>*>(gradientType.FindField("colorKeys", &gradient).value);
    ASSERT_NE(colors, nullptr);
    *colors = {{Color::blue, 1}, {Color::red, 0}};
    gradientType.FinishReading(&gradient);
    EXPECT_EQ(gradient.Evaluate(0), Color::red);
}

TEST(MathTypes, ReadingADateRefusesTicksOutsideTheCalendar) {
    const TypeInfo& type = TypeOf<DateTime>();
    DateTime time;
    *static_cast<std::int64_t*>(type.FindField("ticks", &time).value) = DateTime(2024, 5, 6).Ticks();
    EXPECT_NO_THROW(type.FinishReading(&time));
    EXPECT_EQ(time, DateTime(2024, 5, 6));
    *static_cast<std::int64_t*>(type.FindField("ticks", &time).value) = -5;
    EXPECT_THROW(type.FinishReading(&time), std::out_of_range);
}

} // namespace
} // namespace engine
