/*
 * Implements the interactive canvas controls: a shared base that turns pointer, press and
 * selection flags into a visible state, and on it a push button, an on/off switch with exclusive
 * groups, a slider and a scrollbar. Events arrive at the On... handlers, which change a flag or a
 * value and then redraw through ShowState, ShowGraphic or UpdateVisuals. Enabled controls stand in
 * one static list that directional navigation searches, so an override of OnEnable or OnDisable
 * must also call the base version. Value changes pass through a Set function that drops repeats,
 * stores, redraws and then notifies, in that order.
 */
#include "engine/canvas/controls.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/window.h"
#include "engine/resources/content_reader.h"
#include "engine/scene/scene_object.h"

#include <stdexcept>

namespace engine {

namespace {

// Holds raw pointers, so it stays valid only while OnEnable and OnDisable come in pairs.
std::vector<Selectable*>& Selectables() {
    static std::vector<Selectable*> all;
    return all;
}

// Converts in two steps, window to world through the canvas and world to the rectangle's local
// space. With no canvas above, or no world point under the pointer, the result is the local origin
// (0, 0).
Vector2 PointerInRect(const RectTransform& rect, const PointerEventData& data) {
    const Ref<Canvas> canvas = rect.GetComponentInParent<Canvas>(Inactive::Include);
    const auto world = canvas ? canvas->ScreenToWorld(data.position) : std::optional<Vector3>();
    return world ? Vector2(rect.GetTransform().InverseTransformPoint(*world)) : Vector2();
}

// The result is the x and y of world space, which are window pixels only on an overlay canvas.
// WindowCentre goes through the canvas instead.
Vector2 CenterOnScreen(const Selectable& selectable) {
    const Ref<RectTransform> rect = selectable.GetComponent<RectTransform>();
    if (!rect)
        return Vector2(selectable.GetTransform().Position());
    return Vector2(rect->GetTransform().TransformPoint(Vector3(rect->GetRect().Center(), 0)));
}

/// Whether the middle of the control lies on the window: a control on a page that has slid away is not a place for
/// the focus to go.
bool OnScreen(const Selectable& selectable) {
    // A control with no rectangle or no canvas has no window centre and passes. The edges count as
    // inside: in a window 1280 wide, a centre at x = 1280 is reachable and one at 1300 is not.
    const std::optional<Vector2> centre = selectable.WindowCentre();
    if (!centre)
        return true;
    const Vector2& point = *centre;
    const Vector2 window(Engine::System<Window>().Size());
    return point.x >= 0 && point.y >= 0 && point.x <= window.x && point.y <= window.y;
}

/// A control that navigation may move the focus to.
bool Reachable(const Selectable& from, const Selectable& other) {
    // Only the other control's mode is asked: None hides it from the directional search, yet an
    // explicit link can still lead to it, since links are not checked here.
    return &other != &from && other.IsInteractable() && other.navigation.mode != NavigationMode::None &&
           OnScreen(other);
}

} // namespace

// The strings are the described names, separate from the C++ identifiers: renaming a member does
// not rename its described field.
void ColorBlock::Describe(TypeBuilder<ColorBlock>& type) {
    type.Field("normal", &ColorBlock::normal);
    type.Field("highlighted", &ColorBlock::highlighted);
    type.Field("pressed", &ColorBlock::pressed);
    type.Field("selected", &ColorBlock::selected);
    type.Field("disabled", &ColorBlock::disabled);
    type.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    type.Field("fadeDuration", &ColorBlock::fadeDuration);
}

void SpriteState::Describe(TypeBuilder<SpriteState>& type) {
    type.Field("highlighted", &SpriteState::highlighted);
    type.Field("pressed", &SpriteState::pressed);
    type.Field("selected", &SpriteState::selected);
    type.Field("disabled", &SpriteState::disabled);
}

void Navigation::Describe(TypeBuilder<Navigation>& type) {
    type.Field("mode", &Navigation::mode);
    type.Field("wrapAround", &Navigation::wrapAround);
    type.Field("selectOnUp", &Navigation::selectOnUp);
    type.Field("selectOnDown", &Navigation::selectOnDown);
    type.Field("selectOnLeft", &Navigation::selectOnLeft);
    type.Field("selectOnRight", &Navigation::selectOnRight);
}

// Selectable.

std::span<Selectable* const> Selectable::All() {
    // A view of the live list, not a copy. Enabling or disabling a control during a loop over it
    // changes the list underneath, so copy it first if the loop's body can do that.
    return Selectables();
}

void Selectable::SetInteractable(bool value) {
    if (value == interactable)
        return;
    // The flag changes before the selection is given up, so a redraw caused by the deselection
    // already finds the control disabled.
    interactable = value;
    if (!interactable && hasSelection)
        if (const Ref<EventSystem> system = EventSystem::Current())
            system->SetSelected({});
    ShowState(false);
}

// Inactive::Include lets the search find a canvas that is switched off. The rectangle's centre is
// used rather than the object's position, because the pivot need not be in the middle.
std::optional<Vector2> Selectable::WindowCentre() const {
    const Ref<RectTransform> rect = GetComponent<RectTransform>();
    const Ref<Canvas> canvas = GetComponentInParent<Canvas>(Inactive::Include);
    if (!rect || !canvas)
        return std::nullopt;
    return canvas->WorldToScreen(rect->GetTransform().TransformPoint(Vector3(rect->GetRect().Center(), 0)));
}

// Both gates must be open: the control's own flag, and the canvas groups that apply to its object.
// Setting the flag alone may therefore leave it disabled.
bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableOf(Object());
}

