/*
 * Turns the sizes that objects ask for into rectangles, one axis at a time over a tree of objects.
 * A rebuild walks from the root down and lets each enabled controller act on an object before its
 * children are visited, so a group works inside a rectangle its parent has already settled. Sizes
 * travel the other way: a group asks for its children's sizes, and a child that is itself a group
 * asks its own children in turn. The full width pass comes before the height pass, because heights
 * may depend on widths. Outside a rebuild, components only mark their canvas stale.
 */
#include "engine/canvas/layout.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/canvas/text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

// How many rebuilds are in progress, shared by all canvases. It is a count and not a flag, so that
// a rebuild started inside another does not end the outer one's running state when it returns.
int running = 0;

// Changes made while layout runs are ignored, since otherwise a group resizing its children would
// mark the canvas stale again by its own work. The search for the canvas includes inactive
// objects, and without a canvas above nothing happens.
void MarkCanvas(Component& component) {
    if (LayoutRebuilder::Running())
        return;
    if (const Ref<Canvas> canvas = component.GetComponentInParent<Canvas>(Inactive::Include))
        canvas->MarkLayoutDirty();
}

// Keeps an object out of its parent group's sizes and placement only. The tree walk does not ask
// this, so the object's own controllers and those below it still run. A disabled element has no
// say.
bool IgnoresLayout(const SceneObject& object) {
    const Ref<LayoutElement> element = object.GetComponent<LayoutElement>();
    return element && element->IsActiveAndEnabled() && element->ignoreLayout;
}

/// Lays out an active object that has a rectangle, then the objects below it; `controllers` are the object's own.
void RunLayout(SceneObject& object, const std::vector<Ref<ILayoutController>>& controllers, int axis) {
    // The object's own controllers go first, as they may set the rectangles that the children's
    // controllers then measure. The interface knows nothing of being enabled, hence the cast to a
    // component.
    for (const Ref<ILayoutController>& controller : controllers)
        if (const auto component = controller.As<Component>(); component && component->IsActiveAndEnabled())
            controller->SetLayout(axis);
    for (Transform* child : object.GetTransform().ChildView()) {
        SceneObject& below = child->Object();
        if (!below.ActiveInHierarchy())
            continue;
        // One look at the child's components finds both its rectangle and its controllers.
        bool hasRect = false;
        std::vector<Ref<ILayoutController>> found;
        below.Search(SceneObject::Scope::Own, Inactive::Include, [&](Component& component) {
            hasRect = hasRect || CastComponent<RectTransform>(component) != nullptr;
            if (ILayoutController* controller = CastComponent<ILayoutController>(component))
                found.emplace_back(controller);
            // The search must go on through all components, as there may be several controllers
            // and the rectangle may come after them.
            return false;
        });
        // A child without a rectangle ends the walk there, so nothing below it is laid out either.
        if (hasRect)
            RunLayout(below, found, axis);
    }
}

} // namespace

// Layout elements.

LayoutSizes LayoutElement::LayoutSize(int axis) {
    return axis == 0 ? LayoutSizes{minWidth, preferredWidth, flexibleWidth}
                     : LayoutSizes{minHeight, preferredHeight, flexibleHeight};
}

void LayoutElement::OnEnable() {
    MarkCanvas(*this);
}
void LayoutElement::OnDisable() {
    MarkCanvas(*this);
}

