/*
 * Turns mouse, touch, key and pad input into calls on handler components, and keeps one selected
 * object per event system. In each frame Process handles its pointers one by one (raycast, then
 * press, enter and exit, drag or release, scroll), then navigation, and last the focus ring.
 * Pointer records persist between frames, so that a release can be matched with the press before
 * it. One flag, shared by all systems, says whether pointers or keys lead, and so whether the
 * hovered control or the selection has the focus. Handlers may select, disable or destroy things
 * in the middle of all this, so state is often copied, cleared or tested again around an event.
 */
#include "engine/canvas/event_system.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/focus_frame.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/player_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

// Enabled systems in the order they were enabled. A static inside a function is built on first
// use, so no other static initialiser can reach it too early.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

constexpr float doubleClickTime = 0.3f; ///< s

// Moves shorter than 0.5 count as none: (0.3, 0.3) has length 0.42 and gives None. Otherwise the
// larger axis wins, and a tie goes to the vertical one, so (0.6, 0.6) gives Up.
MoveDirection DirectionOf(Vector2 move) {
    if (Length(move) < 0.5f)
        return MoveDirection::None;
    if (std::abs(move.x) > std::abs(move.y))
        return move.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return move.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

} // namespace

// Each component is tested again just before its visit, since an earlier handler may have
// destroyed or disabled it after the snapshot was taken.
void ExecuteEvents::ForEachHandler(SceneObject& object, FunctionRef<void(Component&)> visit) {
    if (!object.ActiveInHierarchy())
        return;
    // A snapshot, since a handler may add or remove components.
    for (const Ref<Component>& component : object.GetComponents<Component>())
        if (component && component->IsActiveAndEnabled())
            RunGuarded("a canvas event", [&] { visit(*component); });
}

// Works on event data of its own, so the pointers that a system tracks keep their state. No
// raycast is made: the target gets the click even when something covers it.
void ExecuteEvents::Click(SceneObject& target, EventSystem* system) {
    PointerEventData data;
    data.eventSystem = system ? Ref<EventSystem>(system) : EventSystem::Current();
    const Ref<SceneObject> object(target);
    // The middle of the target's rectangle in window coordinates, or (0, 0) for an object that has
    // no RectTransform or no canvas above it.
    const Vector2 center = [&] {
        if (const Ref<RectTransform> rect = target.GetComponent<RectTransform>())
            if (const Ref<Canvas> canvas = target.GetComponentInParent<Canvas>(Inactive::Include))
                return canvas->WorldToScreen(rect->GetTransform().TransformPoint(Vector3(rect->GetRect().Center(), 0)));
        return Vector2();
    }();
    data.position = data.pressPosition = center;
    data.eligibleForClick = true;
    data.clickCount = 1;
    data.clickTime = Time::UnscaledNow();
    data.pointerPress = ExecuteHierarchy<IPointerDownHandler>(object, data, &IPointerDownHandler::OnPointerDown);
    // An object that handles clicks but not presses still counts as pressed, or it could never be
    // clicked.
    if (!data.pointerPress)
        data.pointerPress = GetEventHandler<IPointerClickHandler>(object);
    Execute<IPointerUpHandler>(data.pointerPress, data, &IPointerUpHandler::OnPointerUp);
    // The click needs the pressed object to be the nearest click handler too. If a child handles
    // only the press and its parent only the click, the child gets down and up and nobody gets a
    // click.
    if (data.pointerPress && data.pointerPress == GetEventHandler<IPointerClickHandler>(object))
        Execute<IPointerClickHandler>(data.pointerPress, data, &IPointerClickHandler::OnPointerClick);
}

// The event system.

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

// The system that has been enabled longest, or an empty reference when none is. Disabling it
// passes the role to the next in the list.
Ref<EventSystem> EventSystem::Current() {
    return Systems().empty() ? Ref<EventSystem>{} : Ref<EventSystem>(Systems().front());
}

