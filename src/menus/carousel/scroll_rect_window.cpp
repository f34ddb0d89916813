/*
 * Keeps a drag from scrolling the pages by switching the scroll rect off until the drag ends, and
 * hands the current element to LerpToElement as the lock flags allow. Page changes go out through
 * Selected.
 */
#include "menus/carousel/scroll_rect_window.h"

#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "worldmap/menu/sliding_window.h"

namespace holdvane {

void ScrollRectWindow::UpdateSnap() {
    if (!scrollRect || !Content() || insideElements.empty())
        return;
    const bool single = insideElements.size() == 1;
    // A single element is followed whatever the flags say; several need lock set and hardLock
    // clear. Three elements with both flags set are left alone.
    if ((lock && (!hardLock || single)) || (!lock && single))
        if (engine::RectTransform* current = CurrentElement())
            LerpToElement(*current, false);
}

void ScrollRectWindow::OnBeginDrag(engine::PointerEventData&) {
    if (scrollRect)
        scrollRect->SetEnabled(false);
}

void ScrollRectWindow::OnDrag(engine::PointerEventData&) {
    // Catches a scroll rect that was switched on again in mid-drag.
    if (scrollRect && scrollRect->Enabled())
        scrollRect->SetEnabled(false);
}

void ScrollRectWindow::OnEndDrag(engine::PointerEventData&) {
    if (scrollRect)
        scrollRect->SetEnabled(true);
}

void ScrollRectWindow::ManageSelection(engine::RectTransform* page, bool visible) {
    if (!page)
        return;
    const engine::Ref<SlidingWindows::SlidingWindow> sliding = page->GetComponent<SlidingWindows::SlidingWindow>();
    // The sliding window that is already current gets no event, whether visible is true or false.
    if (sliding && sliding.Get() == SlidingWindows::SlidingWindowManager::CurrentWindow())
        return;
    Selected.Raise(*page, visible);
}

void ScrollRectWindow::Describe(engine::TypeBuilder<ScrollRectWindow>& type) {
    type.Name("Holdvane.UI.ScrollRectWindow");
    type.Base<ScrollRectSnap>();
}

} // namespace holdvane
