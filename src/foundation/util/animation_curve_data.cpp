#include "foundation/util/animation_curve_data.h"

#include "engine/reflect/type_builder.h"

namespace Velmoran {

namespace {

constexpr std::int32_t loopMode = 2, pingPongMode = 4, clampMode = 8;

engine::CurveWrap WrapOf(std::int32_t mode) {
    switch (mode) {
    case loopMode: return engine::CurveWrap::Loop;
    case pingPongMode: return engine::CurveWrap::PingPong;
    default: return engine::CurveWrap::Clamp;
    }
}

std::int32_t ModeOf(engine::CurveWrap wrap) {
    switch (wrap) {
    case engine::CurveWrap::Loop: return loopMode;
    case engine::CurveWrap::PingPong: return pingPongMode;
    case engine::CurveWrap::Clamp: break;
    }
    return clampMode;
}

} // namespace

void AnimationCurveData::UpdateData(const engine::Curve& curve) {
    frames.clear();
    for (const engine::Keyframe& key : curve.Keys())
        frames.push_back(std::make_shared<Float4>(key));
    preWrap = ModeOf(curve.before);
    postWrap = ModeOf(curve.after);
}

void AnimationCurveData::UpdateData(const AnimationCurveData& data) {
    frames = data.frames;
    preWrap = data.preWrap;
    postWrap = data.postWrap;
}

engine::Curve AnimationCurveData::GetAnimationCurve() const {
    std::vector<engine::Keyframe> keys;
    for (const auto& frame : frames)
        if (frame)
            keys.push_back(frame->ToKeyframe());
    engine::Curve curve = keys.empty() ? engine::Curve::Linear(0, 0, 1, 1) : engine::Curve(std::move(keys));
    curve.before = WrapOf(preWrap);
    curve.after = WrapOf(postWrap);
    return curve;
}

void AnimationCurveData::Describe(TypeBuilder<AnimationCurveData>& type) {
    type.Field("frames", &AnimationCurveData::frames)
        .Field("preWrap", &AnimationCurveData::preWrap)
        .Field("postWrap", &AnimationCurveData::postWrap);
}

} // namespace Velmoran
