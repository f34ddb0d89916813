/*
 * Runs a snapping carousel or pager: it gathers the content's active children, tracks which one is
 * current and slides the content until that one is in the middle. Dragging releases the lock; once
 * the content is slow enough, the nearest element is selected and locked again. The frame step
 * reorders the row and moves the content, and the late step handles inertia and tells the scaling
 * effects. `elements` keeps the order of the last full rebuild, while `insideElements` follows the
 * present sibling order and is what `snapIndex` counts in. Small helpers for scaling, interpolated
 * values and jumping to a car follow at the end.
 */
#include "menus/carousel/scroll_rect_snap.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect_math.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "progression/items/wheels_handler.h"
#include "ui/lists/scrollable_list.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace holdvane {

namespace {

// An element's position is relative to the content, so the content's own position has to be added;
// without a parent rectangle the offset is zero.
engine::Vector2 ParentAnchoredPosition(const engine::RectTransform& element) {
    const engine::Ref<engine::Transform> parent = element.GetTransform().Parent();
    if (!parent)
        return {0, 0};
    const engine::Ref<engine::RectTransform> rect = parent->Object().GetComponent<engine::RectTransform>();
    return rect ? rect->AnchoredPosition() : engine::Vector2{0, 0};
}

void ShowButton(const engine::Ref<engine::Button>& button, bool show) {
    if (button)
        button->Object().SetActive(show);
}

} // namespace

// The result is squared, and thresholds compared with it must be squared too. With the y parts
// zero, an element at 300 with width 100, content at -200 and a centre at 50 gives 300 - 200 - 50
// - 50 = 0; content at -190 gives 100.
float ScrollRectSnap::DistanceToCentre(const engine::RectTransform& element, const engine::RectTransform& centre) {
    const engine::Vector2 d = element.AnchoredPosition() + ParentAnchoredPosition(element) - centre.AnchoredPosition() -
                              0.5f * element.Size();
    return d.x * d.x + d.y * d.y;
}

// Null until Initialize has taken the scroll view, which is why callers test it. A result that is
// not null also means that `scrollRect` is set.
engine::RectTransform* ScrollRectSnap::Content() const {
    return scrollRect && scrollRect->content ? scrollRect->content.Get() : nullptr;
}

engine::ScrollRect* ScrollRectSnap::ScrollRect() const {
    return scrollRect.Get();
}

engine::Vector2 ScrollRectSnap::ScrollRectAnchoredPosition() const {
    engine::RectTransform* content = Content();
    return content ? content->AnchoredPosition() : engine::Vector2{0, 0};
}

void ScrollRectSnap::SetScrollRectAnchoredPosition(engine::Vector2 position) {
    if (engine::RectTransform* content = Content())
        content->SetAnchoredPosition(position);
}

engine::RectTransform* ScrollRectSnap::CurrentElement() const {
    if (snapIndex < 0 || snapIndex >= static_cast<int>(insideElements.size()))
        return nullptr;
    return insideElements[static_cast<std::size_t>(snapIndex)].Get();
}

// With a layout group, manual mode begins when a drag switches the group off and ends when the
// component is enabled again. Without one, `ManualLayout` alone decides.
bool ScrollRectSnap::ManualMode() const {
    return ManualLayout && (!LayoutGroup || !LayoutGroup->Enabled());
}

void ScrollRectSnap::OnCreate() {
    if (initializeOnAwake)
        Initialize();
}

void ScrollRectSnap::OnEnable() {
    if (ManualLayout && LayoutGroup)
        LayoutGroup->SetEnabled(true);
}

void ScrollRectSnap::OnDisable() {
    // Keeps a glide from going on when the row is shown again.
    velocity = {0, 0};
}

void ScrollRectSnap::Initialize() {
    if (initialized)
        return;
    // Set before the work because RebuildSnap does nothing while it is false.
    initialized = true;
    scrollRect = GetComponent<engine::ScrollRect>();
    RebuildSnap();
    if (!customInteria) {
        // A carousel needs more elements than the locked slot; a shorter one stays a plain list.
        if (carousel && static_cast<int>(insideElements.size()) > lockedIndex) {
            lock = true;
            // Brings the current element to the locked slot by moving children from the end to the
            // front. With A B C D, `snapIndex` 0 and `lockedIndex` 2, the row becomes D A B C and
            // then C D A B, so A stands at 2. The list is rebuilt after each move because the next
            // one takes its new last entry.
            for (int moves = snapIndex; moves < lockedIndex; ++moves) {
                insideElements.back()->GetTransform().SetAsFirstSibling();
                RebuildInsideList();
            }
            snapIndex = lockedIndex;
            // The layout places the moved children only later: the first frame moves to the current element
            // again, once the positions are measured.
            settlePending = true;
        }
        if (!elements.empty())
            if (engine::RectTransform* current = CurrentElement()) {
                // Recorded directly and not through SetCurrentPage, so opening the row raises
                // neither SnapedElement nor Snapped.
                lastSnapedElement = *current;
                LerpToElement(*current, true);
            }
    }
    if (disableOnInitialized) {
        // Cleared so that a later Initialize does not hide the object a second time.
        disableOnInitialized = false;
        Object().SetActive(false);
    }
}

