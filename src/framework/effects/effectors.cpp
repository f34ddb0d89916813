/*
 * Turns the progress of a timeline segment into visible or audible changes on one object: alpha,
 * image factors, rotation, scale, shake, slides, particles and sounds. Effector::Process maps the
 * progress through the record's span and a curve, then passes the value to the kind's forward or
 * reversed step. Gradual kinds write through a render info, to an image, or report offsets to the
 * object's transformations controller; one-shot kinds fire when the value leaves zero. AssignData
 * has to come first, since Process throws without a record. Shake, slide and one-shot kinds keep
 * state between steps, so a step depends on earlier ones.
 */
#include "framework/effects/effectors.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/math/curve.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/effects/effect_math.h"
#include "framework/effects/transformations_controller.h"
#include "framework/logging/log.h"
#include "presentation/audio/core_audio_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmoran::Effects {

namespace {

// This is the smallest positive float, so a magnitude below it is exactly zero. It is no rounding
// tolerance: a direction of 0.0001 still counts as a direction, and a mapped value of 0.0001 still
// fires a one-shot effector.
constexpr float epsilon = std::numeric_limits<float>::denorm_min();

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Leaves t unclamped, so 1.2 between 0 and 100 gives 120. Callers that must stay between the ends
// clamp first.
engine::Vector3 LerpVector(const engine::Vector3& from, const engine::Vector3& to, float t) {
    return from + (to - from) * t;
}

/// Keeps the record when it is of the kind's type; otherwise logs the kind's error.
template <class Record>
bool TakeRecord(const std::shared_ptr<Internal::EffectorData>& record, std::shared_ptr<Record>& kept,
                const char* kindName) {
    // A failed cast sets the kept pointer to null and so drops any record held before.
    kept = std::dynamic_pointer_cast<Record>(record);
    if (kept)
        return true;
    Log::Error(std::string("The assigned data can't be cast to ") + kindName + ". Assuming defaults.");
    return false;
}

/// As `TakeRecord`, but a record of another type leaves the kind working on a default record.
template <class Record>
bool TakeRecordOrDefaults(const std::shared_ptr<Internal::EffectorData>& record, std::shared_ptr<Record>& kept,
                          const char* kindName) {
    if (TakeRecord(record, kept, kindName))
        return true;
    // The answer stays false although the default record is usable. It supplies only the kind's
    // own settings; Process still reads span and curve from the record that Effector::AssignData
    // stored.
    kept = std::make_shared<Record>();
    return false;
}

/// Whether a one-shot effector fires at `t`: once after the mapped value leaves zero, and again only after it has
/// come back to zero, which rearms it.
bool FiresAt(float t, bool& hasPlayed) {
    if (t <= epsilon) {
        hasPlayed = false;
        return false;
    }
    // The flag is left for the caller to set, so the caller decides whether a failed start is
    // tried again. The values 0, 0.3, 0.8, 0, 0.1 fire at 0.3 and at 0.1.
    return !hasPlayed;
}

} // namespace

// Links the class to its direct base for reflection, as the Describe methods of the kinds below
// do.
void Effector::Describe(engine::TypeBuilder<Effector>& type) {
    type.Base<engine::Component>();
}

bool Effector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    // A null record is stored too, so a failed call also drops the previous one. Overrides pass a
    // copy of their pointer and can still cast the record afterwards.
    internalData = std::move(record);
    if (internalData)
        return true;
    Log::Error("The assigned data is null. Effector can't work properly w/o it. It won't be created.");
    return false;
}

void Effector::Process(const engine::Curve& defaultCurve, const Internal::EffectBehaviour& segment, bool transition) {
    if (!internalData)
        throw std::logic_error("The effector has no data");
    // Time is the progress relative to the effector's own span, so effectors in one segment can
    // start and end at different moments.
    const float time =
        Math::TransformedLerp(internalData->spanStart, internalData->spanEnd, 0, 1, segment.Progress, true);
    // The result is not clamped. When a curve overshoots 1, alpha and rotation cut the excess off,
    // while scale and slide travel past their end values.
    const float value = internalData->overrideAnimationCurve ? internalData->animationCurve.Evaluate(time)
                                                             : defaultCurve.Evaluate(time);
    if (segment.Data.behaviour == Internal::BehaviourType::Play)
        ProcessPlayForward(value, transition);
    else
        ProcessPlayReversed(value, transition);
}

