/*
 * Turns anchors, pivot, offset and size into a rectangle around the pivot and a local position
 * below the parent. The setters store their value and call `Apply`, which reads the parent's
 * finished rectangle, writes its own into `rect`, notifies the object's components and then does
 * the same for the child rectangles, so a change runs from parent to child. The world space
 * queries read the stored `rect` and compute no placement of their own. The canvas is told last,
 * once the rectangle and those below it are in place.
 */
#include "engine/canvas/rect_transform.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/layout.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace engine {

void Rect::Describe(TypeBuilder<Rect>& type) {
    type.Field("x", &Rect::x);
    type.Field("y", &Rect::y);
    type.Field("width", &Rect::width);
    type.Field("height", &Rect::height);
}

void Borders::Describe(TypeBuilder<Borders>& type) {
    type.Field("left", &Borders::left);
    type.Field("bottom", &Borders::bottom);
    type.Field("right", &Borders::right);
    type.Field("top", &Borders::top);
}

namespace {

bool Finite(Vector2 value) {
    return IsFinite(value);
}

} // namespace

// A value that is not finite is ignored and the old one stays. An equal one does not start the
// placement of the children again.
void RectTransform::SetAnchorMin(Vector2 value) {
    if (Finite(value) && value != anchorMin)
        anchorMin = value, Apply();
}
void RectTransform::SetAnchorMax(Vector2 value) {
    if (Finite(value) && value != anchorMax)
        anchorMax = value, Apply();
}
// Sets both anchors with one `Apply`, so no component is notified of a rectangle made from one new
// and one old anchor.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (Finite(min) && Finite(max) && (min != anchorMin || max != anchorMax))
        anchorMin = min, anchorMax = max, Apply();
}
void RectTransform::SetPivot(Vector2 value) {
    if (Finite(value) && value != pivot)
        pivot = value, Apply();
}
void RectTransform::SetAnchoredPosition(Vector2 value) {
    if (Finite(value) && value != anchoredPosition)
        anchoredPosition = value, Apply();
}
void RectTransform::SetSizeDelta(Vector2 value) {
    if (Finite(value) && value != sizeDelta)
        sizeDelta = value, Apply();
}

// With an `anchoredPosition` of 10, a `sizeDelta` of 100 and a pivot of 0.5, the lower offset is
// 10 - 50 = -40 and the upper one 10 + 50 = 60.
Vector2 RectTransform::OffsetMin() const {
    return anchoredPosition - sizeDelta * pivot;
}
Vector2 RectTransform::OffsetMax() const {
    return anchoredPosition + sizeDelta * (Vector2(1) - pivot);
}
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 change = value - OffsetMin();
    // The upper right corner must stay where it is. Raising the offset by 10 at size 100, pivot
    // 0.5 and position 0 gives size 90 and position 5, so the upper offset is still 5 + 45 = 50.
    sizeDelta -= change;
    anchoredPosition += change * (Vector2(1) - pivot);
    Apply();
}
void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 change = value - OffsetMax();
    sizeDelta += change;
    // The share is `pivot` here, not `1 - pivot`, because now the lower left corner has to stay.
    anchoredPosition += change * pivot;
    Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = ParentRect().Size()[i];
    Vector2 delta = sizeDelta;
    // The anchors already give part of the size. In a parent 200 wide with anchors at 0.25 and
    // 0.75 they give 100, so a wanted width of 150 needs a delta of 50.
    delta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::Stretch(Borders insets) {
    anchorMin = Vector2(0);
    anchorMax = Vector2(1);
    // With left 10, right 30 and pivot 0.5 the delta is -40 and the position 5 - 15 = -10. In a
    // parent 200 wide that is a width of 160 from 10 to 170.
    sizeDelta = {-(insets.left + insets.right), -(insets.bottom + insets.top)};
    // With anchors stretched, the pivot lies at the same fraction of parent and child alike.
    anchoredPosition = {insets.left * (1 - pivot.x) - insets.right * pivot.x,
                        insets.bottom * (1 - pivot.y) - insets.top * pivot.y};
    Apply();
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    const Transform& transform = GetTransform();
    const Vector2 min = rect.Min(), max = rect.Max();
    return {transform.TransformPoint({min.x, min.y, 0}), transform.TransformPoint({min.x, max.y, 0}),
            transform.TransformPoint({max.x, max.y, 0}), transform.TransformPoint({max.x, min.y, 0})};
}