void LayoutElement::Describe(TypeBuilder<LayoutElement>& type) {
    type.Base<Component>();
    type.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    type.Field("minWidth", &LayoutElement::minWidth);
    type.Field("minHeight", &LayoutElement::minHeight);
    type.Field("preferredWidth", &LayoutElement::preferredWidth);
    type.Field("preferredHeight", &LayoutElement::preferredHeight);
    type.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    type.Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

// The first enabled source wins, in the order group, text, image, and an object with none of them
// starts at zero. Text and images give only a preferred size, so their minimum stays 0 and a group
// may shrink them to nothing unless an override sets one.
LayoutSizes LayoutRebuilder::SizesOf(RectTransform& element, int axis) {
    SceneObject& object = element.Object();
    LayoutSizes sizes;
    // The natural size first, from what the object shows or holds.
    if (const Ref<LayoutGroup> group = object.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled())
        sizes = group->LayoutSize(axis);
    else if (const Ref<Text> text = object.GetComponent<Text>(); text && text->IsActiveAndEnabled())
        sizes.preferred = axis == 0 ? text->PreferredWidth() : text->PreferredHeight();
    else if (const Ref<Image> image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled())
        sizes.preferred = image->PreferredSize()[axis];
    if (const Ref<LayoutElement> overrides = object.GetComponent<LayoutElement>();
        overrides && overrides->IsActiveAndEnabled()) {
        const LayoutSizes set = overrides->LayoutSize(axis);
        // Each value is overridden on its own, and 0 counts as set: a preferred width of 0
        // replaces the natural one, while -1 keeps it.
        if (set.min >= 0)
            sizes.min = set.min;
        if (set.preferred >= 0)
            sizes.preferred = set.preferred;
        if (set.flexible >= 0)
            sizes.flexible = set.flexible;
    }
    // Preferred is never below min, which the linear group's blending between the two relies on. A
    // text 50 wide with a minimum of 80 gets a preferred width of 80.
    sizes.preferred = std::max(sizes.preferred, sizes.min);
    return sizes;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    ++running;
    SceneObject& object = root.Object();
    // Both passes cover the whole tree, so every width is final before the first height is asked
    // for. Controllers are fetched anew for each pass.
    for (const int axis : {0, 1})
        if (object.ActiveInHierarchy())
            RunLayout(object, object.GetComponents<ILayoutController>(), axis);
    --running;
}

bool LayoutRebuilder::Running() {
    return running > 0;
}

// Groups.

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> children;
    for (Transform* child : GetTransform().ChildView()) {
        SceneObject& object = child->Object();
        if (!object.ActiveInHierarchy() || IgnoresLayout(object))
            continue;
        if (const Ref<RectTransform> rect = object.GetComponent<RectTransform>())
            children.push_back(rect.Get());
    }
    return children;
}

LayoutSizes LayoutGroup::ChildSize(RectTransform& child, int axis) {
    return LayoutRebuilder::SizesOf(child, axis);
}

// Changes one axis and writes the other back as it was, so the two passes do not disturb each
// other. Both anchors meet at the left or top edge, which makes the size delta the full length.
// The anchored position is that of the pivot: position 10, size 100 and pivot 0.5 give x = 60,
// while on the vertical axis y = -60, as up is positive.
void LayoutGroup::Place(RectTransform& child, int axis, float position, float size) {
    Vector2 anchorMin = child.AnchorMin(), anchorMax = child.AnchorMax(), anchored = child.AnchoredPosition();
    Vector2 delta = child.SizeDelta();
    const Vector2 pivot = child.Pivot();
    if (axis == 0) {
        anchorMin.x = anchorMax.x = 0;
        delta.x = size;
        anchored.x = position + size * pivot.x;
    } else {
        // Measured down from the top edge.
        anchorMin.y = anchorMax.y = 1;
        delta.y = size;
        anchored.y = -position - size * (1 - pivot.y);
    }
    child.SetAnchors(anchorMin, anchorMax);
    child.SetSizeDelta(delta);
    child.SetAnchoredPosition(anchored);
}

float LayoutGroup::AlignmentFraction(int axis) const {
    // Relies on the order of the enum, three columns by three rows. MiddleRight is 5: 5 % 3 = 2
    // gives 1 across, and 5 / 3 = 1 gives 0.5 down.
    const int index = int(childAlignment);
    return axis == 0 ? float(index % 3) * 0.5f : float(index / 3) * 0.5f;
}

// Adds a rectangle if the object has none, so even this const call can change the object.
RectTransform& LayoutGroup::OwnRect() const {
    return Object().GetOrAddComponent<RectTransform>();
}

void LayoutGroup::MarkDirty() {
    MarkCanvas(*this);
}
void LayoutGroup::OnEnable() {
    MarkDirty();
}
void LayoutGroup::OnDisable() {
    MarkDirty();
}
void LayoutGroup::OnRectResized() {
    MarkDirty();
}
void LayoutGroup::OnChildrenChanged() {
    MarkDirty();
}

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& type) {
    type.Base<Component, ILayoutElement, ILayoutController>();
    type.Field("padding", &LayoutGroup::padding);
    type.Field("childAlignment", &LayoutGroup::childAlignment);
}

