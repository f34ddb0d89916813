#pragma once

#include "engine/canvas/rect.h"
#include "engine/scene/component.h"

#include <array>

namespace engine {

/// Places a canvas element inside its parent's rectangle. Each edge hangs on an anchor, a fraction of the parent's
/// size: anchors that meet give a fixed size (`sizeDelta`), anchors apart stretch with the parent (`sizeDelta` then
/// adds to the distance between them). The pivot is the element's own fixed point, 0 to 1 across its rectangle, about
/// which it is placed, scaled and turned; `anchoredPosition` is the pivot's offset from the anchors' reference point.
/// Units are the canvas's: pixels divided by its scale factor.
///
/// Below another rectangle it sets the object's local position itself; a root keeps its own. It tells every enabled
/// component of the object, through `OnRectResized`, when its size changes.
class RectTransform final : public Component {
public:
    Vector2 AnchorMin() const { return anchorMin; }
    Vector2 AnchorMax() const { return anchorMax; }
    Vector2 Pivot() const { return pivot; }
    Vector2 AnchoredPosition() const { return anchoredPosition; }
    Vector2 SizeDelta() const { return sizeDelta; }
    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 value);
    void SetAnchoredPosition(Vector2 value);
    void SetSizeDelta(Vector2 value);

    /// The offsets of the lower left and upper right corners from their anchors.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    /// Its rectangle in its own space, where the pivot is the origin.
    Rect GetRect() const { return rect; }
    Vector2 Size() const { return rect.Size(); }
    /// Whether the object and every object above it are active, so that it is drawn.
    bool ActiveInHierarchy() const;
    enum class Axis { Horizontal, Vertical };
    /// Keeps the anchors and sets `sizeDelta` so that the rectangle has that size.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Stretches it to fill the parent, less these insets.
    void Stretch(Borders insets = {});

    /// Lower left, upper left, upper right, lower right.
    std::array<Vector3, 4> WorldCorners() const;
    /// Its rectangle in world space, where the transform is not turned; for an overlay canvas these are pixels.
    Rect WorldRect() const;
    /// Whether a world point, moved into its plane, lies inside.
    bool ContainsWorldPoint(Vector2 point) const;

    /// The parent's rectangle that it hangs in; for a root, a rectangle of zero size at the origin.
    Rect ParentRect() const;
    /// Places it again from its parent; the engine calls this when the parent changes.
    void Refresh();

    static void Describe(TypeBuilder<RectTransform>& type);

private:
    void OnCreate() override;
    void OnParentChanged() override;
    void OnChildrenChanged() override;
    /// Computes the rectangle and local position, tells of a new size, and places the children again.
    void Apply();
    bool HasParentRect() const;
    /// Whether a layout controller on the parent may place it.
    bool PlacedByParent() const;

    Vector2 anchorMin{0.5f};
    Vector2 anchorMax{0.5f};
    Vector2 pivot{0.5f};
    Vector2 anchoredPosition{0};
    Vector2 sizeDelta{100, 100};
    Rect rect;
    bool applying = false;
};

} // namespace engine
