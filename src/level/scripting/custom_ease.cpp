/*
 * Turns a stored ease choice into a callable that maps time to progress, and starts scripted
 * objects that come from a template. A CustomEase keeps its choice in type and curveData, and
 * GetEaser builds an engine curve from them when first needed. SetType keeps these in step, so a
 * change of kind should go through it rather than through the public field.
 */
#include "level/scripting/custom_ease.h"

#include "engine/core/log.h"
#include "engine/reflect/copy.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "level/scripting/custom_object.h"
#include "menus/widgets/auto.h"

namespace holdvane {

void CustomEase::SetType(CustomEaseType value) {
    if (value == type)
        return;
    if (value == CustomEaseType::Curve)
        curveData = Velmoran::AnimationCurveData(engine::Curve::EaseInOut(0, 0, 1, 1));
    else
        curveData.reset();
    // The cached curve was built from the old data. If it stayed, going from Curve to another kind
    // and back would still give the old shape.
    curve.reset();
    type = value;
}

std::shared_ptr<CustomEase> CustomEase::Clone() const {
    return std::make_shared<CustomEase>(engine::DeepCopy(*this));
}

std::function<float(float)> CustomEase::GetEaser() {
    const auto number = static_cast<std::int32_t>(type);
    // Numbers 1 to 18 are passed on unchanged as EaseType, so CubeIn becomes number 4 there.
    if (number >= 1 && number <= 18)
        return AutoEase::FromType(static_cast<EaseType>(number));
    if (type == CustomEaseType::Curve) {
        // Built once and then reused, so edits made directly to curveData after the first call do
        // not show. Without curveData the shape is a straight line from (0, 0) to (1, 1).
        if (!curve)
            curve = std::make_shared<engine::Curve>(curveData ? curveData->GetAnimationCurve()
                                                              : engine::Curve::Linear(0, 0, 1, 1));
        // The function holds its own shared pointer, so it keeps working after SetType drops the
        // cache or this object is gone.
        return [shape = curve](float time) { return shape->Evaluate(time); };
    }
    // Taken by Linear and by any number outside the enum.
    return AutoEase::Linear;
}

std::int32_t CustomEase::GetLegacyType() const {
    const auto number = static_cast<std::int32_t>(type);
    if (number >= 1 && number <= 18)
        return number;
    if (type == CustomEaseType::Curve)
        engine::LogError("ERROR: Legacy Ease Type called with Curve selected, returning Linear instead.");
    return 0;
}

void CustomObjectEnabler::OnCreate() {
    const auto custom = GetComponent<CustomObject>();
    if (!custom)
        return;
    // The stored lists are read before Initialize, so that it starts from them and not from an
    // object still unread.
    custom->SetEnabled(true);
    custom->LocalDeserialize();
    custom->Initialize();
}

void Describe(engine::TypeBuilder<CustomEaseType>& type) {
    type.Name("Holdvane.CustomEaseType");
    type.Value("Linear", CustomEaseType::Linear)
        .Value("QuadIn", CustomEaseType::QuadIn)
        .Value("QuadOut", CustomEaseType::QuadOut)
        .Value("QuadInOut", CustomEaseType::QuadInOut)
        .Value("CubeIn", CustomEaseType::CubeIn)
        .Value("CubeOut", CustomEaseType::CubeOut)
        .Value("CubeInOut", CustomEaseType::CubeInOut)
        .Value("BackIn", CustomEaseType::BackIn)
        .Value("BackOut", CustomEaseType::BackOut)
        .Value("BackInOut", CustomEaseType::BackInOut)
        .Value("ExpoIn", CustomEaseType::ExpoIn)
        .Value("ExpoOut", CustomEaseType::ExpoOut)
        .Value("ExpoInOut", CustomEaseType::ExpoInOut)
        .Value("SineIn", CustomEaseType::SineIn)
        .Value("SineOut", CustomEaseType::SineOut)
        .Value("SineInOut", CustomEaseType::SineInOut)
        .Value("ElasticIn", CustomEaseType::ElasticIn)
        .Value("ElasticOut", CustomEaseType::ElasticOut)
        .Value("ElasticInOut", CustomEaseType::ElasticInOut)
        .Value("Curve", CustomEaseType::Curve);
}

// The built curve is not registered, since GetEaser can make it again from curveData.
void CustomEase::Describe(engine::TypeBuilder<CustomEase>& type) {
    type.Name("Holdvane.CustomEase");
    type.Field("type", &CustomEase::type);
    type.Field("curveData", &CustomEase::curveData);
}

void CustomObjectEnabler::Describe(engine::TypeBuilder<CustomObjectEnabler>& type) {
    type.Name("Holdvane.CustomObjectEnabler");
    type.Base<engine::Component>();
}

void CustomDataSerializer::Describe(engine::TypeBuilder<CustomDataSerializer>& type) {
    type.Name("Holdvane.CustomDataSerializer");
    type.Base<engine::Component>();
}

} // namespace holdvane