// Along the main axis the children's sizes add up; across it the largest one counts. Three
// children with a preferred width of 50, spacing 10 and padding 5 on both sides ask for 150 + 20 +
// 10 = 180 in a row.
LayoutSizes LinearLayoutGroup::LayoutSize(int axis) {
    const bool main = axis == MainAxis();
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float edges = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    LayoutSizes total;
    const auto children = Children();
    for (RectTransform* child : children) {
        LayoutSizes size = ChildSize(*child, axis);
        // A child whose size the group does not control counts with the size it has now, for both
        // min and preferred.
        if (!control)
            size.min = size.preferred = child->Size()[axis];
        if (expand)
            size.flexible = std::max(size.flexible, 1.f);
        if (main) {
            total.min += size.min;
            total.preferred += size.preferred;
            total.flexible += size.flexible;
        } else {
            total.min = std::max(total.min, size.min);
            total.preferred = std::max(total.preferred, size.preferred);
            total.flexible = std::max(total.flexible, size.flexible);
        }
    }
    // The check also keeps the unsigned size() - 1 from wrapping round when there are no children.
    if (main && children.size() > 1) {
        total.min += spacing * float(children.size() - 1);
        total.preferred += spacing * float(children.size() - 1);
    }
    total.min += edges;
    total.preferred += edges;
    return total;
}