void RendererEffector::Describe(engine::TypeBuilder<RendererEffector>& type) {
    type.Base<Effector>();
}

Internal::RenderInfo* RendererEffector::Renderer() {
    // A failed search is not remembered, so a renderer added later is picked up; until then the
    // error repeats with every call.
    if (!renderer) {
        renderer = Internal::RenderInfo::Resolve(Object());
        if (!renderer)
            Log::Error("Can't find matching renderer in this effect's object!");
    }
    return renderer.get();
}

void AlphaEffector::Describe(engine::TypeBuilder<AlphaEffector>& type) {
    type.Base<RendererEffector>();
}

bool AlphaEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    // No defaults here: after a record of another type, Data is null and the steps throw until a
    // fitting one is assigned.
    return TakeRecord(record, Data, "AlphaEffectorData");
}

void AlphaEffector::ProcessPlayForward(float t, bool) {
    if (!Data)
        throw std::logic_error("The alpha effector has no data");
    // Clamping keeps an overshooting curve between the two alphas: from 0.2 to 1, a t of 0.25
    // writes 0.4 and a t of 1.3 writes 1. Write is virtual, so the image factor kinds reuse this
    // mapping.
    Write(std::lerp(Data->StartAlpha(), Data->EndAlpha(), Clamp01(t)));
}

void AlphaEffector::ProcessPlayReversed(float t, bool transition) {
    // The curve has already been applied, so its output is mirrored, not its time: 0.25 writes
    // what the forward step writes at 0.75.
    ProcessPlayForward(1 - t, transition);
}

void AlphaEffector::Reset() {
    if (!Data)
        throw std::logic_error("The alpha effector has no data");
    AlphaEffector::Write(Data->StartAlpha());
}

void AlphaEffector::Write(float value) {
    if (Internal::RenderInfo* info = Renderer())
        info->SetAlpha(value);
}

void UIImageFactorEffector::Describe(engine::TypeBuilder<UIImageFactorEffector>& type) {
    type.Base<AlphaEffector>();
}

void UIImageFactorEffector::OnEnable() {
    // Looked up at each enabling, so an image added while the effector is enabled is not used
    // until it is enabled again.
    effect = GetComponent<engine::Image>();
}

void UIImageFactorEffector::Write(float value) {
    if (effect)
        WriteFactor(*effect, value);
}

void UIEffectDissolveEffector::Describe(engine::TypeBuilder<UIEffectDissolveEffector>& type) {
    type.Base<UIImageFactorEffector>();
}

void UIEffectDissolveEffector::WriteFactor(engine::Image& image, float value) {
    image.SetDissolve(value);
}

void UIEffectShinyEffector::Describe(engine::TypeBuilder<UIEffectShinyEffector>& type) {
    type.Base<UIImageFactorEffector>();
}

void UIEffectShinyEffector::WriteFactor(engine::Image& image, float value) {
    image.SetShine(value);
}

void UIEffectTransitionEffector::Describe(engine::TypeBuilder<UIEffectTransitionEffector>& type) {
    type.Base<UIImageFactorEffector>();
}

void UIEffectTransitionEffector::WriteFactor(engine::Image& image, float value) {
    image.SetTransition(value);
}

void PlayParticleEffector::Describe(engine::TypeBuilder<PlayParticleEffector>& type) {
    type.Base<Effector>();
}

bool PlayParticleEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    return TakeRecordOrDefaults(record, Data, "PlayParticleEffectorData");
}

void PlayParticleEffector::ProcessPlayForward(float t, bool) {
    Step(t);
}

// Takes the value unmirrored, so a reversed segment also fires when the value leaves zero, not
// when it nears its end.
void PlayParticleEffector::ProcessPlayReversed(float t, bool) {
    Step(t);
}

void PlayParticleEffector::Step(float t) {
    // Tested before the record, so a value at zero rearms the effector and returns even when there
    // is no data.
    if (!FiresAt(t, hasPlayed))
        return;
    if (!Data)
        throw std::logic_error("The particle effector has no data");
    // Carrier and particle system are looked up at each firing, so a change in the record counts
    // from the next one. Both failures return before hasPlayed is set, so the next step above zero
    // searches and logs again.
    const engine::Ref<engine::SceneObject> carrier = Data->ParticleSystemObject();
    if (!carrier) {
        Log::Error("Particle system object is null");
        return;
    }
    particleSystem = carrier->GetComponent<engine::ParticleSystem>();
    if (!particleSystem) {
        Log::Error("Particle system not found in object");
        return;
    }
    particleSystem->Play();
    hasPlayed = true;
}