// A view of the live list: enabling or disabling a system can invalidate it. Copy it before
// running handlers, as TakePointer does.
std::span<EventSystem* const> EventSystem::All() {
    return Systems();
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

// Leaves the list before any exit event goes out, so handlers that ask for the current system no
// longer get this one.
void EventSystem::OnDisable() {
    std::erase(Systems(), this);
    for (auto& pointer : pointers)
        EnterAndExit(*pointer, {});
    // Moving the owning pointers leaves the records at the same address, so references held
    // further up the call stack stay valid.
    std::ranges::move(pointers, std::back_inserter(retiredPointers));
    pointers.clear();
}

void EventSystem::OnStart() {
    // A selection made before the start wins over firstSelected.
    if (firstSelected && !selected)
        SetSelected(firstSelected);
}

void EventSystem::SetSelected(Ref<SceneObject> object) {
    // Cleared even when the object is selected already: choosing a provisional focus explicitly
    // makes it a lasting one. KeepFocus therefore sets the flag after its call, not before.
    provisionalFocus = false;
    if (object == selected)
        return;
    BaseEventData data;
    data.eventSystem = *this;
    // The new selection is in place before either event goes out, so an OnDeselect handler that
    // asks for the selection sees where it went.
    const Ref<SceneObject> old = std::exchange(selected, object);
    ExecuteEvents::Execute<IDeselectHandler>(old, data, &IDeselectHandler::OnDeselect);
    ExecuteEvents::Execute<ISelectHandler>(selected, data, &ISelectHandler::OnSelect);
}

// Null for an id that has no record, such as a finger that was lifted and forgotten. The system
// owns the record, so the result should not be kept across frames.
const PointerEventData* EventSystem::Pointer(int pointerId) const {
    for (const auto& pointer : pointers)
        if (pointer->pointerId == pointerId)
            return pointer.get();
    return nullptr;
}

// Answers from the last processed frame and makes no raycast of its own.
bool EventSystem::IsPointerOverObject(int pointerId) const {
    const PointerEventData* pointer = Pointer(pointerId);
    return pointer && pointer->pointerEnter;
}

// Without a playerRoot every object counts as inside.
bool EventSystem::Inside(const SceneObject& object) const {
    return !playerRoot || object.GetTransform().IsChildOf(playerRoot->GetTransform());
}

// Canvas hits come first and world hits after them, so a control takes the pointer from any 3D
// object at the same point.
std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 position) const {
    std::vector<RaycastResult> hits;
    const std::vector<Canvas*> canvases = Canvas::AllSorted();
    CanvasAncestry ancestry;
    // Both loops run backwards because what is drawn later lies on top. Testing before the
    // decrement keeps the unsigned index from wrapping: three canvases give 2, 1, 0, and an empty
    // list gives nothing.
    for (std::size_t c = canvases.size(); c-- > 0;) {
        Canvas& canvas = *canvases[c];
        const auto& graphics = canvas.Graphics();
        for (std::size_t g = graphics.size(); g-- > 0;) {
            Graphic* graphic = graphics[g].Get();
            if (!graphic || !graphic->raycastTarget || !graphic->IsActiveAndEnabled())
                continue;
            SceneObject& object = graphic->Object();
            if (!Inside(object) || !CanvasGroup::BlocksRaycastsOf(object) || !graphic->HitTest(position))
                continue;
            // A graphic scrolled out of its clipping area cannot be hit there, even though its own
            // shape contains the point.
            if (const auto clip = ancestry.ClipOf(object); clip && !clip->Contains(position))
                continue;
            hits.push_back({object, canvas.sortingOrder, int(g), 0, {}});
        }
    }
    // Each raycaster adds its nearest hit at most. Sorting by distance then merges what several
    // cameras see.
    std::vector<RaycastResult> world;
    for (const PhysicsRaycaster* raycaster : PhysicsRaycaster::All())
        if (raycaster->IsActiveAndEnabled())
            if (auto hit = raycaster->Raycast(position); hit && hit->object && Inside(*hit->object))
                world.push_back(*hit);
    std::sort(world.begin(), world.end(),
              [](const RaycastResult& a, const RaycastResult& b) { return a.distance < b.distance; });
    hits.insert(hits.end(), world.begin(), world.end());
    return hits;
}