// The order of the tests is the priority: disabled hides a press, a press hides the selection, and
// the selection hides the highlight.
SelectionState Selectable::State() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (IsPressed())
        return SelectionState::Pressed;
    // One control at a time shows the focus: the selection while keys and pads lead, the pointer's control while it
    // leads.
    const bool pointerLeads = EventSystem::PointerLeads();
    // With the pointer leading, a selected control that the pointer has left falls through to
    // Normal while the one under the pointer shows Highlighted. If both are the same control,
    // Selected wins.
    if (hasSelection && (!pointerLeads || pointerInside))
        return SelectionState::Selected;
    if (pointerInside && pointerLeads)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// Only asks the event system, and does nothing without one. hasSelection changes when OnSelect
// arrives.
void Selectable::Select() {
    if (const Ref<EventSystem> system = EventSystem::Current())
        system->SetSelected(Object());
}

// Redraws from the current flags, so callers must change these first. A transition other than the
// two handled here leaves the graphic alone.
void Selectable::ShowState(bool instant) {
    const SelectionState state = State();
    if (!targetGraphic)
        return;
    if (transition == SelectableTransition::ColorTint) {
        const Color tint = [&] {
            switch (state) {
            case SelectionState::Highlighted: return colors.highlighted;
            case SelectionState::Pressed: return colors.pressed;
            case SelectionState::Selected: return colors.selected;
            case SelectionState::Disabled: return colors.disabled;
            case SelectionState::Normal: break;
            }
            return colors.normal;
        }();
        // A zero duration applies the tint at once. OnEnable and OnDisable ask for that, so that
        // no fade from an earlier state is seen.
        targetGraphic->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
    } else if (transition == SelectableTransition::SpriteSwap) {
        const Ref<Image> image = targetGraphic.As<Image>();
        if (!image)
            return;
        const std::shared_ptr<Sprite> swapped = state == SelectionState::Highlighted ? spriteState.highlighted
                                                : state == SelectionState::Pressed   ? spriteState.pressed
                                                : state == SelectionState::Selected  ? spriteState.selected
                                                : state == SelectionState::Disabled  ? spriteState.disabled
                                                                                     : nullptr;
        // Normal has no sprite in the choice above, and the other states may have none set; both
        // cases bring back the sprite remembered by OnCreate.
        image->SetSprite(swapped ? swapped : normalSprite);
    }
}

// A target that is already assigned is kept; otherwise the graphic on the same object is used. The
// image's sprite is remembered here, before any swap can replace it.
void Selectable::OnCreate() {
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
    if (const Ref<Image> image = targetGraphic.As<Image>())
        normalSprite = image->sprite;
}

void Selectable::OnEnable() {
    // Listed before the first redraw; from here on the control can be found by navigation.
    Selectables().push_back(this);
    ShowState(true);
}