// Collects only active children that have a rectangle, so an inactive page has no position in
// either list. It must run after children are added, removed or switched on or off. The element
// and garage lists keep references, and neither follows the moves of the carousel by itself.
void ScrollRectSnap::RebuildSnap() {
    engine::RectTransform* content = Content();
    if (!initialized || !content)
        return;
    elements.clear();
    for (engine::Transform* child : content->GetTransform().ChildView())
        if (child->Object().ActiveSelf())
            if (const engine::Ref<engine::RectTransform> rect = child->Object().GetComponent<engine::RectTransform>())
                elements.push_back(rect);
    garageItems.clear();
    if (isGarageItemsHolder)
        for (const engine::Ref<engine::RectTransform>& element : elements)
            if (const engine::Ref<GarageItemTypeID> item = element->Object().GetComponent<GarageItemTypeID>())
                garageItems.emplace_back(element, item);
    RebuildInsideList();
    // Rounded up: 5 visible elements give slot 3, 4 give slot 2, counted from zero.
    lockedIndex = static_cast<int>(std::ceil(static_cast<float>(visibleElements) * 0.5f));
    scrollRect->SetEnabled(!elements.empty());
}

void ScrollRectSnap::RebuildInsideList() {
    insideElements.clear();
    engine::RectTransform* content = Content();
    if (!content)
        return;
    for (engine::Transform* child : content->GetTransform().ChildView())
        if (child->Object().ActiveSelf())
            if (const engine::Ref<engine::RectTransform> rect = child->Object().GetComponent<engine::RectTransform>())
                insideElements.push_back(rect);
}

void ScrollRectSnap::LerpToElement(engine::RectTransform& target, bool instant) {
    engine::RectTransform* content = Content();
    if (!content || !snapCenter)
        return;
    // A lone element has nothing to scroll to; the content itself is set on the centre.
    if (insideElements.size() < 2) {
        content->SetAnchoredPosition(snapCenter->AnchoredPosition());
        return;
    }
    const engine::Vector2 position = content->AnchoredPosition();
    // `snapTime` acts as a rate: at 10 and a frame of 0.02 s a fifth of the gap is closed, so 100
    // units become 80. The clamp keeps a long frame from overshooting. Unscaled time lets the row
    // move while game time stands still.
    const float t = instant ? 1.f : engine::Clamp01(engine::Time::UnscaledDelta() * snapTime);
    engine::Vector2 result = position;
    if (scrollRect->horizontal) {
        // The last term corrects for the anchor. A target at 300 with width 100 and its anchor at
        // 0, with the centre at 0, gives -300 + 50 = -250, for which DistanceToCentre has an x
        // part of zero. An anchor of 0.5 needs no correction.
        const float goal = -(target.AnchoredPosition().x - 0.5f * snapCenter->AnchoredPosition().x) -
                           (target.AnchorMin().x - 0.5f) * target.Size().x;
        result.x = position.x + (goal - position.x) * t;
    } else if (scrollRect->vertical) {
        const float goal = -target.AnchoredPosition().y - (target.AnchorMin().y - 0.5f) * target.Size().y;
        result.y = position.y + (goal - position.y) * t;
    }
    content->SetAnchoredPosition(result);
}

void ScrollRectSnap::OnFrame() {
    UpdateSnap();
}