// Sends exit and enter events only for the part of the hierarchy that changed. Going from
// Root/Panel/A to Root/Panel/B, the common object is Panel: A exits, B enters, and Panel and Root
// hear nothing.
void EventSystem::EnterAndExit(PointerEventData& pointer, const Ref<SceneObject>& target) {
    // An unchanged target sends nothing. An empty target goes on, to exit whatever is still
    // entered.
    if (target == pointer.pointerEnter && target)
        return;
    // The nearest object above both stays entered.
    Ref<Transform> common;
    // Climbs from the old object and stops at the first ancestor that also holds the new one. With
    // either side empty there is no common object, and the loops below run up to the root.
    if (target && pointer.pointerEnter)
        for (Ref<Transform> at = pointer.pointerEnter->GetTransform(); at && !common; at = at->Parent())
            if (target->GetTransform().IsChildOf(*at))
                common = at;
    if (pointer.pointerEnter)
        for (Ref<Transform> at = pointer.pointerEnter->GetTransform(); at && at != common; at = at->Parent()) {
            const Ref<SceneObject> object = at->Object();
            ExecuteEvents::Execute<IPointerExitHandler>(object, pointer, &IPointerExitHandler::OnPointerExit);
            std::erase(pointer.hovered, object);
        }
    // Exit handlers still see the old object in pointerEnter, enter handlers already the new one.
    pointer.pointerEnter = target;
    // Enters from the target outwards. Objects that stayed entered keep their earlier places in
    // hovered: [A, Panel, Root] becomes [Panel, Root, B].
    if (target)
        for (Ref<Transform> at = target->GetTransform(); at && at != common; at = at->Parent()) {
            const Ref<SceneObject> object = at->Object();
            ExecuteEvents::Execute<IPointerEnterHandler>(object, pointer, &IPointerEnterHandler::OnPointerEnter);
            pointer.hovered.push_back(object);
        }
}

