/*
 * Plays small animations on scene objects: movement along a curve, particle copies, scaling in and
 * out, and particles that outlive their owner. In the family built on CustomAnimationBase, Play
 * first runs InitAnimation, then starts Anim as a coroutine and keeps its handle in AnimInstance,
 * which Anim clears as its last step and Stop uses to cut it short. Scaling goes through one
 * shared routine, after which the object is recycled, switched off or set to its exact full size.
 * ScaleUpOnEnable and ParticleDelayAndDisable stand outside that family and run their routines on
 * the component itself.
 */
#include "presentation/effects/custom_animations.h"

#include "app/persistence/object_references.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "match/rules/collection_object.h"
#include "menus/widgets/auto.h"
#include "multiplayer/pool_object.h"
#include "presentation/visuals/gameplay_visual_settings.h"

#include <limits>

namespace holdvane {

using engine::Vector3;

namespace {

const Vector3 zero{0, 0, 0};
const Vector3 one{1, 1, 1};

/// Scales the object from `from` towards `to` by `ease(rate * p)` while p, the time so far, is below `limit`; stops
/// early when the object is gone or inactive. The last step may use p a little past the limit.
engine::Routine Scale(engine::Ref<engine::Transform> transform, Vector3 from, Vector3 to, float limit, float rate,
                      float (*ease)(float)) {
    // Limit times rate is 1 for each caller here (0.5 by 2, 0.25 by 4, 1 by 1), so the easing runs
    // its whole course in the given seconds. With a limit of 0.25 and frames of 0.1, p becomes
    // 0.1, 0.2 and 0.3, and the last step eases at 1.2. Callers therefore set the exact scale
    // themselves afterwards.
    float p = 0;
    while (p < limit) {
        // Checked again on each frame, because the object may be destroyed or switched off during
        // the wait. An early return looks no different to the caller, whose remaining steps still
        // run.
        if (!transform || !transform->Object().ActiveInHierarchy())
            co_return;
        p += engine::Time::Delta();
        transform->SetLocalScale(from + (to - from) * ease(rate * p));
        co_await engine::NextFrame();
    }
}

} // namespace

// The shared start and stop.

void CustomAnimationBase::Play() {
    // Preparation comes first, so that Anim finds what it works on, such as the transform or the
    // particle copy, already set.
    InitAnimation();
    AnimInstance = Velmoran::TimingUpdate::RunCoroutine(Anim());
}

void CustomAnimationBase::Stop() {
    // An empty handle means nothing is running, which makes a repeated Stop, or one after the
    // animation has ended, do nothing. Stopping leaves the object as the last frame set it; no
    // final frame is applied.
    if (!AnimInstance)
        return;
    Velmoran::TimingUpdate::KillCoroutine(AnimInstance);
    AnimInstance = {};
}

void CustomAnimationBase::OnDestroy() {
    Stop();
}

engine::Routine CustomAnimationBase::Anim() {
    // The default animation ends at once, and clears the handle so that it does not seem to be
    // running.
    AnimInstance = {};
    co_return;
}

void CustomAnimationBase::Describe(engine::TypeBuilder<CustomAnimationBase>& type) {
    type.Base<engine::Component>();
    type.Command("Play", &CustomAnimationBase::Play);
    type.Command("Stop", &CustomAnimationBase::Stop);
}

engine::Routine CustomCurveAnimation::Anim() {
    float p = 0;
    while (p < duration) {
        // Time is added before the frame is applied, so the curve is never evaluated at exactly 0.
        // With a duration of 0.5 and frames of 0.2, it is read at 0.4, 0.8 and 1.2.
        p += engine::Time::Delta();
        ApplyFrame(curve.Evaluate(p / duration));
        co_await engine::NextFrame();
    }
    // Lands on the curve's end whatever the frame times were. A duration of 0 or less skips the
    // loop, and its division, and comes straight here.
    ApplyFrame(curve.Evaluate(1));
    AnimationFinished();
    AnimInstance = {};
}

void CustomCurveAnimation::Describe(engine::TypeBuilder<CustomCurveAnimation>& type) {
    type.Base<CustomAnimationBase>();
    type.Field("curve", &CustomCurveAnimation::curve);
    type.Field("duration", &CustomCurveAnimation::duration);
}

void CustomPositionAnimation::InitAnimation() {
    myTransform = GetTransform();
}

void CustomPositionAnimation::ApplyFrame(float progress) {
    // Progress is not clamped, so a curve that rises above 1 carries the object past its end: from
    // y 0 to y 2, a progress of 0.25 gives 0.5 and 1.2 gives 2.4.
    if (myTransform)
        myTransform->SetLocalPosition(startPosition + (endPosition - startPosition) * progress);
}

void CustomPositionAnimation::Describe(engine::TypeBuilder<CustomPositionAnimation>& type) {
    type.Base<CustomCurveAnimation>();
    type.Field("startPosition", &CustomPositionAnimation::startPosition);
    type.Field("endPosition", &CustomPositionAnimation::endPosition);
}

void CustomParticleAnimation::InitAnimation() {
    const auto& config = GameplayVisualSettings::ConfigNode();
    // Without a configuration or a matching reference the particle stays empty, and Anim then
    // waits out its delay and shows nothing.
    SceneObjectReference* reference = config ? config->particleReferences.GetReferenceObject(particleID) : nullptr;
    // A copy from the effect's own pool, which takes it back after the effect's time: a prop or projectile that plays
    // the animation again and again holds no more than the copies still playing.
    particle = reference ? reference->GetInstanceCopy() : engine::Ref<engine::SceneObject>();
}

engine::Routine CustomParticleAnimation::Anim() {
    co_await engine::Seconds(delay);
    if (particle) {
        particle->SetActive(true);
        // The pose is read after the delay, so the effect appears where the object is by then and
        // not where it was when Play was called.
        particle->GetTransform().SetPose(GetTransform().Position(), GetTransform().Rotation());
        particle->GetTransform().SetParent(GetTransform());
        // A stop first: a copy that started as it woke, or that played before, begins again with its first bursts.
        if (const auto system = particle->GetComponent<engine::ParticleSystem>()) {
            system->Stop(true);
            system->Play();
        }
    }
    AnimInstance = {};
}

void CustomParticleAnimation::Describe(engine::TypeBuilder<CustomParticleAnimation>& type) {
    type.Base<CustomAnimationBase>();
    type.Field("particleID", &CustomParticleAnimation::particleID);
    type.Field("delay", &CustomParticleAnimation::delay);
}

void OnDisableController::Disable() {
    for (const auto& entry : animations)
        if (auto* animation = dynamic_cast<ICustomAnimation*>(entry.Get()))
            animation->Play();
}

void OnDisableController::Describe(engine::TypeBuilder<OnDisableController>& type) {
    type.Base<engine::Component>();
    type.Field("animations", &OnDisableController::animations);
    type.Command("Disable", &OnDisableController::Disable);
}

// Scaling in and out.

void ScaleDownAndDisable::OnStart() {
    poolObject = GetComponent<IPoolObject>().Get();
}

engine::Routine ScaleDownAndDisable::Anim() {
    co_await Scale(GetTransform(), one, zero, 0.5f, 2, &AutoEase::BackIn);
    // Without a pool object beside it, the object is only switched off. Full size is restored
    // after it is put away, so that it is ready for its next use and does not show at full size at
    // the end of the shrinking.
    if (poolObject)
        poolObject->PoolRecycle();
    else
        Object().SetActive(false);
    GetTransform().SetLocalScale(one);
    AnimInstance = {};
}

void ScaleDownAndDisable::Describe(engine::TypeBuilder<ScaleDownAndDisable>& type) {
    type.Base<CustomAnimationBase>();
}

void ScaleDownOnCollected::OnCreate() {
    myObject = GetComponentInParent<CollectionObject>(engine::Inactive::Include);
}

void ScaleDownOnCollected::OnStart() {
    // The handler captures this component, so it is registered under it as owner and OnDestroy has
    // to remove it, or a later collection would call into a destroyed object.
    if (myObject)
        myObject->Collected().Add(this, [this](engine::SceneObject&) { Play(); });
}

void ScaleDownOnCollected::OnDestroy() {
    if (myObject)
        myObject->Collected().RemoveAll(this);
    // The base version stops a running animation; this override has to pass the call on.
    CustomAnimationBase::OnDestroy();
}

engine::Routine ScaleDownOnCollected::Anim() {
    co_await Scale(GetTransform(), one, zero, 0.25f, 4, &AutoEase::BackIn);
    // The collectible's copy goes back to its pool; one that came from no pool is switched off here. Without a
    // collectible there is nothing to recycle, and the object only takes its full size back.
    if (myObject) {
        if (IPoolObject* pooled = myObject->mySpawn)
            pooled->PoolRecycle();
        else
            Object().SetActive(false);
    }
    GetTransform().SetLocalScale(one);
    AnimInstance = {};
}

void ScaleDownOnCollected::Describe(engine::TypeBuilder<ScaleDownOnCollected>& type) {
    type.Base<CustomAnimationBase>();
}

engine::Routine ScaleUpAndEnable::Anim() {
    // Size goes to zero before the object is switched on, so that it is not seen at full size
    // first. Switching on has to come before Scale, which returns at once for an inactive object;
    // under an inactive parent it still does, and the object goes straight to full size.
    GetTransform().SetLocalScale(zero);
    Object().SetActive(true);
    co_await Scale(GetTransform(), zero, one, 1, 1, &AutoEase::ElasticOut);
    GetTransform().SetLocalScale(one);
    AnimInstance = {};
}

void ScaleUpAndEnable::OnDisable() {
    // Switched off halfway through growing, the object would otherwise keep its partial size.
    GetTransform().SetLocalScale(one);
}

void ScaleUpAndEnable::Describe(engine::TypeBuilder<ScaleUpAndEnable>& type) {
    type.Base<CustomAnimationBase>();
}

void ScaleUpOnEnable::OnEnable() {
    routine = StartRoutine(Scale(GetTransform(), zero, one, 1, 1, &AutoEase::ElasticOut));
}

void ScaleUpOnEnable::OnDisable() {
    GetTransform().SetLocalScale(one);
}

void ScaleUpOnEnable::Describe(engine::TypeBuilder<ScaleUpOnEnable>& type) {
    type.Base<engine::Component>();
}

// Particles set free -----------------------------------------------------------------------------------------------

void ParticleDelayAndDisable::OnCreate() {
    for (const auto& transform : particles) {
        if (!transform)
            continue;
        // Remembers where each particle object belongs and how it plays, before Release changes
        // any of it. Loop and speed are recorded only where there is a particle system.
        ParticleInfo info;
        info.transform = transform;
        info.parent = transform->Parent();
        info.localPosition = transform->LocalPosition();
        info.localRotation = transform->LocalRotation();
        info.localScale = transform->LocalScale();
        info.particle = transform->GetComponent<engine::ParticleSystem>();
        if (info.particle) {
            info.defaultLoop = info.particle->looping;
            info.defaultSimulationSpeed = info.particle->timeScale;
        }
        transforms.push_back(info);
    }
}

void ParticleDelayAndDisable::OnStart() {
    poolObject = GetComponent<IPoolObject>().Get();
}

void ParticleDelayAndDisable::Play() {
    if (!transforms.empty())
        StartRoutine(Release());
}

engine::Routine ParticleDelayAndDisable::Release() {
    for (const ParticleInfo& info : transforms) {
        if (!info.transform)
            continue;
        // Keeping the world pose leaves the particles where they are on screen while their owner
        // goes away.
        info.transform->SetParent({}, engine::Keep::WorldPose);
        if (!info.particle)
            continue;
        // The bound is the smallest positive normal float, so a speed of 0 or below means the
        // particles keep their own.
        if (disableSimulationSpeed > std::numeric_limits<float>::min())
            info.particle->timeScale = disableSimulationSpeed;
        if (disableLoop)
            info.particle->looping = false;
    }
    if (poolObject) {
        // Marked as not ready before it is recycled, since its particles are still detached; it
        // becomes ready again only after they have been put back below.
        poolObject->SetReadyToUse(false);
        poolObject->PoolRecycle();
    }
    co_await engine::Seconds(Delay);
    for (const ParticleInfo& info : transforms) {
        if (!info.transform || !info.parent)
            continue;
        info.transform->SetParent(info.parent, engine::Keep::WorldPose);
        // Local values are relative to the parent, so they are set after attaching. They also undo
        // any drift, which attaching with the world pose kept would preserve.
        info.transform->SetLocalPosition(info.localPosition);
        info.transform->SetLocalRotation(info.localRotation);
        info.transform->SetLocalScale(info.localScale);
        if (info.particle) {
            info.particle->looping = info.defaultLoop;
            info.particle->timeScale = info.defaultSimulationSpeed;
        }
    }
    if (poolObject) {
        poolObject->SetActive(false);
        poolObject->SetReadyToUse(true);
    }
}

void ParticleDelayAndDisable::Describe(engine::TypeBuilder<ParticleDelayAndDisable>& type) {
    type.Base<engine::Component>();
    type.Field("particles", &ParticleDelayAndDisable::particles);
    type.Field("Delay", &ParticleDelayAndDisable::Delay);
    type.Field("disableLoop", &ParticleDelayAndDisable::disableLoop);
    type.Field("disableSimulationSpeed", &ParticleDelayAndDisable::disableSimulationSpeed);
    type.Command("Play", &ParticleDelayAndDisable::Play);
}

} // namespace holdvane