void PlayParticleEffector::Reset() {
    if (particleSystem) {
        particleSystem->Stop(true);
        particleSystem->Clear();
    }
    // Rearms directly: the next value above zero fires without a pass through zero.
    hasPlayed = false;
}

void PlaySoundEffector::Describe(engine::TypeBuilder<PlaySoundEffector>& type) {
    type.Base<Effector>();
}

bool PlaySoundEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    return TakeRecordOrDefaults(record, Data, "PlaySoundEffectorData");
}

void PlaySoundEffector::ProcessPlayForward(float t, bool) {
    Step(t);
}

void PlaySoundEffector::ProcessPlayReversed(float t, bool) {
    Step(t);
}

void PlaySoundEffector::Step(float t) {
    if (!FiresAt(t, hasPlayed))
        return;
    if (!Data)
        throw std::logic_error("The sound effector has no data");
    // hasPlayed stays unset here, so an empty key logs its error at every step above zero.
    if (Data->SoundKey().empty()) {
        Log::Error("Audio key is not filled");
        return;
    }
    const auto audio = Core::GetService<IAudioService>();
    // Without an audio service nothing sounds, yet the firing counts as played, so it is not
    // retried until the value returns to zero or Reset runs.
    sound = audio ? audio->Play(Data->SoundKey()) : nullptr;
    hasPlayed = true;
}

void PlaySoundEffector::Reset() {
    if (sound && sound->IsPlaying())
        sound->Stop();
    sound.reset();
    hasPlayed = false;
}

void TransformEffector::Describe(engine::TypeBuilder<TransformEffector>& type) {
    type.Base<Effector>();
}

// Registers with the controller once and keeps the id it answers. In calls such as
// Transform().UpdateRotation(TransformationId, ...) the language evaluates Transform() before the
// arguments, so even the first report carries the registered id. Reading the id into a variable
// beforehand would pass 0 on that first call.
Internal::TransformationsController& TransformEffector::Transform() {
    if (!effectorTransform) {
        effectorTransform = GetComponent<Internal::TransformationsController>();
        if (!effectorTransform) {
            // Only a controller added here is initialized here; one already on the object is used
            // as found and shared with the object's other transform effectors.
            effectorTransform = &Object().AddComponent<Internal::TransformationsController>();
            effectorTransform->Initialize();
        }
        TransformationId = effectorTransform->Register(TransformationId);
    }
    return *effectorTransform;
}

void TransformEffector::OnDestroy() {
    // An effector that never reported has no entry to remove. Going through Transform() instead
    // would add a controller to an object being torn down.
    if (effectorTransform)
        effectorTransform->Unregister(TransformationId);
}

void RotateEffector::Describe(engine::TypeBuilder<RotateEffector>& type) {
    type.Base<TransformEffector>();
}

bool RotateEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    if (!TakeRecord(record, Data, "RotateEffectorData"))
        return false;
    // The points derive from the record, so they are built only once its type is known to fit.
    BuildControlPoints();
    return true;
}

// A blend of two quaternions knows only the end orientations, not how many degrees lie between
// them, so a long turn is cut into parts along its Euler angles.
void RotateEffector::BuildControlPoints() {
    if (!Data)
        throw std::logic_error("The rotate effector has no data");
    const engine::Vector3 start = Data->StartRotation();
    const engine::Vector3 target = Data->TargetRotation();
    const float largest =
        std::max({std::abs(target.x - start.x), std::abs(target.y - start.y), std::abs(target.z - start.z)});
    // The axis with the largest change sets the count. From 0 to 350 degrees this is floor(4.375)
    // = 4, with points at 0, 87.5, 175, 262.5 and 350. Below 160 degrees it is 0 or 1, the loop
    // adds nothing, and only start and target remain.
    const int steps = static_cast<int>(std::floor(largest / 80));
    controlPoints.clear();
    controlPoints.push_back(engine::FromEuler(start));
    for (int i = 1; i < steps; ++i)
        controlPoints.push_back(engine::FromEuler(LerpVector(start, target, static_cast<float>(i) / steps)));
    // Pushed outside the loop, so the list ends on the exact target and holds the two points that
    // ProcessPlayForward demands.
    controlPoints.push_back(engine::FromEuler(target));
}

