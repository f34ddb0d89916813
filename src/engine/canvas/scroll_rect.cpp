/*
 * Moves a content rectangle behind a view by setting its anchored position. Drags, the wheel, the
 * scrollbars and the movement in `OnLateFrame` each work out a wanted position, and
 * `SetContentPosition` applies it, updates the bars and raises `ValueChanged`. Limits come from
 * `CalculateOffset`, which compares content and view in the view's space. `velocity` links the
 * phases: it is measured while dragging and carries the content on after release, until friction,
 * an edge or a new command ends it.
 */
#include "engine/canvas/scroll_rect.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

/// How much of a pull past the edge the content follows: less the farther it is pulled.
float RubberDelta(float overStretching, float viewSize) {
    // Guards the division below.
    if (viewSize <= 0)
        return 0;
    // The result grows ever more slowly and stays below `viewSize`. A pull of 100 in a view of 200
    // gives 1 - 1 / 1.275 = 0.216 of the view, about 43 units.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Sign(overStretching);
}

/// A damped spring towards `target`, as far as it goes in `delta` seconds; it changes `velocity`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float delta) {
    // The floor keeps `omega` finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * delta;
    // A polynomial close to e to the power of -x, which stays stable for long frames.
    const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * delta;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step has reached or passed the target from either side. The output then stops
    // on the target and the velocity becomes zero, so the spring does not swing. `delta` must not
    // be zero here; `OnLateFrame` checks that before it calls.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = (output - target) / delta;
    }
    return output;
}

} // namespace

RectTransform& ScrollRect::ViewRect() const {
    if (viewport)
        return *viewport;
    // Without a viewport its own rectangle is the view, and one is added to the object if it has
    // none, even though the method is const.
    return Object().GetOrAddComponent<RectTransform>();
}

engine::Rect ScrollRect::ViewBounds() const {
    return ViewRect().GetRect();
}

engine::Rect ScrollRect::ContentBounds() const {
    if (!content)
        return {};
    // Goes through world space, so the content need not be a direct child of the view and may be
    // scaled or turned. All four corners are needed because a turned rectangle can have its
    // extremes at any of them.
    const Matrix4 toView = ViewRect().GetTransform().WorldToLocal() * content->GetTransform().LocalToWorld();
    const engine::Rect local = content->GetRect();
    Vector2 low(infinity), high(-infinity);
    for (const Vector2& corner : {local.Min(), local.Max(), Vector2(local.x, local.y + local.height),
                                  Vector2(local.x + local.width, local.y)}) {
        const Vector2 point(MultiplyPoint(toView, {corner.x, corner.y, 0}));
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    return engine::Rect::FromMinMax(low, high);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0);
    if (movementType == MovementType::Unrestricted || !content)
        return offset;
    const engine::Rect view = ViewBounds();
    engine::Rect bounds = ContentBounds();
    // Tests a move before it is made. With a view from 0 to 100 and content from -30 to 150, a
    // move of 50 gives 20 to 200; its low edge is inside the view, so the answer is -20.
    bounds.x += delta.x;
    bounds.y += delta.y;
    for (int axis = 0; axis < 2; ++axis) {
        // A locked axis yields no correction, so its content is neither pulled back nor sprung.
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical))
            continue;
        const float low = bounds.Min()[axis], high = bounds.Max()[axis];
        const float viewLow = view.Min()[axis], viewHigh = view.Max()[axis];
        // Content smaller than the view sits at its top, or at its left.
        if (high - low < viewHigh - viewLow)
            offset[axis] = axis == 0 ? viewLow - low : viewHigh - high;
        else if (low > viewLow)
            offset[axis] = viewLow - low;
        else if (high < viewHigh)
            offset[axis] = viewHigh - high;
    }
    return offset;
}

Vector2 ScrollRect::Overshoot() const {
    // The correction points back inside; its negative is how far the content lies outside.
    return -CalculateOffset({0, 0});
}

void ScrollRect::SetContentPosition(Vector2 position) {
    if (!content)
        return;
    Vector2 current = content->AnchoredPosition();
    // A locked axis keeps its present value whatever the caller asked for.
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    if (position != current) {
        content->SetAnchoredPosition(position);
        // The bars are set before the event, so listeners find them at the new place.
        UpdateScrollbars();
        ValueChanged.Raise(NormalizedPosition());
    }
}

