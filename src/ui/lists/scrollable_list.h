#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class RectTransform;
class ScrollRect;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {

/// What a list row shows: screens derive their row data from it and rows cast it back.
struct ListEntry {
    virtual ~ListEntry() = default;
};
using ListEntryPtr = std::shared_ptr<const ListEntry>;

/// A row of a scrollable list. The list only positions it and tells it what to show; an empty pointer stands for an
/// index before the first or past the last entry, and rows hide themselves for it.
class IScrollableElement : public engine::Component {
public:
    virtual void DisplayValue(const ListEntryPtr& value) = 0;

    static void Describe(engine::TypeBuilder<IScrollableElement>& type);
};

enum class ScrollMode : std::int32_t { Horizontal = 0, Vertical = 1 };
/// How the list's own rectangle is fitted to whole rows along the scroll axis.
enum class ResizeMode : std::int32_t { None = 0, Cut = 1, Extend = 2, CenteredCut = 3, CenteredExtend = 4 };
void Describe(engine::TypeBuilder<ScrollMode>& type);
void Describe(engine::TypeBuilder<ResizeMode>& type);

/// A virtualised list on the scroll view of its own object. A pool of `slotsCount` + 2 rows is made once from
/// `elementTemplate`; while the content scrolls, a row that leaves one end moves to the other and shows another
/// entry, so a list of any length costs the same few rows. Drags and the wheel go to the scroll view; the list snaps
/// the content to whole rows once it slows down, steps one row at a time for buttons and the pad's directions, and
/// jumps or eases to any entry.
///
/// Distances are canvas units along the scroll axis. The scroll position grows as the list moves forward (towards
/// later entries): the content's y for a vertical list, minus its x for a horizontal one. Entry e sits at
/// e × `singleElementSize` from the content's leading edge, so a looping list may scroll to negative positions.
class ScrollableList : public engine::Component,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler,
                       public engine::IScrollHandler,
                       public engine::IMoveHandler {
public:
    /// Adopts the entries and shows the first one on the first visible slot. Builds the pool the first time.
    void SetValue(std::vector<ListEntryPtr> list);
    /// Empties the list.
    virtual void Clear();

    /// With `middle`, entry `index` lands on the middle slot.
    void ScrollTo(int index, bool middle, bool animate);
    void ScrollTo(int index, int slotIndex, bool animate);
    void AnimatedScrollTo(int index, int slotIndex);
    void ScrollForward();
    void ScrollBack();
    bool CanScrollForward() const;
    bool CanScrollBack() const;

    /// Null out of range; a looping list wraps instead.
    ListEntryPtr GetEntryAtIndex(int index) const;
    /// -1 before the first value.
    int GetEntryIndexForElement(int elementIndex) const;
    ListEntryPtr GetEntryForElement(int elementIndex) const;
    /// The pooled row nearest the slot; -1 for none.
    int GetElementIndexAtSlot(int slotIndex) const;
    IScrollableElement* GetElementAtSlot(int slotIndex) const;
    int GetEntryIndexAtSlot(int slotIndex) const;
    ListEntryPtr GetEntryAtSlot(int slotIndex) const;
    /// The pooled row, or the slot, whose world axis coordinate is nearest; the first on a tie, -1 for none.
    int GetElementIndexAtGlobalSpacePosition(float globalPosition) const;
    int GetSlotIndexAtGlobalSpacePosition(float globalPosition) const;
    /// The entry of the row nearest that world coordinate; null while the list moves unless asked for anyway.
    ListEntryPtr GetEntryAtGlobalSpacePosition(float globalPosition, bool returnValueWhileScrolling) const;
    /// The slot's centre along the axis, from the list's leading edge.
    float GetSlotDistance(int slotIndex) const;
    /// The slot's centre in the list's own space, and in the world.
    engine::Vector3 GetSlotLocalPosition(int slotIndex) const;
    engine::Vector3 GetSlotPosition(int slotIndex) const;
    /// Where entry `index` stands in the list's own space as the content moves, also when no row shows it.
    engine::Vector3 GetLocalPositionForElementAtIndex(int index) const;
    /// The scroll position that puts entry `index` on slot `slotIndex`.
    float GetScrollPositionForEntry(int index, int slotIndex) const;
    /// The row of an entry, and its column: a grid's, or the entry itself and its index.
    int AdjustIndexForGrid(int index) const;
    int SecondaryIndex(int index) const;
    /// Entries per row: 1 unless the list is a grid.
    int SecondarySize() const { return grid ? secondarySize : 1; }
    /// Every pooled row shows its entry again, as after new data.
    void RefreshElements();

    /// The two sentinels in the world: one step before the first slot and one step after the last, with the slots
    /// spread evenly between them. Each is kept relative to the list's leading edge, so it follows that edge when
    /// the list's rectangle changes; setting one moves every slot, and what leans on the slots with it (row
    /// scaling, the anchors that stick to the first and last slot). Both are placed anew whenever the pool is built.
    engine::Vector3 topPosition() const;
    void SetTopPosition(const engine::Vector3& world);
    engine::Vector3 bottomPosition() const;
    void SetBottomPosition(const engine::Vector3& world);

    float ScrollPosition() const;
    void SetScrollPosition(float position);
    /// The scroll view's speed along the axis, positive forward.
    float AxisVelocity() const;
    engine::RectTransform* Content() const;
    engine::ScrollRect* ScrollView() const { return scrollView.Get(); }
    int SlotsCount() const { return slotsCount; }
    /// How many times `screensCount` pool lengths of a long vertical list are folded away: the content's real
    /// position is the scroll position less those lengths, so that it stays within a few pool lengths.
    int FoldedScreensCount() const { return foldedScreensCount; }
    /// The content reaches the end of the entries.
    bool IsLastScreen() const;
    int FirstSlotIndex() const { return firstSlotIndex; }
    int LastSlotIndex() const { return lastSlotIndex; }
    int CurrentFirst() const { return currentFirst; }
    int CurrentLast() const { return currentLast; }
    float SingleElementSize() const { return singleElementSize; }
    bool Initiated() const { return initiated; }
    bool Snapping() const { return snapping; }
    const std::vector<ListEntryPtr>& Entries() const { return entries; }
    int EntryCount() const { return static_cast<int>(entries.size()); }
    /// The pool in on-screen order, the row nearest the start first.
    const std::vector<engine::Ref<IScrollableElement>>& Elements() const { return elements; }
    /// Rows made since the list was built: only a rebuild makes more.
    int ElementsCreated() const { return elementsCreated; }

    void OnInitializePotentialDrag(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
    /// A wheel notch while the list snaps would be lost on the resting scroll view: it ends the snap and goes on to
    /// the scroll view, which is to come before the list on their object.
    void OnScroll(engine::PointerEventData& data) override;
    /// The pad's and the arrow keys' directions step one row along the axis.
    void OnMove(engine::AxisEventData& data) override;

    engine::Ref<engine::SceneObject> elementTemplate;
    float gap = 0;    ///< added to the row's size on both axes
    float offset = 0; ///< shift of the first row away from the leading edge
    bool loop = false;
    bool grid = false;       ///< several entries side by side in each row
    bool staticList = false; ///< one row per entry, nothing recycled
    bool swipeToSnap = false;
    float scrollingSpeed = 1; ///< rows per second, for scrolling to an entry and direction snaps
    float snapingSpeed = 1;   ///< rows per second, for an ordinary snap
    bool blockSwiping = false;
    ScrollMode scrollMode = ScrollMode::Vertical;
    ResizeMode resizeMode = ResizeMode::Cut;
    int additionalVisibleElements = 0;
    int centralSlot = -1; ///< rows are scaled by their distance to it; -1 for no scaling
    float selectedElementScaleFactor = 1;
    float unselectedElementScaleFactor = 1;
    float scaleCurve = 1;
    float initPos = 0;     ///< first row's place when `step` is set
    float step = 0;        ///< replaces the row size from the template when not 0
    int screensCount = 10; ///< pool lengths folded away at a time

    engine::Event<> Initialized, ValueSet, ScrollForwardEnabled, ScrollForwardDisabled, ScrollBackEnabled,
        ScrollBackDisabled, ListSwiped;
    /// The same four notices for templates, such as a row-step button that is off at the end.
    std::vector<engine::CommandBinding> onScrollForwardEnabled, onScrollForwardDisabled, onScrollBackEnabled,
        onScrollBackDisabled;

    static void Describe(engine::TypeBuilder<ScrollableList>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;

    /// The content's length follows the entry count.
    void SetContentSize();
    void StartSnapping(float target, float speed);
    void StopSnapping();

    std::vector<ListEntryPtr> entries;

private:
    void Init();
    void Rebuild();
    void ResizeRect(bool alongAxis);
    /// Distance of pooled element i's row from the list's leading edge.
    float ElementDistance(int poolIndex) const;
    /// Length of one fold: `screensCount` pool lengths, times the folds made.
    double FoldShift() const;
    bool Folds() const { return Vertical() && !staticList && screensCount > 0; }
    void GenerateElements();
    void Recycle();
    void PlaceElement(int poolIndex);
    void SetElement(IScrollableElement& element, int entryIndex) const;
    void SnapContent();
    bool IsContentOutOfBounds() const;
    float RoundSnap(float x) const;
    void AdjustElements();
    void CheckIsScrollingEnabled(bool always);
    void OnValueChanged();
    /// When the selection moves onto a row outside the visible slots, as the pad and the arrow keys move it from row
    /// to row, the list brings that row to the nearer edge.
    void KeepSelectionInView();
    float ViewLength() const;
    /// The list's own-space point at `distance` from its leading edge along the axis.
    engine::Vector3 LocalPointAt(float distance) const;
    bool Vertical() const { return scrollMode == ScrollMode::Vertical; }

    engine::Ref<engine::ScrollRect> scrollView;
    std::vector<engine::Ref<IScrollableElement>> elements;
    std::vector<float> elementScales;
    int currentFirst = 0, currentLast = 0;
    int firstSlotIndex = 0, lastSlotIndex = 0, slotsCount = 0;
    float singleElementSize = 0;
    float singleElementSecondarySize = 0; ///< pitch across the axis
    int secondarySize = 1;
    float firstElementPosition = 0; ///< centre of entry 0 from the content's leading edge
    /// The sentinels in the list's own space, less its leading edge point.
    engine::Vector3 topElementOffset{0}, bottomElementOffset{0};
    int elementsCreated = 0;
    int foldedScreensCount = 0;
    engine::PointerEventData pointerData;
    engine::Ref<engine::SceneObject> lastSelected;
    bool initiated = false;
    /// The list's length when its rows were made, before and after fitting it to whole rows.
    float builtViewLength = -1;
    float fittedViewLength = -1;
    /// What fitting to whole rows moved the list's edges by.
    engine::Vector2 fitShiftMin{0};
    engine::Vector2 fitShiftMax{0};
    bool scrollForwardEnabled = false, scrollBackEnabled = false;
    bool dragging = false, trackPointer = false, roundedSnap = false, swiping = false, snapping = false;
    float snapTarget = 0, snapSpeed = 0;
    engine::Tracked listener;
};

/// Keeps an object on the place of one entry of a list, held between the first and the last slot: a marker of the
/// player's own row sticks to the list's top or bottom edge while that row lies out of view.
class ScrollableListAnchor : public engine::Component {
public:
    void SetAt(ScrollableList& list, int entryIndex);
    void SetAt(int entryIndex) { index = entryIndex; }
    /// Places the object at that height of the list's own space, clamped to the slots.
    void SetPosition(float verticalPosition);
    virtual float minimumVerticalPosition() const;
    virtual float maximumVerticalPosition() const;

    engine::Ref<ScrollableList> scrollableList;
    engine::Ref<engine::Transform> anchoredTransform; ///< its own object's when unset
    int index = 0;
    float horizontalPosition = 0; ///< x in the list's own space
    /// Shown while the object is held at the lowest slot and its entry lies further down, so that the rows seen
    /// above it are not taken for its neighbours; optional.
    engine::Ref<engine::SceneObject> aboveMark;
    /// The same while it is held at the highest slot and its entry lies further up; optional.
    engine::Ref<engine::SceneObject> belowMark;

    static void Describe(engine::TypeBuilder<ScrollableListAnchor>& type);

protected:
    void OnCreate() override;
    void OnLateFrame() override;
};

/// A row that wants to know when a selector frame picks it.
class ISelectableElement {
public:
    virtual ~ISelectableElement() = default;
    virtual void OnSelect() = 0;
    virtual void OnUnselect() = 0;
};

/// Reports which entry of a horizontal carousel stands under a frame, and scales the rows around the frame's slot.
class SelectorFrame : public engine::Component {
public:
    void CenterAt(IScrollableElement& element, bool animated);
    void CenterAt(int index, bool animated);
    void ScrollBack();
    void ScrollForward();
    ListEntryPtr GetSelectedElement() const { return selectedEntry; }
    void CheckSelectedElement();
    /// Reports `newValue` through `SelectedEntryChanged` unless it is none; the frame's own checks raise the event
    /// directly, so this is for code that changes the selection by other means.
    void OnSelectedEntryChanged(const ListEntryPtr& newValue, const ListEntryPtr& oldValue);

    engine::Ref<engine::Transform> selectorTransform;
    engine::Ref<ScrollableList> scrollableList;
    ListEntryPtr selectedEntry;
    int selectedEntryIndex = -1;
    engine::Ref<IScrollableElement> selectedPanel;
    int centerIndex = 0;

    engine::Event<const ListEntryPtr&> SelectedEntryChanged;
    engine::Event<IScrollableElement&> PanelSelected, PanelUnselected;

    static void Describe(engine::TypeBuilder<SelectorFrame>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void GetSlot();
    void OnPanelSelected(IScrollableElement* panel);
    void OnPanelUnselected(IScrollableElement* panel);

    bool subscribed = false;
    engine::Tracked listener;
};

} // namespace Velmoran::UI