void RotateEffector::ProcessPlayForward(float t, bool) {
    if (controlPoints.size() < 2)
        throw std::logic_error("The rotate effector has no control points");
    const int last = static_cast<int>(controlPoints.size()) - 2;
    const float scaled = t * static_cast<float>(last + 1);
    // Five points make last 3. A t of 0.6 scales to 2.4, which picks segment 2 and blends 0.4 of
    // the way. A t of 1 scales to 4; clamping the index to 3 leaves a fraction of 1, so the final
    // point is reached without reading past the end.
    const int index = std::clamp(static_cast<int>(std::floor(scaled)), 0, last);
    const auto i = static_cast<std::size_t>(index);
    const engine::Quaternion rotation =
        engine::Lerp(controlPoints[i], controlPoints[i + 1], Clamp01(scaled - static_cast<float>(index)));
    Transform().UpdateRotation(TransformationId, rotation);
}

void RotateEffector::ProcessPlayReversed(float t, bool transition) {
    ProcessPlayForward(1 - t, transition);
}

void RotateEffector::Reset() {
    BuildControlPoints();
}

void ScaleEffector::Describe(engine::TypeBuilder<ScaleEffector>& type) {
    type.Base<TransformEffector>();
}

bool ScaleEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    return TakeRecord(record, Data, "ScaleEffectorData");
}

// Dereferences Data unchecked, so callers must test it first, as both callers here do.
void ScaleEffector::Report(const engine::Vector3& scale) {
    if (Data->UseRelativeScale())
        Transform().UpdateRelativeScale(TransformationId, scale);
    else
        Transform().SetAbsoluteScale(TransformationId, scale);
}

void ScaleEffector::ProcessPlayForward(float t, bool) {
    if (!Data)
        throw std::logic_error("The scale effector has no data");
    Report(LerpVector(Data->ReflectedFrom(), Data->ReflectedTo(), t));
}

void ScaleEffector::ProcessPlayReversed(float t, bool transition) {
    ProcessPlayForward(1 - t, transition);
}

void ScaleEffector::Reset() {
    if (!Data)
        throw std::logic_error("The scale effector has no data");
    Report(Data->ReflectedFrom());
}

void ShakeEffector::Describe(engine::TypeBuilder<ShakeEffector>& type) {
    type.Base<TransformEffector>();
}

bool ShakeEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    return TakeRecord(record, Data, "ShakeEffectorData");
}

// Closes one octave and opens the next. Progress zero marks the start of a play and restarts the
// octave count; any progress above it moves the count on by one.
void ShakeEffector::DrawTarget(float progress) {
    currentOctave = progress < epsilon ? 0 : currentOctave + 1;
    engine::Random& random = engine::Random::Shared();
    // Moves a coordinate 0.3 to 0.8 either way, then wraps it into the range -1 to 1: 0.7 plus 0.6
    // gives 1.3, which becomes -0.7.
    auto walk = [&random](float& coordinate) {
        const float step = random.Range(0.3f, 0.8f);
        const float sign = random.Range(0, 100) < 50 ? -1.0f : 1.0f;
        coordinate += step * sign;
        while (coordinate > 1)
            coordinate -= 2;
        while (coordinate < -1)
            coordinate += 2;
    };
    walk(lastPositionOnSphere.x);
    walk(lastPositionOnSphere.y);
    walk(lastPositionOnSphere.z);

    // Later targets are smaller: at progress 0.25 three quarters of the amplitude remain, at 1
    // nothing.
    const float damping = 1 - Clamp01(progress);
    const engine::Vector3 amplitude = Data->PositionAmplitude();
    // The old target has to be saved as the origin before the new one overwrites it; the rotation
    // below keeps the same order.
    positionOriginPoint = positionTargetPoint;
    positionTargetPoint = {lastPositionOnSphere.x * amplitude.x * damping,
                           lastPositionOnSphere.y * amplitude.y * damping,
                           lastPositionOnSphere.z * amplitude.z * damping};

    const engine::Vector3 rotationAmplitude = Data->RotationAmplitude();
    rotationOrigin = rotationTarget;
    // Unlike the position, the angle is not random: it is the whole damped amplitude, with the
    // sign chosen by the previous draw.
    const engine::Vector3 angles{lastRotationSigns.x * rotationAmplitude.x * damping,
                                 lastRotationSigns.y * rotationAmplitude.y * damping,
                                 lastRotationSigns.z * rotationAmplitude.z * damping};
    // The signs start at zero, so the first target is at rest and later ones alternate.
    lastRotationSigns = {angles.x >= 0 ? -1.0f : 1.0f, angles.y >= 0 ? -1.0f : 1.0f, angles.z >= 0 ? -1.0f : 1.0f};
    rotationTarget = engine::FromEuler(angles);
}