Vector2 ScrollRect::NormalizedPosition() const {
    const engine::Rect view = ViewBounds(), bounds = ContentBounds();
    Vector2 result(0);
    for (int axis = 0; axis < 2; ++axis) {
        // The part of the content that does not fit in the view. At 300 units of content in a view
        // of 100 it is 200, and content whose lower edge lies 50 below the view's is at 50 / 200 =
        // 0.25. When everything fits there is nothing to divide by, and the result is just 0 or 1.
        // During an elastic pull it can leave that range.
        const float hidden = bounds.Size()[axis] - view.Size()[axis];
        result[axis] = hidden <= 0 ? (view.Min()[axis] > bounds.Min()[axis] ? 1.f : 0.f)
                                   : (view.Min()[axis] - bounds.Min()[axis]) / hidden;
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    if (!content || !IsFinite(position))
        return;
    // Pending layout could still change the content's size, and the position is a fraction of that
    // size.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    const engine::Rect view = ViewBounds(), bounds = ContentBounds();
    Vector2 anchored = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = bounds.Size()[axis] - view.Size()[axis];
        // The reverse of `NormalizedPosition`: for 0.25 with 200 hidden and a view starting at 0,
        // the content must start at -50. If it now starts at -80, it moves by 30.
        const float wantedMin = view.Min()[axis] - position[axis] * hidden;
        anchored[axis] += wantedMin - bounds.Min()[axis];
    }
    SetContentPosition(anchored);
    // Otherwise a throw in progress would carry the content away from the place just set.
    velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button == MouseButton::Left)
        velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != MouseButton::Left || !IsActiveAndEnabled() || !content)
        return;
    const Ref<Canvas> canvas = GetComponentInParent<Canvas>(Inactive::Include);
    const auto world = canvas ? canvas->ScreenToWorld(data.position) : std::nullopt;
    if (!world)
        return;
    // Kept in the view's space, which does not move with the content. Without a canvas or a world
    // point `dragging` is not set, and `OnDrag` ignores what follows.
    pointerStart = Vector2(ViewRect().GetTransform().InverseTransformPoint(*world));
    contentStart = content->AnchoredPosition();
    dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging || data.button != MouseButton::Left || !content)
        return;
    const Ref<Canvas> canvas = GetComponentInParent<Canvas>(Inactive::Include);
    const auto world = canvas ? canvas->ScreenToWorld(data.position) : std::nullopt;
    if (!world)
        return;
    const Vector2 pointer(ViewRect().GetTransform().InverseTransformPoint(*world));
    // Reckoned from the start of the drag and not from the last event, so the resistance at the
    // edge does not add up and the content returns with the pointer.
    Vector2 position = contentStart + (pointer - pointerStart);
    const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
    // Puts the content exactly at its edge, which is final for clamped content. Elastic content
    // then gets back part of the pull: if it is 100 too far in a view of 200, the offset is -100
    // and it ends about 43 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Vector2 viewSize = ViewBounds().Size();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0)
                position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    // The velocity stays, so that `OnLateFrame` can carry the throw on.
    if (data.button == MouseButton::Left)
        dragging = false;
}

float ScrollRect::ContentRise() const {
    return content ? content->AnchoredPosition().y : 0.f;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!content)
        return;
    Vector2 steps = data.scrollDelta;
    // A vertical wheel scrolls a view that only moves sideways.
    if (!vertical && horizontal && steps.x == 0)
        steps.x = steps.y;
    // Scrolling away from the user shows what lies further up.
    Vector2 position = content->AnchoredPosition() + Vector2(-steps.x, -steps.y) * scrollSensitivity;
    // Only clamped content is stopped here. Elastic content may go past its edge, and the spring
    // in `OnLateFrame` brings it back.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->AnchoredPosition());
    SetContentPosition(position);
    data.used = true;
}

