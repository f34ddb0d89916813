/*
 * Shows a long list through a small pool of rows that are recycled as the content scrolls, and
 * lets other objects follow it. A fill stores the entries, builds the pool if there is none yet
 * and puts entry 0 in the first visible slot; from then on the frame step advances a snap,
 * recycles rows, follows the selection and scales rows. The pool stays in list order, so row i
 * shows entry currentFirst + i, and code that moves one must move the other. The anchor pins a
 * transform to an entry's place, and the selector frame reports the entry in its slot.
 */
#include "ui/lists/scrollable_list.h"

#include "engine/canvas/event_system.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Velmoran::UI {

namespace {

/// Row moves per frame at most, so that a jump or a hard fling cannot stall a frame.
constexpr int maxShufflePasses = 25;
/// Slack for comparing positions that were computed in different orders.
constexpr float positionSlack = 1e-3f;

// Integer division that rounds down instead of towards zero, because the pool also covers entries
// before the first. FloorDiv(-1, 3) starts from 0, finds a remainder and differing signs, and
// gives -1.
int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

void IScrollableElement::Describe(engine::TypeBuilder<IScrollableElement>& type) {
    type.Name("Velmoran.UI.IScrollableElement");
    type.Base<engine::Component>();
}

void Describe(engine::TypeBuilder<ScrollMode>& type) {
    type.Value("Horizontal", ScrollMode::Horizontal).Value("Vertical", ScrollMode::Vertical);
}

void Describe(engine::TypeBuilder<ResizeMode>& type) {
    type.Value("None", ResizeMode::None)
        .Value("Cut", ResizeMode::Cut)
        .Value("Extend", ResizeMode::Extend)
        .Value("CenteredCut", ResizeMode::CenteredCut)
        .Value("CenteredExtend", ResizeMode::CenteredExtend);
}

void ScrollableList::OnCreate() {
    scrollView = GetComponent<engine::ScrollRect>();
}

void ScrollableList::OnEnable() {
    // Listeners may have missed changes while the list was off, so both directions are reported
    // again even if they are unchanged.
    if (initiated)
        CheckIsScrollingEnabled(true);
}

void ScrollableList::OnDisable() {
    // A snap keeps the scroll view switched off; ending it here gives the view back instead of
    // leaving it off until the list runs again.
    StopSnapping();
}

void ScrollableList::OnDestroy() {
    entries.clear();
    elements.clear();
    elementTemplate = nullptr;
}

engine::RectTransform* ScrollableList::Content() const {
    return scrollView ? scrollView->content.Get() : nullptr;
}

float ScrollableList::ViewLength() const {
    auto own = GetComponent<engine::RectTransform>();
    if (!own)
        return 0;
    return Vertical() ? own->Size().y : own->Size().x;
}

// How far the content has been moved back towards the start by folding: whole blocks of
// screensCount pool lengths. It is computed in double because the products grow large in long
// lists, where a float no longer resolves single units.
double ScrollableList::FoldShift() const {
    return static_cast<double>(singleElementSize) * static_cast<double>(elements.size()) *
           static_cast<double>(screensCount) * static_cast<double>(foldedScreensCount);
}

// The position in the unfolded list, growing towards its end. The vertical branch adds the folded
// part back, so callers can compare the result with plain row index times row length and need not
// know about folds.
float ScrollableList::ScrollPosition() const {
    engine::RectTransform* content = Content();
    if (!content)
        return 0;
    if (Vertical())
        return static_cast<float>(static_cast<double>(content->AnchoredPosition().y) + FoldShift());
    return -content->AnchoredPosition().x;
}

// Tells whether the stretch of rows reachable from the current fold includes the end of the list.
// With a pool of 10 and screensCount 5, that stretch ends at entry 70 without a fold and at entry
// 120 after one.
bool ScrollableList::IsLastScreen() const {
    const long long pool = static_cast<long long>(elements.size());
    return pool * (static_cast<long long>(screensCount) * (foldedScreensCount + 1) + 2) >= EntryCount();
}

// Takes an unfolded position and splits it into a fold count and a content position that stays
// small. The fold has to be chosen before the content is placed, because FoldShift reads it.
void ScrollableList::SetScrollPosition(float position) {
    engine::RectTransform* content = Content();
    if (!content)
        return;
    const int oldFold = foldedScreensCount;
    const double length = static_cast<double>(singleElementSize) * static_cast<double>(elements.size());
    if (Folds() && initiated && length > 0) {
        // With rows of 100, a pool of 10 and screensCount 5, length is 1000. Position 6500 gives n
        // = 6 - 1 = 5, hence one fold worth 5000, and a vertical content sits at 1500. Taking one
        // off leaves at least a pool length of content before the view after a fold, so a small
        // move back does not run into the content's edge.
        const long long n = static_cast<long long>(std::trunc(position / length)) - 1;
        foldedScreensCount = n < 0 ? 0 : static_cast<int>(n / screensCount);
    } else {
        foldedScreensCount = 0;
    }
    engine::Vector2 at = content->AnchoredPosition();
    if (Vertical())
        at.y = static_cast<float>(static_cast<double>(position) - FoldShift());
    else
        at.x = -position;
    // Differences below about 0.00001 units are not written, which matters because OnLateFrame
    // comes through here every frame even when nothing has moved.
    if (engine::SquaredLength(at - content->AnchoredPosition()) >= 1e-10f)
        content->SetAnchoredPosition(at);
    if (foldedScreensCount == oldFold)
        return;
    // The rows move with the fold, so that they keep their place on screen.
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
        PlaceElement(i);
    // The content's length depends on the fold too, as the last stretch of the list may be shorter
    // than the others.
    SetContentSize();
    if (scrollView && scrollView->Enabled() && dragging && scrollView->Dragging()) {
        // The drag goes on from the moved content.
        scrollView->OnEndDrag(pointerData);
        scrollView->OnBeginDrag(pointerData);
    }
}

void ScrollableList::OnLateFrame() {
    if (!initiated || staticList)
        return;
    // A list made before its window was laid out has the rows of the wrong length: it is made again for the length
    // it has now, at the same place.
    const float length = ViewLength();
    // The view is compared with both lengths because fitting changes it. A view of 250 cut to 200
    // differs from builtViewLength by 50 but equals fittedViewLength, so it does not count as a
    // new layout and does not cause a rebuild in every frame.
    if (std::abs(length - builtViewLength) > 0.5f && std::abs(length - fittedViewLength) > 0.5f) {
        // Read before Rebuild, which puts the content back to zero and drops the fold.
        const float at = ScrollPosition();
        Rebuild();
        SetContentSize();
        const int row = singleElementSize > 0 ? static_cast<int>(std::floor(at / singleElementSize)) : 0;
        // ScrollTo binds the new rows but can only stop at whole rows; the call after it restores
        // the part of a row. At 250 with rows of 100 it goes to row 2, position 200, and then back
        // to 250.
        ScrollTo(row * SecondarySize(), firstSlotIndex, false);
        SetScrollPosition(at);
        return;
    }
    // The scroll view moves the content on its own, so the position is read and written back here
    // to bring the fold up to date with it.
    SetScrollPosition(ScrollPosition());
}

// Speed along the list, positive towards its end in both modes: a horizontal content moves left
// when the list goes forward, hence the minus sign.
float ScrollableList::AxisVelocity() const {
    if (!scrollView)
        return 0;
    return Vertical() ? scrollView->Velocity().y : -scrollView->Velocity().x;
}

// Replaces the entries and goes back to the start. The first successful call also builds the pool;
// if Init fails, the entries stay stored and the next call tries again.
void ScrollableList::SetValue(std::vector<ListEntryPtr> list) {
    entries = std::move(list);
    // A static list has one row per entry and does not recycle, so a different count needs a new
    // pool.
    if (staticList && initiated && elements.size() != entries.size())
        GenerateElements();
    if (!initiated)
        Init();
    if (!initiated)
        return;
    // ScrollTo returns early for a static list without binding rows, so they are bound here.
    if (staticList)
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i])
                SetElement(*elements[i], static_cast<int>(i));
    ScrollTo(0, firstSlotIndex, false);
    // Comes after the jump, which may have changed the fold that the length is computed from. It
    // cannot be left to SetScrollPosition, which sets the length only when the fold changes, while
    // here the entry count may be new.
    SetContentSize();
    scrollView->StopMovement();
    if (blockSwiping)
        scrollView->SetEnabled(false);
    ValueSet.Raise();
    CheckIsScrollingEnabled(true);
}