// The order matters: late settling needs the rows laid out, the carousel may then change
// `snapIndex` and the sibling order, and only after that is an element chosen and approached.
void ScrollRectSnap::UpdateSnap() {
    if (!scrollRect || !Content() || !snapCenter || insideElements.empty())
        return;
    if (settlePending) {
        settlePending = false;
        // In manual mode positions are kept by hand, so no layout pass is forced.
        if (!ManualMode())
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*Content());
        if (engine::RectTransform* current = CurrentElement())
            LerpToElement(*current, true);
    }
    if (carousel) {
        UpdateCarousel();
        // The reordering shifted `snapIndex`, and CurrentElement reads the right entry only from a
        // list in the new order.
        RebuildInsideList();
    }
    // Only speed along the scroll axis counts; a view that scrolls along neither axis is taken as
    // slow.
    const bool slow = scrollRect->horizontal ? std::abs(velocity.x) < SnapSpeed
                                             : (scrollRect->vertical ? std::abs(velocity.y) < SnapSpeed : true);
    if (!dragging && snapToElement && !lock && slow)
        if (engine::RectTransform* closest = GetClosestRect()) {
            // The nearest rectangle comes out of `elements`, so the search finds it. The position
            // must be counted in that list because SetCurrentElementAndMove expects it so.
            const auto found =
                std::find_if(elements.begin(), elements.end(),
                             [&](const engine::Ref<engine::RectTransform>& e) { return e.Get() == closest; });
            SetCurrentElementAndMove(static_cast<int>(found - elements.begin()));
        }
    // Reads `lock` afresh, so an element selected just above starts moving in this same frame.
    if (!dragging && lock && !hardLock) {
        if (engine::RectTransform* current = CurrentElement())
            LerpToElement(*current, false);
    } else if (insideElements.size() == 1 && insideElements.front()) {
        LerpToElement(*insideElements.front(), false);
    }
}

// Keeps the nearest element in the locked slot by taking children from one end of the row to the
// other, which makes the row endless. It needs more elements than the locked slot and at least two
// children. `snapIndex` moves along with each step, so it goes on naming the same element.
void ScrollRectSnap::UpdateCarousel() {
    engine::RectTransform* content = Content();
    engine::RectTransform* closest = GetClosestRect();
    if (!content || !closest || static_cast<int>(insideElements.size()) <= lockedIndex)
        return;
    engine::Transform& row = content->GetTransform();
    const int count = row.ChildCount();
    if (count < 2)
        return;
    const int last = static_cast<int>(insideElements.size()) - 1;
    auto anchored = [&](int index) {
        const engine::Ref<engine::RectTransform> rect = row.Child(index).Object().GetComponent<engine::RectTransform>();
        return rect ? rect->AnchoredPosition() : engine::Vector2{0, 0};
    };
    // In manual mode the moved child is placed by hand, a full row further: with 7 children 100
    // apart, the one at 0 goes to 700. A drag under way is begun again from its last stored event.
    auto afterMove = [&](engine::Transform& movedChild, engine::Vector2 spacing) {
        if (ManualMode())
            if (const engine::Ref<engine::RectTransform> rect =
                    movedChild.Object().GetComponent<engine::RectTransform>())
                rect->SetAnchoredPosition(rect->AnchoredPosition() + spacing * static_cast<float>(count));
        if (dragging && hasLastDrag)
            scrollRect->OnBeginDrag(lastDrag);
        prevPosition = content->AnchoredPosition();
        // Tells LateUpdateSnap to leave out the scaling event for this frame.
        moved = true;
    };
    int s = closest->GetTransform().SiblingIndex();
    engine::Vector2 shift{0, 0};
    // With slot 3 and the nearest element at 5, two children go from front to back. `snapIndex` 3
    // becomes 1, and a spacing of 100 adds up to a shift of 200. An index of 0 belongs to the
    // child just moved and wraps to the last place.
    while (s > lockedIndex) {
        const engine::Vector2 spacing = anchored(1) - anchored(0);
        engine::Transform& first = row.Child(0);
        first.SetAsLastSibling();
        afterMove(first, spacing);
        snapIndex = snapIndex - 1 < 0 ? last : snapIndex - 1;
        --s;
        shift += spacing;
    }
    while (s < lockedIndex) {
        // Measured from the last child to the one before it, so in a row that runs to the right
        // this is negative, and both the placing and the shift go the other way.
        const engine::Vector2 spacing = anchored(count - 2) - anchored(count - 1);
        engine::Transform& lastChild = row.Child(count - 1);
        lastChild.SetAsFirstSibling();
        afterMove(lastChild, spacing);
        snapIndex = snapIndex + 1 > last ? 0 : snapIndex + 1;
        ++s;
        shift += spacing;
    }
    // The layout group lays the other children one slot over per move; the content makes up for it so that
    // nothing visibly jumps.
    if (std::sqrt(shift.x * shift.x + shift.y * shift.y) > 0.001f && !ManualMode())
        content->SetAnchoredPosition(content->AnchoredPosition() + shift);
}

void ScrollRectSnap::OnLateFrame() {
    LateUpdateSnap();
}