void ScrollRect::OnLateFrame() {
    if (!content)
        return;
    // Unscaled time, so scrolling does not depend on the game's time scale.
    const float delta = Time::UnscaledDelta();
    const Vector2 offset = CalculateOffset({0, 0});
    if (!dragging && delta > 0 && (offset != Vector2(0) || velocity != Vector2(0))) {
        Vector2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity[axis];
                // Without inertia the spring takes three times as long: 0.3 s for an elasticity of
                // 0.1.
                const float smooth = inertia ? elasticity : elasticity * 3;
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, smooth, delta);
                if (std::abs(speed) < 1)
                    speed = 0;
                velocity[axis] = speed;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate. At a rate of 0.135, a
                // speed of 1000 falls to 135 after one second, in however many frames.
                velocity[axis] *= std::pow(decelerationRate, delta);
                if (std::abs(velocity[axis]) < 1)
                    velocity[axis] = 0;
                position[axis] += velocity[axis] * delta;
            } else {
                velocity[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Stops the content at the edge and ends the throw on the axis that hit it; the other
            // axis goes on.
            const Vector2 clamp = CalculateOffset(position - content->AnchoredPosition());
            position += clamp;
            for (int axis = 0; axis < 2; ++axis)
                if (clamp[axis] != 0)
                    velocity[axis] = 0;
        }
        SetContentPosition(position);
    }
    if (dragging && inertia && delta > 0) {
        // Blends in the speed of this frame, so one jerky frame before release does not decide the
        // throw. A frame of 0.02 s counts for 0.2, one of 0.1 s or longer replaces the old value.
        const Vector2 moved = (content->AnchoredPosition() - previousPosition) / delta;
        velocity = LerpUnclamped(velocity, moved, Clamp01(delta * 10));
    }
    // Kept up to date outside drags too, so that the first frame of a drag measures only its own
    // movement.
    previousPosition = content->AnchoredPosition();
}

void ScrollRect::UpdateScrollbars() {
    if (updatingScrollbars)
        return;
    // While this is set `OnScrollbarMoved` does nothing, so updating a bar cannot move the content
    // in return.
    updatingScrollbars = true;
    const engine::Rect view = ViewBounds(), bounds = ContentBounds();
    const Vector2 position = NormalizedPosition();
    if (horizontalScrollbar) {
        // The handle shows the visible share: a view of 100 on content of 400 gives 0.25. Empty
        // content fills the bar.
        horizontalScrollbar->SetSize(bounds.width > 0 ? Clamp01(view.width / bounds.width) : 1);
        horizontalScrollbar->SetValueWithoutNotify(position.x);
    }
    if (verticalScrollbar) {
        verticalScrollbar->SetSize(bounds.height > 0 ? Clamp01(view.height / bounds.height) : 1);
        verticalScrollbar->SetValueWithoutNotify(position.y);
    }
    updatingScrollbars = false;
}

void ScrollRect::OnScrollbarMoved(int axis, float value) {
    if (updatingScrollbars)
        return;
    // The other axis keeps its place, since a bar gives only one value.
    Vector2 position = NormalizedPosition();
    position[axis] = value;
    SetNormalizedPosition(position);
}

void ScrollRect::OnEnable() {
    // The listeners are registered under `this`, the key by which `OnDisable` removes them.
    if (horizontalScrollbar)
        horizontalScrollbar->ValueChanged.Add(this, [this](float value) { OnScrollbarMoved(0, value); });
    if (verticalScrollbar)
        verticalScrollbar->ValueChanged.Add(this, [this](float value) { OnScrollbarMoved(1, value); });
    if (content)
        previousPosition = content->AnchoredPosition();
    UpdateScrollbars();
}

void ScrollRect::OnDisable() {
    if (horizontalScrollbar)
        horizontalScrollbar->ValueChanged.RemoveAll(this);
    if (verticalScrollbar)
        verticalScrollbar->ValueChanged.RemoveAll(this);
    dragging = false;
    velocity = {};
}

void ScrollRect::Describe(TypeBuilder<ScrollRect>& type) {
    type.Base<Component>();
    type.Field("content", &ScrollRect::content);
    type.Field("viewport", &ScrollRect::viewport);
    type.Field("horizontal", &ScrollRect::horizontal);
    type.Field("vertical", &ScrollRect::vertical);
    type.Field("movementType", &ScrollRect::movementType);
    type.Field("elasticity", &ScrollRect::elasticity);
    type.Field("inertia", &ScrollRect::inertia);
    type.Field("decelerationRate", &ScrollRect::decelerationRate);
    type.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    type.Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
    type.Field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    type.Command("SetNormalizedPosition", &ScrollRect::SetNormalizedPosition);
    type.Command("NormalizedPosition", &ScrollRect::NormalizedPosition);
    type.Command("StopMovement", &ScrollRect::StopMovement);
    type.Command("ContentRise", &ScrollRect::ContentRise);
}

} // namespace engine
