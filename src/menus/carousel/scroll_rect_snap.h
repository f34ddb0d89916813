#pragma once

#include "engine/canvas/event_system.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class LayoutGroup;
class LayoutElement;
class RectTransform;
class ScrollRect;
} // namespace engine

namespace Velmoran::UI {
class ScrollableList;
}

namespace holdvane {

class GarageVehicleTypeID;

class CarSequenceSlot;
class GarageItemTypeID;

/// Turns the children of a scroll view's content into a row (or column) that snaps the element nearest a centre
/// marker into place. It pages by buttons and swipes, may coast with its own inertia, and in carousel mode loops
/// endlessly by moving children from one end of the row to the other, so that the element nearest the centre stays
/// in the locked slot. The garage carousels, the menu's pages and the level lists all stand on it.
///
/// Distances to the centre are squared lengths, in canvas units squared. Time is unscaled frame time, so a paused
/// game still pages.
class ScrollRectSnap : public engine::Component,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    engine::Vector2 ScrollRectAnchoredPosition() const;
    void SetScrollRectAnchoredPosition(engine::Vector2 position);
    /// Null while the inside list is empty.
    engine::RectTransform* CurrentElement() const;
    const std::vector<engine::Ref<engine::RectTransform>>& Elements() const { return elements; }
    const std::vector<engine::Ref<engine::RectTransform>>& InsideElements() const { return insideElements; }
    engine::ScrollRect* ScrollRect() const;
    /// A manual layout whose layout group is missing or switched off: carousel moves place the children by hand.
    bool ManualMode() const;
    int SnapIndex() const { return snapIndex; }
    bool IsInitialized() const { return initialized; }
    bool IsDragging() const { return dragging; }
    bool IsLocked() const { return lock; }
    bool IsHardLocked() const { return hardLock; }
    engine::Vector2 Velocity() const { return velocity; }

    /// Once: takes the scroll view, builds the lists and moves to the current element at once.
    virtual void Initialize();
    /// The garage carousels bind this to the garage's entry; nothing here.
    virtual void OnGarageEntered() {}

    void RebuildSnap();
    void RebuildInsideList();
    /// One lerp step of the content towards `target`, or the whole way when `instant`.
    void LerpToElement(engine::RectTransform& target, bool instant);

    void NextPage();
    void PrevPage();
    /// Clamped to the inside list; `notify` raises `SnapedElement` when the element changed.
    void SetCurrentPage(int page, bool notify);
    /// Moves the content to the element: initializes first. Out-of-range indexes do nothing.
    void SetCurrentElementAndMove(int index);
    void SetCurrentElementAndMove(engine::RectTransform& element);
    /// Selects the element where the content stands, without moving; the next slow frame snaps to the nearest.
    void SetCurrentElement(int index);
    void SetCurrentElement(engine::RectTransform& element);

    /// Hangs the object's rectangle under the content and rebuilds; an object without one is ignored.
    void AddPage(engine::SceneObject& page);
    /// Detaches and destroys that element's object; the current index follows the removal.
    void RemovePage(engine::SceneObject& page);
    void RemovePage(int index);

    /// Shows the previous and next buttons only where a page lies that way.
    void UpdateButtons();
    /// Index in the inside list of the element nearest the centre; 0 for an empty list. Ties go to the earlier one.
    int GetClosestIndex() const;
    /// The element of `Elements` nearest the centre; one within squared distance 10 ends the lock.
    engine::RectTransform* GetClosestRect();
    /// `true` switches carousel, loop and own inertia off and fast swipes on; `false` only switches carousel mode on.
    void DisableCarousel(bool disable);

    /// Called for every page change, for the old current element (`visible` false) and the new one (true). In
    /// holder mode the newly visible garage item loses its new mark and becomes the one the garage looks at.
    virtual void ManageSelection(engine::RectTransform* element, bool visible);

    /// Holder mode: the garage item marked as selected; null until one is.
    GarageItemTypeID* Selected() const { return selected.Get(); }
    /// Holder mode: moves the selection look from the old item to `item`; null changes nothing.
    void SetSelected(GarageItemTypeID* item);
    /// Holder mode: selects the first item whose id is `id`; an empty id, no match or an uninitialized carousel
    /// changes nothing.
    void SetSelected(const std::string& id);
    /// Holder mode: the garage item that an element carries, or null.
    GarageItemTypeID* GarageItemOf(const engine::RectTransform& element) const;
    /// Holder mode: a selected car cell shows its selection frame only while the current sequence slot holds a car.
    void CurrentSequenceSlotChanged(CarSequenceSlot* slot);

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    /// Squared length of the element's offset from the snap centre, both axes; see `ScaleCenterEffect`.
    static float DistanceToCentre(const engine::RectTransform& element, const engine::RectTransform& centre);

    /// Raised by `ManageSelection` with `GetClosestIndex()`, twice per page change.
    engine::Event<int> Snapped;
    /// The element that became current after a page change.
    engine::Event<engine::RectTransform&> SnapedElement;
    engine::Event<engine::RectTransform&> AddedElement, RemovedElement;
    /// Each late frame in which the carousel moved nothing, with the snap centre; listeners cannot move the content.
    engine::Event<engine::RectTransform&> UpdateElement;

