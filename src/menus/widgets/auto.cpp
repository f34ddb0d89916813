/*
 * Animates objects in two ways: routines that are stepped once a frame, and plain functions that
 * turn the current time into a value. The move, scale, rotate and curve routines run through
 * `Tween`, which reads the start pose, feeds elapsed time over duration to an easing curve and
 * writes the blended pose. Forms that take an `EaseType` look up its curve and pass it on. The
 * periodic functions keep no state: they take a phase from the clock, may ease it, and blend two
 * values with it.
 */
#include "menus/widgets/auto.h"

#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/scene/transform.h"
#include "foundation/util/unclamped_eulers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace holdvane {

namespace {

constexpr float halfPi = 1.5707964f;
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
// Sets how far the Back curves leave the 0 to 1 range: `BackIn` dips to about -0.1 near t = 0.42,
// and `BackOut` mirrors that above 1.
constexpr float overshoot = 1.70158f;

/// Joins an In curve for the first half and an Out curve for the second.
float InOut(float (*in)(float), float (*out)(float), float t) {
    // Each half runs its curve in full at half height. With the Quad pair, t = 0.25 gives 0.25 *
    // 0.5 = 0.125 and t = 0.75 gives 0.75 * 0.5 + 0.5 = 0.875.
    return t <= 0.5f ? in(2 * t) * 0.5f : out(2 * t - 1) * 0.5f + 0.5f;
}

/// Moves `elapsed` one frame towards `duration`, landing on it exactly.
void Advance(float& elapsed, float duration) {
    const float dt = engine::Time::Delta();
    // The exact landing keeps the last fraction at 1, not past it: a duration of 0.1 with frames
    // of 0.04 goes 0.04, 0.08, 0.1.
    elapsed = std::abs(duration - elapsed) <= dt ? duration : elapsed + dt;
}

/// The frame loop of every pose tween. The start is read on the first step, when the tween begins; `mix` gives the
/// value at an eased fraction, and the step after the last one writes the exact target.
template <class Value, class Get, class Set, class Mix>
engine::Routine Tween(Auto::Transform object, Value target, float duration, Easer ease, Get get, Set set, Mix mix) {
    if (!object)
        co_return;
    const Value start = get(*object);
    float elapsed = 0;
    while (object) {
        // Tested before the division below, so a zero duration writes the target on the first
        // step. The exact write also matters for curves that do not end on 1, such as `ExpoOut`.
        if (!(elapsed < duration)) {
            set(*object, target);
            co_return;
        }
        Advance(elapsed, duration);
        set(*object, mix(start, target, ease(elapsed / duration)));
        // The object may be destroyed while the routine is suspended, so the loop tests the
        // reference again before touching the pose.
        co_yield 0.f;
    }
}

// Unclamped, so that Back and Elastic curves can carry an object past its target: from 0 to 10, e
// = 1.1 gives 11.
engine::Vector3 Straight(const engine::Vector3& from, const engine::Vector3& to, float e) {
    return from + (to - from) * e;
}

engine::Vector3 Blend(const engine::Vector3& from, const engine::Vector3& to, float fraction) {
    return from + (to - from) * std::clamp(fraction, 0.f, 1.f);
}

// Duration 2, offset 0.25 and time 3 give 0.5 * (0.5 + 3) = 1.75, a phase of 0.75. The duration
// must not be zero.
float Phase(float duration, float offsetPercent, float time) {
    return std::fmod((1 / duration) * (duration * offsetPercent + time), 1.f);
}

// Without an offset, time 0 gives 0.5, not 0; the peak comes a quarter of the way through the
// cycle and the low at three quarters.
float WaveAt(float duration, float offsetPercent, float time) {
    return std::sin((duration * offsetPercent + time) / duration * twoPi) * 0.5f + 0.5f;
}

} // namespace