void Selectable::OnDisable() {
    std::erase(Selectables(), this);
    // A disabled control may not be told that the pointer left or was released, so both flags are
    // dropped here; otherwise it could come back looking hovered or pressed. hasSelection is left
    // to OnDeselect.
    pointerInside = pointerDown = false;
    ShowState(true);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside = true;
    ShowState(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside = false;
    ShowState(false);
}
void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != MouseButton::Left)
        return;
    // Pressing takes the selection, so that keys and pads go on from here.
    if (IsInteractable() && navigation.mode != NavigationMode::None && data.eventSystem)
        data.eventSystem->SetSelected(Object());
    // Recorded even when the control is not interactable, because State tests for that first. A
    // press also proves that the pointer is here, whether or not an enter event came before it.
    pointerDown = true;
    pointerInside = true;
    ShowState(false);
}
void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != MouseButton::Left)
        return;
    // pointerInside stays set, so after a release over the control it falls back to its selected
    // or highlighted look.
    pointerDown = false;
    ShowState(false);
}
void Selectable::OnSelect(BaseEventData&) {
    hasSelection = true;
    ShowState(false);
}
void Selectable::OnDeselect(BaseEventData&) {
    hasSelection = false;
    ShowState(false);
}

// Looks for the best control ahead in the given direction and, if there is none and wrapping is
// on, for the one farthest behind. The result is empty when neither search finds any, and OnMove
// then keeps the selection where it is.
Ref<Selectable> Selectable::FindSelectable(Vector2 direction) const {
    direction = Normalized(direction);
    const Vector2 from = CenterOnScreen(*this);
    const Ref<EventSystem> system = EventSystem::Current();
    Ref<Selectable> best;
    float bestScore = 0;
    // When the event system has a player root, controls outside its hierarchy are left out of both
    // searches.
    const auto inReach = [&](const Selectable& other) {
        return Reachable(*this, other) &&
               !(system && system->playerRoot && !other.GetTransform().IsChildOf(system->playerRoot->GetTransform()));
    };
    for (Selectable* other : Selectables()) {
        if (!inReach(*other))
            continue;
        const Vector2 offset = CenterOnScreen(*other) - from;
        const float along = Dot(direction, offset);
        // Drops what lies behind or exactly to the side. It also drops a control at the same
        // point, whose zero length would otherwise be a divisor below.
        if (along <= 0)
            continue;
        // Favours what lies straight ahead over what is near but to the side.
        const float score = along / SquaredLength(offset);
        // The strict comparison lets the control that stands earlier in the list win a tie.
        if (score > bestScore) {
            bestScore = score;
            best = other;
        }
    }
    // In a column at y = 300, 200 and 100, moving down from 100 finds nothing ahead. The control
    // at 300 is then 200 behind and the one at 200 only 100, so the focus goes to the top.
    // Sideways distance does not count here.
    if (!best && navigation.wrapAround) {
        float farthest = 0;
        for (Selectable* other : Selectables()) {
            if (!inReach(*other))
                continue;
            const float behind = -Dot(direction, CenterOnScreen(*other) - from);
            if (behind > farthest) {
                farthest = behind;
                best = other;
            }
        }
    }
    return best;
}

