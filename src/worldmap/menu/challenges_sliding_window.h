#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "worldmap/menu/sliding_window.h"

namespace engine {
class Button;
class CanvasGroup;
class RectTransform;
class Transform;
} // namespace engine

namespace holdvane {
class ChallengesRectSnap;
}

namespace holdvane::SlidingWindows {

/// The menu page that holds the world map: selecting it switches the group pager on and brings the map back if it
/// still counts as shown.
class ChallengesSlidingWindow : public SlidingWindow {
public:
    /// Pages the main menu to the challenges page, wherever it stands in the row.
    static void Open();
    /// Hangs the world frame's pager under `container`.
    void ParentChallenges();
    void ReparentChallenges() {}
    void RefreshCanvas();

    engine::Ref<engine::Transform> container;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Button> challengesButton;

    static inline engine::Event<> Shown;

    static void Describe(engine::TypeBuilder<ChallengesSlidingWindow>& type);

protected:
    void Selected() override;
};

/// A swipe across the challenges page drags the group pager by hand, and letting go snaps it to the nearest group.
class ChallengesScreenSwipe : public engine::Component,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler,
                              public engine::IDragHandler {
public:
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;

    float swipeSpeed = 0.2f; ///< the pager's move per pixel of the finger; 1 keeps it under the finger
    engine::Ref<engine::RectTransform> target;
    engine::Ref<ChallengesRectSnap> scrollRectSnap;

    static void Describe(engine::TypeBuilder<ChallengesScreenSwipe>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool isPressed = false;
    engine::Vector2 currentTouchPosition{0};
    engine::Vector2 dragDelta{0};
    float distance = 0;
};

} // namespace holdvane::SlidingWindows
