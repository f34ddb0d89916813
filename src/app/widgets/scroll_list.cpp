/*
 * Brings a vertical list to rest on whole rows, and sends the garage's paging buttons to the
 * current view's carousel. A drag's end, an arrow or an index sets canSnap; OnFrame then waits for
 * a fling to slow, asks Snap for a target, eases the content there and clears canSnap. Snap also
 * refreshes the row count in max, which UpdateArrows reads, so the arrows are set after a Snap.
 */
#include "app/widgets/scroll_list.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/screens/car_upgrade_ui.h"
#include "menus/carousel/scroll_rect_snap.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Vector3;

void ScrollList::OnEnable() {
    if (scrollRect) {
        scrollRect->movementType = engine::MovementType::Elastic;
        scrollRect->inertia = true;
        scrollRect->decelerationRate = 0.01f;
        scrollRect->scrollSensitivity = scrollSensitivity;
    }
    // The height is read at enabling, so a viewport resized later counts once the list is enabled
    // again.
    if (viewPort)
        viewPortSize = viewPort->GetRect().height;
    canSnap = true;
}

float ScrollList::ContentY() const {
    return content ? content->AnchoredPosition().y : 0.f;
}

void ScrollList::SetContentY(float y) {
    if (content)
        content->SetAnchoredPosition({content->AnchoredPosition().x, y});
}

Vector3 ScrollList::Snap() {
    const engine::Vector2 position = content ? content->AnchoredPosition() : engine::Vector2{};
    int count = 0;
    if (content)
        for (const engine::Transform* child : content->GetTransform().ChildView())
            if (!onlyActiveChildren || child->Object().ActiveSelf())
                ++count;
    max = count;
    // Rows that do not fill the viewport leave the content where it is, such as 3 rows of 100 in a
    // height of 400. The test also keeps a row height of 0 out of the division below.
    if (elementSizeY * static_cast<float>(count) < viewPortSize || elementSizeY <= 0)
        return {position.x, position.y, 0};
    // With rows of 100, y 260 gives 300. Ten such rows in a viewport of 400 put lastPageStart at
    // 600, so without loop a target of 700 comes back to 600.
    float target = elementSizeY * engine::Round(position.y / elementSizeY);
    const float lastPageStart = elementSizeY * static_cast<float>(max) - viewPortSize;
    if (!loop) {
        if (target < 0)
            target = 0;
        else if (target > lastPageStart)
            target = elementSizeY * std::trunc(lastPageStart / elementSizeY);
    } else if (target < 0) {
        // Past the first row the list continues from its end.
        SetContentY(elementSizeY * 0.25f + elementSizeY * static_cast<float>(max));
        target = lastPageStart;
    } else if (target > lastPageStart) {
        SetContentY(elementSizeY * 0.5f);
        target = 0;
    }
    return {position.x, target, 0};
}

void ScrollList::OnFrame() {
    if (!canSnap || !scrollRect || isDragging)
        return;
    // A fling runs on until it is slower than 100; its remaining inertia is then stopped, as it
    // would work against the easing.
    if (engine::Length(scrollRect->Velocity()) >= 100)
        return;
    scrollRect->StopMovement();
    snapPos = Snap();
    if (!content)
        return;
    // Read after Snap, which may have moved the content when loop is set.
    const engine::Vector2 current = content->AnchoredPosition();
    const engine::Vector2 target{snapPos.x, snapPos.y};
    // From 100 units away a lerpSpeed of 0.25 leaves 75, then 56.25. The clamp keeps a larger
    // setting from overshooting.
    const engine::Vector2 eased = current + (target - current) * std::clamp(lerpSpeed, 0.f, 1.f);
    content->SetAnchoredPosition(eased);
    // A share below 1 only approaches the row, so the last 2 units are closed in one step.
    if (engine::Length(target - eased) < 2) {
        content->SetAnchoredPosition(target);
        UpdateArrows();
        canSnap = false;
    }
}