void ScrollRectSnap::LateUpdateSnap() {
    // Before its first initialization a carousel has not taken its scroll view yet; that is no fault.
    if (!initialized)
        return;
    if (!scrollRect || !scrollRect->content) {
        if (!scrollRect)
            engine::LogError("_scrollRect == null");
        else
            engine::LogError("_scrollRect.content == null");
        return;
    }
    engine::RectTransform& content = *scrollRect->content;
    const float dt = engine::Time::UnscaledDelta();
    // The elapsed time must be above zero because the measured speed is divided by it.
    if (customInteria && dt > 0) {
        if (!dragging) {
            for (int axis = 0; axis < 2; ++axis) {
                // The power makes the braking independent of the frame rate: at a rate of 0.25,
                // half the speed is left after 0.5 s and a quarter after 1 s. Speeds below 1 are
                // cut to zero so that the glide ends.
                velocity[axis] *= std::pow(customInteriaDecelerationRate, dt);
                if (std::abs(velocity[axis]) < 1)
                    velocity[axis] = 0;
            }
            const engine::Vector2 step{scrollRect->horizontal ? velocity.x * dt : 0.f,
                                       scrollRect->vertical ? velocity.y * dt : 0.f};
            // Subtracted because the speed is measured as the previous position minus the present
            // one, against the direction of movement.
            content.SetAnchoredPosition(content.AnchoredPosition() - step);
        } else {
            const engine::Vector2 measured = (prevPosition - content.AnchoredPosition()) / dt;
            // Smooths the measured speed: a frame of 0.02 s takes over a fifth of the difference,
            // one of 0.1 s or longer all of it.
            velocity = velocity + (measured - velocity) * engine::Clamp01(dt * 10);
        }
    }
    prevPosition = content.AnchoredPosition();
    if (!moved && UpdateElement.HasHandlers() && snapCenter) {
        UpdateElement.Raise(*snapCenter);
        // Handlers such as ScaleCenterEffect change element widths; whatever that did to the
        // content's position is undone.
        content.SetAnchoredPosition(prevPosition);
    }
    moved = false;
}

// Switching the group off starts manual mode, in which the carousel places moved children itself.
// Both locks are released so that nothing pulls against the hand. With fewer than two elements no
// drag is recorded.
void ScrollRectSnap::OnBeginDrag(engine::PointerEventData& data) {
    if (ManualLayout && LayoutGroup)
        LayoutGroup->SetEnabled(false);
    if (insideElements.size() < 2)
        return;
    lock = false;
    hardLock = false;
    dragging = true;
    startDragPosition = data.position;
}

void ScrollRectSnap::OnDrag(engine::PointerEventData& data) {
    if (insideElements.size() > 1) {
        // Kept for UpdateCarousel, which restarts the drag from it after moving a child.
        lastDrag = data;
        hasLastDrag = true;
    }
}

void ScrollRectSnap::OnEndDrag(engine::PointerEventData& data) {
    if (insideElements.size() < 2)
        return;
    // Cleared before the swipe is judged, because PrevPage and NextPage refuse to work during a
    // drag.
    dragging = false;
    // Without the swipe step, the nearest element is picked up later by UpdateSnap.
    if (carousel || !useFastSwipe || !scrollRect)
        return;
    const engine::Vector2 d = data.position - startDragPosition;
    // Dragging right goes back and dragging left goes on; in a vertical view dragging down goes
    // back and dragging up goes on.
    if (scrollRect->horizontal && std::abs(d.x) > MinSwipeDistance) {
        if (d.x > 0)
            PrevPage();
        else
            NextPage();
    } else if (scrollRect->vertical && std::abs(d.y) > MinSwipeDistance) {
        if (d.y < 0)
            PrevPage();
        else
            NextPage();
    }
}

// A long enough carousel steps by one and needs no wrap, as UpdateCarousel keeps its current
// element away from the ends. A looping list goes to the last page when a full step does not fit:
// from 1 with a step of 3. Otherwise the step stops at 0, and a drag that already went further
// wins: from 4 with a step of 3 the target is 1, or 0 if 0 is nearest.
void ScrollRectSnap::PrevPage() {
    if (dragging || insideElements.empty())
        return;
    hardLock = false;
    lock = true;
    const int last = static_cast<int>(insideElements.size()) - 1;
    int page = 0;
    if (static_cast<int>(insideElements.size()) >= visibleElements && carousel)
        page = snapIndex - 1;
    else if (loopList && snapIndex - elementsPerPage < 0)
        page = last;
    else
        page = std::min(std::max(snapIndex - elementsPerPage, 0), GetClosestIndex());
    SetCurrentPage(page, true);
}

