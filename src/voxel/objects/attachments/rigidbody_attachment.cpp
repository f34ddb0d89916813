/*
 * Swaps a prop with a loose physical copy of `visual`, made once in OnCreate and kept hidden under
 * the prop. Detaching unparents and shows the copy; restoring starts a routine that flies it back,
 * puts it under the prop again, hides it and shows the prop. The same copy serves every break and
 * is destroyed with the prop. Without a visual there is no copy, and the prop's own object is just
 * shown or hidden.
 */
#include "voxel/objects/attachments/rigidbody_attachment.h"

#include "combat/powerups/power_up_sync.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace holdvane {

void RigidbodyAttachment::OnCreate() {
    if (!visual)
        return;
    detachedVisual = &engine::Instantiate(*visual, {.parent = engine::Ref<engine::Transform>(&GetTransform())});
    detachedVisual->GetTransform().SetLocalPosition(engine::Vector3(0));
    detachedVisual->GetTransform().SetLocalRotation(engine::Quaternion());
    detachedRigid = detachedVisual->GetOrAddComponent<engine::Rigidbody>();
    detachedRigid->SetInterpolation(engine::RigidbodyInterpolation::Extrapolate);
    // Being active later marks the copy as out in the world; SetVisual relies on that when the
    // voxels are restored.
    detachedVisual->SetActive(false);
}

void RigidbodyAttachment::SetVisual(bool detached) {
    if (!detachedVisual) {
        Object().SetActive(!detached);
        return;
    }
    if (detached) {
        // The copy must leave the prop before the prop is deactivated below, or it would be hidden
        // with it. Keeping the world pose makes it start exactly where the prop stood.
        detachedVisual->GetTransform().SetParent({}, engine::Keep::WorldPose);
        detachedVisual->SetActive(true);
        // The flight back turns collisions off, so a second break has to turn them on again.
        if (detachedRigid)
            detachedRigid->SetDetectCollisions(true);
        Object().SetActive(false);
        return;
    }
    if (detachedVisual->ActiveSelf())
        StartAnimatedReturn();
    else
        Object().SetActive(true);
}

void RigidbodyAttachment::StartAnimatedReturn() {
    // The prop's own object may be hidden, so the flight back runs on the match's routine host.
    PowerUpSync& host = PowerUpSync::Instance();
    // A restore during a flight restarts it from where the copy is now, so two routines never pull
    // on the same copy.
    if (animatedReturnInstance)
        host.StopRoutine(animatedReturnInstance);
    animatedReturnInstance = host.StartRoutine(AnimatedReturn());
}

// Either object may be destroyed between frames, so both are held as references and tested again
// after each wait.
engine::Routine RigidbodyAttachment::AnimatedReturn() {
    const engine::Ref<engine::SceneObject> copy = detachedVisual;
    const engine::Ref<RigidbodyAttachment> self(this);
    if (!copy)
        co_return;
    const engine::Vector3 startPosition = copy->GetTransform().Position();
    const engine::Quaternion startRotation = copy->GetTransform().Rotation();
    if (const auto body = copy->GetComponent<engine::Rigidbody>())
        body->SetDetectCollisions(false);
    float progress = 0;
    while (progress < 1) {
        if (!copy || !self)
            co_return;
        // Progress counts seconds, so the flight takes about one. The last step can pass 1, for
        // example 0.95 + 0.1 = 1.05, which puts the copy slightly beyond the prop until the local
        // pose is zeroed at the end.
        progress += engine::Time::Delta();
        const engine::Transform& own = self->GetTransform();
        // The prop's pose is read anew each frame, so the copy also meets a prop that moves.
        copy->GetTransform().SetPosition(startPosition + progress * (own.Position() - startPosition));
        copy->GetTransform().SetRotation(engine::Slerp(startRotation, own.Rotation(), progress));
        co_await engine::NextFrame();
    }
    if (!copy || !self)
        co_return;
    copy->GetTransform().SetParent(engine::Ref<engine::Transform>(&self->GetTransform()), engine::Keep::WorldPose);
    copy->SetActive(false);
    self->Object().SetActive(true);
    copy->GetTransform().SetLocalPosition(engine::Vector3(0));
    copy->GetTransform().SetLocalRotation(engine::Quaternion());
}

void RigidbodyAttachment::OnDestroy() {
    OnDestroyCallback.Raise(*this);
    if (animatedReturnInstance)
        animatedReturnInstance.Stop();
    // A detached copy has no parent, so it would outlive the prop if it were not destroyed here.
    if (detachedVisual)
        engine::Destroy(detachedVisual);
}

void RigidbodyAttachment::Describe(engine::TypeBuilder<RigidbodyAttachment>& type) {
    type.Base<engine::Component>();
    type.Field("visual", &RigidbodyAttachment::visual);
}

} // namespace holdvane