// Starts a press on what the raycast found. The old selection is dropped before the down event, so
// a handler that selects its own object on down is not undone. A press on nothing clears the
// selection too.
void EventSystem::ProcessPress(PointerEventData& pointer) {
    const Ref<SceneObject> target = pointer.pointerCurrentRaycast.object;
    pointer.eligibleForClick = true;
    pointer.delta = {};
    pointer.dragging = false;
    pointer.useDragThreshold = true;
    pointer.pressPosition = pointer.position;
    pointer.pointerPressRaycast = pointer.pointerCurrentRaycast;
    // Pressing anything but the selected object lets go of the selection.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(target) != selected)
        SetSelected({});
    Ref<SceneObject> pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(target, pointer, &IPointerDownHandler::OnPointerDown);
    // A click handler without a down handler still takes the press, so that ProcessRelease has
    // something to click.
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
    const float now = Time::UnscaledNow();
    pointer.clickCount = pressed && pressed == pointer.pointerPress && now - pointer.clickTime < doubleClickTime
                             ? pointer.clickCount + 1
                             : 1;
    pointer.clickTime = now;
    pointer.pointerPress = pressed;
    // The object actually hit, while pointerPress may be an ancestor that handles the press.
    pointer.rawPointerPress = target;
    // Fixed at the press and kept until the release, so a drag goes on after the pointer has left
    // the object.
    pointer.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(target);
    // Sent before any movement is judged, so a handler can switch useDragThreshold off for this
    // press. It is on again at the next one.
    if (pointer.pointerDrag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            pointer.pointerDrag, pointer, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

// Ends a press: up, then click, then drop and end of drag, and only then is the state cleared, so
// these handlers can still read it. What the pointer is over is left alone.
void EventSystem::ProcessRelease(PointerEventData& pointer) {
    const Ref<SceneObject> target = pointer.pointerCurrentRaycast.object;
    ExecuteEvents::Execute<IPointerUpHandler>(pointer.pointerPress, pointer, &IPointerUpHandler::OnPointerUp);
    // Looked up under the pointer as it is now: a press that slid onto another control before the
    // release clicks neither.
    const Ref<SceneObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
    if (pointer.pointerPress && pointer.pointerPress == clickHandler && pointer.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pointer.pointerPress, pointer,
                                                     &IPointerClickHandler::OnPointerClick);
    // The drop goes to what lies under the pointer, and before the end of the drag, so the dragged
    // object's handler runs when the drop has already been dealt with.
    if (pointer.pointerDrag && pointer.dragging) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(target, pointer, &IDropHandler::OnDrop);
        ExecuteEvents::Execute<IEndDragHandler>(pointer.pointerDrag, pointer, &IEndDragHandler::OnEndDrag);
    }
    pointer.eligibleForClick = false;
    pointer.pointerPress = {};
    pointer.rawPointerPress = {};
    pointer.dragging = false;
    pointer.pointerDrag = {};
}

void EventSystem::TakePointer(int pointerId) {
    // References are copied because the handlers called below may enable, disable or destroy
    // systems, which changes the list. A destroyed one is skipped.
    const std::vector<Ref<EventSystem>> systems(All().begin(), All().end());
    for (const Ref<EventSystem>& system : systems) {
        if (!system)
            continue;
        for (auto& held : system->pointers) {
            if (held->pointerId != pointerId)
                continue;
            PointerEventData& pointer = *held;
            pointer.eligibleForClick = false;
            // The field is emptied before the event goes out, so a handler that calls TakePointer
            // again finds nothing left to release.
            if (const Ref<SceneObject> pressed = pointer.pointerPress) {
                pointer.pointerPress = {};
                ExecuteEvents::Execute<IPointerUpHandler>(pressed, pointer, &IPointerUpHandler::OnPointerUp);
            }
            pointer.rawPointerPress = {};
            if (const Ref<SceneObject> dragged = pointer.pointerDrag) {
                // A press that never passed the drag threshold has a pointerDrag but got no begin
                // event, so it gets no end event either.
                const bool wasDragging = pointer.dragging;
                pointer.pointerDrag = {};
                pointer.dragging = false;
                if (wasDragging)
                    ExecuteEvents::Execute<IEndDragHandler>(dragged, pointer, &IEndDragHandler::OnEndDrag);
            }
            // A system holds one record per id. Stopping here also avoids walking on through a
            // list that the handlers may have changed.
            break;
        }
    }
}

// Runs in every frame without a release while a drag candidate is held: first begins the drag,
// then reports its movement.
void EventSystem::ProcessDrag(PointerEventData& pointer) {
    if (!pointer.pointerDrag)
        return;
    // Measured from where the press began, not per frame: with a threshold of 10, three steps of 4
    // px along a line make 4, 8 and 12, and the third begins the drag.
    if (!pointer.dragging &&
        (!pointer.useDragThreshold || Distance(pointer.pressPosition, pointer.position) >= float(dragThreshold))) {
        ExecuteEvents::Execute<IBeginDragHandler>(pointer.pointerDrag, pointer, &IBeginDragHandler::OnBeginDrag);
        pointer.dragging = true;
        // What was dragged was not clicked.
        pointer.eligibleForClick = false;
    }
    if (!pointer.dragging)
        return;
    // When an ancestor takes the drag, such as a list around a button, the pressed child gets its
    // up event and no click follows.
    if (pointer.pointerPress && pointer.pointerPress != pointer.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(pointer.pointerPress, pointer, &IPointerUpHandler::OnPointerUp);
        pointer.eligibleForClick = false;
        pointer.pointerPress = {};
        pointer.rawPointerPress = {};
    }
    // The frame that begins a drag reports its movement as well. A pointer held still sends
    // nothing.
    if (pointer.delta != Vector2(0))
        ExecuteEvents::Execute<IDragHandler>(pointer.pointerDrag, pointer, &IDragHandler::OnDrag);
}

// One frame of one pointer. A press and release in the same frame are both handled, in that order.
// The frame of a release skips the drag step, so its movement neither begins nor continues a drag.
void EventSystem::ProcessPointer(PointerEventData& pointer, bool pressed, bool released) {
    const auto hits = RaycastAll(pointer.position);
    // With no hit the result has an empty object, which the steps below take as pointing at
    // nothing.
    pointer.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    if (pressed)
        ProcessPress(pointer);
    EnterAndExit(pointer, pointer.pointerCurrentRaycast.object);
    if (!released)
        ProcessDrag(pointer);
    if (released)
        ProcessRelease(pointer);
    if (pointer.scrollDelta != Vector2(0))
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(pointer.pointerCurrentRaycast.object, pointer,
                                                        &IScrollHandler::OnScroll);
}

void EventSystem::ProcessNavigation() {
    // A focus that was only found for the keys goes when play begins, so that no key meant for the car presses it.
    if (!keepFocus && provisionalFocus)
        SetSelected({});
    // Stops before any input is read, so the selected object gets no update event either.
    if (!sendNavigationEvents || !keysReachControls)
        return;
    Vector2 move;
    bool submit = false, cancel = false;
    // An action that the player lacks counts as not used; there is no falling back to the named
    // axes and buttons.
    if (player) {
        if (const InputAction* navigate = player->FindAction("Navigate"))
            move = navigate->ReadVector();
        if (const InputAction* action = player->FindAction("Submit"))
            submit = action->WasPressedThisFrame();
        if (const InputAction* action = player->FindAction("Cancel"))
            cancel = action->WasPressedThisFrame();
    } else {
        move = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
        submit = Input::GetButtonDown("Submit");
        cancel = Input::GetButtonDown("Cancel");
    }

    BaseEventData data;
    data.eventSystem = *this;
    // A selected object that went inactive is let go without a deselect event, and remembered so
    // that DefaultFocus can return to it when it is active again.
    if (selected && !selected->ActiveInHierarchy())
        Remember(std::exchange(selected, {}));
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);

    const MoveDirection direction = DirectionOf(move);
    const float now = Time::UnscaledNow();
    bool fire = false;
    // Letting go resets the held direction, so pressing the same one again acts at once.
    if (direction == MoveDirection::None) {
        heldDirection = direction;
    } else if (direction != heldDirection) {
        // A new direction acts at once and then waits for the longer delay. With 0.5 and 0.1, a
        // direction held from 2.0 s acts at about 2.0, 2.5, 2.6 and 2.7 s.
        heldDirection = direction;
        nextRepeat = now + repeatDelay;
        fire = true;
    } else if (now >= nextRepeat) {
        // Counted from now and not from the missed time, so a slow frame is not followed by a
        // burst of repeats.
        nextRepeat = now + repeatRate;
        fire = true;
    }
    // While the mouse leads, the control under it shows the focus, so the keys go on from there. With none under
    // it, the keys take over from the selection: an arrow goes on from it, and a submit presses it, as the window
    // chose it for the keys and the press shows it pressed.
    if ((fire || submit) && pointerLeads) {
        if (const Ref<Selectable> hovered = Hovered())
            SetSelected(hovered->Object());
        // Has to come before KeepFocus, which does nothing while the pointer leads. Clearing the
        // search time lets it look in this very frame.
        SetPointerLeads(false);
        nextFocusSearch = 0;
    }
    // A focus that had to be found anew is shown first: the key that brought it acts no further.
    const Ref<SceneObject> before = selected;
    KeepFocus();
    // If a popup covered the selection and the focus has just moved to a button in it, a submit in
    // this frame does not press that button unseen.
    const bool found = selected && selected != before;
    if (fire && !found) {
        if (!selected) {
            SetSelected(firstSelected);
        } else {
            // The selected object's own move handler decides where the focus goes; nothing here
            // picks a neighbour.
            AxisEventData axis;
            axis.eventSystem = *this;
            axis.moveVector = move;
            axis.moveDir = direction;
            ExecuteEvents::Execute<IMoveHandler>(selected, axis, &IMoveHandler::OnMove);
        }
    }
    // Submitting to a provisional focus makes it one the player chose, so KeepFocus no longer
    // moves it about.
    if (submit && !found && selected) {
        provisionalFocus = false;
        ExecuteEvents::Execute<ISubmitHandler>(selected, data, &ISubmitHandler::OnSubmit);
    }
    if (cancel && selected)
        ExecuteEvents::Execute<ICancelHandler>(selected, data, &ICancelHandler::OnCancel);
}