// Goes through the whole of SetValue, so ValueSet is raised for an empty list too, and a list that
// has not been filled before is built by this call.
void ScrollableList::Clear() {
    SetValue({});
}

// Builds the list once. Each failed check returns with initiated still false, which the other
// methods take as a reason to do nothing.
void ScrollableList::Init() {
    if (!scrollView || !scrollView->content) {
        engine::LogError("ScrollableList on '{}' needs a scroll view with a content rectangle on its object",
                         Object().Name());
        return;
    }
    if (!elementTemplate) {
        engine::LogError("ScrollableList on '{}' has no elementTemplate", Object().Name());
        return;
    }
    initiated = true;
    Rebuild();
    scrollView->ValueChanged.Add(&listener, [this](engine::Vector2) { OnValueChanged(); });
    // At this point the rows exist but hold no entries; SetValue binds them after this returns.
    Initialized.Raise();
}

// Measures the row pitch from the template, fits the view to it and makes the pool. The order
// matters: fitting needs the pitch, and the number of slots needs the fitted view. Entries are not
// bound here, so the caller has to follow with a ScrollTo.
void ScrollableList::Rebuild() {
    auto templateRect = elementTemplate->GetComponent<engine::RectTransform>();
    const engine::Vector2 size = templateRect ? templateRect->SizeDelta() : engine::Vector2{0};
    singleElementSize = (Vertical() ? size.y : size.x) + gap;
    // At least 1, as the view's width is later divided by it to count the columns.
    singleElementSecondarySize = std::max((Vertical() ? size.x : size.y) + gap, 1.0f);
    // A step other than zero replaces the measured pitch altogether, gap included.
    if (step != 0)
        singleElementSize = step;
    if (singleElementSize <= 0) {
        engine::LogError("ScrollableList on '{}': the row template '{}' has no size along the scroll axis",
                         Object().Name(), elementTemplate->Name());
        // Without a positive pitch the divisions by it would fail, so the list goes on with a
        // pitch of 1 after logging.
        singleElementSize = 1;
    }
    // A list made again is fitted again from its own length, not from the length of the last fit.
    if (auto own = GetComponent<engine::RectTransform>()) {
        own->SetOffsetMin(own->OffsetMin() - fitShiftMin);
        own->SetOffsetMax(own->OffsetMax() - fitShiftMax);
    }
    fitShiftMin = fitShiftMax = engine::Vector2{0};
    builtViewLength = ViewLength();
    ResizeRect(true);
    if (grid)
        ResizeRect(false);
    fittedViewLength = ViewLength();
    GenerateElements();
    scrollView->horizontal = !Vertical();
    scrollView->vertical = Vertical();
    if (loop)
        scrollView->movementType = engine::MovementType::Unrestricted;
}

// Moves the view's edges so that it holds whole rows. For a length of 250 and a pitch of 100,
// cutting gives 2 rows and diff -50, extending gives 3 rows and diff 50. Without centring the
// whole difference goes to the far edge, bottom or right; with centring each edge takes half.
void ScrollableList::ResizeRect(bool alongAxis) {
    if (resizeMode == ResizeMode::None)
        return;
    auto own = GetComponent<engine::RectTransform>();
    if (!own)
        return;
    // Across the axis a grid is fitted to whole columns the same way, as if the list ran the other way.
    const bool vertical = Vertical() == alongAxis;
    const float pitch = alongAxis ? singleElementSize : singleElementSecondarySize;
    const float length = vertical ? own->Size().y : own->Size().x;
    // At least one row stays: a view of 60 with a pitch of 100 grows by 40 even when the mode is
    // to cut.
    float rows = std::max(length / pitch, 1.0f);
    const bool extend = resizeMode == ResizeMode::Extend || resizeMode == ResizeMode::CenteredExtend;
    const bool centred = resizeMode == ResizeMode::CenteredCut || resizeMode == ResizeMode::CenteredExtend;
    // The slack lets a view that is a rounding error away from whole rows keep its count: 2.9995
    // rows are cut to 3, not to 2.
    rows = extend ? std::ceil(rows - positionSlack) : std::floor(rows + positionSlack);
    const float diff = rows * pitch - length;
    engine::Vector2 min = own->OffsetMin(), max = own->OffsetMax();
    if (vertical) {
        min.y -= centred ? diff / 2 : diff;
        if (centred)
            max.y += diff / 2;
    } else {
        max.x += centred ? diff / 2 : diff;
        if (centred)
            min.x -= diff / 2;
    }
    // The shifts add up over both passes of a grid, so that Rebuild can take them back in one go
    // before it measures again.
    fitShiftMin += min - own->OffsetMin();
    fitShiftMax += max - own->OffsetMax();
    own->SetOffsetMin(min);
    own->SetOffsetMax(max);
}

