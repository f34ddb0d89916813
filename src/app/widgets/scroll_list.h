#pragma once

#include "engine/canvas/event_system.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {
class Button;
class RectTransform;
class ScrollRect;
} // namespace engine

namespace holdvane {

class ScrollRectSnap;

/// Makes a vertical scroll view of equal rows come to rest on whole rows: after a drag or a fling it eases the content
/// to the nearest row, keeps the last page full, may wrap around, and switches its arrow buttons at the ends. The
/// content's y is the scroll offset: 0 shows the first row.
class ScrollList : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
public:
    /// The target for the content's current position.
    engine::Vector3 Snap();
    /// One row further down, or up, settling on the clamped last page.
    void ScrollDown();
    void ScrollUp();
    void SetIndex(int index);
    void SetSnap() { canSnap = true; }

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    /// Counts only active rows when set.
    bool onlyActiveChildren = false;
    engine::Ref<engine::RectTransform> content;
    float elementSizeY = 100; ///< units, one row
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Button> downArrow;
    engine::Ref<engine::Button> upArrow;
    engine::Ref<engine::RectTransform> viewPort;
    float scrollSensitivity = 10;
    float lerpSpeed = 0.25f; ///< share of the remaining distance per frame
    bool loop = false;

    bool IsDragging() const { return isDragging; }
    bool CanSnap() const { return canSnap; }

    static void Describe(engine::TypeBuilder<ScrollList>& type);

private:
    void OnEnable() override;
    void OnFrame() override;
    void UpdateArrows();
    float ContentY() const;
    void SetContentY(float y);

    bool isDragging = false;
    float viewPortSize = 0;
    std::int32_t max = 0;
    bool canSnap = true;
    engine::Vector3 snapPos{0};
};

} // namespace holdvane

namespace holdvane {

/// Next and previous buttons of the garage's upgrade screen that page the carousel of the screen's current view.
class ScrollRectSetElementButton : public engine::Component {
public:
    /// A view of the upgrade screen (car 0, wheels 1, hubs 2) and the carousel that pages in it.
    struct ViewPair {
        std::int32_t view = 0;
        engine::Ref<ScrollRectSnap> rect;

        static void Describe(engine::TypeBuilder<ViewPair>& type);
    };

    void Next();
    void Previous();
    /// The carousel of the first pair of that view; null when none has it.
    engine::Ref<ScrollRectSnap> GetScrollRect(std::int32_t view) const;

    std::vector<ViewPair> viewPairs;

    static void Describe(engine::TypeBuilder<ScrollRectSetElementButton>& type);

private:
    void OnStart() override;
    void OnDestroy() override;

    engine::Ref<ScrollRectSnap> currentRect;
};

} // namespace holdvane