// Only the mouse is asked, not fingers. The nearest enabled control decides: if it is not
// interactable the result is empty, and the search does not go on to a control around it.
Ref<Selectable> EventSystem::Hovered() const {
    const PointerEventData* mouse = Pointer(-1);
    if (!mouse || !mouse->pointerEnter)
        return {};
    for (Ref<Transform> at = mouse->pointerEnter->GetTransform(); at; at = at->Parent())
        for (const Ref<Selectable>& control : at->Object().GetComponents<Selectable>())
            if (control && control->IsActiveAndEnabled())
                return control->IsInteractable() ? control : Ref<Selectable>{};
    return {};
}

bool EventSystem::Usable(const Selectable& control) const {
    if (!control.IsActiveAndEnabled() || !control.IsInteractable() || !Inside(control.Object()))
        return false;
    // A control that gives no window position cannot be tested for place or cover, and is accepted
    // as it is.
    const std::optional<Vector2> middle = control.WindowCentre();
    if (!middle)
        return true;
    const Vector2& centre = *middle;
    const Vector2 window = Screen::Size();
    if (centre.x < 0 || centre.y < 0 || centre.x > window.x || centre.y > window.y)
        return false;
    // What a click on its middle would reach: a control under a popup or a loading screen is not one to press. One
    // whose middle shows only what holds it (a check box's row between its label and its end) is covered by nothing.
    const std::vector<RaycastResult> hits = RaycastAll(centre);
    // Nothing at the point means nothing covers the control. A front hit without an object counts
    // as covered.
    if (hits.empty() || !hits.front().object)
        return hits.empty();
    const Transform& hit = hits.front().object->GetTransform();
    return hit.IsChildOf(control.GetTransform()) || control.GetTransform().IsChildOf(hit);
}

