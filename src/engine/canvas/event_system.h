#pragma once

#include "engine/input/keys.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

#include <string>

namespace engine {

class EventSystem;
class FocusFrame;
class PlayerInput;
class SceneObject;
class Selectable;

/// What a pointer hit: the object, and how far in front it lies (higher sorting first, then nearer).
struct RaycastResult {
    Ref<SceneObject> object;
    int sortingOrder = 0;
    int depth = 0;      ///< Drawing order within its canvas; later is on top.
    float distance = 0; ///< m, for hits in the world
    Vector3 worldPosition;
};

struct BaseEventData {
    Ref<EventSystem> eventSystem;
    /// A handler sets this to stop the event there.
    bool used = false;
};

/// One pointer's state: the mouse (ids -1 left, -2 right, -3 middle), a finger (its finger id), or made by code.
struct PointerEventData : BaseEventData {
    int pointerId = -1;
    MouseButton button = MouseButton::Left;
    Vector2 position, delta, pressPosition; ///< window px
    Vector2 scrollDelta;
    Ref<SceneObject> pointerEnter; ///< What it is over now.
    Ref<SceneObject> pointerPress; ///< What took the press.
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> pointerDrag; ///< What takes the drag.
    RaycastResult pointerCurrentRaycast, pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    /// Off: a drag begins with the first movement.
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0; ///< s, unscaled
};

enum class MoveDirection : std::uint8_t { Left, Up, Right, Down, None };

struct AxisEventData : BaseEventData {
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

// Handlers: a component implements those it wants. An event goes to every handler on the object it is sent to.

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData&) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData&) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData&) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData&) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData&) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData&) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData&) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData&) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData&) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData&) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData&) = 0;
};
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData&) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit(BaseEventData&) = 0;
};
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void OnCancel(BaseEventData&) = 0;
};
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(AxisEventData&) = 0;
};

/// Sends events to objects: to every enabled component of the object that handles them. Also for events that code
/// makes itself, such as a scenario's click on a button.
class ExecuteEvents {
public:
    /// Calls `deliver` for each handler on the object; says whether there was one.
    template <class Handler, class Data>
    static bool Execute(const Ref<SceneObject>& target, Data& data, void (Handler::*method)(Data&));
    /// The same on the first object from `target` upwards that has a handler, which it gives.
    template <class Handler, class Data>
    static Ref<SceneObject> ExecuteHierarchy(const Ref<SceneObject>& target, Data& data,
                                             void (Handler::*method)(Data&));
    /// The first object from `target` upwards with an enabled handler of that kind.
    template <class Handler>
    static Ref<SceneObject> GetEventHandler(const Ref<SceneObject>& target);
    template <class Handler>
    static bool CanHandle(const SceneObject& object);

    /// Down, up and click on the object, as a tap there would.
    static void Click(SceneObject& target, EventSystem* system = nullptr);

private:
    static void ForEachHandler(SceneObject& object, FunctionRef<void(Component&)> visit);
};

/// One player's handling of pointers and navigation: what is selected, what pointers are over and what they drag.
/// Each local player has one, each with its own root: pointers and navigation stay inside that object.
/// Without a player it reads the mouse, every touch, and the named buttons "Horizontal", "Vertical", "Submit" and
/// "Cancel"; with one, that player's devices and its actions "Navigate", "Submit" and "Cancel".
///
/// One control at a time has the focus, and it is the one that a submit presses: while the mouse leads, the control
/// under it (the first arrow or submit then takes the focus from there), and otherwise the selection. While the keys
/// lead and the selection is gone, covered or off the window, the focus goes to `firstSelected`, or to the control
/// nearest the middle of the window, so that a screen that opens has its focus before any arrow is pressed.
class EventSystem final : public Component {
public:
    /// The first enabled one.
    static Ref<EventSystem> Current();
    static std::span<EventSystem* const> All();

    Ref<SceneObject> CurrentSelected() const { return selected; }
    /// Whether the mouse or a finger was used after the keys and pads last moved the selection: then the control
    /// under the pointer is lit and the selection only where the pointer is; otherwise the selection alone, so that
    /// one control at a time shows the focus.
    static bool PointerLeads() { return pointerLeads; }
    /// The selected object's path, or nothing: which control has the focus, for scenarios and tools.
    std::string SelectedPath() const;
    /// The control that shows the focus and that a submit presses now, or null: see above.
    Ref<Selectable> FocusedControl() const;
    /// The paths of every control that shows the focus (highlighted, pressed or selected), joined by "; ": one path
    /// at most, for scenarios and tools.
    static std::string ShowingFocus();
    /// The path of the control that the focus ring stands round, or nothing while it is hidden.
    std::string FocusFramePath() const;
    /// Deselects the old object and selects the new; none selects nothing.
    void SetSelected(Ref<SceneObject> object);
    /// Whether any pointer of this system is over an object that takes pointers.
    bool IsPointerOverObject(int pointerId = -1) const;
    /// All hits at a window point, the frontmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 position) const;
    /// The path of what a pointer at that window point (px from the bottom left) would reach through the current
    /// system, or nothing: for scenarios and tools that ask why a tap went where it went.
    static std::string HitAt(float x, float y);
    /// Its pointers' states; for tests and tools.
    const PointerEventData* Pointer(int pointerId) const;
    /// Lets go, in every system, of what that pointer (-1 for the mouse, else a finger) pressed or dragged, with no
    /// click: the rest of its press belongs to something outside the controls, such as a gesture that a finger
    /// turned out to make.
    static void TakePointer(int pointerId);

