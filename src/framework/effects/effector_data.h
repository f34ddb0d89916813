#pragma once

#include "engine/core/ref.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"

#include <string>
#include <vector>

namespace engine {
class SceneObject;
struct TypeInfo;
template <class T>
class TypeBuilder;
} // namespace engine

namespace Velmoran::Effects::Internal {

/// The authored record of one effector. Every kind stores its values in the same typed lists, so that one list of
/// records can hold any kind; the kinds below only name the slots. A getter of a slot that the record lacks throws
/// `std::out_of_range`, which the effect hands to its exception handling. Value lists have no defaults.
struct EffectorData {
    EffectorData() = default;
    EffectorData(const EffectorData&) = default;
    EffectorData& operator=(const EffectorData&) = default;
    virtual ~EffectorData() = default;

    /// The effector component type that the record belongs to; the base record answers `Effector`, which an effect
    /// refuses to create.
    virtual const engine::TypeInfo& InstanceType() const;
    /// Copies every field of `other`, lists and curve included.
    void InitializeWithData(const EffectorData& other);

    /// The registered name of the record's own type: the effect makes a record of that type at run time.
    std::string instanceTypeClass = "EffectorData";
    bool overrideAnimationCurve = false;
    float spanStart = 0;
    float spanEnd = 1;
    int heightInStandardLines = 0; ///< authoring aid only
    bool isInitialized = false;    ///< authoring aid only
    /// 3t² - 2t³ on [0, 1].
    engine::Curve animationCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}}};
    std::vector<float> floatValues;
    std::vector<int> intValues; ///< bools as 0 or 1, enumerations as their values
    std::vector<engine::Vector3> vectorValues;
    std::vector<std::string> stringValues;
    std::vector<engine::Ref<engine::SceneObject>> objectValues;

    static void Describe(engine::TypeBuilder<EffectorData>& type);

protected:
    template <class T>
    static void Put(std::vector<T>& list, std::size_t slot, const T& value) {
        if (list.size() <= slot)
            list.resize(slot + 1);
        list[slot] = value;
    }
};

struct AlphaEffectorData : EffectorData {
    AlphaEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    float StartAlpha() const { return floatValues.at(0); }
    void SetStartAlpha(float value) { Put(floatValues, 0, value); }
    float EndAlpha() const { return floatValues.at(1); }
    void SetEndAlpha(float value) { Put(floatValues, 1, value); }
    static void Describe(engine::TypeBuilder<AlphaEffectorData>& type);
};

/// The factor of an image's dissolve, from `StartAlpha` to `EndAlpha`.
struct UIEffectDissolveEffectorData : AlphaEffectorData {
    UIEffectDissolveEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    static void Describe(engine::TypeBuilder<UIEffectDissolveEffectorData>& type);
};

/// The position of an image's shine band.
struct UIEffectShinyEffectorData : AlphaEffectorData {
    UIEffectShinyEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    static void Describe(engine::TypeBuilder<UIEffectShinyEffectorData>& type);
};

/// The amount of an image's wipe.
struct UIEffectTransitionEffectorData : AlphaEffectorData {
    UIEffectTransitionEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    static void Describe(engine::TypeBuilder<UIEffectTransitionEffectorData>& type);
};

struct PlayParticleEffectorData : EffectorData {
    PlayParticleEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    /// The object that carries the particle system.
    engine::Ref<engine::SceneObject> ParticleSystemObject() const { return objectValues.at(0); }
    void SetParticleSystemObject(engine::Ref<engine::SceneObject> value) { Put(objectValues, 0, value); }
    static void Describe(engine::TypeBuilder<PlayParticleEffectorData>& type);
};

struct PlaySoundEffectorData : EffectorData {
    PlaySoundEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    const std::string& SoundKey() const { return stringValues.at(0); }
    void SetSoundKey(const std::string& value) { Put(stringValues, 0, value); }
    static void Describe(engine::TypeBuilder<PlaySoundEffectorData>& type);
};

/// Euler angles in degrees.
struct RotateEffectorData : EffectorData {
    RotateEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    engine::Vector3 StartRotation() const { return vectorValues.at(0); }
    void SetStartRotation(const engine::Vector3& value) { Put(vectorValues, 0, value); }
    engine::Vector3 TargetRotation() const { return vectorValues.at(1); }
    void SetTargetRotation(const engine::Vector3& value) { Put(vectorValues, 1, value); }
    static void Describe(engine::TypeBuilder<RotateEffectorData>& type);
};

struct ScaleEffectorData : EffectorData {
    ScaleEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    bool UseUnifiedScale() const { return intValues.at(0) != 0; }
    void SetUseUnifiedScale(bool value) { Put(intValues, 0, value ? 1 : 0); }
    /// Older records lack this slot; reading or writing it first pads the list with zeros.
    bool UseRelativeScale();
    void SetUseRelativeScale(bool value);
    float UnifiedFrom() const { return floatValues.at(0); }
    void SetUnifiedFrom(float value) { Put(floatValues, 0, value); }
    float UnifiedTo() const { return floatValues.at(1); }
    void SetUnifiedTo(float value) { Put(floatValues, 1, value); }
    engine::Vector3 CustomFrom() const { return vectorValues.at(0); }
    void SetCustomFrom(const engine::Vector3& value) { Put(vectorValues, 0, value); }
    engine::Vector3 CustomTo() const { return vectorValues.at(1); }
    void SetCustomTo(const engine::Vector3& value) { Put(vectorValues, 1, value); }
    engine::Vector3 ReflectedFrom() const;
    engine::Vector3 ReflectedTo() const;
    static void Describe(engine::TypeBuilder<ScaleEffectorData>& type);

private:
    void PadRelativeScale();
};

struct ShakeEffectorData : EffectorData {
    ShakeEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    int OctaveCount() const { return intValues.at(0); }
    void SetOctaveCount(int value) { Put(intValues, 0, value); }
    engine::Vector3 PositionAmplitude() const { return vectorValues.at(0); }
    void SetPositionAmplitude(const engine::Vector3& value) { Put(vectorValues, 0, value); }
    /// Degrees.
    engine::Vector3 RotationAmplitude() const { return vectorValues.at(1); }
    void SetRotationAmplitude(const engine::Vector3& value) { Put(vectorValues, 1, value); }
    static void Describe(engine::TypeBuilder<ShakeEffectorData>& type);
};

enum class SlideDirection { Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, TopLeft, Custom };
void Describe(engine::TypeBuilder<SlideDirection>& type);

struct SlideEffectorData : EffectorData {
    SlideEffectorData();
    const engine::TypeInfo& InstanceType() const override;
    SlideDirection Direction() const { return static_cast<SlideDirection>(intValues.at(0)); }
    void SetDirection(SlideDirection value) { Put(intValues, 0, static_cast<int>(value)); }
    bool OffScreen() const { return intValues.at(1) != 0; }
    void SetOffScreen(bool value) { Put(intValues, 1, value ? 1 : 0); }
    engine::Vector3 Offset() const { return vectorValues.at(0); }
    void SetOffset(const engine::Vector3& value) { Put(vectorValues, 0, value); }
    engine::Vector3 CustomDirectionVector() const { return vectorValues.at(1); }
    void SetCustomDirectionVector(const engine::Vector3& value) { Put(vectorValues, 1, value); }
    /// The unit direction of the named ones (diagonals not normalised); a custom one normalised, or zero when it is
    /// too short to have a direction.
    engine::Vector3 ReflectedDirection() const;
    static void Describe(engine::TypeBuilder<SlideEffectorData>& type);
};

} // namespace Velmoran::Effects::Internal