// Keeps a good selection, or replaces one that is missing, unusable or provisional. The search may
// end with nothing, and then the selection is cleared.
void EventSystem::KeepFocus() {
    if (pointerLeads || !keepFocus || !keysReachControls || !sendNavigationEvents)
        return;
    if (selected) {
        const Ref<Selectable> control = selected->GetComponent<Selectable>();
        // What code selected that is no control is left to it; a focus that the keys or code chose stays while it
        // can be used. One found here follows the screen while it builds up, until a key or a click moves it.
        if (!control || (Usable(*control) && !provisionalFocus))
            return;
        if (!provisionalFocus)
            Remember(selected);
    }
    // At most one search in 0.1 s, since each may raycast at many controls.
    const float now = Time::UnscaledNow();
    if (now < nextFocusSearch)
        return;
    nextFocusSearch = now + 0.1f;
    const Ref<SceneObject> found = DefaultFocus();
    if (found == selected)
        return;
    // SetSelected clears the provisional flag, so it is set afterwards, and only when something
    // was found.
    SetSelected(found);
    provisionalFocus = bool(found);
}

// Erasing first moves an object already listed to the end, so there are no duplicates. A ninth
// entry pushes out the oldest.
void EventSystem::Remember(Ref<SceneObject> lost) {
    constexpr std::size_t kept = 8;
    std::erase(lostFocus, lost);
    lostFocus.push_back(lost);
    if (lostFocus.size() > kept)
        lostFocus.erase(lostFocus.begin());
}

Ref<SceneObject> EventSystem::DefaultFocus() {
    // Back to where the focus was before a window or popup took it, once that can be used again.
    std::erase_if(lostFocus, [](const Ref<SceneObject>& lost) { return !lost; });
    // Searched from the latest loss backwards. Entries stay in the list when used, and those that
    // are still covered get another chance later.
    for (auto at = lostFocus.rbegin(); at != lostFocus.rend(); ++at)
        if (const Ref<Selectable> control = (*at)->GetComponent<Selectable>(); control && Usable(*control))
            return *at;
    // A focus found anew is a first focus: never one that spends, or the press that follows it would buy.
    if (const Ref<Selectable> first = firstSelected ? firstSelected->GetComponent<Selectable>() : nullptr;
        first && !first->spends && Usable(*first))
        return firstSelected;
    // Nearest the middle first, so that the coverage test, the dear one, runs only until one passes.
    const Vector2 middle = Screen::Size() / 2.f;
    std::vector<std::pair<float, Selectable*>> candidates;
    for (Selectable* control : Selectable::All()) {
        if (!control->IsActiveAndEnabled() || !control->IsInteractable() || control->spends ||
            control->navigation.mode == NavigationMode::None || !Inside(control->Object()))
            continue;
        // A control without a window position has no distance to sort by and is left out.
        if (const std::optional<Vector2> centre = control->WindowCentre())
            candidates.emplace_back(Distance(*centre, middle), control);
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, control] : candidates)
        if (Usable(*control))
            return control->Object();
    return {};
}

void EventSystem::PlaceFocusFrame() {
    const Ref<Selectable> target =
        showFocusFrame && !pointerLeads && keysReachControls && sendNavigationEvents ? FocusedControl() : nullptr;
    const Ref<RectTransform> rect = target ? target->GetComponent<RectTransform>() : nullptr;
    const Ref<Canvas> canvas = target ? target->GetComponentInParent<Canvas>(Inactive::Include) : nullptr;
    // The ring needs both a rectangle to surround and a canvas to convert it to window
    // coordinates; without either it is hidden.
    focusFrameTarget = rect && canvas ? target : nullptr;
    if (!focusFrameTarget) {
        if (focusFrame)
            focusFrame->Object().SetActive(false);
        return;
    }
    // Made once, on first need, and afterwards only shown and hidden.
    if (!focusFrame) {
        SceneObject& holder = SceneObject::Create("Focus frame", GetTransform());
        holder.AddComponent<RectTransform>();
        // Above every screen and popup.
        holder.AddComponent<Canvas>([](Canvas& made) { made.sortingOrder = 30000; });
        SceneObject& ring = SceneObject::Create("Ring", holder.GetTransform());
        RectTransform& placed = ring.AddComponent<RectTransform>();
        // With anchors and pivot in the lower left corner, the position and size set below are
        // plain window coordinates.
        placed.SetAnchors({0, 0}, {0, 0});
        placed.SetPivot({0, 0});
        // The ring must not take raycasts, or it could catch presses meant for the control, and
        // Usable would find the control covered.
        focusFrame = ring.AddComponent<FocusFrame>([](FocusFrame& made) { made.raycastTarget = false; });
    }
    // Starting from the opposite extremes lets the first corner set both. All corners are
    // measured, so a rotated control gets a ring round its full extent.
    Vector2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Vector3& corner : rect->WorldCorners()) {
        const Vector2 point = canvas->WorldToScreen(corner);
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    constexpr float gap = 2; // px between the control and its ring
    RectTransform& placed = focusFrame->Rect();
    // A control from (100, 50) to (300, 90) gets a ring at (98, 48) of size 204 by 44: the gap
    // counts once in the position and twice in the size.
    placed.SetAnchoredPosition(low - Vector2(gap));
    placed.SetSizeDelta(high - low + Vector2(2 * gap));
    if (focusFrame->GetColor() != focusFrameColor)
        focusFrame->SetColor(focusFrameColor);
    // The width is written straight to the field, so the redraw has to be asked for. Comparing
    // first avoids a rebuild in every frame.
    if (focusFrame->width != focusFrameWidth) {
        focusFrame->width = focusFrameWidth;
        focusFrame->SetVerticesDirty();
    }
    focusFrame->GetTransform().Parent()->Object().SetActive(true);
    focusFrame->Object().SetActive(true);
}