// An explicit link is returned as it stands, even when empty, with no search and no wrapping.
// Vertical and None give nothing for a sideways move.
Ref<Selectable> Selectable::FindSelectableOnLeft() const {
    if (navigation.mode == NavigationMode::Explicit)
        return navigation.selectOnLeft;
    if (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({-1, 0});
    return {};
}
Ref<Selectable> Selectable::FindSelectableOnRight() const {
    if (navigation.mode == NavigationMode::Explicit)
        return navigation.selectOnRight;
    if (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({1, 0});
    return {};
}
// Up is positive y, matching the canvas's axes. Horizontal and None give nothing here.
Ref<Selectable> Selectable::FindSelectableOnUp() const {
    if (navigation.mode == NavigationMode::Explicit)
        return navigation.selectOnUp;
    if (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({0, 1});
    return {};
}
Ref<Selectable> Selectable::FindSelectableOnDown() const {
    if (navigation.mode == NavigationMode::Explicit)
        return navigation.selectOnDown;
    if (navigation.mode == NavigationMode::Vertical || navigation.mode == NavigationMode::Automatic)
        return FindSelectable({0, -1});
    return {};
}

void Selectable::OnMove(AxisEventData& data) {
    Ref<Selectable> next;
    switch (data.moveDir) {
    case MoveDirection::Left: next = FindSelectableOnLeft(); break;
    case MoveDirection::Right: next = FindSelectableOnRight(); break;
    case MoveDirection::Up: next = FindSelectableOnUp(); break;
    case MoveDirection::Down: next = FindSelectableOnDown(); break;
    case MoveDirection::None: break;
    }
    // Explicit links have not been through Reachable, so whether the target is active is asked
    // here. The event is marked used only when the focus is really handed on.
    if (next && next->IsActiveAndEnabled() && data.eventSystem) {
        data.eventSystem->SetSelected(next->Object());
        data.used = true;
    }
}

void Selectable::Describe(TypeBuilder<Selectable>& type) {
    type.Base<Component>();
    // The field is the bare flag, whereas the SetInteractable command also gives up the selection
    // and redraws.
    type.Field("interactable", &Selectable::interactable);
    type.Field("spends", &Selectable::spends);
    type.Field("transition", &Selectable::transition);
    type.Field("targetGraphic", &Selectable::targetGraphic);
    type.Field("colors", &Selectable::colors);
    type.Field("spriteState", &Selectable::spriteState);
    type.Field("navigation", &Selectable::navigation);
    type.Command("SetInteractable", &Selectable::SetInteractable);
    type.Command("IsInteractable", &Selectable::IsInteractable);
    type.Command("Select", &Selectable::Select);
    type.Command("State", &Selectable::State);
}

// Button.

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    // A command in onClick may destroy this button, so the reference is tested before any member
    // is touched again.
    const Ref<Button> self(*this);
    InvokeAll(onClick);
    if (self)
        Clicked.Raise(*this);
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button == MouseButton::Left)
        Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
}

void Button::Describe(TypeBuilder<Button>& type) {
    type.Base<Selectable>();
    type.Field("onClick", &Button::onClick);
    type.Command("Press", &Button::Press);
}

// Toggle.

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}
// Without notification the onValueChanged commands are skipped, but the ValueChanged event is
// still raised.
void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    // A repeated value ends here, with no redraw and no notification.
    if (value == isOn)
        return;
    // A group that may not be left empty keeps its last toggle on.
    if (!value && group && group->IsActiveAndEnabled() && !group->allowSwitchOff && IsActiveAndEnabled()) {
        // Only toggles registered with the group count, which leaves out disabled ones.
        bool another = false;
        for (const Ref<Toggle>& other : group->toggles)
            another |= other && other != this && other->isOn;
        if (!another) {
            // It stays on, and says so: a click on the tab that is already chosen still runs its commands.
            const Ref<Toggle> self(*this);
            if (notify)
                InvokeAll(onValueChanged, Boxed::Of(true));
            if (self)
                ValueChanged.Raise(true);
            // isOn was never changed on this path, so neither the graphic nor the rest of the
            // group needs an update.
            return;
        }
    }
    // Stored before the group and the listeners hear of it, so that handlers run by the others
    // turning off already read the new value.
    isOn = value;
    // One switched on while it is inactive, and so out of the group's list, still turns the others off: the latest
    // choice wins, and the group never holds two that are on.
    if (isOn && group && group->IsActiveAndEnabled()) {
        // NotifyToggleOn throws for a toggle that is not in the group's list, which an inactive
        // one is not, hence the second route.
        if (IsActiveAndEnabled())
            group->NotifyToggleOn(*this);
        else
            group->TurnOthersOff(*this);
    }
    ShowGraphic(false);
    // The commands may destroy this toggle. If they only switch it again, the event below carries
    // the value it has by then, as isOn is read afresh.
    const Ref<Toggle> self(*this);
    if (notify)
        InvokeAll(onValueChanged, Boxed::Of(isOn));
    if (self)
        ValueChanged.Raise(isOn);
}

// Moves the registration from the current group to the new one, and changes the group field only
// if setMemberValue is true. OnDisable passes an empty group and false: the toggle leaves the list
// but remembers its group, and OnEnable registers it there again.
void Toggle::SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue) {
    const Ref<ToggleGroup> oldGroup = group;
    if (group)
        group->UnregisterToggle(*this);
    if (setMemberValue)
        group = newGroup;
    if (newGroup && IsActiveAndEnabled()) {
        // Must come before NotifyToggleOn below, which demands a registered toggle. An inactive
        // toggle is not registered until OnEnable.
        newGroup->RegisterToggle(*this);
        // Coming back to its own group, as content starts: of two that are on, the later one gives way.
        if (newGroup == oldGroup && isOn)
            for (const Ref<Toggle>& other : newGroup->toggles)
                if (other && other != this && other->IsOn()) {
                    // If A and B both start on and A is enabled first, A finds no rival and stays
                    // on; B then finds A and turns itself off. The onValueChanged commands are not
                    // run for this correction.
                    SetIsOnWithoutNotify(false);
                    break;
                }
    }
    // A newcomer that is on takes the lead of its new group.
    if (newGroup && newGroup != oldGroup && isOn && IsActiveAndEnabled())
        newGroup->NotifyToggleOn(*this);
}