// Throws the old pool away and makes a new one for the current view length, with slots, sentinels
// and row anchors. Rows are placed but not bound to entries.
void ScrollableList::GenerateElements() {
    for (auto& element : elements)
        if (element)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&element->Object()));
    elements.clear();
    elementScales.clear();
    // The fold and the content position are reset together. A fold left over from the old pool
    // would be multiplied by the new pool's size and shift the rows.
    foldedScreensCount = 0;

    engine::RectTransform& content = *Content();
    if (Vertical()) {
        // Anchors and pivot are pinned to the leading edge, top or left, so that a change of
        // content length grows the far end and leaves the rows where they are.
        content.SetAnchors({content.AnchorMin().x, 1}, {content.AnchorMax().x, 1});
        content.SetPivot({0.5f, 1});
    } else {
        content.SetAnchors({0, content.AnchorMin().y}, {0, content.AnchorMax().y});
        content.SetPivot({0, 0.5f});
    }
    content.SetAnchoredPosition({0, 0});
    if (grid) {
        if (Vertical())
            content.SetAnchors({0, 1}, {1, 1});
        else
            content.SetAnchors({0, 0}, {0, 1});
        const engine::Vector2 size = content.SizeDelta();
        content.SetSizeDelta(Vertical() ? engine::Vector2{0, size.y} : engine::Vector2{size.x, 0});
    }

    // The centre of entry 0, measured from the content's leading edge into the list.
    if (step == 0)
        firstElementPosition = singleElementSize / 2 + (Vertical() ? -offset : offset);
    else
        firstElementPosition = Vertical() ? -initPos : initPos;

    // A view of 250 with rows of 100 gets 3 slots, the last one partly cut off. The slack keeps a
    // view of 300.01 at 3 instead of adding a fourth.
    const int visible =
        std::max(1, static_cast<int>(std::ceil(std::abs(ViewLength() / singleElementSize) - positionSlack)));
    const int extra = std::max(0, additionalVisibleElements);
    // Slots are counted from the hidden ones before the view. With one extra row and 3 visible,
    // slot 0 is hidden, slots 1 to 3 are visible, slot 4 is hidden and slotsCount is 5.
    firstSlotIndex = extra;
    lastSlotIndex = extra + visible - 1;
    slotsCount = visible + 2 * extra;
    const engine::Vector3 edge = LocalPointAt(0);
    // The sentinels lie one slot outside the range. With the numbers above, rows of 100 and no
    // offset, they are at -150 and 450 from the view's leading edge.
    const auto sentinel = [&](int slot) {
        return LocalPointAt(static_cast<float>(slot - firstSlotIndex) * singleElementSize + firstElementPosition) -
               edge;
    };
    topElementOffset = sentinel(-1);
    bottomElementOffset = sentinel(slotsCount);
    auto own = GetComponent<engine::RectTransform>();
    const float across = own ? (Vertical() ? own->Size().x : own->Size().y) : 0;
    secondarySize =
        std::max(1, static_cast<int>(std::ceil(std::abs(across / singleElementSecondarySize) - positionSlack)));
    const int s = SecondarySize();

    // Two more rows than slots, so that one is in reserve at each end while the list moves. With 5
    // slots and one extra row that makes 7 rows for entries -2 to 4; indices before the first
    // entry are normal here.
    const int count = staticList ? EntryCount() : (slotsCount + 2) * s;
    currentFirst = staticList ? 0 : -(extra + 1) * s;
    currentLast = currentFirst + count - 1;
    for (int k = 0; k < count; ++k) {
        engine::SceneObject& made =
            engine::Instantiate(*elementTemplate, {.parent = &content.GetTransform(), .active = true});
        ++elementsCreated;
        auto element = made.GetComponent<IScrollableElement>();
        if (!element) {
            engine::LogError("ScrollableList on '{}': the row template '{}' has no row component", Object().Name(),
                             elementTemplate->Name());
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&made));
            continue;
        }
        if (auto rect = made.GetComponent<engine::RectTransform>()) {
            if (grid)
                rect->SetAnchors({0, 1}, {0, 1});
            else if (Vertical())
                rect->SetAnchors({rect->AnchorMin().x, 1}, {rect->AnchorMax().x, 1});
            else
                rect->SetAnchors({0, rect->AnchorMin().y}, {0, rect->AnchorMax().y});
        }
        elements.push_back(element);
        elementScales.push_back(1);
    }
    // Templates without a row component were dropped above, so the range is taken from the rows
    // that were really made.
    currentLast = currentFirst + static_cast<int>(elements.size()) - 1;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
        PlaceElement(i);
    AdjustElements();
}

// Puts a row at the place of the entry it stands for, found from its pool index. Call it whenever
// currentFirst, the pool order or the fold changes.
void ScrollableList::PlaceElement(int poolIndex) {
    IScrollableElement* element = elements[poolIndex].Get();
    if (!element)
        return;
    auto rect = element->GetComponent<engine::RectTransform>();
    if (!rect)
        return;
    const int entry = currentFirst + poolIndex;
    // The fold is taken off in double before the result becomes a float, so rows far down a long
    // list keep their exact spacing.
    const float centre = static_cast<float>(static_cast<double>(AdjustIndexForGrid(entry)) * singleElementSize +
                                            firstElementPosition - FoldShift());
    engine::Vector2 at = rect->AnchoredPosition();
    const engine::Vector2 size = rect->SizeDelta();
    // Corrects for the pivot, since centre is the row's middle. A row 80 high with its pivot at
    // the top edge is set 40 above its centre.
    if (Vertical())
        at.y = -centre + (rect->Pivot().y - 0.5f) * size.y;
    else
        at.x = centre + (rect->Pivot().x - 0.5f) * size.x;
    if (grid) {
        // The middle of the column: entry 7 in a grid of 3 columns is in column 1, so it sits 1.5
        // column pitches from the edge.
        const float across = (static_cast<float>(SecondaryIndex(entry)) + 0.5f) * singleElementSecondarySize;
        if (Vertical())
            at.x = across + (rect->Pivot().x - 0.5f) * size.x;
        else
            at.y = -across + (rect->Pivot().y - 0.5f) * size.y;
    }
    rect->SetAnchoredPosition(at);
}

void ScrollableList::SetElement(IScrollableElement& element, int entryIndex) const {
    // Rows in reserve and rows past either end get null here, so a row component must accept it
    // and show itself as empty.
    element.DisplayValue(GetEntryAtIndex(entryIndex));
}

// Sets the length the scroll view can travel. Unfolded it covers all entries; folded it covers
// only the stretch that belongs to the current fold.
void ScrollableList::SetContentSize() {
    engine::RectTransform* content = Content();
    if (!content || !initiated)
        return;
    const int s = SecondarySize();
    long long count = EntryCount();
    if (Folds()) {
        const long long pool = static_cast<long long>(elements.size());
        // With a pool of 10, screensCount 5 and 200 entries, folds 0 to 2 use 70 rows. Fold 3
        // reaches the end and uses the 200 - 150 = 50 that are left.
        count = IsLastScreen() ? count - static_cast<long long>(screensCount) * foldedScreensCount * pool
                               : pool * (screensCount + 2);
    }
    // Rounds up to whole rows, so 7 entries in 3 columns take 3 rows. The content is also kept at
    // least as long as the view, even for an empty list.
    const float length = singleElementSize * static_cast<float>((count + s - 1) / s);
    engine::Vector2 size = content->SizeDelta();
    (Vertical() ? size.y : size.x) = std::max(length, ViewLength());
    content->SetSizeDelta(size);
}