Ref<Selectable> EventSystem::FocusedControl() const {
    if (pointerLeads)
        return Hovered();
    return selected ? selected->GetComponent<Selectable>() : nullptr;
}

// Looks at the controls of all systems, not just the current one.
std::string EventSystem::ShowingFocus() {
    std::string paths;
    for (Selectable* control : Selectable::All()) {
        const SelectionState state = control->State();
        if (state == SelectionState::Highlighted || state == SelectionState::Pressed ||
            state == SelectionState::Selected)
            paths += (paths.empty() ? "" : "; ") + control->Object().Path();
    }
    return paths;
}

std::string EventSystem::FocusFramePath() const {
    return focusFrameTarget && focusFrame && focusFrame->Object().ActiveInHierarchy()
               ? focusFrameTarget->Object().Path()
               : std::string();
}

void EventSystem::Process() {
    // Turns empty when a handler destroys this system, so it is tested before members are used
    // again.
    const Ref<EventSystem> self(*this);
    // Freed here because none of this system's pointers is being handled yet.
    retiredPointers.clear();
    // A handler may destroy the system or switch it off; either ends this frame's handling.
    const auto goesOn = [&] { return self && IsActiveAndEnabled(); };
    // Finds or creates the record for an id. Records are allocated singly, so a reference stays
    // valid when the list grows.
    const auto find = [&](int id) -> PointerEventData& {
        for (auto& pointer : pointers)
            if (pointer->pointerId == id)
                return *pointer;
        pointers.push_back(std::make_unique<PointerEventData>());
        pointers.back()->pointerId = id;
        pointers.back()->eventSystem = *this;
        return *pointers.back();
    };
    // With at most one player input about, device ownership is ignored and this system reads every
    // device.
    const bool alone = PlayerInput::All().size() <= 1;
    const auto reads = [&](const InputDevice& device) { return !player || alone || player->HasDevice(device.Id()); };

    const Mouse& mouse = Input::Mouse();
    // A held or just released button is handled even when the mouse is not present, so that a
    // press still gets its release.
    if (reads(mouse) && (mouse.Present() || mouse.Held(MouseButton::Left) || mouse.Released(MouseButton::Left))) {
        // Asked before find, which would create the record. A new record stands at (0, 0), so a
        // mouse first seen at (800, 600) has that whole distance as its delta, which must not
        // count as movement.
        const bool known =
            std::any_of(pointers.begin(), pointers.end(), [](const auto& p) { return p->pointerId == -1; });
        PointerEventData& pointer = find(-1);
        pointer.delta = mouse.Position() - pointer.position;
        // Where the mouse first stands tells nothing; moving it or pressing a button does.
        if ((known && pointer.delta != Vector2()) || mouse.Pressed(MouseButton::Left) || mouse.Scroll() != Vector2())
            SetPointerLeads(true);
        pointer.position = mouse.Position();
        pointer.scrollDelta = mouse.Scroll();
        pointer.button = MouseButton::Left;
        ProcessPointer(pointer, mouse.Pressed(MouseButton::Left), mouse.Released(MouseButton::Left));
        // Checked after each pointer, since its handlers may have ended this system's turn.
        if (!goesOn())
            return;
    }

    const Touchscreen& screen = Input::Touchscreen();
    if (reads(screen)) {
        for (const Touch& touch : screen.Touches()) {
            PointerEventData& pointer = find(touch.fingerId);
            const bool began = touch.phase == TouchPhase::Began;
            if (began)
                SetPointerLeads(true);
            const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
            // A finger that has just landed did not move there from the position its record holds.
            pointer.delta = began ? Vector2() : touch.position - pointer.position;
            pointer.position = touch.position;
            pointer.scrollDelta = {};
            ProcessPointer(pointer, began, ended);
            if (!goesOn())
                return;
            // A lifted finger is over nothing. Without this its objects would stay entered and the
            // record below would never be dropped.
            if (ended)
                EnterAndExit(pointer, {});
        }
        // A finger that lifted is forgotten.
        std::erase_if(pointers, [&](const auto& pointer) {
            return pointer->pointerId >= 0 && !pointer->pointerPress && !pointer->pointerDrag &&
                   !pointer->pointerEnter && !screen.Find(pointer->pointerId);
        });
    }
    // Comes after the pointers, so the keys act on the selection that this frame's presses left.
    ProcessNavigation();
    if (self)
        PlaceFocusFrame();
}