    engine::Ref<engine::RectTransform> snapCenter;
    float snapTime = 5;       ///< share of the remaining way per second, clamped to one frame's whole way
    int elementsPerPage = 1;  ///< step of a page outside carousel mode
    bool useFastSwipe = true; ///< a swipe longer than 20 px turns one page
    bool loopList = false;
    int visibleElements = 9; ///< carousel slots; the locked slot is half of it, rounded up
    bool carousel = false;
    bool snapToElement = true;
    bool customInteria = false;
    float customInteriaDecelerationRate = 0.1f; ///< share of the speed left after a second
    bool disableOnInitialized = false;
    engine::Ref<engine::Button> prevButton;
    engine::Ref<engine::Button> nextButton;
    bool initializeOnAwake = true;
    bool ManualLayout = false;
    /// The elements carry garage items, whose selection and new marks the carousel keeps.
    bool isGarageItemsHolder = false;
    engine::Ref<engine::LayoutGroup> LayoutGroup;

    static constexpr float MinSwipeDistance = 20;      ///< px of pointer travel
    static constexpr float SnapSpeed = 100;            ///< units per second below which the content snaps
    static constexpr float UnlockDistanceSquared = 10; ///< units squared

    static void Describe(engine::TypeBuilder<ScrollRectSnap>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnLateFrame() override;

    /// The per-frame step; the menu's page carousel replaces it.
    virtual void UpdateSnap();
    virtual void LateUpdateSnap();
    void UpdateCarousel();
    engine::RectTransform* Content() const;
    int InsideIndexOf(const engine::RectTransform& element) const;
    void SelectFound(engine::RectTransform& element, bool lockIt);
    /// Hands the item that a car, wheel or hub cell stands for to the garage's upgrade screen.
    void DefineSelected(GarageItemTypeID& item);

    std::vector<engine::Ref<engine::RectTransform>> elements;
    std::vector<engine::Ref<engine::RectTransform>> insideElements;
    /// Holder mode: each element that carries a garage item, with it, in element order.
    std::vector<std::pair<engine::Ref<engine::RectTransform>, engine::Ref<GarageItemTypeID>>> garageItems;
    engine::Ref<GarageItemTypeID> selected;
    engine::Ref<engine::ScrollRect> scrollRect;
    bool dragging = false;
    int snapIndex = 0;
    int lockedIndex = 5;
    bool lock = false;
    bool hardLock = false;
    bool initialized = false;
    bool moved = false;
    bool settlePending = false;
    engine::Vector2 velocity{0};
    engine::Vector2 prevPosition{0};
    engine::Vector2 startDragPosition{0};
    engine::Ref<engine::RectTransform> lastSnapedElement;
    bool hasLastDrag = false;
    engine::PointerEventData lastDrag;
};

/// Scales one element of a carousel by its distance to the snap centre: full size within `threshold`, `scaleValue`
/// from `magnitudeRange` on, linear in the squared distance between.
class ScaleCenterEffect : public engine::Component {
public:
    virtual void OnCenterEffect(engine::RectTransform* centre);

    engine::Ref<engine::LayoutElement> layoutElement;
    float scaleValue = 0.75f;
    bool useLayout = true;
    float magnitudeRange = 60000; ///< units squared
    float threshold = 100;        ///< units squared

    static void Describe(engine::TypeBuilder<ScaleCenterEffect>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<ScrollRectSnap> snap;
    float width = 0;
};

/// Forwards a colour between `Min` and `Max` to its commands, for animations and sliders.
class TransitionColorLerp : public engine::Component {
public:
    /// `v` is clamped to 0..1.
    void Lerp(float v);

    engine::Color Min{0, 0, 0, 1};
    engine::Color Max{1, 1, 1, 1};
    std::vector<engine::CommandBinding> ValueChanged;

    static void Describe(engine::TypeBuilder<TransitionColorLerp>& type);
};

/// Forwards a vector between `Min` and `Max` to its commands; `v` is not clamped.
class TransitionVector3Lerp : public engine::Component {
public:
    void Lerp(float v);

    engine::Vector3 Min{0};
    engine::Vector3 Max{1};
    std::vector<engine::CommandBinding> ValueChanged;

    static void Describe(engine::TypeBuilder<TransitionVector3Lerp>& type);
};

/// On a car item of a carousel: `Snap` moves the carousel to this car.
class ScrollRectSnapSetCurrent : public engine::Component {
public:
    void Snap();

    engine::Ref<ScrollRectSnap> rectSnap;
    engine::Ref<GarageVehicleTypeID> id;

    static void Describe(engine::TypeBuilder<ScrollRectSnapSetCurrent>& type);

protected:
    void OnCreate() override;
};

/// A scroll view that carries the virtualised list it scrolls, for the async screens' layouts.
class ScrollRectTV : public engine::ScrollRect {
public:
    engine::Ref<Velmoran::UI::ScrollableList> scrollableList;

    static void Describe(engine::TypeBuilder<ScrollRectTV>& type);
};

} // namespace holdvane