float AutoEase::Linear(float t) {
    return t;
}
float AutoEase::QuadIn(float t) {
    return t * t;
}
float AutoEase::QuadOut(float t) {
    return 1 - QuadIn(1 - t);
}
float AutoEase::QuadInOut(float t) {
    return InOut(QuadIn, QuadOut, t);
}
float AutoEase::CubeIn(float t) {
    return t * t * t;
}
float AutoEase::CubeOut(float t) {
    return 1 - CubeIn(1 - t);
}
float AutoEase::CubeInOut(float t) {
    return InOut(CubeIn, CubeOut, t);
}
float AutoEase::BackIn(float t) {
    return t * t * ((overshoot + 1) * t - overshoot);
}
float AutoEase::BackOut(float t) {
    return 1 - BackIn(1 - t);
}
float AutoEase::BackInOut(float t) {
    return InOut(BackIn, BackOut, t);
}
float AutoEase::ExpoIn(float t) {
    return std::pow(2.f, 10 * (t - 1));
}
float AutoEase::ExpoOut(float t) {
    return 1 - ExpoIn(1 - t);
}
float AutoEase::ExpoInOut(float t) {
    return t < 0.5f ? ExpoIn(2 * t) * 0.5f : ExpoOut(2 * t - 1) * 0.5f + 0.5f;
}
float AutoEase::SineIn(float t) {
    return 1 - std::cos(t * halfPi);
}
float AutoEase::SineOut(float t) {
    return std::sin(t * halfPi);
}
float AutoEase::SineInOut(float t) {
    return 0.5f - std::cos(t * pi) * 0.5f;
}
float AutoEase::ElasticIn(float t) {
    return 1 - ElasticOut(1 - t);
}
// Starts at 0, where the sine is -1, then swings around 1 while the power term shrinks the swing.
// At t = 1 about 0.0005 is left over.
float AutoEase::ElasticOut(float t) {
    // A period of 0.3 with the phase shifted by a quarter of it.
    return std::pow(2.f, -10 * t) * std::sin((t - 0.075f) * twoPi / 0.3f) + 1;
}
float AutoEase::ElasticInOut(float t) {
    return InOut(ElasticIn, ElasticOut, t);
}

float (*AutoEase::FromType(EaseType type))(float) {
    // The order must match `EaseType`, whose value is the index. A new curve needs an entry here
    // and a larger array size; an enum value beyond the table becomes `Linear`.
    static constexpr std::array<float (*)(float), 19> curves{
        Linear, QuadIn,  QuadOut,   QuadInOut, CubeIn,  CubeOut,   CubeInOut, BackIn,     BackOut,     BackInOut,
        ExpoIn, ExpoOut, ExpoInOut, SineIn,    SineOut, SineInOut, ElasticIn, ElasticOut, ElasticInOut};
    const auto index = static_cast<std::int32_t>(type);
    return index >= 1 && index < static_cast<std::int32_t>(curves.size()) ? curves[static_cast<std::size_t>(index)]
                                                                          : Linear;
}

engine::Routine Auto::MoveTo(Transform object, Vector3 target, float duration, Easer ease) {
    return Tween(
        std::move(object), target, duration, std::move(ease), [](engine::Transform& t) { return t.LocalPosition(); },
        [](engine::Transform& t, const Vector3& v) { t.SetLocalPosition(v); }, Straight);
}

engine::Routine Auto::MoveTo(Transform object, Vector3 target, float duration, EaseType ease) {
    return MoveTo(std::move(object), target, duration, AutoEase::FromType(ease));
}

// An ordinary function, not a coroutine, so the jump to `start` does not wait for the first step.
// `Tween` reads the pose again on that step, so a move made in between changes where the tween
// begins.
engine::Routine Auto::MoveFrom(Transform object, Vector3 start, float duration, Easer ease) {
    Vector3 back{0};
    if (object) {
        back = object->LocalPosition();
        object->SetLocalPosition(start);
    }
    return MoveTo(std::move(object), back, duration, std::move(ease));
}