// The flag changes before the controls refresh, so one that asks which input leads gets the new
// answer. It is shared, so the controls of every system are refreshed.
void EventSystem::SetPointerLeads(bool leads) {
    if (leads == pointerLeads)
        return;
    pointerLeads = leads;
    for (Selectable* selectable : Selectable::All())
        selectable->RefreshState();
}

// Asks the current system alone, so its playerRoot limits what can be found.
std::string EventSystem::HitAt(float x, float y) {
    const Ref<EventSystem> system = Current();
    if (!system)
        return {};
    const auto hits = system->RaycastAll({x, y});
    return hits.empty() || !hits.front().object ? std::string() : hits.front().object->Path();
}

std::string EventSystem::SelectedPath() const {
    return selected ? selected->Path() : std::string();
}

void EventSystem::Describe(TypeBuilder<EventSystem>& type) {
    type.Base<Component>();
    type.Field("firstSelected", &EventSystem::firstSelected);
    type.Field("playerRoot", &EventSystem::playerRoot);
    type.Field("player", &EventSystem::player);
    type.Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
    type.Field("dragThreshold", &EventSystem::dragThreshold);
    type.Field("repeatDelay", &EventSystem::repeatDelay);
    type.Field("repeatRate", &EventSystem::repeatRate);
    type.Command("SetSelected", &EventSystem::SetSelected);
    type.Field("showFocusFrame", &EventSystem::showFocusFrame);
    type.Field("focusFrameColor", &EventSystem::focusFrameColor);
    type.Field("focusFrameWidth", &EventSystem::focusFrameWidth);
    type.Command("SelectedPath", &EventSystem::SelectedPath);
    type.Command("FocusFramePath", &EventSystem::FocusFramePath);
    type.Command("ShowingFocus", &EventSystem::ShowingFocus);
    type.Command("HitAt", &EventSystem::HitAt);
}

// Needs a camera on the same object; without one nothing is ever hit. Sorting order and depth keep
// their defaults, as RaycastAll orders world hits by distance.
std::optional<RaycastResult> PhysicsRaycaster::Raycast(Vector2 position) const {
    const Ref<Camera> camera = GetComponent<Camera>();
    if (!camera)
        return std::nullopt;
    const Ray ray = camera->ScreenPointToRay(position);
    const auto hit = Physics::Instance().Raycast(ray.origin, ray.direction, maxDistance, eventMask);
    if (!hit || !hit->collider)
        return std::nullopt;
    RaycastResult result;
    result.object = hit->collider->Object();
    result.distance = hit->distance;
    result.worldPosition = hit->point;
    return result;
}

namespace {
// Built on first use, like the list of systems.
std::vector<PhysicsRaycaster*>& Raycasters() {
    static std::vector<PhysicsRaycaster*> raycasters;
    return raycasters;
}
} // namespace

// A view of the live list, which enabling or disabling a raycaster can invalidate.
std::span<PhysicsRaycaster* const> PhysicsRaycaster::All() {
    return Raycasters();
}

void PhysicsRaycaster::OnEnable() {
    Raycasters().push_back(this);
}

void PhysicsRaycaster::OnDisable() {
    std::erase(Raycasters(), this);
}

void PhysicsRaycaster::Describe(TypeBuilder<PhysicsRaycaster>& type) {
    type.Base<Component>();
    type.Field("maxDistance", &PhysicsRaycaster::maxDistance);
    type.Field("eventMask", &PhysicsRaycaster::eventMask);
}

} // namespace engine
