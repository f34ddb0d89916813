#pragma once

#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/util/progress_over_time.h"
#include "foundation/util/vector_records.h"
#include "level/scripting/custom_ease.h"
#include "level/scripting/custom_element.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

namespace Velmoran {
class BezierSplineSerializable;
}

namespace holdvane {

/// What an animation moves. There is no value 3.
enum class AnimationModTypes : std::int32_t {
    Position = 0,
    Rotation = 1,
    Scale = 2,
    PositionTargetRelative = 4,
    PositionScaling = 5,
    Spline = 6,
};

/// The continuous clock's shape: a saw tooth from 0 to 1, or 0 to 1 and back.
enum class MoveType : std::int32_t { Loop = 0, Wave = 1 };

/// Moves, turns or scales the objects it is applied to: one routine per application, which reads a clock, eases the
/// progress and writes the target (or moves its rigid body, with the physics clock) until it is cleared or, with a
/// timer, until the timer runs out. Later applications can be put out of step by a phase.
class AnimationModification : public CustomAction {
public:
    void Serialize() override;
    void Deserialize() override;
    void ReattachTransform() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ApplyModification(TargetObject target, Velmoran::TimingHost& host) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The progress of the continuous clock at time `t` for a routine of phase `phase`.
    float ContinuousProgress(float t, float phase) const;
    /// The easing function, built on first use.
    const std::function<float(float)>& Easer();

    AnimationModTypes animType = AnimationModTypes::Position;
    MoveType moveType = MoveType::Loop;
    Velmoran::TimeSourceType timeType = Velmoran::TimeSourceType::Time;
    float duration = 1; ///< s of one cycle
    bool cacheStartTime = true;
    float offset = 0; ///< cycles added to the phase of later applications
    std::int32_t offsetApplicationInterval = 1;
    Velmoran::Float3 fromVec;
    Velmoran::Float3 toVec;
    std::shared_ptr<CustomEase> easeType = std::make_shared<CustomEase>();
    bool offsetSplineStart = false;
    std::shared_ptr<Velmoran::BezierSplineSerializable> animationSpline;
    std::shared_ptr<Velmoran::TimerData> timerData;

    static void Describe(engine::TypeBuilder<AnimationModification>& type);

private:
    /// The start and end of one routine, read when it first steps.
    struct Span {
        engine::Vector3 start{0};
        engine::Vector3 end{0};
        engine::Quaternion startRotation{1, 0, 0, 0};
        engine::Vector3 turn{0};
        engine::Vector3 origin{0};
        engine::Quaternion parentRotation{1, 0, 0, 0};
        engine::Ref<engine::Rigidbody> body;
    };

    void StartAnim(engine::Ref<engine::Transform> transform);
    void InitSharedDelegates();
    bool CheckTransformOverride(const class AnimationTransformOverride& override) const;
    engine::Ref<engine::Transform> AnimatedTransform(engine::SceneObject& target) const;
    bool AnimationShouldStop(const engine::Ref<engine::Transform>& transform);
    bool TakeHost();
    Span Prepare(engine::Transform& transform, float phase);
    void Write(engine::Transform& transform, const Span& span, float eased);
    engine::Routine Animate(engine::Ref<engine::Transform> transform, std::unique_ptr<Velmoran::ProgressOverTime> timer,
                            float phase);

    std::int32_t intervalCnt = 0;
    float appliedOffset = 0;
    std::optional<std::set<const engine::Transform*>> stopTransforms;
    Velmoran::TimeSource sharedTimeSource;
    Velmoran::ProgressHandlers::ProgressHandler sharedProgressHandler = nullptr;
    std::function<float(float)> sharedEaser;
    bool forceStop = false;
};

/// Points the animations of an object at another transform, and puts that transform back to its authored pose each
/// time the object is enabled again, so that pooled objects start their animations from the same place.
class AnimationTransformOverride : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    bool applyForPosition = false;
    bool applyForRotation = true;
    bool applyForScale = true;

    static void Describe(engine::TypeBuilder<AnimationTransformOverride>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    engine::Vector3 localPosition{0};
    engine::Quaternion localRotation{1, 0, 0, 0};
    engine::Vector3 localScale{1};
};

void Describe(engine::TypeBuilder<AnimationModTypes>& type);
void Describe(engine::TypeBuilder<MoveType>& type);

} // namespace holdvane
