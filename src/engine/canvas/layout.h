#pragma once

#include "engine/canvas/rect.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;

/// The sizes that an element asks of the layout that places it, per axis: 0 horizontal, 1 vertical. Negative is unset.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

/// Whatever takes part in layout as a child: texts and images give their natural size, `LayoutElement` overrides it,
/// and layout groups give what their children need.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual LayoutSizes LayoutSize(int axis) = 0;
    /// Elements with a higher priority win over others on the same object; `LayoutElement` has 1.
    virtual int LayoutPriority() const { return 0; }
};

/// Sets the sizes of its own or its children's rectangles.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayout(int axis) = 0;
};

/// Overrides the sizes that the layout sees for its object; a negative value leaves the natural one.
class LayoutElement final : public Component, public ILayoutElement {
public:
    LayoutSizes LayoutSize(int axis) override;
    int LayoutPriority() const override { return 1; }

    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    static void Describe(TypeBuilder<LayoutElement>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

/// Where children sit when they do not fill the group.
enum class LayoutAlignment : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Places its active children, except those that ignore layout.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    Borders padding;
    LayoutAlignment childAlignment = LayoutAlignment::UpperLeft;

    static void Describe(TypeBuilder<LayoutGroup>& type);

protected:
    std::vector<RectTransform*> Children() const;
    /// The child's sizes, from its highest-priority layout element.
    static LayoutSizes ChildSize(RectTransform& child, int axis);
    /// Places a child along an axis, from the group's lower or left edge.
    static void Place(RectTransform& child, int axis, float position, float size);
    /// 0, 0.5 or 1 along the axis.
    float AlignmentFraction(int axis) const;
    RectTransform& OwnRect() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectResized() override;
    void OnChildrenChanged() override;
    void MarkDirty();
};

/// Children in a row or column, with spacing; each may be sized by the group and stretched by its flexible size.
class LinearLayoutGroup : public LayoutGroup {
public:
    LayoutSizes LayoutSize(int axis) override;
    void SetLayout(int axis) override;

    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    static void Describe(TypeBuilder<LinearLayoutGroup>& type);

protected:
    /// 0 for a row, 1 for a column.
    virtual int MainAxis() const = 0;
};

class HorizontalLayoutGroup final : public LinearLayoutGroup {
public:
    static void Describe(TypeBuilder<HorizontalLayoutGroup>& type);

protected:
    int MainAxis() const override { return 0; }
};

class VerticalLayoutGroup final : public LinearLayoutGroup {
public:
    static void Describe(TypeBuilder<VerticalLayoutGroup>& type);

protected:
    int MainAxis() const override { return 1; }
};

/// Children in cells of one size, filled row by row or column by column from a corner.
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Corner : std::uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis : std::uint8_t { Horizontal, Vertical };
    enum class Constraint : std::uint8_t { Flexible, FixedColumnCount, FixedRowCount };

    LayoutSizes LayoutSize(int axis) override;
    void SetLayout(int axis) override;

    Vector2 cellSize{100, 100};
    Vector2 spacing{0};
    Corner startCorner = Corner::UpperLeft;
    StartAxis startAxis = StartAxis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    static void Describe(TypeBuilder<GridLayoutGroup>& type);

private:
    /// Columns and rows for the children there are and the width there is.
    std::pair<int, int> Grid(int count) const;
};

enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };

/// Sizes its own rectangle to what its content asks for.
class ContentSizeFitter final : public Component, public ILayoutController {
public:
    void SetLayout(int axis) override;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    static void Describe(TypeBuilder<ContentSizeFitter>& type);

private:
    void OnEnable() override;
};

/// Runs layout. Canvases rebuild their stale layouts before drawing; this does it at once, for code that must read
/// sizes in the same frame.
class LayoutRebuilder {
public:
    /// Lays out the whole tree below `root`, widths first, then heights, which may depend on them.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
    /// The sizes of an object as layout sees it: its layout elements, the highest priority first.
    static LayoutSizes SizesOf(RectTransform& element, int axis);
    /// Whether a layout is being run now; changes made by it do not mark anything stale.
    static bool Running();
};

} // namespace engine