void Toggle::SetGroup(Ref<ToggleGroup> newGroup) {
    SetToggleGroup(std::move(newGroup), true);
    ShowGraphic(true);
}

// The graphic is faded to full or zero alpha rather than switched off. The fade takes 0.1 unless
// an instant change is asked for or the transition is None.
void Toggle::ShowGraphic(bool instant) {
    if (graphic)
        graphic->CrossFadeAlpha(isOn ? 1.f : 0.f, instant || toggleTransition == ToggleTransition::None ? 0.f : 0.1f,
                                true);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    // The check belongs here because SetIsOn has none: code can switch a toggle that the player
    // cannot.
    if (data.button == MouseButton::Left && IsInteractable())
        SetIsOn(!isOn);
}

void Toggle::OnSubmit(BaseEventData&) {
    if (IsInteractable())
        SetIsOn(!isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Passing its own group registers the toggle again and settles which one gives way when two
    // are on.
    SetToggleGroup(group, false);
    ShowGraphic(true);
}

void Toggle::OnDisable() {
    SetToggleGroup({}, false);
    Selectable::OnDisable();
}

void Toggle::Describe(TypeBuilder<Toggle>& type) {
    type.Base<Selectable>();
    type.Field("isOn", &Toggle::isOn);
    type.Field("toggleTransition", &Toggle::toggleTransition);
    type.Field("group", &Toggle::group);
    type.Field("graphic", &Toggle::graphic);
    type.Field("onValueChanged", &Toggle::onValueChanged);
    type.Command("SetIsOn", &Toggle::SetIsOn);
    type.Command("IsOn", &Toggle::IsOn);
}

// Drawn from the registered toggles only, so one that is on but disabled is missing from the
// result.
std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> on;
    for (const Ref<Toggle>& toggle : toggles)
        if (toggle && toggle->IsOn())
            on.push_back(toggle);
    return on;
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

void ToggleGroup::SetAllTogglesOff() {
    // The rule is lifted for the loop, since otherwise the last toggle would refuse to go off, and
    // then put back as it was.
    const bool allowed = std::exchange(allowSwitchOff, true);
    // Walks a copy, because handlers that run during the loop may register or unregister toggles.
    for (const Ref<Toggle>& toggle : std::vector(toggles))
        if (toggle)
            toggle->SetIsOn(false);
    allowSwitchOff = allowed;
}

// Registering twice has no further effect, so a toggle stands in the list at most once.
void ToggleGroup::RegisterToggle(Toggle& toggle) {
    if (std::find(toggles.begin(), toggles.end(), Ref<Toggle>(toggle)) == toggles.end())
        toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase(toggles, Ref<Toggle>(toggle));
}

// The caller must have registered the toggle first. An inactive one goes straight to
// TurnOthersOff.
void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
    if (std::find(toggles.begin(), toggles.end(), Ref<Toggle>(toggle)) == toggles.end())
        throw std::invalid_argument("Toggle " + toggle.Object().Name() + " is not part of ToggleGroup " +
                                    Object().Name());
    TurnOthersOff(toggle);
}

void ToggleGroup::TurnOthersOff(const Toggle& toggle) {
    for (const Ref<Toggle>& other : std::vector(toggles))
        if (other && other != &toggle && other->IsOn()) {
            // The rule has to be lifted because the newly chosen toggle may be inactive and so not
            // in the list. Suppose A is the only listed toggle that is on: its Set would find no
            // other one on and keep A on, leaving two.
            const bool allowed = std::exchange(allowSwitchOff, true);
            // Notifies, so the listeners of the toggle going off run before those of the one just
            // chosen.
            other->SetIsOn(false);
            allowSwitchOff = allowed;
        }
}

