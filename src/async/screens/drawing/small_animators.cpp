/*
 * Drives two separate effects on canvas elements. One changes a masked rectangle's height: hiding
 * sets it to zero, and showing runs a routine that grows it back and then drops the mask. The
 * other stores two end points, and each frame turns the elapsed time into a progress that curves
 * map to place, size and alpha. Its end points must be set before its frames run, and it destroys
 * its own object once the time is over.
 */
#include "async/screens/drawing/small_animators.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace QORVX {

namespace {

/// Puts a canvas element's pivot at a world position. Below another rectangle the element's place is its anchored
/// position, which the world position is turned into.
void PlaceAt(engine::RectTransform& rect, const engine::Vector3& world) {
    engine::Transform& transform = rect.GetTransform();
    const auto parent = transform.Parent();
    if (!parent) {
        transform.SetPosition(world);
        return;
    }
    // Both points are taken into the parent's space and only their difference is added, so the
    // anchors need not be known: a target 30 units to the right there adds 30 to the anchored x.
    const engine::Vector3 delta =
        parent->InverseTransformPoint(world) - parent->InverseTransformPoint(transform.Position());
    rect.SetAnchoredPosition(rect.AnchoredPosition() + engine::Vector2{delta.x, delta.y});
}

} // namespace

void AnimatedMask::Init() {
    if (t)
        return;
    t = GetComponent<engine::RectTransform>();
    if (t)
        height = t->Size().y;
}

void AnimatedMask::SetHeight(float value) {
    if (t)
        t->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, value);
}

void AnimatedMask::ActivateMask(bool active) {
    if (auto mask = GetComponent<engine::Mask>())
        mask->SetEnabled(active);
    if (auto picture = GetComponent<engine::Image>())
        picture->SetEnabled(active);
}

void AnimatedMask::Hide() {
    Init();
    ActivateMask(true);
    SetHeight(0);
}

void AnimatedMask::Show() {
    Init();
    ActivateMask(false);
    // At full height there is nothing to reveal. A call during a reveal starts it again from
    // nothing; the old routine is stopped first, so that two do not set the height in turn.
    if (t && t->Size().y != height) {
        StopRoutine("Reveal");
        StartRoutine(Reveal());
    }
}

engine::Routine AnimatedMask::Reveal() {
    revealing = true;
    float c = 0;
    ActivateMask(true);
    while (c < 1) {
        co_await engine::EndOfFrame();
        // Progress gains 2 a second: a frame of 0.1 s adds 0.2, which is 60 units of a height of
        // 300. The last step can pass 1, hence the clamp.
        c += 2 * engine::Time::Delta();
        SetHeight(std::clamp(c, 0.f, 1.f) * height);
    }
    ActivateMask(false);
    revealing = false;
}

void AnimatedMask::OnEnable() {
    Init();
    SetHeight(height);
    ActivateMask(false);
}

void AnimatedMask::Describe(engine::TypeBuilder<AnimatedMask>& type) {
    type.Name("QORVX.AnimatedMask");
    type.Base<engine::Component>();
    type.Field("t", &AnimatedMask::t);
    type.Field("height", &AnimatedMask::height);
    type.Command("Show", &AnimatedMask::Show);
    type.Command("Hide", &AnimatedMask::Hide);
}

void CashAnimator::Init(const engine::RectTransform& start, const engine::RectTransform& finish, float duration) {
    startPosition = start.GetTransform().Position();
    finishPosition = finish.GetTransform().Position();
    if (animateSize) {
        startSize = start.Size();
        finishSize = finish.Size();
    }
    SetProgress(0);
    timeAnim = duration;
}

void CashAnimator::SetProgress(float progress) {
    if (targetRect) {
        const float c = std::clamp(speedCurve.Evaluate(progress), 0.f, 1.f);
        PlaceAt(*targetRect, startPosition + (finishPosition - startPosition) * c);
        if (animateSize) {
            const engine::Vector2 size = startSize + (finishSize - startSize) * c;
            targetRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
            targetRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
        }
    }
    if (image) {
        color = image->GetColor();
        color.a = alphaCurve.Evaluate(progress);
        image->SetColor(color);
    }
}

void CashAnimator::OnFrame() {
    // The picture is placed before the time advances, so a flight of 1 s with frames of 0.3 s
    // shows progress 0, 0.3, 0.6 and 0.9, then ends at 1.2. A flight of no length counts as
    // finished, which avoids a division by zero.
    SetProgress(timeAnim > 0 ? time / timeAnim : 1.f);
    time += engine::Time::Delta();
    if (time > timeAnim)
        engine::Destroy(engine::Ref<engine::SceneObject>(&Object()));
}

void CashAnimator::OnDisable() {
    if (image)
        image->SetEnabled(false);
}

void CashAnimator::Describe(engine::TypeBuilder<CashAnimator>& type) {
    type.Name("QORVX.CashAnimator");
    type.Base<engine::Component>();
    type.Field("speedCurve", &CashAnimator::speedCurve);
    type.Field("alphaCurve", &CashAnimator::alphaCurve);
    type.Field("timeAnim", &CashAnimator::timeAnim);
    type.Field("targetRect", &CashAnimator::targetRect);
    type.Field("image", &CashAnimator::image);
    type.Field("animateSize", &CashAnimator::animateSize);
}

} // namespace QORVX