void ShakeEffector::Apply(float octaveProgress) {
    const float c = Clamp01(octaveProgress);
    positionOffset = LerpVector(positionOriginPoint, positionTargetPoint, c);
    rotationOffset = engine::Lerp(rotationOrigin, rotationTarget, c);
    Transform().UpdatePosition(TransformationId, positionOffset);
    Transform().UpdateRotation(TransformationId, rotationOffset);
}

void ShakeEffector::ReportRest() {
    Transform().UpdatePosition(TransformationId, {});
    Transform().UpdateRotation(TransformationId, engine::Quaternion());
    currentOctave = 0;
}

void ShakeEffector::ProcessPlayForward(float t, bool) {
    if (!Data)
        throw std::logic_error("The shake effector has no data");
    const int octaves = Data->OctaveCount();
    // Progress within the current octave: with 4 octaves, currentOctave 1 and t 0.375 it is 1.5 -
    // 1 = 0.5.
    float a = t * static_cast<float>(octaves) - static_cast<float>(currentOctave);
    currentOctaveProgress = a;
    // Once the octave is used up, a restarts at 0, which is the old target, so the motion goes on
    // from where it was heading. One step draws at most one target here, however far t has moved.
    if (a >= 1) {
        DrawTarget(t);
        a = currentOctaveProgress = 0;
    }
    Apply(a);
    if (t >= 1) {
        // Rest replaces the offsets just applied. The draw at progress 0 then restarts the count
        // and prepares an undamped target for the next play, whose origin is the target drawn at t
        // 1, damped to zero.
        ReportRest();
        DrawTarget(0);
    }
}

void ShakeEffector::ProcessPlayReversed(float t, bool) {
    if (!Data)
        throw std::logic_error("The shake effector has no data");
    const int octaves = Data->OctaveCount();
    // Damping follows p, which falls as t grows, so a reversed shake builds up instead of dying
    // away. With 4 octaves, currentOctave 1 and t 0.1, a is 3.6 - 3 = 0.6, and it falls within an
    // octave.
    const float p = 1 - t;
    float a = p * static_cast<float>(octaves) - static_cast<float>(octaves - currentOctave);
    currentOctaveProgress = a;
    // On the first step p is 1 and currentOctave 0, so a is 0 and a target is drawn at once,
    // damped to zero.
    if (a <= 0) {
        DrawTarget(p);
        a = currentOctaveProgress = 1;
    }
    Apply(a);
    if (p <= 0) {
        ReportRest();
        DrawTarget(0);
    }
}

void ShakeEffector::Reset() {
    ReportRest();
    rotationOrigin = engine::Quaternion();
    positionOriginPoint = {};
}

void SlideEffector::Describe(engine::TypeBuilder<SlideEffector>& type) {
    type.Base<TransformEffector>();
}

bool SlideEffector::AssignData(std::shared_ptr<Internal::EffectorData> record) {
    if (!Effector::AssignData(record))
        return false;
    return TakeRecord(record, Data, "SlideEffectorData");
}