// Mirrors PrevPage. From 2 with a step of 3 and 6 as the last index the target is 5, or 6 if the
// drag has already brought 6 nearest. A looping list returns to 0 when a full step would pass the
// end.
void ScrollRectSnap::NextPage() {
    if (dragging || insideElements.empty())
        return;
    hardLock = false;
    lock = true;
    const int last = static_cast<int>(insideElements.size()) - 1;
    int page = 0;
    if (static_cast<int>(insideElements.size()) >= visibleElements && carousel)
        page = snapIndex + 1;
    else if (loopList && snapIndex + elementsPerPage > last)
        page = 0;
    else
        page = std::max(std::min(snapIndex + elementsPerPage, last), GetClosestIndex());
    SetCurrentPage(page, true);
}

void ScrollRectSnap::SetCurrentPage(int page, bool notify) {
    if (insideElements.empty())
        return;
    // Callers may pass an index outside the row: -1 becomes 0, and 9 in a row of 5 becomes 4.
    page = std::clamp(page, 0, static_cast<int>(insideElements.size()) - 1);
    // Held as a copy of the reference, because a handler called below may rebuild the list.
    const engine::Ref<engine::RectTransform> element = insideElements[static_cast<std::size_t>(page)];
    // Raised only when the element changes, and before the old one is replaced. The two
    // ManageSelection calls run even when the same element is chosen again.
    if (notify && element && element != lastSnapedElement && SnapedElement.HasHandlers())
        SnapedElement.Raise(*element);
    ManageSelection(lastSnapedElement.Get(), false);
    lastSnapedElement = element;
    ManageSelection(element.Get(), true);
    // Written after the selection calls, so a handler that reads the index during them still gets
    // the former page.
    snapIndex = page;
    UpdateButtons();
}

int ScrollRectSnap::InsideIndexOf(const engine::RectTransform& element) const {
    for (std::size_t i = 0; i < insideElements.size(); ++i)
        if (insideElements[i].Get() == &element)
            return static_cast<int>(i);
    return -1;
}

// With `lockIt` the content moves to the element over the following frames; otherwise the element
// becomes current and `hardLock` bars that move. An element outside the present row changes
// nothing, not even the locks.
void ScrollRectSnap::SelectFound(engine::RectTransform& element, bool lockIt) {
    const int found = InsideIndexOf(element);
    if (found < 0)
        return;
    lock = lockIt;
    hardLock = !lockIt;
    SetCurrentPage(found, true);
}

// The index counts in `elements`, not in the present sibling order. After a carousel has turned A
// B C D into C D A B, index 0 still means A, which SelectFound then finds at 2.
void ScrollRectSnap::SetCurrentElementAndMove(int index) {
    Initialize();
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[static_cast<std::size_t>(index)])
        return;
    SelectFound(*elements[static_cast<std::size_t>(index)], true);
}

void ScrollRectSnap::SetCurrentElementAndMove(engine::RectTransform& element) {
    Initialize();
    SelectFound(element, true);
}

void ScrollRectSnap::SetCurrentElement(int index) {
    Initialize();
    if (index < 0 || index >= static_cast<int>(elements.size()) || !elements[static_cast<std::size_t>(index)])
        return;
    SelectFound(*elements[static_cast<std::size_t>(index)], false);
}

// Unlike its siblings this does not initialize; on a row not yet set up the element is not found
// and nothing happens.
void ScrollRectSnap::SetCurrentElement(engine::RectTransform& element) {
    SelectFound(element, false);
}

// Runs for the element left, which may be null, and for the one entered. Only the latter loses its
// new mark and reaches the upgrade screen. Snapped gets the index nearest the centre at this
// moment, which may still be the old page because the content moves afterwards.
void ScrollRectSnap::ManageSelection(engine::RectTransform* element, bool visible) {
    if (element && visible)
        if (GarageItemTypeID* item = GarageItemOf(*element)) {
            if (item->IsNew())
                item->SetNewToFalseOnItem();
            DefineSelected(*item);
        }
    if (Snapped.HasHandlers())
        Snapped.Raise(GetClosestIndex());
}

// Finds something only in a row marked as a garage items holder, since `garageItems` stays empty
// otherwise.
GarageItemTypeID* ScrollRectSnap::GarageItemOf(const engine::RectTransform& element) const {
    for (const auto& [rect, item] : garageItems)
        if (rect.Get() == &element)
            return item.Get();
    return nullptr;
}