// Null for an index outside the list, unless it loops; then the index wraps both ways, so -1 is
// the last entry. An empty list gives null in both cases, which also keeps the remainder from
// dividing by zero.
ListEntryPtr ScrollableList::GetEntryAtIndex(int index) const {
    const int count = EntryCount();
    if (loop) {
        if (count == 0)
            return nullptr;
        return entries[((index % count) + count) % count];
    }
    if (index < 0 || index >= count)
        return nullptr;
    return entries[index];
}

// The index may lie outside the list, because reserve rows have numbers too. Check it with
// GetEntryAtIndex before using it as a position in the entries.
int ScrollableList::GetEntryIndexForElement(int elementIndex) const {
    return initiated ? currentFirst + elementIndex : -1;
}

ListEntryPtr ScrollableList::GetEntryForElement(int elementIndex) const {
    return initiated ? GetEntryAtIndex(currentFirst + elementIndex) : nullptr;
}

int ScrollableList::AdjustIndexForGrid(int index) const {
    return grid ? FloorDiv(index, SecondarySize()) : index;
}

int ScrollableList::SecondaryIndex(int index) const {
    if (!grid)
        return index;
    const int s = SecondarySize();
    // The second remainder makes the result non-negative: entry -1 in 3 columns is column 2 of row
    // -1, which agrees with FloorDiv.
    return ((index % s) + s) % s;
}

// Distance from the view's leading edge to the row's centre, worked out from indices instead of
// the row's transform. Folding cancels out, as both the row's place and the scroll position are
// unfolded.
float ScrollableList::ElementDistance(int poolIndex) const {
    return static_cast<float>(AdjustIndexForGrid(currentFirst + poolIndex)) * singleElementSize + firstElementPosition -
           ScrollPosition();
}

// Interpolates between the sentinels, so moving a sentinel spreads the slots anew. With sentinels
// at -150 and 450 and 5 slots, slot 1 is 2/6 of the way, at 50, the centre of the first visible
// row. Slots beyond the sentinels are clamped to them.
float ScrollableList::GetSlotDistance(int slotIndex) const {
    if (slotsCount <= 0)
        return static_cast<float>(slotIndex - firstSlotIndex) * singleElementSize + firstElementPosition;
    // Slot i lies (i + 1) / (slotsCount + 1) of the way from the top sentinel to the bottom one.
    const float top = Vertical() ? -topElementOffset.y : topElementOffset.x;
    const float bottom = Vertical() ? -bottomElementOffset.y : bottomElementOffset.x;
    const float t = std::clamp(static_cast<float>(slotIndex + 1) / static_cast<float>(slotsCount + 1), 0.f, 1.f);
    return top + (bottom - top) * t;
}

engine::Vector3 ScrollableList::topPosition() const {
    return GetTransform().TransformPoint(LocalPointAt(0) + topElementOffset);
}

engine::Vector3 ScrollableList::bottomPosition() const {
    return GetTransform().TransformPoint(LocalPointAt(0) + bottomElementOffset);
}

void ScrollableList::SetTopPosition(const engine::Vector3& world) {
    // Stored relative to the view's leading edge, so the sentinel moves along when the view moves
    // or changes its size.
    topElementOffset = GetTransform().InverseTransformPoint(world) - LocalPointAt(0);
}

void ScrollableList::SetBottomPosition(const engine::Vector3& world) {
    bottomElementOffset = GetTransform().InverseTransformPoint(world) - LocalPointAt(0);
}