void LinearLayoutGroup::SetLayout(int axis) {
    auto children = Children();
    if (reverseArrangement)
        std::reverse(children.begin(), children.end());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float start = axis == 0 ? padding.left : padding.top;
    const float available =
        OwnRect().Size()[axis] - (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    // Along the axis of layout, fractions are from the left and from the top.
    const float fraction = axis == 0 ? AlignmentFraction(0) : AlignmentFraction(1);

    // Across the main axis each child is placed alone. With 200 available, a minimum of 50 and a
    // preferred size of 120, a controlled child gets 120, or 200 if it is flexible or expansion is
    // forced.
    if (axis != MainAxis()) {
        for (RectTransform* child : children) {
            LayoutSizes size = ChildSize(*child, axis);
            float length = child->Size()[axis];
            if (control)
                length = Clamp(available, size.min, size.flexible > 0 || expand ? available : size.preferred);
            Place(*child, axis, start + (available - length) * fraction, length);
        }
        return;
    }

    std::vector<LayoutSizes> sizes;
    float minSum = 0, preferredSum = 0, flexibleSum = 0;
    for (RectTransform* child : children) {
        LayoutSizes size = ChildSize(*child, axis);
        if (!control)
            size.min = size.preferred = child->Size()[axis];
        if (expand)
            size.flexible = std::max(size.flexible, 1.f);
        minSum += size.min;
        preferredSum += size.preferred;
        flexibleSum += size.flexible;
        sizes.push_back(size);
    }
    const float gaps = children.empty() ? 0 : spacing * float(children.size() - 1);
    const float space = available - gaps;
    // How far all children stand between min (0) and preferred (1). Two children with min 50 and
    // preferred 100 in a space of 150 give 0.5, so each gets 75. Below the sum of minimums it
    // stays 0 and the children overflow. Equal sums would divide by zero, and there 1 is as good
    // as any value.
    const float shrink = preferredSum > minSum ? Clamp01((space - minSum) / (preferredSum - minSum)) : 1;
    const float extra = std::max(0.f, space - preferredSum);
    float used = 0;
    std::vector<float> lengths;
    for (const LayoutSizes& size : sizes) {
        float length = LerpUnclamped(size.min, size.preferred, shrink);
        // Space beyond the preferred sizes is shared by flexible weight: 100 left over with
        // weights 1 and 3 adds 25 and 75. Uncontrolled children keep their length, whatever their
        // weight.
        if (control && flexibleSum > 0)
            length += extra * size.flexible / flexibleSum;
        lengths.push_back(length);
        used += length;
    }
    used += gaps;
    // Flexible children have taken all the spare space, so alignment matters only without them.
    // Children that overflow start at the padding edge, whatever the alignment.
    float position = start + (control && flexibleSum > 0 ? 0 : std::max(0.f, available - used) * fraction);
    for (std::size_t i = 0; i < children.size(); ++i) {
        Place(*children[i], axis, position, lengths[i]);
        position += lengths[i] + spacing;
    }
}

void LinearLayoutGroup::Describe(TypeBuilder<LinearLayoutGroup>& type) {
    type.Base<LayoutGroup>();
    type.Field("spacing", &LinearLayoutGroup::spacing);
    type.Field("childControlWidth", &LinearLayoutGroup::childControlWidth);
    type.Field("childControlHeight", &LinearLayoutGroup::childControlHeight);
    type.Field("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth);
    type.Field("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight);
    type.Field("reverseArrangement", &LinearLayoutGroup::reverseArrangement);
}

void HorizontalLayoutGroup::Describe(TypeBuilder<HorizontalLayoutGroup>& type) {
    type.Base<LinearLayoutGroup>();
}

void VerticalLayoutGroup::Describe(TypeBuilder<VerticalLayoutGroup>& type) {
    type.Base<LinearLayoutGroup>();
}

// Never gives zero columns or rows, even for no children, so callers can divide by either.
// Divisions round up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
std::pair<int, int> GridLayoutGroup::Grid(int count) const {
    count = std::max(count, 1);
    switch (constraint) {
    // Fewer children than the fixed count fill only as many columns (or rows) as they are, so that the grid's
    // alignment places them, as a row of four in a grid of five columns stands centred.
    case Constraint::FixedColumnCount: {
        const int columns = std::min(std::max(constraintCount, 1), count);
        return {columns, (count + columns - 1) / columns};
    }
    case Constraint::FixedRowCount: {
        const int rows = std::min(std::max(constraintCount, 1), count);
        return {(count + rows - 1) / rows, rows};
    }
    case Constraint::Flexible: break;
    }
    const float width = OwnRect().Size().x - padding.left - padding.right;
    // One spacing is added to the width because the last column has no gap after it: 320 wide with
    // cells of 100 and spacing 10 gives 330 / 110 = 3. The small addend keeps rounding errors from
    // losing a column that just fits.
    const int columns = std::max(1, FloorToInt((width + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
    return {std::min(columns, count), (count + columns - 1) / columns};
}

LayoutSizes GridLayoutGroup::LayoutSize(int axis) {
    const int count = int(Children().size());
    int cells = 0;
    // A flexible grid asks for a roughly square shape, so 10 children prefer 4 columns, and its
    // minimum is a single column. Its height instead comes from the columns that fit the current
    // width, which must therefore be settled first.
    if (axis == 0)
        cells = constraint == Constraint::Flexible ? CeilToInt(std::sqrt(double(count))) : Grid(count).first;
    else
        cells = Grid(count).second;
    const float length = float(cells) * cellSize[axis] + float(std::max(cells - 1, 0)) * spacing[axis] +
                         (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    const float least =
        axis == 0 && constraint == Constraint::Flexible ? cellSize.x + padding.left + padding.right : length;
    return {least, length, 0};
}

void GridLayoutGroup::SetLayout(int axis) {
    const auto children = Children();
    const auto [columns, rows] = Grid(int(children.size()));
    const bool byRow = startAxis == StartAxis::Horizontal;
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    const float available =
        OwnRect().Size()[axis] - (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    const int along = axis == 0 ? columns : rows;
    const float used = float(along) * cellSize[axis] + float(std::max(along - 1, 0)) * spacing[axis];
    // Not clamped: a grid larger than its space gets a negative share here, and when centred it
    // sticks out equally on both sides.
    const float offset = (axis == 0 ? padding.left : padding.top) + (available - used) * AlignmentFraction(axis);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int index = int(i);
        // Filling by column, index 4 in a grid of 2 rows lands in column 2, row 0. The start
        // corner then only mirrors the result: with 3 columns, starting from the right turns
        // column 2 into column 0.
        int column = byRow ? index % columns : index / rows;
        int row = byRow ? index / columns : index % rows;
        if (fromRight)
            column = columns - 1 - column;
        if (fromBottom)
            row = rows - 1 - row;
        const int cell = axis == 0 ? column : row;
        Place(*children[i], axis, offset + float(cell) * (cellSize[axis] + spacing[axis]), cellSize[axis]);
    }
}

void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& type) {
    type.Base<LayoutGroup>();
    type.Field("cellSize", &GridLayoutGroup::cellSize);
    type.Field("spacing", &GridLayoutGroup::spacing);
    type.Field("startCorner", &GridLayoutGroup::startCorner);
    type.Field("startAxis", &GridLayoutGroup::startAxis);
    type.Field("constraint", &GridLayoutGroup::constraint);
    type.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

// Fitters.

void ContentSizeFitter::SetLayout(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained)
        return;
    RectTransform& rect = Object().GetOrAddComponent<RectTransform>();
    const LayoutSizes sizes = LayoutRebuilder::SizesOf(rect, axis);
    rect.SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                   mode == FitMode::MinSize ? sizes.min : sizes.preferred);
}

void ContentSizeFitter::OnEnable() {
    MarkCanvas(*this);
}

void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& type) {
    type.Base<Component, ILayoutController>();
    type.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    type.Field("verticalFit", &ContentSizeFitter::verticalFit);
}

} // namespace engine