void ScrollRectSnap::CurrentSequenceSlotChanged(CarSequenceSlot* slot) {
    // The cast gives null both for no selection and for a cell that is not a vehicle, so wheel and
    // hub rows pass by here. The mark stays on only while the sequence slot holds something.
    if (!dynamic_cast<GarageVehicleTypeID*>(selected.Get()) || !selected->garageItem ||
        !selected->garageItem->selection)
        return;
    selected->garageItem->selection->SetEnabled(slot && !slot->Empty());
}

// The cell only tells the kind; the item shown is the one that the current car has, not one read
// from the cell. Cells of other kinds, or a missing item, leave the upgrade screen as it was.
void ScrollRectSnap::DefineSelected(GarageItemTypeID& item) {
    // The item that the garage's upgrade screen shows for the cell now in front.
    std::shared_ptr<RandomizedItemData> shown;
    if (dynamic_cast<GarageVehicleTypeID*>(&item)) {
        if (CarSettingsState* car = GarageManager::CurrentCar())
            shown = car->GetCarModsItem();
    } else if (dynamic_cast<GarageWheelTypeID*>(&item)) {
        shown = WheelsHandler::CurrentGarageWheels();
    } else if (dynamic_cast<GarageHubTypeID*>(&item)) {
        shown = WheelsHandler::CurrentGarageWheelHubs();
    }
    if (shown)
        CarUpgradeUI::OnItemSelected(std::move(shown));
}

// At most one cell is selected. The previous one is cleared before the new one is marked, so
// choosing the same cell again ends with it shown. Null keeps the present selection.
void ScrollRectSnap::SetSelected(GarageItemTypeID* item) {
    if (!item)
        return;
    if (GarageItemTypeID* previous = selected.Get()) {
        previous->HideSelection();
        previous->selected = false;
    }
    selected = item;
    item->selected = true;
    item->ShowSelection();
}

void ScrollRectSnap::SetSelected(const std::string& id) {
    if (id.empty() || !initialized)
        return;
    for (const auto& [rect, item] : garageItems)
        if (item && item->ID() == id) {
            SetSelected(item.Get());
            return;
        }
}

// The page is attached before the rebuild, which would not see it otherwise, and announced after
// it, so handlers find it in the row. Before the first setup there is no content and nothing is
// attached.
void ScrollRectSnap::AddPage(engine::SceneObject& page) {
    const engine::Ref<engine::RectTransform> rect = page.GetComponent<engine::RectTransform>();
    engine::RectTransform* content = Content();
    if (!rect || !content)
        return;
    page.GetTransform().SetParent(content->GetTransform(), engine::Keep::LocalPose);
    RebuildSnap();
    UpdateButtons();
    AddedElement.Raise(*rect);
}

void ScrollRectSnap::RemovePage(engine::SceneObject& page) {
    int found = -1;
    for (std::size_t i = 0; i < insideElements.size(); ++i)
        if (insideElements[i] && &insideElements[i]->Object() == &page)
            found = static_cast<int>(i);
    if (found < 0)
        return;
    page.SetName("willdestroy");
    // Announced while the page is still in its place in the row.
    if (const engine::Ref<engine::RectTransform> rect = page.GetComponent<engine::RectTransform>())
        RemovedElement.Raise(*rect);
    // Detached first, so that the rebuild below no longer counts it.
    page.GetTransform().SetParent({}, engine::Keep::LocalPose);
    engine::Destroy(engine::Ref<engine::SceneObject>(page));
    const int old = snapIndex;
    RebuildSnap();
    // Keeps the same page current where possible. With page 3 current, removing 1 gives 2, which
    // is the same page; removing 3 gives the one before it; removing 4 changes nothing. Removing
    // the first page while it is current gives -1, which is clamped to 0.
    SetCurrentPage(old >= found ? old - 1 : old, true);
}

void ScrollRectSnap::RemovePage(int index) {
    if (index >= 0 && index < static_cast<int>(insideElements.size()) &&
        insideElements[static_cast<std::size_t>(index)])
        RemovePage(insideElements[static_cast<std::size_t>(index)]->Object());
}

// Both buttons hide when there are fewer than two elements. At an end of the row the button that
// leads outwards hides as well, unless the row loops.
void ScrollRectSnap::UpdateButtons() {
    try {
        const bool several = insideElements.size() > 1;
        const int last = static_cast<int>(insideElements.size()) - 1;
        ShowButton(prevButton, (snapIndex > 0 || loopList || carousel) && several);
        ShowButton(nextButton, (snapIndex < last || loopList || carousel) && several);
    } catch (const std::exception& error) {
        engine::LogError("UpdateButtons ERROR: {}", error.what());
    }
}