    Ref<SceneObject> firstSelected;
    Ref<SceneObject> playerRoot;
    Ref<PlayerInput> player;
    bool sendNavigationEvents = true;
    /// While false, keys and pads neither move the selection nor submit or cancel it: they drive the game, and a
    /// control that a click left selected does not take a key meant for the car. Pointers work as ever.
    bool keysReachControls = true;
    /// While false, a lost focus is not given to another control: in play, where the controls on the screen are the
    /// HUD's and a key meant for the car would press one.
    bool keepFocus = true;
    /// Lays a ring round the focused control while the keys lead, so that every control shows the focus alike.
    bool showFocusFrame = false;
    Color focusFrameColor = Color::white;
    float focusFrameWidth = 3; ///< px
    /// px of movement before a press becomes a drag.
    int dragThreshold = 10;
    float repeatDelay = 0.5f; ///< s before a held direction repeats
    float repeatRate = 0.1f;  ///< s between repeats

    static void Describe(TypeBuilder<EventSystem>& type);

    EventSystem();
    ~EventSystem() override;

private:
    /// Switches which input leads, and shows every control's state anew when it changed.
    static void SetPointerLeads(bool leads);
    static inline bool pointerLeads = false;

    friend class CanvasSystem;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    /// Once per frame, from the canvas system.
    void Process();
    void ProcessPointer(PointerEventData& pointer, bool pressed, bool released);
    void ProcessMove(PointerEventData& pointer);
    void ProcessPress(PointerEventData& pointer);
    void ProcessRelease(PointerEventData& pointer);
    void ProcessDrag(PointerEventData& pointer);
    void EnterAndExit(PointerEventData& pointer, const Ref<SceneObject>& target);
    void ProcessNavigation();
    /// Gives the focus a control while the keys lead and the selection has none that a player could use.
    void KeepFocus();
    /// The latest focus lost to a window or popup that can be used again, else `firstSelected` when it can be used,
    /// else the usable control nearest the middle of the window.
    Ref<SceneObject> DefaultFocus();
    void Remember(Ref<SceneObject> lost);
    /// The control under the mouse that could take the focus, or null.
    Ref<Selectable> Hovered() const;
    /// Whether the control is one that the keys can use now: active, interactable, on the window and not covered.
    bool Usable(const Selectable& control) const;
    void PlaceFocusFrame();
    Ref<Selectable> focusFrameTarget;
    bool provisionalFocus = false;
    /// Focused controls that went out of use, the latest last.
    std::vector<Ref<SceneObject>> lostFocus;
    float nextFocusSearch = 0; ///< s, unscaled: a screen with no control to focus is searched again then
    bool Inside(const SceneObject& object) const;

    Ref<SceneObject> selected;
    Ref<FocusFrame> focusFrame;
    std::vector<std::unique_ptr<PointerEventData>> pointers;
    /// Dropped when the system was switched off, kept until it next processes: a handler may switch it off while
    /// its own pointer is still being handled.
    std::vector<std::unique_ptr<PointerEventData>> retiredPointers;
    MoveDirection heldDirection = MoveDirection::None;
    float nextRepeat = 0;
};

/// Lets pointers hit 3D colliders seen through the camera beside it, so that world objects get pointer events.
class PhysicsRaycaster final : public Component {
public:
    /// Enabled ones.
    static std::span<PhysicsRaycaster* const> All();
    /// The nearest hit at a window point, if any.
    std::optional<RaycastResult> Raycast(Vector2 position) const;

    float maxDistance = 1000; ///< m
    LayerMask eventMask = LayerMask::All();

    static void Describe(TypeBuilder<PhysicsRaycaster>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

// Templates.

template <class Handler>
bool ExecuteEvents::CanHandle(const SceneObject& object) {
    for (const Ref<Handler>& handler : object.GetComponents<Handler>())
        if (const auto component = handler.template As<Component>(); component && component->IsActiveAndEnabled())
            return true;
    return false;
}

template <class Handler, class Data>
bool ExecuteEvents::Execute(const Ref<SceneObject>& target, Data& data, void (Handler::*method)(Data&)) {
    if (!target)
        return false;
    bool handled = false;
    ForEachHandler(*target, [&](Component& component) {
        if (auto* handler = dynamic_cast<Handler*>(&component)) {
            handled = true;
            (handler->*method)(data);
        }
    });
    return handled;
}

template <class Handler, class Data>
Ref<SceneObject> ExecuteEvents::ExecuteHierarchy(const Ref<SceneObject>& target, Data& data,
                                                 void (Handler::*method)(Data&)) {
    const Ref<SceneObject> handler = GetEventHandler<Handler>(target);
    if (handler)
        Execute<Handler>(handler, data, method);
    return handler;
}

template <class Handler>
Ref<SceneObject> ExecuteEvents::GetEventHandler(const Ref<SceneObject>& target) {
    for (Ref<Transform> at = target ? Ref<Transform>(target->GetTransform()) : Ref<Transform>{}; at; at = at->Parent())
        if (CanHandle<Handler>(at->Object()))
            return at->Object();
    return {};
}

} // namespace engine