// Returns the pool index of the row nearest to the slot, not an entry index. Between rows the
// nearer one wins, and the earlier one on a tie; an empty pool gives -1.
int ScrollableList::GetElementIndexAtSlot(int slotIndex) const {
    if (elements.empty())
        return -1;
    const float slot = GetSlotDistance(slotIndex);
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        const float distance = std::abs(ElementDistance(i) - slot);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Turns a distance along the list into a point in the view's own space. Vertical distances are
// subtracted because y grows upwards, while the list runs down.
engine::Vector3 ScrollableList::LocalPointAt(float distance) const {
    auto own = GetComponent<engine::RectTransform>();
    const engine::Rect rect = own ? own->GetRect() : engine::Rect{};
    if (Vertical())
        return {0, rect.Max().y - distance, 0};
    return {rect.Min().x + distance, 0, 0};
}

// The same interpolation as GetSlotDistance, but on whole vectors, so a sentinel that was moved
// sideways moves the slots sideways as well.
engine::Vector3 ScrollableList::GetSlotLocalPosition(int slotIndex) const {
    if (slotsCount <= 0)
        return LocalPointAt(GetSlotDistance(slotIndex));
    const float t = std::clamp(static_cast<float>(slotIndex + 1) / static_cast<float>(slotsCount + 1), 0.f, 1.f);
    return LocalPointAt(0) + topElementOffset + (bottomElementOffset - topElementOffset) * t;
}

engine::Vector3 ScrollableList::GetSlotPosition(int slotIndex) const {
    return GetTransform().TransformPoint(GetSlotLocalPosition(slotIndex));
}

engine::Vector3 ScrollableList::GetLocalPositionForElementAtIndex(int index) const {
    // From the first visible slot, moved back by the travel still needed to bring the entry to slot 0.
    return LocalPointAt(GetSlotDistance(firstSlotIndex) + GetScrollPositionForEntry(index, 0) - ScrollPosition());
}

// Works on the rows' world positions along the scroll axis, so the argument is a world y for a
// vertical list and a world x for a horizontal one.
int ScrollableList::GetElementIndexAtGlobalSpacePosition(float globalPosition) const {
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        if (!elements[i])
            continue;
        const engine::Vector3 at = elements[i]->GetTransform().Position();
        const float distance = std::abs((Vertical() ? at.y : at.x) - globalPosition);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int ScrollableList::GetSlotIndexAtGlobalSpacePosition(float globalPosition) const {
    int best = -1;
    float bestDistance = 0;
    for (int slot = 0; slot < slotsCount; ++slot) {
        const engine::Vector3 at = GetSlotPosition(slot);
        const float distance = std::abs((Vertical() ? at.y : at.x) - globalPosition);
        if (best < 0 || distance < bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

ListEntryPtr ScrollableList::GetEntryAtGlobalSpacePosition(float globalPosition, bool returnValueWhileScrolling) const {
    // While the list moves, the row at a given place keeps changing, so callers get null unless
    // they ask for the passing entry.
    if (!returnValueWhileScrolling && (snapping || std::abs(AxisVelocity()) > positionSlack))
        return nullptr;
    const int index = GetElementIndexAtGlobalSpacePosition(globalPosition);
    if (index < 0 || !initiated)
        return nullptr;
    return GetEntryAtIndex(currentFirst + index);
}

IScrollableElement* ScrollableList::GetElementAtSlot(int slotIndex) const {
    const int index = GetElementIndexAtSlot(slotIndex);
    return index < 0 ? nullptr : elements[index].Get();
}

int ScrollableList::GetEntryIndexAtSlot(int slotIndex) const {
    const int index = GetElementIndexAtSlot(slotIndex);
    if (!initiated || index < 0)
        return -1;
    return currentFirst + index;
}

ListEntryPtr ScrollableList::GetEntryAtSlot(int slotIndex) const {
    const int index = GetEntryIndexAtSlot(slotIndex);
    // In a loop -1 is a real index, the entry before the first, which wraps to the last; otherwise
    // it stands for nothing.
    return index == -1 && !loop ? nullptr : GetEntryAtIndex(index);
}

// The position at which an entry lies in a slot. With rows of 100 and firstSlotIndex 1, entry 5 is
// in slot 1 at 500 and in slot 3 at 300. The result is not limited to the list's ends.
float ScrollableList::GetScrollPositionForEntry(int index, int slotIndex) const {
    return singleElementSize * static_cast<float>(firstSlotIndex + AdjustIndexForGrid(index) - slotIndex);
}

// Binds every row again without moving anything, for entries that changed in place.
void ScrollableList::RefreshElements() {
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
        if (elements[i])
            SetElement(*elements[i], initiated ? currentFirst + i : -1);
}

void ScrollableList::ScrollTo(int index, bool middle, bool animate) {
    if (middle)
        index -= slotsCount / 2;
    // Slot 0 is the first hidden slot when there are additional rows, so to bring an entry to the
    // view's edge pass firstSlotIndex to the other overload.
    ScrollTo(index, 0, animate);
}

// A jump rebinds the whole pool at once, which costs the same for any distance and spares Recycle
// from shuffling its way there. An animated call only sets the target, and OnFrame does the
// moving.
void ScrollableList::ScrollTo(int index, int slotIndex, bool animate) {
    if (!initiated)
        return;
    const float target = GetScrollPositionForEntry(index, slotIndex);
    if (animate) {
        StartSnapping(target, scrollingSpeed);
        return;
    }
    SetScrollPosition(target);
    if (staticList)
        return;
    // A grid's pool always starts at a row's first entry, whichever entry of the row was asked for.
    currentFirst = (AdjustIndexForGrid(index) - slotIndex - 1) * SecondarySize();
    currentLast = currentFirst + static_cast<int>(elements.size()) - 1;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        PlaceElement(i);
        if (elements[i])
            SetElement(*elements[i], currentFirst + i);
    }
    // Left-over speed or an older snap target would carry the list away from the place it has just
    // been put.
    scrollView->StopMovement();
    StopSnapping();
    CheckIsScrollingEnabled(false);
    AdjustElements();
}

void ScrollableList::AnimatedScrollTo(int index, int slotIndex) {
    StartSnapping(GetScrollPositionForEntry(index, slotIndex), scrollingSpeed);
}

bool ScrollableList::CanScrollForward() const {
    if (loop)
        return true;
    if (!initiated)
        return false;
    // Compares rows, not entries, so a grid counts as at its end once its last row is in the last
    // slot, however full that row is.
    return AdjustIndexForGrid(GetEntryIndexAtSlot(lastSlotIndex)) < AdjustIndexForGrid(EntryCount() - 1);
}

bool ScrollableList::CanScrollBack() const {
    if (loop)
        return true;
    if (!initiated)
        return false;
    return AdjustIndexForGrid(GetEntryIndexAtSlot(firstSlotIndex)) > 0;
}

// Moves on by one row, counted from where the list is now. A second call during the animation
// therefore starts again from the nearest row and is not added to the first.
void ScrollableList::ScrollForward() {
    if (!initiated)
        return;
    const int target = CanScrollForward() ? GetEntryIndexAtSlot(lastSlotIndex) + SecondarySize() : EntryCount() - 1;
    ScrollTo(target, lastSlotIndex, true);
}

void ScrollableList::ScrollBack() {
    if (!initiated)
        return;
    if (CanScrollBack())
        ScrollTo(GetEntryIndexAtSlot(firstSlotIndex) - SecondarySize(), firstSlotIndex, true);
    else
        ScrollTo(0, firstSlotIndex, true);
}

// Reports each direction when it changed, or both regardless when always is set. The flag is
// stored before the event is raised, so a handler that leads back here does not report the same
// change again.
void ScrollableList::CheckIsScrollingEnabled(bool always) {
    const bool forward = CanScrollForward();
    const bool forwardChanged = forward != scrollForwardEnabled || always;
    scrollForwardEnabled = forward;
    if (forwardChanged) {
        (forward ? ScrollForwardEnabled : ScrollForwardDisabled).Raise();
        engine::InvokeAll(forward ? onScrollForwardEnabled : onScrollForwardDisabled);
    }
    const bool back = CanScrollBack();
    const bool backChanged = back != scrollBackEnabled || always;
    scrollBackEnabled = back;
    if (backChanged) {
        (back ? ScrollBackEnabled : ScrollBackDisabled).Raise();
        engine::InvokeAll(back ? onScrollBackEnabled : onScrollBackDisabled);
    }
}

void ScrollableList::OnFrame() {
    if (!initiated)
        return;
    if (snapping) {
        const float now = ScrollPosition();
        // Real time, so a snap also runs while the game's time is paused or slowed.
        const float move = snapSpeed * engine::Time::UnscaledDelta();
        // The last step lands exactly on the target; stepping past it would make the list swing
        // back and forth.
        if (std::abs(snapTarget - now) <= move) {
            SetScrollPosition(snapTarget);
            StopSnapping();
        } else {
            SetScrollPosition(now + (snapTarget > now ? move : -move));
        }
    }
    // Runs after the snap step, so the rows already match this frame's position when selection,
    // events and scaling look at them.
    if (!staticList)
        Recycle();
    KeepSelectionInView();
    CheckIsScrollingEnabled(false);
    AdjustElements();
    // A press that does not become a drag can still stop a gliding list between two rows, so its
    // release lines the list up. OnBeginDrag clears the flag, since a drag has its own ending.
    if (trackPointer && engine::Input::GetMouseButtonUp(engine::MouseButton::Left)) {
        trackPointer = false;
        SnapContent();
    }
}

// Moves rows from one end of the pool to the other until the pool surrounds the view again. With
// one extra row and a pitch of 100, a pool starting at row -2 steps forward at 100 and, now
// starting at -1, steps back only at 0. That gap of a row keeps the two branches from undoing each
// other.
void ScrollableList::Recycle() {
    const int count = static_cast<int>(elements.size());
    const int s = SecondarySize();
    // With fewer than two rows there is no row to spare while another is on screen.
    if (count < 2 * s)
        return;
    const int extra = firstSlotIndex;
    const float scroll = ScrollPosition();
    for (int pass = 0; pass < maxShufflePasses; ++pass) {
        const int firstRow = AdjustIndexForGrid(currentFirst);
        // The second row has passed the sentinel one step before the first slot: the first row moves to the end.
        if (static_cast<float>(firstRow + 2 + extra) * singleElementSize <= scroll + positionSlack) {
            // A grid moves a whole row of entries at a time, so currentFirst remains the first
            // entry of a row, as the row tests above assume.
            for (int k = 0; k < s; ++k) {
                std::rotate(elements.begin(), elements.begin() + 1, elements.end());
                ++currentFirst;
                ++currentLast;
                PlaceElement(count - 1);
                if (elements.back())
                    SetElement(*elements.back(), currentLast);
            }
        } else if (static_cast<float>(firstRow + extra) * singleElementSize >= scroll - positionSlack) {
            // The second-to-last row has passed the sentinel one step after the last slot.
            for (int k = 0; k < s; ++k) {
                // Rotating through reverse iterators brings the last row to the front and keeps
                // the others in order.
                std::rotate(elements.rbegin(), elements.rbegin() + 1, elements.rend());
                --currentFirst;
                --currentLast;
                PlaceElement(0);
                if (elements.front())
                    SetElement(*elements.front(), currentFirst);
            }
        } else {
            break;
        }
    }
}

// Scrolls just far enough to show a row that keyboard or gamepad selection has reached. It acts
// only when the selection changes, so a player can scroll a selected row out of view without being
// pulled back.
void ScrollableList::KeepSelectionInView() {
    const engine::Ref<engine::EventSystem> system = engine::EventSystem::Current();
    const engine::Ref<engine::SceneObject> selected = system ? system->CurrentSelected() : nullptr;
    if (selected == lastSelected)
        return;
    // Remembered before the drag test, so a selection made during a drag is not chased after the
    // drag ends.
    lastSelected = selected;
    if (!selected || dragging)
        return;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        if (!elements[i])
            continue;
        const engine::Transform& row = elements[i]->GetTransform();
        bool inside = false;
        // Walks up from the selected object, because it may be a button deep inside the row.
        for (engine::Ref<engine::Transform> at = &selected->GetTransform(); at && !inside; at = at->Parent())
            inside = at.Get() == &row;
        if (!inside)
            continue;
        const int entry = GetEntryIndexForElement(i);
        if (!GetEntryAtIndex(entry))
            return;
        // The row's slot as a fraction. With rows of 100 and firstSlotIndex 1, entry 0 is at slot
        // 0.5 when the list is scrolled by 50; that is before slot 1, so it is scrolled back in.
        const float slot =
            (ElementDistance(i) - firstElementPosition) / singleElementSize + static_cast<float>(firstSlotIndex);
        if (slot < static_cast<float>(firstSlotIndex) - positionSlack)
            ScrollTo(entry, firstSlotIndex, true);
        else if (slot > static_cast<float>(lastSlotIndex) + positionSlack)
            ScrollTo(entry, lastSlotIndex, true);
        return;
    }
}

// Scales each row by its distance from the central slot. With 5 slots, centralSlot 2 and rows of
// 100, the radius is 300; a row 150 away is halfway, so with scaleCurve 1 and factors of 1.2 and 1
// it gets 1.1.
void ScrollableList::AdjustElements() {
    if (centralSlot == -1 || (selectedElementScaleFactor == 1 && unselectedElementScaleFactor == 1))
        return;
    const float radius = singleElementSize * static_cast<float>(std::max(centralSlot, slotsCount - centralSlot));
    if (radius <= 0)
        return;
    const float centre = GetSlotDistance(centralSlot);
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        if (!elements[i])
            continue;
        const float away = std::abs(centre - ElementDistance(i)) / radius;
        // Limiting the distance to 1 keeps the base from going negative, for which pow with a
        // fractional scaleCurve gives no number.
        const float falloff = std::clamp(std::pow(1 - std::min(away, 1.0f), scaleCurve), 0.0f, 1.0f);
        const float scale =
            unselectedElementScaleFactor + (selectedElementScaleFactor - unselectedElementScaleFactor) * falloff;
        engine::Transform& transform = elements[i]->GetTransform();
        if (std::abs(transform.LocalScale().x - scale) > 1e-5f)
            transform.SetLocalScale({scale, scale, scale});
        elementScales[i] = scale;
    }
    // Larger rows are drawn over smaller ones.
    std::vector<int> order(elements.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps rows of equal scale in list order, so they do not swap their drawing
    // order from frame to frame.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return elementScales[a] < elementScales[b]; });
    for (int rank = 0; rank < static_cast<int>(order.size()); ++rank) {
        IScrollableElement* element = elements[order[rank]].Get();
        if (element && element->GetTransform().SiblingIndex() != rank)
            element->GetTransform().SetSiblingIndex(rank);
    }
}

bool ScrollableList::IsContentOutOfBounds() const {
    if (loop || !scrollView)
        return false;
    const engine::Vector2 past = scrollView->Overshoot();
    return std::abs(Vertical() ? past.y : past.x) > positionSlack;
}

// Takes a position in rows. After a swipe it goes on in the direction of travel: 3.2 becomes 4
// moving forward and 3 moving back. Without speed, or without a swipe, the nearest row wins.
float ScrollableList::RoundSnap(float x) const {
    if (roundedSnap) {
        const float velocity = AxisVelocity();
        if (velocity < 0)
            return std::floor(x);
        if (velocity > 0)
            return std::ceil(x);
    }
    return std::nearbyint(x); // halves go to the even neighbour
}

void ScrollableList::SnapContent() {
    // Content past its end is left alone here, so that a snap does not switch off the scroll view
    // in the middle of its return.
    if (snapping || IsContentOutOfBounds() || !initiated)
        return;
    float target = RoundSnap(ScrollPosition() / singleElementSize) * singleElementSize;
    if (!loop) {
        // A list whose length is not whole rows would otherwise snap past its end and spring back forever.
        const float end = std::max(0.0f, singleElementSize * static_cast<float>(EntryCount()) - ViewLength());
        // Ten rows of 100 in a view of 250 end at 750: a target of 800 is pulled back to 750,
        // which leaves the last row in full view.
        target = std::clamp(target, 0.0f, end);
    }
    StartSnapping(target, roundedSnap ? scrollingSpeed : snapingSpeed);
}

// The speed is in rows per second. A running snap is ended first, even when the list is already at
// the new target and no new one starts.
void ScrollableList::StartSnapping(float target, float speed) {
    StopSnapping();
    if (!initiated)
        return;
    if (std::abs(target - ScrollPosition()) <= 1e-5f)
        return;
    snapping = true;
    // The scroll view is off for as long as the snap runs, so that the two do not both move the
    // content; StopSnapping switches it on again.
    scrollView->SetEnabled(false);
    scrollView->StopMovement();
    snapTarget = target;
    snapSpeed = singleElementSize * speed;
}

// Also clears swiping, so the next movement counts as a new swipe and raises ListSwiped. A list
// with blockSwiping keeps its scroll view off.
void ScrollableList::StopSnapping() {
    if (scrollView && !scrollView->Enabled() && !blockSwiping)
        scrollView->SetEnabled(true);
    snapping = false;
    swiping = false;
}

void ScrollableList::OnValueChanged() {
    if (!swiping) {
        ListSwiped.Raise();
        swiping = true;
    }
    if (elements.size() < 2)
        return;
    // Below two rows per second a free glide turns into a snap. Anything faster first drops the
    // directional rounding, so a hard fling settles on the nearest row.
    const float speed = std::abs(AxisVelocity());
    if (speed > 2 * singleElementSize)
        roundedSnap = false;
    if (!dragging && !snapping && speed < 2 * singleElementSize)
        SnapContent();
}

void ScrollableList::OnInitializePotentialDrag(engine::PointerEventData&) {
    if (!blockSwiping)
        trackPointer = true;
}

void ScrollableList::OnBeginDrag(engine::PointerEventData& data) {
    if (blockSwiping || !scrollView)
        return;
    trackPointer = false;
    // Read before StopSnapping, which switches the view on and would hide that it had been off.
    const bool wasEnabled = scrollView->Enabled();
    StopSnapping();
    dragging = true;
    roundedSnap = swipeToSnap;
    pointerData = data;
    // While it was snapping the scroll view was off and missed the start of this drag.
    if (!wasEnabled)
        scrollView->OnBeginDrag(data);
}

// The latest pointer data is kept because SetScrollPosition ends and restarts the drag with it
// when the content folds.
void ScrollableList::OnDrag(engine::PointerEventData& data) {
    pointerData = data;
}

void ScrollableList::OnEndDrag(engine::PointerEventData& data) {
    if (blockSwiping || !scrollView)
        return;
    dragging = false;
    pointerData = data;
    // A drag let go almost at rest snaps to the nearest row at once. A faster one is left to
    // glide, and OnValueChanged snaps it when it has slowed down.
    if (std::abs(AxisVelocity()) < 6 * scrollView->decelerationRate) {
        roundedSnap = false;
        SnapContent();
    }
}

// A wheel turn during a snap would find the scroll view switched off, so the snap is ended and the
// event handed on. Without a snap the view is left to handle the wheel itself.
void ScrollableList::OnScroll(engine::PointerEventData& data) {
    if (!snapping || blockSwiping || !scrollView || data.used)
        return;
    StopSnapping();
    scrollView->OnScroll(data);
}

// Only moves along the list scroll it; moves across it are ignored.
void ScrollableList::OnMove(engine::AxisEventData& data) {
    using engine::MoveDirection;
    const MoveDirection forward = Vertical() ? MoveDirection::Down : MoveDirection::Right;
    const MoveDirection back = Vertical() ? MoveDirection::Up : MoveDirection::Left;
    if (data.moveDir == forward)
        ScrollForward();
    else if (data.moveDir == back)
        ScrollBack();
}

void ScrollableList::Describe(engine::TypeBuilder<ScrollableList>& type) {
    type.Name("Velmoran.UI.ScrollableList");
    type.Base<engine::Component>();
    type.Field("elementTemplate", &ScrollableList::elementTemplate)
        .Field("gap", &ScrollableList::gap)
        .Field("offset", &ScrollableList::offset)
        .Field("loop", &ScrollableList::loop)
        .Field("grid", &ScrollableList::grid)
        .Field("staticList", &ScrollableList::staticList)
        .Field("swipeToSnap", &ScrollableList::swipeToSnap)
        .Field("scrollingSpeed", &ScrollableList::scrollingSpeed)
        .Field("snapingSpeed", &ScrollableList::snapingSpeed)
        .Field("blockSwiping", &ScrollableList::blockSwiping)
        .Field("scrollMode", &ScrollableList::scrollMode)
        .Field("resizeMode", &ScrollableList::resizeMode)
        .Field("additionalVisibleElements", &ScrollableList::additionalVisibleElements)
        .Field("centralSlot", &ScrollableList::centralSlot)
        .Field("selectedElementScaleFactor", &ScrollableList::selectedElementScaleFactor)
        .Field("unselectedElementScaleFactor", &ScrollableList::unselectedElementScaleFactor)
        .Field("scaleCurve", &ScrollableList::scaleCurve)
        .Field("initPos", &ScrollableList::initPos)
        .Field("step", &ScrollableList::step)
        .Field("screensCount", &ScrollableList::screensCount)
        .Field("onScrollForwardEnabled", &ScrollableList::onScrollForwardEnabled)
        .Field("onScrollForwardDisabled", &ScrollableList::onScrollForwardDisabled)
        .Field("onScrollBackEnabled", &ScrollableList::onScrollBackEnabled)
        .Field("onScrollBackDisabled", &ScrollableList::onScrollBackDisabled);
    type.Command("ScrollForward", &ScrollableList::ScrollForward)
        .Command("ScrollBack", &ScrollableList::ScrollBack)
        .Command("Clear", &ScrollableList::Clear)
        .Command("CanScrollForward", &ScrollableList::CanScrollForward)
        .Command("CanScrollBack", &ScrollableList::CanScrollBack);
}

void ScrollableListAnchor::OnCreate() {
    if (!anchoredTransform)
        anchoredTransform = &GetTransform();
}

void ScrollableListAnchor::SetAt(ScrollableList& list, int entryIndex) {
    scrollableList = &list;
    index = entryIndex;
}

// The last slot gives the minimum, as y grows upwards and a vertical list runs down.
float ScrollableListAnchor::minimumVerticalPosition() const {
    return scrollableList ? scrollableList->GetSlotLocalPosition(scrollableList->SlotsCount() - 1).y : 0;
}

float ScrollableListAnchor::maximumVerticalPosition() const {
    return scrollableList ? scrollableList->GetSlotLocalPosition(0).y : 0;
}

void ScrollableListAnchor::SetPosition(float verticalPosition) {
    if (!anchoredTransform || !scrollableList)
        return;
    const float low = minimumVerticalPosition(), high = maximumVerticalPosition();
    // Sorted because the sentinels can be set freely and may end up the other way round, while
    // clamp needs its lower bound first.
    const float bottom = std::min(low, high), top = std::max(low, high);
    const float y = std::clamp(verticalPosition, bottom, top);
    // The position is in the list's own space and is converted here, so the anchored transform
    // need not be a child of the list.
    anchoredTransform->SetPosition(scrollableList->GetTransform().TransformPoint({horizontalPosition, y, 0}));
    if (aboveMark)
        aboveMark->SetActive(verticalPosition < bottom);
    if (belowMark)
        belowMark->SetActive(verticalPosition > top);
}

void ScrollableListAnchor::OnLateFrame() {
    if (scrollableList && scrollableList->Initiated())
        SetPosition(scrollableList->GetLocalPositionForElementAtIndex(index).y);
}

void ScrollableListAnchor::Describe(engine::TypeBuilder<ScrollableListAnchor>& type) {
    type.Name("Velmoran.UI.ScrollableListAnchor");
    type.Base<engine::Component>();
    type.Field("scrollableList", &ScrollableListAnchor::scrollableList)
        .Field("anchoredTransform", &ScrollableListAnchor::anchoredTransform)
        .Field("index", &ScrollableListAnchor::index)
        .Field("horizontalPosition", &ScrollableListAnchor::horizontalPosition)
        .Field("aboveMark", &ScrollableListAnchor::aboveMark)
        .Field("belowMark", &ScrollableListAnchor::belowMark);
    // The cast picks the overload that takes only an index; a plain name would be ambiguous.
    type.Command("SetAt", static_cast<void (ScrollableListAnchor::*)(int)>(&ScrollableListAnchor::SetAt));
}

void SelectorFrame::OnStart() {
    // Does nothing while the list is still empty of rows; the ValueSet handler below then finds
    // the slot after the first fill.
    GetSlot();
    if (scrollableList && !subscribed) {
        subscribed = true;
        scrollableList->ValueSet.Add(&listener, [this] {
            GetSlot();
            // A new fill reports its entry even if the same one is in the slot again.
            selectedEntry = nullptr;
        });
    }
}

void SelectorFrame::OnEnable() {
    // Forget the last entry, so that the first check after switching on reports the current one.
    selectedEntry = nullptr;
}

void SelectorFrame::OnFrame() {
    if (scrollableList && scrollableList->Initiated())
        CheckSelectedElement();
}

// Finds the slot nearest to the frame and makes it the list's centralSlot, so the row scaling
// follows the frame. Only world x is compared, so the slots have to differ in x, as in a
// horizontal list; on a tie the first one wins.
void SelectorFrame::GetSlot() {
    if (!scrollableList || !scrollableList->Initiated())
        return;
    const engine::Transform& frame = selectorTransform ? *selectorTransform : GetTransform();
    const float x = frame.Position().x;
    int best = -1;
    float bestDistance = 0;
    for (int slot = 0; slot < scrollableList->SlotsCount(); ++slot) {
        const float distance = std::abs(scrollableList->GetSlotPosition(slot).x - x);
        if (best < 0 || distance < bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return;
    centerIndex = best;
    scrollableList->centralSlot = centerIndex;
}

// Compares the entry in the slot with the last one seen and reports a change in a fixed order: the
// new entry, the old panel, the new panel. An empty slot raises no entry event, but the old panel
// is still unselected.
void SelectorFrame::CheckSelectedElement() {
    if (!scrollableList)
        return;
    const ListEntryPtr old = selectedEntry;
    GetSlot();
    selectedEntry = scrollableList->GetEntryAtSlot(centerIndex);
    const auto& all = scrollableList->Entries();
    const auto found = std::find(all.begin(), all.end(), selectedEntry);
    // The first match by identity, so an entry that is in the list twice gives the index of its
    // first place.
    selectedEntryIndex = selectedEntry && found != all.end() ? static_cast<int>(found - all.begin()) : -1;
    if (selectedEntry == old)
        return;
    IScrollableElement* oldPanel = selectedPanel.Get();
    // Looked up only when the entry changes. Rows are reused, so the old and the new panel can be
    // the same object, which is then unselected and selected in turn.
    selectedPanel = selectedEntry ? scrollableList->GetElementAtSlot(centerIndex) : nullptr;
    if (selectedEntry)
        SelectedEntryChanged.Raise(selectedEntry);
    OnPanelUnselected(oldPanel);
    OnPanelSelected(selectedPanel.Get());
}

void SelectorFrame::OnSelectedEntryChanged(const ListEntryPtr& newValue, const ListEntryPtr& /*oldValue*/) {
    if (newValue)
        SelectedEntryChanged.Raise(newValue);
}

void SelectorFrame::OnPanelSelected(IScrollableElement* panel) {
    if (!panel)
        return;
    if (auto* selectable = dynamic_cast<ISelectableElement*>(panel))
        selectable->OnSelect();
    PanelSelected.Raise(*panel);
}

void SelectorFrame::OnPanelUnselected(IScrollableElement* panel) {
    if (!panel)
        return;
    if (auto* selectable = dynamic_cast<ISelectableElement*>(panel))
        selectable->OnUnselect();
    PanelUnselected.Raise(*panel);
}

// Finds the entry the row shows at the moment and centres on that index, because the row itself
// may show another entry once the list has moved. A row from outside the pool is ignored.
void SelectorFrame::CenterAt(IScrollableElement& element, bool animated) {
    if (!scrollableList)
        return;
    const auto& pool = scrollableList->Elements();
    const auto found = std::find(pool.begin(), pool.end(), engine::Ref<IScrollableElement>(&element));
    if (found == pool.end())
        return;
    CenterAt(scrollableList->GetEntryIndexForElement(static_cast<int>(found - pool.begin())), animated);
}

void SelectorFrame::CenterAt(int index, bool animated) {
    if (!scrollableList)
        return;
    scrollableList->ScrollTo(index, centerIndex, animated);
    // After a jump the change is reported before this returns; during an animation OnFrame reports
    // each entry that passes through the slot.
    if (!animated)
        CheckSelectedElement();
}

void SelectorFrame::ScrollBack() {
    if (scrollableList)
        scrollableList->ScrollBack();
}

void SelectorFrame::ScrollForward() {
    if (scrollableList)
        scrollableList->ScrollForward();
}

void SelectorFrame::Describe(engine::TypeBuilder<SelectorFrame>& type) {
    type.Name("Velmoran.UI.SelectorFrame");
    type.Base<engine::Component>();
    type.Field("selectorTransform", &SelectorFrame::selectorTransform)
        .Field("scrollableList", &SelectorFrame::scrollableList);
    type.Command("ScrollBack", &SelectorFrame::ScrollBack).Command("ScrollForward", &SelectorFrame::ScrollForward);
}

} // namespace Velmoran::UI
