#pragma once

#include "engine/canvas/event_system.h"
#include "engine/canvas/rect.h"

namespace engine {

class RectTransform;
class Scrollbar;

enum class MovementType : std::uint8_t {
    Unrestricted, ///< The content goes wherever it is dragged.
    Elastic,      ///< It can be pulled past its edges, and springs back.
    Clamped,      ///< It stops at its edges.
};

/// A view onto content larger than itself, dragged by pointers, scrolled by the wheel and thrown with inertia.
/// Others may forward their drags to it: a carousel passes on `OnBeginDrag`, `OnDrag` and `OnEndDrag`.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    /// 0 to 1 on each axis: (0, 0) shows the content's lower left, (0, 1) its upper left.
    Vector2 NormalizedPosition() const;
    /// Units that the content stands above its place at the top, as the wheel and drags move it: for scenarios
    /// and tools.
    float ContentRise() const;
    void SetNormalizedPosition(Vector2 position);
    Vector2 Velocity() const { return velocity; }
    void SetVelocity(Vector2 value) { velocity = value; }
    bool Dragging() const { return dragging; }
    /// Ends a throw or spring at once.
    void StopMovement() { velocity = {}; }
    /// How far the content lies past its edges, in units; zero when it is inside them.
    Vector2 Overshoot() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    Ref<RectTransform> content;
    /// The visible area; its own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; ///< s that springing back roughly takes
    bool inertia = true;
    float decelerationRate = 0.135f; ///< of the speed left after one second
    /// units per wheel notch: about a list row, or a notch would move a list by a hand's breadth of pixels
    float scrollSensitivity = 120;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    Event<Vector2> ValueChanged;

    static void Describe(TypeBuilder<ScrollRect>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    RectTransform& ViewRect() const;
    /// The content's bounds and the view's, in the view's space.
    engine::Rect ContentBounds() const;
    engine::Rect ViewBounds() const;
    /// The move that brings the content back inside, for a content at `offset` from where it is.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    void UpdateScrollbars();
    void OnScrollbarMoved(int axis, float value);

    Vector2 velocity{0};
    Vector2 pointerStart{0}, contentStart{0};
    Vector2 previousPosition{0};
    bool dragging = false;
    bool updatingScrollbars = false;
};

} // namespace engine
