#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <functional>

namespace engine {
class Transform;
}
namespace Velmoran {
struct UnclampedEulers;
}

namespace holdvane {

/// A curve from a fraction of time to a fraction of the way: 0 at the start and 1 at the end by convention, though
/// nothing clamps either side, and the Back and Elastic curves overshoot.
using Easer = std::function<float(float)>;
using Predicate = std::function<bool()>;

/// The easing curves; the value is the index in `AutoEase`'s table.
enum class EaseType : std::int32_t {
    Linear = 0,
    QuadIn = 1,
    QuadOut = 2,
    QuadInOut = 3,
    CubeIn = 4,
    CubeOut = 5,
    CubeInOut = 6,
    BackIn = 7,
    BackOut = 8,
    BackInOut = 9,
    ExpoIn = 10,
    ExpoOut = 11,
    ExpoInOut = 12,
    SineIn = 13,
    SineOut = 14,
    SineInOut = 15,
    ElasticIn = 16,
    ElasticOut = 17,
    ElasticInOut = 18,
};

/// The game's easing curves, pure and shared. Each Out curve mirrors its In curve and each InOut joins the two
/// halves; for Elastic the Out curve is the base one. `ExpoIn(0)` is 2^-10, not 0, and `ExpoOut(1)` 1 - 2^-10.
struct AutoEase {
    static float Linear(float t);
    static float QuadIn(float t);
    static float QuadOut(float t);
    static float QuadInOut(float t);
    static float CubeIn(float t);
    static float CubeOut(float t);
    static float CubeInOut(float t);
    static float BackIn(float t);
    static float BackOut(float t);
    static float BackInOut(float t);
    static float ExpoIn(float t);
    static float ExpoOut(float t);
    static float ExpoInOut(float t);
    static float SineIn(float t);
    static float SineOut(float t);
    static float SineInOut(float t);
    static float ElasticIn(float t);
    static float ElasticOut(float t);
    static float ElasticInOut(float t);

    /// `Linear` for any value outside 1 to 18.
    static float (*FromType(EaseType type))(float);
};

/// Tweens of one object's local pose, stepped once a frame on scaled time, and the periodic blends that screens
/// animate with. A tween writes its exact target in the step after the one that reached its duration, then ends; it
/// ends too when its object is destroyed. The `From` forms move the object to the start at the call itself. Each
/// step that does not end yields 0, so a caller can also step a tween by hand with `Routine::Step`.
class Auto {
public:
    using Transform = engine::Ref<engine::Transform>;
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;

    static engine::Routine MoveTo(Transform object, Vector3 target, float duration, Easer ease = AutoEase::Linear);
    static engine::Routine MoveTo(Transform object, Vector3 target, float duration, EaseType ease);
    static engine::Routine MoveFrom(Transform object, Vector3 start, float duration, Easer ease = AutoEase::Linear);
    static engine::Routine MoveFrom(Transform object, Vector3 start, float duration, EaseType ease);
    static engine::Routine ScaleTo(Transform object, Vector3 target, float duration, Easer ease = AutoEase::Linear);
    static engine::Routine ScaleTo(Transform object, Vector3 target, float duration, EaseType ease);
    static engine::Routine ScaleFrom(Transform object, Vector3 start, float duration, Easer ease = AutoEase::Linear);
    static engine::Routine ScaleFrom(Transform object, Vector3 start, float duration, EaseType ease);
    /// Blends the rotations without overshoot, whatever the curve does.
    static engine::Routine RotateTo(Transform object, Quaternion target, float duration, Easer ease = AutoEase::Linear);
    static engine::Routine RotateTo(Transform object, Quaternion target, float duration, EaseType ease);
    static engine::Routine RotateFrom(Transform object, Quaternion start, float duration,
                                      Easer ease = AutoEase::Linear);
    static engine::Routine RotateFrom(Transform object, Quaternion start, float duration, EaseType ease);
    /// Along a quadratic curve pulled towards `control`.
    static engine::Routine CurveTo(Transform object, Vector3 control, Vector3 target, float duration,
                                   Easer ease = AutoEase::Linear);
    static engine::Routine CurveTo(Transform object, Vector3 control, Vector3 target, float duration, EaseType ease);
    static engine::Routine CurveFrom(Transform object, Vector3 control, Vector3 start, float duration,
                                     Easer ease = AutoEase::Linear);
    static engine::Routine CurveFrom(Transform object, Vector3 control, Vector3 start, float duration, EaseType ease);
    /// Jitters the local position by up to `amount` on each axis, then puts it back.
    static engine::Routine Shake(Transform object, Vector3 amount, float duration);
    static engine::Routine Shake(Transform object, float amount, float duration);
    static engine::Routine Wait(float duration);
    static engine::Routine WaitUntil(Predicate predicate);

    // Periodic functions of the game time: every `duration` seconds they repeat; `offsetPercent` shifts the cycle by
    // a fraction of itself. A loop rises from 0 to 1 and jumps back; a wave swings smoothly between 0 and 1.
    static float Loop(float duration, float offsetPercent = 0);
    static float Loop(float duration, float offsetPercent, float time);
    /// A sawtooth in [0, 1) that cycles |to - from| times per duration, as the older screens computed it.
    static float Loop(float duration, float from, float to, float offsetPercent);
    static float LoopFixed(float duration, float from, float to, float offsetPercent);
    static Vector3 Loop(float duration, Vector3 from, Vector3 to, float offsetPercent, EaseType ease);
    static Vector3 Loop(float duration, Vector3 from, Vector3 to, float offsetPercent = 0);
    static Quaternion Loop(float duration, Quaternion from, Quaternion to, float offsetPercent = 0);
    static Quaternion Loop(float duration, Quaternion from, const Velmoran::UnclampedEulers& to,
                           float offsetPercent = 0);
    static Quaternion Loop(float duration, Quaternion from, const Velmoran::UnclampedEulers& to, float offsetPercent,
                           EaseType ease);

    static float Wave(float duration, float offsetPercent = 0);
    static float WaveFixed(float duration, float offsetPercent = 0);
    static float Wave(float duration, float from, float to, float offsetPercent = 0);
    static Vector3 Wave(float duration, Vector3 from, Vector3 to, float offsetPercent, EaseType ease);
    static Vector3 Wave(float duration, Vector3 from, Vector3 to, float offsetPercent = 0);
    static Quaternion Wave(float duration, Quaternion from, Quaternion to, float offsetPercent = 0);
    static Quaternion Wave(float duration, Quaternion from, const Velmoran::UnclampedEulers& to,
                           float offsetPercent = 0);
    static Quaternion Wave(float duration, Quaternion from, const Velmoran::UnclampedEulers& to, float offsetPercent,
                           EaseType ease);

    /// The component-wise blend of two rotations by `fraction` clamped to 0..1, made unit length again.
    static Quaternion Blend(const Quaternion& from, const Quaternion& to, float fraction);
};

} // namespace holdvane
