#include "engine/engine_types.h"
#include "engine/math/bounds.h"
#include "engine/math/curve.h"
#include "engine/math/date_time.h"
#include "engine/math/gradient.h"
#include "engine/reflect/type_builder.h"

namespace engine {

// Content writes these as records of their fields, for example
//   a curve:    {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1}], "after": "Loop"}
//   a gradient: {"colorKeys": [{"color": "#ff0000", "time": 0}], "alphaKeys": [{"alpha": 0.5, "time": 1}]}
// Keys may come in any order: reading sorts them.

void Bounds::Describe(TypeBuilder<Bounds>& type) {
    type.Field("center", &Bounds::center).Field("extents", &Bounds::extents);
}

void Keyframe::Describe(TypeBuilder<Keyframe>& type) {
    type.Field("time", &Keyframe::time).Field("value", &Keyframe::value);
    type.Field("inTangent", &Keyframe::inTangent).Field("outTangent", &Keyframe::outTangent);
}

void Curve::Describe(TypeBuilder<Curve>& type) {
    type.Field("keys", &Curve::keys).Field("before", &Curve::before).Field("after", &Curve::after);
    type.AfterRead(&Curve::SortKeys);
}

void Gradient::Describe(TypeBuilder<Gradient>& type) {
    type.Field("colorKeys", &Gradient::colorKeys).Field("alphaKeys", &Gradient::alphaKeys);
    type.Field("mode", &Gradient::mode);
    type.AfterRead(&Gradient::SortKeys);
}

void Gradient::ColorKey::Describe(TypeBuilder<ColorKey>& type) {
    type.Field("color", &ColorKey::color).Field("time", &ColorKey::time);
}

void Gradient::AlphaKey::Describe(TypeBuilder<AlphaKey>& type) {
    type.Field("alpha", &AlphaKey::alpha).Field("time", &AlphaKey::time);
}

void TimeSpan::Describe(TypeBuilder<TimeSpan>& type) {
    type.Field("ticks", &TimeSpan::ticks);
}

void DateTime::Describe(TypeBuilder<DateTime>& type) {
    type.Field("ticks", &DateTime::ticks).Field("kind", &DateTime::kind);
    type.AfterRead(&DateTime::CheckRead);
}

void RegisterMathTypes() {
    TypeRegistry::Add<Color, Color32, Bounds, Keyframe, Curve, Gradient, TimeSpan, DateTime>();
}

} // namespace engine