void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& type) {
    type.Base<Component>();
    type.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    type.Command("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
    type.Command("AnyTogglesOn", &ToggleGroup::AnyTogglesOn);
}

// Slider.

float Slider::NormalizedValue() const {
    // Equal bounds leave no range to divide by, so they count as the start. With bounds 10 and 30,
    // a value of 15 gives 0.25.
    return minValue == maxValue ? 0 : InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(Lerp(minValue, maxValue, normalized));
}

void Slider::SetValue(float newValue) {
    Set(newValue, true);
}
void Slider::SetValueWithoutNotify(float newValue) {
    Set(newValue, false);
}

void Slider::Set(float newValue, bool notify) {
    // NaN would pass through the clamp and never equal the stored value, so it is turned away
    // first.
    if (!std::isfinite(newValue))
        return;
    // The bounds may stand in descending order; they are sorted for the clamp only.
    newValue = Clamp(newValue, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers)
        newValue = Round(newValue);
    // Compared after clamping and rounding: with whole numbers, a drag from 7.6 to 8.2 stays at 8
    // and notifies no one.
    if (newValue == value)
        return;
    value = newValue;
    UpdateVisuals();
    if (notify) {
        // Value and visuals are already up to date when handlers run, and the reference guards
        // against a handler that destroys the slider.
        const Ref<Slider> self(*this);
        InvokeAll(onValueChanged, Boxed::Of(value));
        if (self)
            ValueChanged.Raise(value);
    }
}

void Slider::UpdateVisuals() {
    const int axis = Axis();
    float t = NormalizedValue();
    if (fillRect) {
        // Both rectangles are placed by anchors, as fractions of their parent, and span it fully
        // across the axis. At 0.25 the fill covers 0 to 0.25, or 0.75 to 1 when reversed.
        Vector2 low(0), high(1);
        if (Reversed())
            low[axis] = 1 - t;
        else
            high[axis] = t;
        fillRect->SetAnchors(low, high);
    }
    if (handleRect) {
        if (Reversed())
            t = 1 - t;
        Vector2 low(0), high(1);
        // Equal anchors pin the handle to a point on the axis, so its length there comes from its
        // own size and not from the parent's.
        low[axis] = high[axis] = t;
        handleRect->SetAnchors(low, high);
    }
}

void Slider::SetFromPointer(const PointerEventData& data) {
    // The handle's parent is the track that the pointer is measured along. Without a handle, the
    // slider's own rectangle serves.
    const Ref<RectTransform> area = handleRect && handleRect->GetTransform().Parent()
                                        ? handleRect->GetTransform().Parent()->Object().GetComponent<RectTransform>()
                                        : GetComponent<RectTransform>();
    if (!area)
        return;
    const int axis = Axis();
    const Vector2 local = PointerInRect(*area, data);
    const engine::Rect rect = area->GetRect();
    // On a track from -100 to 100, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
    // Positions past the ends are clamped, and a track with no length gives 0 instead of a
    // division by zero.
    float t = rect.Size()[axis] > 0 ? Clamp01((local[axis] - rect.Min()[axis]) / rect.Size()[axis]) : 0;
    if (Reversed())
        t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // The value jumps to the pressed point at once, without waiting for a drag.
    if (IsInteractable() && data.button == MouseButton::Left)
        SetFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable() && data.button == MouseButton::Left)
        SetFromPointer(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // Lets the smallest movement count as a drag, so the handle follows without a dead zone.
    data.useDragThreshold = false;
}

void Slider::OnMove(AxisEventData& data) {
    // A slider that cannot be changed does not hold the arrows: they move the focus in all
    // directions.
    if (!IsInteractable()) {
        Selectable::OnMove(data);
        return;
    }
    // A tenth of the range, so 5 for bounds 0 and 50. Descending bounds make it negative, and the
    // step still leads towards maxValue.
    const float step = wholeNumbers ? 1 : (maxValue - minValue) * 0.1f;
    const bool horizontal = Axis() == 0;
    const float sign = Reversed() ? -1.f : 1.f;
    // The sign makes the handle move the way that was pressed: right on a reversed slider lowers
    // the value. Moves along the axis never reach the base, even at the end of the range; only
    // moves across it shift the focus.
    if (horizontal && (data.moveDir == MoveDirection::Left || data.moveDir == MoveDirection::Right))
        SetValue(value + (data.moveDir == MoveDirection::Right ? step : -step) * sign);
    else if (!horizontal && (data.moveDir == MoveDirection::Up || data.moveDir == MoveDirection::Down))
        SetValue(value + (data.moveDir == MoveDirection::Up ? step : -step) * sign);
    else
        Selectable::OnMove(data);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::OnRectResized() {
    UpdateVisuals();
}

namespace {

/// Swaps the two axes of a rectangle's layout; its children are swapped whole, position included.
void FlipLayoutAxes(RectTransform& rect, bool keepPositioning) {
    // Children go first and are swapped whole, because their anchors and positions relate to the
    // parent whose axes change. Only the outermost rectangle can keep its own position and
    // anchors.
    for (const Ref<Transform>& child : rect.GetTransform().Children())
        if (const Ref<RectTransform> childRect = child ? child->Object().GetComponent<RectTransform>() : nullptr)
            FlipLayoutAxes(*childRect, false);
    const auto swapped = [](Vector2 value) { return Vector2(value.y, value.x); };
    rect.SetPivot(swapped(rect.Pivot()));
    // A size delta of (160, 20) becomes (20, 160).
    rect.SetSizeDelta(swapped(rect.SizeDelta()));
    if (keepPositioning)
        return;
    rect.SetAnchoredPosition(swapped(rect.AnchoredPosition()));
    rect.SetAnchors(swapped(rect.AnchorMin()), swapped(rect.AnchorMax()));
}

/// Mirrors a rectangle's layout along one axis; its children are mirrored whole, position included.
void FlipLayoutOnAxis(RectTransform& rect, int axis, bool keepPositioning) {
    for (const Ref<Transform>& child : rect.GetTransform().Children())
        if (const Ref<RectTransform> childRect = child ? child->Object().GetComponent<RectTransform>() : nullptr)
            FlipLayoutOnAxis(*childRect, axis, false);
    Vector2 pivot = rect.Pivot();
    // Mirroring about the middle turns a pivot of 0.2 into 0.8.
    pivot[axis] = 1 - pivot[axis];
    rect.SetPivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect.AnchoredPosition();
    position[axis] = -position[axis];
    rect.SetAnchoredPosition(position);
    Vector2 low = rect.AnchorMin();
    Vector2 high = rect.AnchorMax();
    // Kept because the next line overwrites it. The ends trade places as they are mirrored:
    // anchors 0 to 0.25 become 0.75 to 1, still in ascending order.
    const float oldLow = low[axis];
    low[axis] = 1 - high[axis];
    high[axis] = 1 - oldLow;
    rect.SetAnchors(low, high);
}

} // namespace

void Slider::SetDirection(SliderDirection newDirection, bool includeRectLayouts) {
    // Both are read before the assignment, since they describe the old direction.
    const int oldAxis = Axis();
    const bool oldReversed = Reversed();
    direction = newDirection;
    if (!includeRectLayouts)
        return;
    if (const Ref<RectTransform> rect = GetComponent<RectTransform>()) {
        if (Axis() != oldAxis)
            FlipLayoutAxes(*rect, true);
        // Runs after the swap and along the new axis. Going from a plain horizontal direction to a
        // reversed vertical one needs both steps.
        if (Reversed() != oldReversed)
            FlipLayoutOnAxis(*rect, Axis(), true);
    }
}

void Slider::Describe(TypeBuilder<Slider>& type) {
    type.Base<Selectable>();
    type.Field("fillRect", &Slider::fillRect);
    type.Field("handleRect", &Slider::handleRect);
    type.Field("direction", &Slider::direction);
    type.Field("minValue", &Slider::minValue);
    type.Field("maxValue", &Slider::maxValue);
    type.Field("wholeNumbers", &Slider::wholeNumbers);
    type.Field("value", &Slider::value);
    type.Field("onValueChanged", &Slider::onValueChanged);
    type.Command("SetValue", &Slider::SetValue);
    type.Command("Value", &Slider::Value);
    // Reading content fills the fields directly and so bypasses the finite check in Set; this
    // makes up for it by refusing the content.
    type.AfterRead([](Slider& slider) {
        if (!std::isfinite(slider.minValue) || !std::isfinite(slider.maxValue) || !std::isfinite(slider.value))
            throw ContentError("a slider's bounds and value are finite");
    });
}

// Scrollbar.

void Scrollbar::SetValue(float newValue) {
    Set(newValue, true);
}
void Scrollbar::SetValueWithoutNotify(float newValue) {
    Set(newValue, false);
}

void Scrollbar::SetSize(float newSize) {
    if (!std::isfinite(newSize))
        return;
    // The size is the handle's share of the track, from 0 to 1. Changing it raises no event.
    size = Clamp01(newSize);
    UpdateVisuals();
}

void Scrollbar::Set(float newValue, bool notify) {
    if (!std::isfinite(newValue))
        return;
    newValue = Clamp01(newValue);
    // Snaps to evenly spaced stops that include both ends. With 5 steps, 0.3 becomes Round(1.2) /
    // 4 = 0.25. One step or fewer means a continuous value, and the test also avoids dividing by
    // zero.
    if (numberOfSteps > 1)
        newValue = Round(newValue * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    if (newValue == value)
        return;
    value = newValue;
    UpdateVisuals();
    if (notify)
        ValueChanged.Raise(value);
}

void Scrollbar::UpdateVisuals() {
    if (!handleRect)
        return;
    const int axis = Axis();
    const float position = Reversed() ? 1 - value : value;
    Vector2 low(0), high(1);
    // The value moves the handle only through the space it leaves free, so it never sticks out of
    // the track. With size 0.25, a value of 0.5 spans 0.375 to 0.625 and a value of 1 spans 0.75
    // to 1.
    low[axis] = position * (1 - size);
    high[axis] = low[axis] + size;
    handleRect->SetAnchors(low, high);
}

// Remembers where on the handle it was grabbed, measured from its centre, so that OnDrag does not
// make it jump. A drag begun beside the handle keeps a zero offset and centres it on the pointer.
void Scrollbar::OnBeginDrag(PointerEventData& data) {
    grabOffset = {};
    if (handleRect && handleRect->GetRect().Contains(PointerInRect(*handleRect, data)))
        grabOffset = PointerInRect(*handleRect, data) - handleRect->GetRect().Center();
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (!IsInteractable() || !handleRect || !handleRect->GetTransform().Parent())
        return;
    const Ref<RectTransform> area = handleRect->GetTransform().Parent()->Object().GetComponent<RectTransform>();
    if (!area)
        return;
    const int axis = Axis();
    const engine::Rect rect = area->GetRect();
    const float travel = rect.Size()[axis] * (1 - size);
    // A handle that fills the track cannot move, and the division below would have no range.
    if (travel <= 0)
        return;
    const float local = PointerInRect(*area, data)[axis] - grabOffset[axis];
    // This inverts UpdateVisuals. On a track from 0 to 200 with size 0.25, travel is 150 and half
    // the handle is 25, so a pointer at 100 with no offset gives 75 / 150 = 0.5.
    float t = Clamp01((local - rect.Min()[axis] - rect.Size()[axis] * size / 2) / travel);
    SetValue(Reversed() ? 1 - t : t);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Scrollbar::OnMove(AxisEventData& data) {
    // One stop per press when stepped. With 5 steps a fixed 0.1 would be rounded straight back, as
    // 0.1 * 4 rounds to 0.
    const float step = numberOfSteps > 1 ? 1.f / float(numberOfSteps - 1) : 0.1f;
    // As with the slider, moves along the axis change the value and keep the focus here. Moves
    // across it, or any move while not interactable, go to navigation.
    if (IsInteractable() && Axis() == 0 &&
        (data.moveDir == MoveDirection::Left || data.moveDir == MoveDirection::Right))
        SetValue(value + (data.moveDir == MoveDirection::Right ? step : -step) * (Reversed() ? -1.f : 1.f));
    else if (IsInteractable() && Axis() == 1 &&
             (data.moveDir == MoveDirection::Up || data.moveDir == MoveDirection::Down))
        SetValue(value + (data.moveDir == MoveDirection::Up ? step : -step) * (Reversed() ? -1.f : 1.f));
    else
        Selectable::OnMove(data);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    // Places the handle for a value or size that was filled in directly rather than through a
    // setter.
    UpdateVisuals();
}

void Scrollbar::OnRectResized() {
    UpdateVisuals();
}

void Scrollbar::Describe(TypeBuilder<Scrollbar>& type) {
    type.Base<Selectable>();
    type.Field("handleRect", &Scrollbar::handleRect);
    type.Field("direction", &Scrollbar::direction);
    type.Field("value", &Scrollbar::value);
    type.Field("size", &Scrollbar::size);
    type.Field("numberOfSteps", &Scrollbar::numberOfSteps);
    // Goes through Set, with its clamping, snapping and event, unlike the bare value field above.
    type.Command("SetValue", &Scrollbar::SetValue);
    type.Command("Value", &Scrollbar::Value);
}

} // namespace engine
