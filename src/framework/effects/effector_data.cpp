/*
 * Gives each effector record its type identity, its reflected fields and the values derived from
 * its slots. The constructors of the concrete kinds store the record type's own registered name,
 * while `InstanceType` answers the matching effector component type. The kinds add no data
 * members, so the base's copy and field registration serve them all. The scale and slide records
 * further turn their raw slots into vectors.
 */
#include "framework/effects/effector_data.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effectors.h"

#include <cmath>

namespace Velmoran::Effects::Internal {

const engine::TypeInfo& EffectorData::InstanceType() const {
    return engine::TypeOf<Effector>();
}

// Takes over `instanceTypeClass` too, so the record then names the type of `other`, whatever its
// own C++ type is. The fields are listed by hand: a new one must be added here and in `Describe`.
void EffectorData::InitializeWithData(const EffectorData& other) {
    instanceTypeClass = other.instanceTypeClass;
    overrideAnimationCurve = other.overrideAnimationCurve;
    spanStart = other.spanStart;
    spanEnd = other.spanEnd;
    heightInStandardLines = other.heightInStandardLines;
    isInitialized = other.isInitialized;
    // Rebuilt from a new vector of keys, so only the keys come across.
    animationCurve = engine::Curve(
        std::vector<engine::Keyframe>(other.animationCurve.Keys().begin(), other.animationCurve.Keys().end()));
    floatValues = other.floatValues;
    intValues = other.intValues;
    vectorValues = other.vectorValues;
    stringValues = other.stringValues;
    objectValues = other.objectValues;
}

void EffectorData::Describe(engine::TypeBuilder<EffectorData>& type) {
    type.Field("instanceTypeClass", &EffectorData::instanceTypeClass);
    type.Field("overrideAnimationCurve", &EffectorData::overrideAnimationCurve);
    type.Field("spanStart", &EffectorData::spanStart);
    type.Field("spanEnd", &EffectorData::spanEnd);
    type.Field("heightInStandardLines", &EffectorData::heightInStandardLines);
    type.Field("isInitialized", &EffectorData::isInitialized);
    type.Field("animationCurve", &EffectorData::animationCurve);
    type.Field("floatValues", &EffectorData::floatValues);
    type.Field("intValues", &EffectorData::intValues);
    type.Field("vectorValues", &EffectorData::vectorValues);
    type.Field("stringValues", &EffectorData::stringValues);
    type.Field("objectValues", &EffectorData::objectValues);
}

// Each kind names itself, so that a record made from data knows which record type to become.
#define HOLDVANE_EFFECTOR_RECORD(Record, Parent, EffectorType)                                                         \
    Record::Record() {                                                                                                 \
        instanceTypeClass = engine::TypeOf<Record>().name;                                                             \
    }                                                                                                                  \
    const engine::TypeInfo& Record::InstanceType() const {                                                             \
        return engine::TypeOf<EffectorType>();                                                                         \
    }                                                                                                                  \
    void Record::Describe(engine::TypeBuilder<Record>& type) {                                                         \
        type.Base<Parent>();                                                                                           \
    }

// The second argument must be the record's C++ base, as it is registered as its reflected base.
// Base constructors run first: a dissolve record is briefly named `AlphaEffectorData` before its
// own constructor body overwrites that.
HOLDVANE_EFFECTOR_RECORD(AlphaEffectorData, EffectorData, AlphaEffector)
HOLDVANE_EFFECTOR_RECORD(UIEffectDissolveEffectorData, AlphaEffectorData, UIEffectDissolveEffector)
HOLDVANE_EFFECTOR_RECORD(UIEffectShinyEffectorData, AlphaEffectorData, UIEffectShinyEffector)
HOLDVANE_EFFECTOR_RECORD(UIEffectTransitionEffectorData, AlphaEffectorData, UIEffectTransitionEffector)
HOLDVANE_EFFECTOR_RECORD(PlayParticleEffectorData, EffectorData, PlayParticleEffector)
HOLDVANE_EFFECTOR_RECORD(PlaySoundEffectorData, EffectorData, PlaySoundEffector)
HOLDVANE_EFFECTOR_RECORD(RotateEffectorData, EffectorData, RotateEffector)
HOLDVANE_EFFECTOR_RECORD(ScaleEffectorData, EffectorData, ScaleEffector)
HOLDVANE_EFFECTOR_RECORD(ShakeEffectorData, EffectorData, ShakeEffector)
HOLDVANE_EFFECTOR_RECORD(SlideEffectorData, EffectorData, SlideEffector)

#undef HOLDVANE_EFFECTOR_RECORD

void ScaleEffectorData::PadRelativeScale() {
    // Only ever grows the list: {1} becomes {1, 0}, keeping the unified choice and leaving
    // relative scale off, while an empty list becomes {0, 0}.
    while (intValues.size() < 2)
        intValues.push_back(0);
}

// Not const, because reading may lengthen `intValues`.
bool ScaleEffectorData::UseRelativeScale() {
    PadRelativeScale();
    return intValues[1] != 0;
}

void ScaleEffectorData::SetUseRelativeScale(bool value) {
    PadRelativeScale();
    intValues[1] = value ? 1 : 0;
}

// Reads only the slots of the chosen form, so the other form's may be absent. A unified 0.5 gives
// (0.5, 0.5, 0.5).
engine::Vector3 ScaleEffectorData::ReflectedFrom() const {
    return UseUnifiedScale() ? engine::Vector3{1, 1, 1} * UnifiedFrom() : CustomFrom();
}

engine::Vector3 ScaleEffectorData::ReflectedTo() const {
    return UseUnifiedScale() ? engine::Vector3{1, 1, 1} * UnifiedTo() : CustomTo();
}

engine::Vector3 SlideEffectorData::ReflectedDirection() const {
    // Slot 0 holds the enumerator's number, from `Top` as 0 to `Custom` as 8, so reordering the
    // enumeration would change what existing records mean. A number that matches no case also goes
    // on to the custom vector.
    switch (Direction()) {
    case SlideDirection::Top: return {0, 1, 0};
    case SlideDirection::TopRight: return {1, 1, 0};
    case SlideDirection::Right: return {1, 0, 0};
    case SlideDirection::BottomRight: return {1, -1, 0};
    case SlideDirection::Bottom: return {0, -1, 0};
    case SlideDirection::BottomLeft: return {-1, -1, 0};
    case SlideDirection::Left: return {-1, 0, 0};
    case SlideDirection::TopLeft: return {-1, 1, 0};
    case SlideDirection::Custom: break;
    }
    // Read only past the switch, so a named direction needs no second vector slot.
    const engine::Vector3 custom = CustomDirectionVector();
    const float length = engine::Length(custom);
    // The length test comes before the division, so a zero vector never divides by zero. For
    // example, (3, 4, 0) has length 5 and gives (0.6, 0.8, 0).
    return length <= 1e-5f ? engine::Vector3{} : custom * (1 / length);
}

} // namespace Velmoran::Effects::Internal
