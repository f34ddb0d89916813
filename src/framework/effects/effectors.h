#pragma once

#include "engine/math/quaternion.h"
#include "engine/scene/component.h"
#include "framework/effects/effector_data.h"
#include "framework/effects/render_info.h"

namespace Velmoran::Audio {
class ICoreAudioSource;
}

#include <memory>
#include <vector>

namespace engine {
class Curve;
class Image;
class ParticleSystem;
} // namespace engine

namespace Velmoran::Effects {

namespace Internal {
class EffectBehaviour;
class TransformationsController;
} // namespace Internal

/// Turns the progress of an effect's timeline segment into one visible change. The effect adds its effectors to the
/// animated object, hands each its record and calls `Process` on every step; `transition` is true for effects that
/// an effect group drives.
class Effector : public engine::Component {
public:
    /// Keeps the record when it is of this kind's own type; otherwise logs and answers false.
    virtual bool AssignData(std::shared_ptr<Internal::EffectorData> record);
    /// Maps the segment's progress through this effector's span and curve, then runs the forward mapping for a
    /// `Play` segment and the reverse mapping for any other.
    void Process(const engine::Curve& defaultCurve, const Internal::EffectBehaviour& segment, bool transition);
    virtual void ProcessPlayForward(float t, bool transition) = 0;
    virtual void ProcessPlayReversed(float t, bool transition) = 0;
    /// Puts the effector back at its start.
    virtual void Reset() = 0;

    const std::shared_ptr<Internal::EffectorData>& InternalData() const { return internalData; }

    static void Describe(engine::TypeBuilder<Effector>& type);

protected:
    std::shared_ptr<Internal::EffectorData> internalData;
};

/// Writes through the render info of its object, found on first use and searched again while missing.
class RendererEffector : public Effector {
public:
    /// Null, after an error, when the object has no canvas group, UI graphic or renderer.
    Internal::RenderInfo* Renderer();

    static void Describe(engine::TypeBuilder<RendererEffector>& type);

private:
    std::unique_ptr<Internal::RenderInfo> renderer;
};

class AlphaEffector : public RendererEffector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::AlphaEffectorData> Data;

    static void Describe(engine::TypeBuilder<AlphaEffector>& type);

protected:
    virtual void Write(float value);
};

/// Drives one factor of the object's image; without an image the steps do nothing.
class UIImageFactorEffector : public AlphaEffector {
public:
    static void Describe(engine::TypeBuilder<UIImageFactorEffector>& type);

protected:
    void OnEnable() override;
    void Write(float value) override;
    virtual void WriteFactor(engine::Image& image, float value) = 0;

    engine::Ref<engine::Image> effect;
};

class UIEffectDissolveEffector : public UIImageFactorEffector {
public:
    static void Describe(engine::TypeBuilder<UIEffectDissolveEffector>& type);

private:
    void WriteFactor(engine::Image& image, float value) override;
};

class UIEffectShinyEffector : public UIImageFactorEffector {
public:
    static void Describe(engine::TypeBuilder<UIEffectShinyEffector>& type);

private:
    void WriteFactor(engine::Image& image, float value) override;
};

class UIEffectTransitionEffector : public UIImageFactorEffector {
public:
    static void Describe(engine::TypeBuilder<UIEffectTransitionEffector>& type);

private:
    void WriteFactor(engine::Image& image, float value) override;
};

/// Fires its particle system each time the mapped value rises above zero.
class PlayParticleEffector : public Effector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::PlayParticleEffectorData> Data;

    static void Describe(engine::TypeBuilder<PlayParticleEffector>& type);

private:
    void Step(float t);

    bool hasPlayed = false;
    engine::Ref<engine::ParticleSystem> particleSystem;
};

/// Plays its sound each time the mapped value rises above zero.
class PlaySoundEffector : public Effector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::PlaySoundEffectorData> Data;

    static void Describe(engine::TypeBuilder<PlaySoundEffector>& type);

private:
    void Step(float t);

    bool hasPlayed = false;
    /// The sound it started last, stopped by `Reset` while it still plays.
    std::shared_ptr<Audio::ICoreAudioSource> sound;
};

/// Reports its offsets to the object's transformations controller, found or added on first use.
class TransformEffector : public Effector {
public:
    Internal::TransformationsController& Transform();

    /// 0 until registered with the controller.
    int TransformationId = 0;

    static void Describe(engine::TypeBuilder<TransformEffector>& type);

protected:
    void OnDestroy() override;

private:
    engine::Ref<Internal::TransformationsController> effectorTransform;
};

/// Turns through control points at most 80 degrees apart, so that a turn of 350 degrees goes the long way.
class RotateEffector : public TransformEffector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::RotateEffectorData> Data;
    const std::vector<engine::Quaternion>& ControlPoints() const { return controlPoints; }

    static void Describe(engine::TypeBuilder<RotateEffector>& type);

private:
    void BuildControlPoints();

    std::vector<engine::Quaternion> controlPoints;
};

class ScaleEffector : public TransformEffector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::ScaleEffectorData> Data;

    static void Describe(engine::TypeBuilder<ScaleEffector>& type);

private:
    void Report(const engine::Vector3& scale);
};

/// Moves towards `OctaveCount` random targets spread evenly over the play, each damped by the progress at which it
/// is drawn, and ends exactly at rest.
class ShakeEffector : public TransformEffector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::ShakeEffectorData> Data;

    static void Describe(engine::TypeBuilder<ShakeEffector>& type);

private:
    void DrawTarget(float progress);
    void Apply(float octaveProgress);
    void ReportRest();

    int currentOctave = 0;
    float currentOctaveProgress = 0;
    engine::Vector3 lastPositionOnSphere;
    engine::Vector3 lastRotationSigns;
    engine::Vector3 positionTargetPoint;
    engine::Vector3 positionOffset;
    engine::Vector3 positionOriginPoint;
    engine::Quaternion rotationTarget;
    engine::Quaternion rotationOrigin;
    engine::Quaternion rotationOffset;
};

/// Slides between its resting place and an offset, or in from beyond the edge of its canvas.
class SlideEffector : public TransformEffector {
public:
    bool AssignData(std::shared_ptr<Internal::EffectorData> record) override;
    void ProcessPlayForward(float t, bool transition) override;
    void ProcessPlayReversed(float t, bool transition) override;
    void Reset() override;

    std::shared_ptr<Internal::SlideEffectorData> Data;

    static void Describe(engine::TypeBuilder<SlideEffector>& type);

private:
    void CalculateOrigin();
    engine::Vector3 OffScreenOrigin();
    void Step(float t, bool transition, bool forward);

    engine::Vector3 targetPosition;
    engine::Vector3 originPosition;
    bool isCalculated = false;
};

} // namespace Velmoran::Effects