// Takes the bounds of all four corners, so for a turned element the result is larger than the
// element itself.
Rect RectTransform::WorldRect() const {
    const auto corners = WorldCorners();
    Vector2 low(corners[0]), high(corners[0]);
    for (const Vector3& corner : corners) {
        low = glm::min(low, Vector2(corner));
        high = glm::max(high, Vector2(corner));
    }
    return Rect::FromMinMax(low, high);
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const {
    // Scaled to nothing it holds no point, although its inverse maps every point to its pivot.
    if (const Vector3 scale = GetTransform().WorldScale(); scale.x == 0 || scale.y == 0)
        return false;
    const Vector3 local = GetTransform().InverseTransformPoint({point.x, point.y, 0});
    return rect.Contains(Vector2(local));
}

Rect RectTransform::ParentRect() const {
    const Ref<Transform> parent = GetTransform().Parent();
    if (!parent)
        return {};
    const Ref<RectTransform> parentRect = parent->Object().GetComponent<RectTransform>();
    return parentRect ? parentRect->rect : Rect{};
}

// Tells a root from a child whose parent has a rectangle of zero size, which the result of
// `ParentRect` alone cannot do.
bool RectTransform::HasParentRect() const {
    const Ref<Transform> parent = GetTransform().Parent();
    return parent && parent->Object().GetComponent<RectTransform>();
}

void RectTransform::Refresh() {
    Apply();
}

void RectTransform::Apply() {
    // Components notified below may call a setter again. The guard ends that nested call, so the
    // new value is stored but enters the rectangle only at the next `Apply`.
    if (applying)
        return;
    applying = true;
    const Rect parent = ParentRect();
    const Vector2 size = parent.Size() * (anchorMax - anchorMin) + sizeDelta;
    // The parent's rectangle has its pivot as origin, and so has its local space, so this point
    // can serve as a local position without conversion.
    const Vector2 reference = parent.At(anchorMin + (anchorMax - anchorMin) * pivot);
    const Vector2 position = reference + anchoredPosition;
    const Rect old = rect;
    // The lower left corner lies the pivot's share of the size below the origin: a width of 180
    // with pivot 0.5 gives an x of -90.
    rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    Transform& transform = GetTransform();
    const Vector3 local = transform.LocalPosition();
    // A root, such as a world canvas, stays where it was put.
    if (HasParentRect() && (local.x != position.x || local.y != position.y))
        transform.SetLocalPosition({position.x, position.y, local.z});
    if (old.Size() != rect.Size())
        Object().Notify(Audience::Enabled, [](Component& component) { component.OnRectResized(); });
    // Compares the whole rectangle and not just its size: a new pivot shifts it around the origin,
    // and the children hang on its edges.
    if (old != rect)
        for (Transform* child : transform.ChildView())
            if (const Ref<RectTransform> childRect = child->Object().GetComponent<RectTransform>())
                childRect->Apply();
    applying = false;
    // A move alone changes no size that layout reads, and nothing below it moves within it; only a layout above that
    // places this element would set it again.
    if (old != rect || PlacedByParent())
        Canvas::NoteChanged(*this);
}

bool RectTransform::PlacedByParent() const {
    const Ref<Transform> parent = GetTransform().Parent();
    if (!parent)
        return false;
    bool placed = false;
    parent->Object().Search(SceneObject::Scope::Own, Inactive::Include, [&](Component& component) {
        // Each call overwrites `placed`, so the search has to end at the first true, which is why
        // the callback returns it.
        placed = CastComponent<ILayoutController>(component) != nullptr;
        return placed;
    });
    return placed;
}

void RectTransform::OnCreate() {
    Apply();
}

void RectTransform::OnParentChanged() {
    Apply();
    Canvas::NoteHierarchyChanged(*this);
}

void RectTransform::OnChildrenChanged() {
    Canvas::NoteHierarchyChanged(*this);
}

bool RectTransform::ActiveInHierarchy() const {
    return Object().ActiveInHierarchy();
}

// The computed `rect` is not registered. It follows from these five fields and the parent, and
// `Apply` rebuilds it.
void RectTransform::Describe(TypeBuilder<RectTransform>& type) {
    type.Base<Component>();
    type.Attribute(ExecutionPriority{ExecutionPriority::engineFirst});
    type.Field("anchorMin", &RectTransform::anchorMin);
    type.Field("anchorMax", &RectTransform::anchorMax);
    type.Field("pivot", &RectTransform::pivot);
    type.Field("anchoredPosition", &RectTransform::anchoredPosition);
    type.Field("sizeDelta", &RectTransform::sizeDelta);
    type.Command("SetAnchoredPosition", &RectTransform::SetAnchoredPosition);
    type.Command("SetSizeDelta", &RectTransform::SetSizeDelta);
    type.Command("Size", &RectTransform::Size);
    type.Command("ActiveInHierarchy", &RectTransform::ActiveInHierarchy);
}

} // namespace engine