void ScrollList::UpdateArrows() {
    if (!downArrow || !upArrow || loop)
        return;
    const float y = ContentY();
    upArrow->SetInteractable(y >= elementSizeY * 0.5f);
    // Ten rows of 100 in a viewport of 400 give a limit of 500, so the down arrow is on at 500 and
    // off at 600, the last page.
    downArrow->SetInteractable(y <= elementSizeY * static_cast<float>(max - 1) - viewPortSize);
}

void ScrollList::ScrollDown() {
    snapPos = Snap();
    // The extra eighth carries the content past the next row and lets it ease back: from 200 it
    // jumps to 312.5 and settles on 300.
    SetContentY(snapPos.y + elementSizeY + elementSizeY * 0.125f);
    canSnap = true;
}

void ScrollList::ScrollUp() {
    snapPos = Snap();
    SetContentY(snapPos.y - (elementSizeY + elementSizeY * 0.125f));
    canSnap = true;
}

void ScrollList::SetIndex(int index) {
    // The index is not checked here; without loop, the Snap in OnFrame clamps the result.
    SetContentY(elementSizeY * static_cast<float>(index));
    canSnap = true;
}

void ScrollList::OnBeginDrag(engine::PointerEventData&) {
    isDragging = true;
}

void ScrollList::OnEndDrag(engine::PointerEventData&) {
    isDragging = false;
    snapPos = Snap();
    canSnap = true;
}

void ScrollRectSetElementButton::OnStart() {
    currentRect = GetScrollRect(static_cast<std::int32_t>(CarUpgradeUI::CurrentView()));
    // The event reports later changes, hence the direct lookup above. The handler captures this,
    // so OnDestroy must remove it.
    CarUpgradeUI::ViewChanged.Add(
        this, [this](CarUpgradeUI::View view) { currentRect = GetScrollRect(static_cast<std::int32_t>(view)); });
}

void ScrollRectSetElementButton::OnDestroy() {
    CarUpgradeUI::ViewChanged.RemoveAll(this);
}

engine::Ref<ScrollRectSnap> ScrollRectSetElementButton::GetScrollRect(std::int32_t view) const {
    for (const ViewPair& pair : viewPairs)
        if (pair.view == view)
            return pair.rect;
    return {};
}

void ScrollRectSetElementButton::Next() {
    if (currentRect)
        currentRect->NextPage();
}

void ScrollRectSetElementButton::Previous() {
    if (currentRect)
        currentRect->PrevPage();
}

void ScrollRectSetElementButton::ViewPair::Describe(engine::TypeBuilder<ViewPair>& type) {
    type.Field("view", &ViewPair::view);
    type.Field("rect", &ViewPair::rect);
}

void ScrollRectSetElementButton::Describe(engine::TypeBuilder<ScrollRectSetElementButton>& type) {
    type.Base<engine::Component>();
    type.Field("viewPairs", &ScrollRectSetElementButton::viewPairs);
    type.Command("Next", &ScrollRectSetElementButton::Next);
    type.Command("Previous", &ScrollRectSetElementButton::Previous);
}

void ScrollList::Describe(engine::TypeBuilder<ScrollList>& type) {
    type.Base<engine::Component>();
    type.Field("onlyActiveChildren", &ScrollList::onlyActiveChildren);
    type.Field("content", &ScrollList::content);
    type.Field("elementSizeY", &ScrollList::elementSizeY);
    type.Field("scrollRect", &ScrollList::scrollRect);
    type.Field("downArrow", &ScrollList::downArrow);
    type.Field("upArrow", &ScrollList::upArrow);
    type.Field("viewPort", &ScrollList::viewPort);
    type.Field("scrollSensitivity", &ScrollList::scrollSensitivity);
    type.Field("lerpSpeed", &ScrollList::lerpSpeed);
    type.Field("loop", &ScrollList::loop);
    type.Command("ScrollDown", &ScrollList::ScrollDown);
    type.Command("ScrollUp", &ScrollList::ScrollUp);
    type.Command("SetIndex", &ScrollList::SetIndex);
    type.Command("SetSnap", &ScrollList::SetSnap);
}

} // namespace holdvane