// Finds the offset at which the element lies just outside its canvas in the record's direction.
// Without a rect or canvas it answers originPosition unchanged.
engine::Vector3 SlideEffector::OffScreenOrigin() {
    const auto element = GetComponent<engine::RectTransform>();
    const auto canvas = GetComponentInParent<engine::Canvas>();
    if (!element || !canvas)
        return originPosition;
    const auto canvasRect = canvas->GetComponent<engine::RectTransform>();
    if (!canvasRect)
        return originPosition;

    const engine::Vector3 dir = Data->ReflectedDirection();
    const engine::Rect area = canvasRect->GetRect();
    const engine::Vector2 areaPivot = canvasRect->Pivot();
    engine::Vector3 edge;
    // Dividing by the larger component stretches the direction to the canvas border: (0.5, 0.25)
    // becomes (1, 0.5), so u is 1 across and 0.75 up. The pivot term vanishes for a pivot of 0.5.
    const float largest = std::max(std::abs(dir.x), std::abs(dir.y));
    if (largest >= epsilon) {
        auto edgeOf = [largest](float d, float min, float size, float pivot) {
            if (std::abs(d / largest) < epsilon)
                return 0.0f;
            const float u = Clamp01((d / largest + 1) * 0.5f);
            return min + u * size + size * (pivot - 0.5f) * 2;
        };
        edge.x = edgeOf(dir.x, area.x, area.width, areaPivot.x);
        edge.y = edgeOf(dir.y, area.y, area.height, areaPivot.y);
    }
    const engine::Rect own = element->GetRect();
    const engine::Vector2 ownPivot = element->Pivot();
    // Picks the element's side that faces the direction, the extra distance needed to clear the
    // border completely.
    auto cornerOf = [](float d, float min, float size, float pivot) {
        if (std::abs(d) < epsilon)
            return 0.0f;
        return (d < 0 ? min : min + size) + size * (pivot - 0.5f) * 2;
    };
    const engine::Vector3 corner{cornerOf(dir.x, own.x, own.width, ownPivot.x),
                                 cornerOf(dir.y, own.y, own.height, ownPivot.y), 0};

    const engine::Transform& canvasTransform = canvas->GetTransform();
    const engine::Vector3 worldEdge = canvasTransform.TransformPoint(edge);
    const engine::Vector3 worldCorner = canvasTransform.TransformPoint(corner);
    const engine::Vector3 canvasPosition = canvasTransform.Position();
    const engine::Vector3 current = GetTransform().Position();
    // Edge and corner both contain the canvas position, so one copy is taken out. For an unscaled
    // canvas 1000 wide, an element 100 wide, pivots of 0.5 and a direction to the right, 500 + 50
    // puts the element 550 from the canvas centre, its left side on the border. An axis without
    // direction keeps its current coordinate.
    const engine::Vector3 target{std::abs(dir.x) < epsilon ? current.x : worldEdge.x - canvasPosition.x + worldCorner.x,
                                 std::abs(dir.y) < epsilon ? current.y : worldEdge.y - canvasPosition.y + worldCorner.y,
                                 worldEdge.z - canvasPosition.z + worldCorner.z};
    // In the element's own space its current position is zero, so the result is an offset, as
    // Data->Offset() is.
    return GetTransform().InverseTransformPoint(target);
}

// Measures at the first step taken while active, because the off-screen origin depends on where
// the element stands. The flag stops a second measurement after the slide has moved it; an
// inactive effector leaves the flag unset, so a later step tries again.
void SlideEffector::CalculateOrigin() {
    if (isCalculated || !Data || !IsActiveAndEnabled())
        return;
    isCalculated = true;
    if (!Data->OffScreen())
        originPosition = Data->Offset();
    else
        originPosition = OffScreenOrigin();
}

void SlideEffector::Step(float t, bool transition, bool forward) {
    if (!Data)
        throw std::logic_error("The slide effector has no data");
    CalculateOrigin();
    // Transitions and off-screen slides come in from the origin on show; a plain slide goes out to its offset.
    const bool fromOrigin = transition || Data->OffScreen();
    // With rest at 0, an origin x of 100 and t 0.25, a plain forward slide reports 25 on its way
    // out and an off-screen one 75 on its way in. Reversing swaps the two, so t itself is never
    // mirrored.
    const bool towardsRest = fromOrigin == forward;
    const engine::Vector3 offset =
        towardsRest ? LerpVector(originPosition, targetPosition, t) : LerpVector(targetPosition, originPosition, t);
    Transform().UpdatePosition(TransformationId, offset);
}

void SlideEffector::ProcessPlayForward(float t, bool transition) {
    Step(t, transition, true);
}

void SlideEffector::ProcessPlayReversed(float t, bool transition) {
    Step(t, transition, false);
}

void SlideEffector::Reset() {
    Transform().UpdatePosition(TransformationId, originPosition);
}

} // namespace Velmoran::Effects