// Counts in `insideElements`, so the result can be compared with `snapIndex`. On equal distances
// the earlier element wins; without a centre or elements the answer is 0.
int ScrollRectSnap::GetClosestIndex() const {
    if (!snapCenter)
        return 0;
    int best = 0;
    float bestDistance = 0;
    bool any = false;
    for (std::size_t i = 0; i < insideElements.size(); ++i) {
        if (!insideElements[i])
            continue;
        const float distance = DistanceToCentre(*insideElements[i], *snapCenter);
        if (!any || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
            any = true;
        }
    }
    return best;
}

// More than a query: when the nearest element is almost in the middle, it also releases `lock`. A
// new selection by UpdateSnap then sets the lock again.
engine::RectTransform* ScrollRectSnap::GetClosestRect() {
    if (!snapCenter)
        return nullptr;
    engine::RectTransform* best = nullptr;
    float bestDistance = 0;
    for (const engine::Ref<engine::RectTransform>& element : elements) {
        if (!element)
            continue;
        const float distance = DistanceToCentre(*element, *snapCenter);
        if (!best || distance < bestDistance) {
            best = element.Get();
            bestDistance = distance;
        }
    }
    if (best && bestDistance < UnlockDistanceSquared)
        lock = false;
    return best;
}

// Switching off also turns looping and custom inertia off and fast swipes on. Switching on sets
// only `carousel` and leaves the other three as they are.
void ScrollRectSnap::DisableCarousel(bool disable) {
    if (disable) {
        useFastSwipe = true;
        loopList = false;
        customInteria = false;
        carousel = false;
    } else {
        carousel = true;
    }
}

void ScrollRectSnap::Describe(engine::TypeBuilder<ScrollRectSnap>& type) {
    type.Name("Holdvane.UI.ScrollRectSnap");
    type.Base<engine::Component>();
    type.Field("snapCenter", &ScrollRectSnap::snapCenter)
        .Field("snapTime", &ScrollRectSnap::snapTime)
        .Field("elementsPerPage", &ScrollRectSnap::elementsPerPage)
        .Field("useFastSwipe", &ScrollRectSnap::useFastSwipe)
        .Field("loopList", &ScrollRectSnap::loopList)
        .Field("isGarageItemsHolder", &ScrollRectSnap::isGarageItemsHolder)
        .Field("visibleElements", &ScrollRectSnap::visibleElements)
        .Field("carousel", &ScrollRectSnap::carousel)
        .Field("snapToElement", &ScrollRectSnap::snapToElement)
        .Field("customInteria", &ScrollRectSnap::customInteria)
        .Field("customInteriaDecelerationRate", &ScrollRectSnap::customInteriaDecelerationRate)
        .Field("disableOnInitialized", &ScrollRectSnap::disableOnInitialized)
        .Field("prevButton", &ScrollRectSnap::prevButton)
        .Field("nextButton", &ScrollRectSnap::nextButton)
        .Field("initializeOnAwake", &ScrollRectSnap::initializeOnAwake)
        .Field("ManualLayout", &ScrollRectSnap::ManualLayout)
        .Field("LayoutGroup", &ScrollRectSnap::LayoutGroup);
    type.Command("NextPage", &ScrollRectSnap::NextPage)
        .Command("PrevPage", &ScrollRectSnap::PrevPage)
        .Command("RebuildSnap", &ScrollRectSnap::RebuildSnap)
        .Command("UpdateButtons", &ScrollRectSnap::UpdateButtons)
        .Command("SnapIndex", &ScrollRectSnap::SnapIndex)
        .Command("GetClosestIndex", &ScrollRectSnap::GetClosestIndex)
        .Command("SetCurrentElementAndMove",
                 static_cast<void (ScrollRectSnap::*)(int)>(&ScrollRectSnap::SetCurrentElementAndMove));
}

// Scale by distance.

void ScaleCenterEffect::OnCreate() {
    // Taken before the first scaling, because later widths are computed from this value.
    if (layoutElement)
        width = layoutElement->minWidth;
    snap = GetComponentInParent<ScrollRectSnap>(engine::Inactive::Include);
    if (snap) {
        snap->UpdateElement.Add(this, [this](engine::RectTransform& centre) { OnCenterEffect(&centre); });
        // Starts the element at the scale for far away, until the first event brings a real
        // centre.
        OnCenterEffect(nullptr);
    }
}

void ScaleCenterEffect::OnDestroy() {
    // The handler holds `this`, so it has to leave the carousel's event before the effect is gone.
    if (snap)
        snap->UpdateElement.RemoveAll(this);
}