engine::Routine Auto::MoveFrom(Transform object, Vector3 start, float duration, EaseType ease) {
    return MoveFrom(std::move(object), start, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::ScaleTo(Transform object, Vector3 target, float duration, Easer ease) {
    return Tween(
        std::move(object), target, duration, std::move(ease), [](engine::Transform& t) { return t.LocalScale(); },
        [](engine::Transform& t, const Vector3& v) { t.SetLocalScale(v); }, Straight);
}

engine::Routine Auto::ScaleTo(Transform object, Vector3 target, float duration, EaseType ease) {
    return ScaleTo(std::move(object), target, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::ScaleFrom(Transform object, Vector3 start, float duration, Easer ease) {
    // This fallback is never written to an object: without one, `Tween` ends at once.
    Vector3 back{1};
    if (object) {
        back = object->LocalScale();
        object->SetLocalScale(start);
    }
    return ScaleTo(std::move(object), back, duration, std::move(ease));
}

engine::Routine Auto::ScaleFrom(Transform object, Vector3 start, float duration, EaseType ease) {
    return ScaleFrom(std::move(object), start, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::RotateTo(Transform object, Quaternion target, float duration, Easer ease) {
    return Tween(
        std::move(object), target, duration, std::move(ease), [](engine::Transform& t) { return t.LocalRotation(); },
        [](engine::Transform& t, const Quaternion& q) { t.SetLocalRotation(q); }, &Auto::Blend);
}

engine::Routine Auto::RotateTo(Transform object, Quaternion target, float duration, EaseType ease) {
    return RotateTo(std::move(object), target, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::RotateFrom(Transform object, Quaternion start, float duration, Easer ease) {
    Quaternion back(1, 0, 0, 0);
    if (object) {
        back = object->LocalRotation();
        object->SetLocalRotation(start);
    }
    return RotateTo(std::move(object), back, duration, std::move(ease));
}

engine::Routine Auto::RotateFrom(Transform object, Quaternion start, float duration, EaseType ease) {
    return RotateFrom(std::move(object), start, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::CurveTo(Transform object, Vector3 control, Vector3 target, float duration, Easer ease) {
    return Tween(
        std::move(object), target, duration, std::move(ease), [](engine::Transform& t) { return t.LocalPosition(); },
        [](engine::Transform& t, const Vector3& v) { t.SetLocalPosition(v); },
        [control](const Vector3& from, const Vector3& to, float e) {
            // Halfway the weights are 0.25, 0.5 and 0.25, so a path from 0 back to 0 with the
            // control at 10 reaches 5, not 10.
            return (1 - e) * (1 - e) * from + 2 * (1 - e) * e * control + e * e * to;
        });
}

engine::Routine Auto::CurveTo(Transform object, Vector3 control, Vector3 target, float duration, EaseType ease) {
    return CurveTo(std::move(object), control, target, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::CurveFrom(Transform object, Vector3 control, Vector3 start, float duration, Easer ease) {
    Vector3 back{0};
    if (object) {
        back = object->LocalPosition();
        object->SetLocalPosition(start);
    }
    return CurveTo(std::move(object), control, back, duration, std::move(ease));
}

engine::Routine Auto::CurveFrom(Transform object, Vector3 control, Vector3 start, float duration, EaseType ease) {
    return CurveFrom(std::move(object), control, start, duration, AutoEase::FromType(ease));
}

engine::Routine Auto::Shake(Transform object, Vector3 amount, float duration) {
    if (!object)
        co_return;
    // Each jitter is added to this fixed position, not to the last one, so the object does not
    // drift. It is read on the first step, so the object should be at rest by then.
    const Vector3 start = object->LocalPosition();
    while (object) {
        // Restoring takes a step of its own: a duration of 0.05 with frames of 0.02 jitters three
        // times and resets on the fourth step. Dropping the routine earlier leaves the last offset
        // in place.
        if (!(duration > 0)) {
            object->SetLocalPosition(start);
            co_return;
        }
        duration -= engine::Time::Delta();
        engine::Random& random = engine::Random::Shared();
        const float x = random.Range(-amount.x, amount.x);
        const float y = random.Range(-amount.y, amount.y);
        const float z = random.Range(-amount.z, amount.z);
        object->SetLocalPosition(start + Vector3(x, y, z));
        co_yield 0.f;
    }
}

engine::Routine Auto::Shake(Transform object, float amount, float duration) {
    return Shake(std::move(object), Vector3(amount), duration);
}

engine::Routine Auto::Wait(float duration) {
    // The frame that starts the wait already counts towards it, and a duration of zero or less
    // ends without yielding.
    while (duration > 0) {
        duration -= engine::Time::Delta();
        co_yield 0.f;
    }
}

engine::Routine Auto::WaitUntil(Predicate predicate) {
    // Tested before the first yield, so a condition that already holds costs no frame. Whatever
    // the predicate captures by reference must outlive the routine.
    while (!predicate())
        co_yield 0.f;
}

engine::Quaternion Auto::Blend(const Quaternion& from, const Quaternion& to, float fraction) {
    const float x = std::clamp(fraction, 0.f, 1.f);
    // A mix of two unit quaternions comes out short: halfway between rotations 90 degrees apart
    // its length is about 0.92, hence the normalising.
    return glm::normalize(from * (1 - x) + to * x);
}

float Auto::Loop(float duration, float offsetPercent) {
    return Phase(duration, offsetPercent, engine::Time::Now());
}

float Auto::Loop(float duration, float offsetPercent, float time) {
    return Phase(duration, offsetPercent, time);
}

float Auto::Loop(float duration, float from, float to, float offsetPercent) {
    // `from` and `to` set only the speed; the result is not mapped between them. Duration 2 from 0
    // to 3 runs 1.5 cycles a second, so time 1 without an offset gives 0.5.
    return std::fmod((std::abs(to - from) / duration) * (duration * offsetPercent + engine::Time::Now()), 1.f);
}

float Auto::LoopFixed(float duration, float from, float to, float offsetPercent) {
    return std::fmod((std::abs(to - from) / duration) * (duration * offsetPercent + engine::Time::FixedNow()), 1.f);
}

engine::Vector3 Auto::Loop(float duration, Vector3 from, Vector3 to, float offsetPercent, EaseType ease) {
    // The namespace must be spelled out: inside the class a plain `Blend` finds the quaternion
    // member, which hides the vector function.
    return holdvane::Blend(from, to, AutoEase::FromType(ease)(Loop(duration, offsetPercent)));
}

engine::Vector3 Auto::Loop(float duration, Vector3 from, Vector3 to, float offsetPercent) {
    return holdvane::Blend(from, to, Loop(duration, offsetPercent));
}

engine::Quaternion Auto::Loop(float duration, Quaternion from, Quaternion to, float offsetPercent) {
    return Blend(from, to, Loop(duration, offsetPercent));
}

engine::Quaternion Auto::Loop(float duration, Quaternion from, const Velmoran::UnclampedEulers& to,
                              float offsetPercent) {
    return Velmoran::UnclampedEulers::Lerp(from, to, Loop(duration, offsetPercent));
}

engine::Quaternion Auto::Loop(float duration, Quaternion from, const Velmoran::UnclampedEulers& to, float offsetPercent,
                              EaseType ease) {
    // The eased phase is not clamped here, so a Back or Elastic curve can hand `Lerp` a fraction
    // outside 0 to 1.
    return Velmoran::UnclampedEulers::Lerp(from, to, AutoEase::FromType(ease)(Loop(duration, offsetPercent)));
}

float Auto::Wave(float duration, float offsetPercent) {
    return WaveAt(duration, offsetPercent, engine::Time::Now());
}

float Auto::WaveFixed(float duration, float offsetPercent) {
    return WaveAt(duration, offsetPercent, engine::Time::FixedNow());
}

float Auto::Wave(float duration, float from, float to, float offsetPercent) {
    // Serves as both the amplitude and the distance from `from` to the centre. From 2 to 6 the
    // wave starts at 4, peaks at 6 and bottoms at 2.
    const float half = (to - from) * 0.5f;
    return half + from + half * std::sin(twoPi * (engine::Time::Now() + duration * offsetPercent) / duration);
}

engine::Vector3 Auto::Wave(float duration, Vector3 from, Vector3 to, float offsetPercent, EaseType ease) {
    // The curve reshapes the wave's value, not its timing: at time 0 the wave is 0.5, which
    // `QuadIn` turns into 0.25, so from 0 to 8 gives 2.
    return holdvane::Blend(from, to, AutoEase::FromType(ease)(Wave(duration, offsetPercent)));
}

engine::Vector3 Auto::Wave(float duration, Vector3 from, Vector3 to, float offsetPercent) {
    return holdvane::Blend(from, to, Wave(duration, offsetPercent));
}

engine::Quaternion Auto::Wave(float duration, Quaternion from, Quaternion to, float offsetPercent) {
    // At time 0 this is midway between the rotations; an offset of 0.75 makes it begin at `from`.
    return Blend(from, to, Wave(duration, offsetPercent));
}

engine::Quaternion Auto::Wave(float duration, Quaternion from, const Velmoran::UnclampedEulers& to,
                              float offsetPercent) {
    return Velmoran::UnclampedEulers::Lerp(from, to, Wave(duration, offsetPercent));
}

engine::Quaternion Auto::Wave(float duration, Quaternion from, const Velmoran::UnclampedEulers& to, float offsetPercent,
                              EaseType ease) {
    return Velmoran::UnclampedEulers::Lerp(from, to, AutoEase::FromType(ease)(Wave(duration, offsetPercent)));
}

} // namespace holdvane