void ScaleCenterEffect::OnCenterEffect(engine::RectTransform* centre) {
    const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>();
    if (!rect)
        return;
    // A missing centre counts as very far. The distance is squared, so `threshold` and
    // `magnitudeRange` are squared as well: 10000 stands for 100 units. The clamp requires that
    // `threshold` is not above `magnitudeRange`.
    const float distance = centre ? ScrollRectSnap::DistanceToCentre(*rect, *centre) : 10000000.f;
    const float clamped = std::clamp(distance, threshold, magnitudeRange);
    const float s = Velmoran::Effects::Math::TransformedLerp(threshold, magnitudeRange, 1, scaleValue, clamped, true);
    GetTransform().SetLocalScale({s, s, s});
    if (useLayout && layoutElement) {
        // Computed from the stored width and not the present one, so repeated events do not
        // compound: width 200 at scale 0.5 gives 100 each time.
        layoutElement->minWidth = s * width;
        layoutElement->preferredWidth = s * width;
    }
}

void ScaleCenterEffect::Describe(engine::TypeBuilder<ScaleCenterEffect>& type) {
    type.Name("Holdvane.UI.ScaleCenterEffect");
    type.Base<engine::Component>();
    type.Field("layoutElement", &ScaleCenterEffect::layoutElement)
        .Field("scaleValue", &ScaleCenterEffect::scaleValue)
        .Field("useLayout", &ScaleCenterEffect::useLayout)
        .Field("magnitudeRange", &ScaleCenterEffect::magnitudeRange)
        .Field("threshold", &ScaleCenterEffect::threshold);
}

// Interpolated values.

void TransitionColorLerp::Lerp(float v) {
    // Without listeners the colour is not computed at all.
    if (ValueChanged.empty())
        return;
    const engine::Color colour = engine::Lerp(Min, Max, v);
    engine::InvokeAll(ValueChanged, engine::Boxed::Of(colour));
}

void TransitionColorLerp::Describe(engine::TypeBuilder<TransitionColorLerp>& type) {
    type.Name("Holdvane.UI.TransitionColorLerp");
    type.Base<engine::Component>();
    type.Field("Min", &TransitionColorLerp::Min).Field("Max", &TransitionColorLerp::Max);
    type.Field("ValueChanged", &TransitionColorLerp::ValueChanged);
    type.Command("Lerp", &TransitionColorLerp::Lerp);
}

void TransitionVector3Lerp::Lerp(float v) {
    if (ValueChanged.empty())
        return;
    // The factor is not clamped: from 0 to 10, a factor of 0.5 gives 5 and 1.5 gives 15.
    const engine::Vector3 value = Min + (Max - Min) * v;
    engine::InvokeAll(ValueChanged, engine::Boxed::Of(value));
}

void TransitionVector3Lerp::Describe(engine::TypeBuilder<TransitionVector3Lerp>& type) {
    type.Name("Holdvane.UI.TransitionVector3Lerp");
    type.Base<engine::Component>();
    type.Field("Min", &TransitionVector3Lerp::Min).Field("Max", &TransitionVector3Lerp::Max);
    type.Field("ValueChanged", &TransitionVector3Lerp::ValueChanged);
    type.Command("Lerp", &TransitionVector3Lerp::Lerp);
}

// Moving to a car.

void ScrollRectSnapSetCurrent::OnCreate() {
    // The vehicle cell must sit on the same object; without it Snap does nothing.
    id = GetComponent<GarageVehicleTypeID>();
}

void ScrollRectSnapSetCurrent::Snap() {
    // The car's place in the sorted list is used as a position in the row's `elements`, so the
    // cells have to stand in that same order. A place outside the row is ignored there.
    if (rectSnap && id)
        rectSnap->SetCurrentElementAndMove(CarSettingsHandler::GetIndexFromSortedList(id->vehicleType));
}

void ScrollRectSnapSetCurrent::Describe(engine::TypeBuilder<ScrollRectSnapSetCurrent>& type) {
    type.Name("Holdvane.UI.ScrollRectSnapSetCurrent");
    type.Base<engine::Component>();
    type.Field("rectSnap", &ScrollRectSnapSetCurrent::rectSnap);
    type.Command("Snap", &ScrollRectSnapSetCurrent::Snap);
}

void ScrollRectTV::Describe(engine::TypeBuilder<ScrollRectTV>& type) {
    type.Name("Holdvane.UI.ScrollRectTV");
    type.Base<engine::ScrollRect>();
    type.Field("scrollableList", &ScrollRectTV::scrollableList);
}

} // namespace holdvane
