/*
 * Turns the input actions of each player into events of that player and of the whole game, and
 * keeps track of who played last and on what kind of device. OnCreate links a player to the
 * PlayerInput beside it and enters it in the static lists; from then on OnAction sorts the
 * triggered actions by name. Presses go through OnInputCall, which tells the listeners and then
 * marks the player as the last used. IsUsingUI decides whether a stick drives the game or the UI's
 * selection. The static state is shared by all players and is emptied by ResetAll.
 */
#include "ui/input/player_controller.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/player_input.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "tutorial/tutorial_handler.h"
#include "tutorial/tutorial_v2.h"
#include "tutorial/tutorial_window.h"
#include "ui/input/entity_window.h"
#include "ui/input/gamepad_icon_config.h"
#include "ui/input/input_action_button_extensions.h"
#include "ui/input/player_entities.h"
#include "ui/input/ui_utility.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Velmoran {

namespace {

// Indexed by the value of PlayerInputs, so the order must follow that enum: value 10 gives
// "Submit". The same strings are used to look up actions with FindAction, so a changed spelling
// also breaks that lookup.
constexpr std::array<std::string_view, 18> inputNames{
    "Move",        "Attack1",      "Attack2",       "Attack3",        "Attack4", "Utility1",
    "Utility2",    "LeftShoulder", "RightShoulder", "ToggleInputMap", "Submit",  "Cancel",
    "LeftTrigger", "RightTrigger", "Utility3",      "Utility4",       "Look",    "ScrollWheel"};

} // namespace

std::string_view NameOf(PlayerInputs input) {
    // A value past the table gives an empty name instead of reading beyond it; a negative one
    // wraps to a huge index and ends the same way.
    const auto index = static_cast<std::size_t>(input);
    return index < inputNames.size() ? inputNames[index] : std::string_view();
}

// Action and Active are left out here: Action is filled at run time, when OnCreate looks up
// Reference.
void InputReference::Describe(engine::TypeBuilder<InputReference>& type) {
    type.Field("Input", &InputReference::Input);
    type.Field("Reference", &InputReference::Reference);
    type.Field("EnabledInGame", &InputReference::EnabledInGame);
    type.Field("EnabledInUI", &InputReference::EnabledInUI);
}

// The game-wide lists.

bool PlayerController::GetButtonGlobal(PlayerInputs input) {
    return std::any_of(controllers.begin(), controllers.end(),
                       [&](PlayerController* c) { return c->GetButton(input); });
}

bool PlayerController::GetButtonDownGlobal(PlayerInputs input) {
    return std::any_of(controllers.begin(), controllers.end(),
                       [&](PlayerController* c) { return c->GetButtonDown(input); });
}

bool PlayerController::GetButtonUpGlobal(PlayerInputs input) {
    // True as soon as one player lets go, even while another still holds the input. PadInputs
    // therefore can't use it to end a shared hold and asks GetButtonGlobal.
    return std::any_of(controllers.begin(), controllers.end(),
                       [&](PlayerController* c) { return c->GetButtonUp(input); });
}

void PlayerController::EnableJoining() {
    if (const auto entities = PlayerEntities::Instance())
        if (const auto manager = entities->Manager())
            manager->EnableJoining();
}

void PlayerController::ExcludeAll() {
    for (PlayerController* player : allBuffer)
        player->isExcluded = true;
}

void PlayerController::ClearExclusive() {
    for (PlayerController* player : allBuffer)
        player->isExcluded = false;
    isExclusiveMode = false;
}

void PlayerController::RemoveDisconnectedControllers() {
    // Works on a copy, because destroying a player runs its OnDestroy, which erases it from
    // allBuffer and would upset a loop over that list.
    const std::vector<PlayerController*> players = allBuffer;
    for (PlayerController* player : players)
        if (player->lost)
            engine::DestroyImmediately(player->Object());
}

void PlayerController::ResetAll() {
    // Forgets the players without destroying them, and raises nothing. Subscribers of the static
    // events are dropped too, so an object that lives on must subscribe again; the events of the
    // single players are left alone.
    controllers.clear();
    allBuffer.clear();
    lastControllerUsed = {};
    lastInputWasMouse = false;
    isExclusiveMode = false;
    IsUIEnabled = true;
    ControllersChanged.Clear();
    OnInputGlobal.Clear();
    MoveGlobal.Clear();
    LastInputControllerChanged.Clear();
    LastInputWasMouseChanged.Clear();
    LastControllerDeviceChanged.Clear();
}

void PlayerController::SetLastControllerUsed(PlayerController* controller) {
    // Only a real change is announced, so a player who keeps pressing buttons does not make
    // listeners rebuild their glyphs each time. The new value is stored before the event, so
    // listeners can already read it.
    if (lastControllerUsed.Get() == controller)
        return;
    lastControllerUsed = controller;
    LastInputControllerChanged.Raise(controller);
}

void PlayerController::SetLastInputWasMouse(bool value) {
    if (lastInputWasMouse == value)
        return;
    lastInputWasMouse = value;
    LastInputWasMouseChanged.Raise(value);
}

// One player.

void PlayerController::OnCreate() {
    input = GetComponent<engine::PlayerInput>();
    // The player outlives scene changes, so its pointers in the static lists stay good until
    // OnDestroy takes them out.
    engine::Scenes::KeepAcrossLoads(Object());
    if (input) {
        // Looked up once here; the GetButton family then reads Action without searching. A
        // reference whose action isn't found keeps a null, which those methods answer with false.
        for (InputReference& reference : References)
            reference.Action = input->FindAction(reference.Reference);
        input->ActionTriggered.Add(this, &PlayerController::OnAction);
        input->DeviceLost.Add(this, &PlayerController::OnDeviceLost);
        input->DeviceRegained.Add(this, &PlayerController::OnDeviceRegained);
        // A lone player takes the scheme of whatever it used last, so its kind of pad is read again with it:
        // otherwise a player who started on the keyboard would see another pad's glyphs.
        input->ControlsChanged.Add(this, [this] { ReadDevice(); });
    } else {
        engine::LogError("PlayerController on {} has no PlayerInput beside it", Object().Name());
    }
    // The device is read before the player is listed, so that listeners of ControllersChanged find
    // its flags filled in.
    ReadDevice();
    // The shared event system navigates with the first player's own actions, so that its pad moves the selection
    // and Escape stays the UI's back key alone.
    if (const auto system = EventSystem(); system && !system->player && input)
        system->player = input;
    controllers.push_back(this);
    allBuffer.push_back(this);
    ControllersChanged.Raise();
}

void PlayerController::OnDestroy() {
    destroyed = true;
    // Taken off the lists before ControllersChanged is raised, so that listeners count only the
    // players who remain.
    std::erase(controllers, this);
    std::erase(allBuffer, this);
    // Emptied without raising LastInputControllerChanged; the next input of another player differs
    // from the empty value and so raises it.
    if (lastControllerUsed.Get() == this)
        lastControllerUsed = {};
    ControllersChanged.Raise();
}

void PlayerController::ReadDevice() {
    // The cached sprite belongs to the former device; GetControllerSprite fetches a new one when
    // next asked.
    cachedSprite = nullptr;
    const std::string scheme = ControlScheme();
    isKeyboardAndMouse = scheme == KeyboardMouseSchemeID;
    isTouchScreen = scheme == TouchSchemeID;
    deviceID.clear();
    bool playstationDevice = false, switchDevice = false;
    if (input)
        for (const engine::Ref<engine::InputDevice>& device : input->PairedDevices())
            if (device) {
                // All paired names are joined into one string, each followed by a space, such as
                // "Keyboard Mouse ", and searched by substring below.
                deviceID += device->Name() + " ";
                playstationDevice |= device->IsLayoutBasedOn("DualShockGamepad");
                switchDevice |= device->IsLayoutBasedOn("SwitchProControllerHID");
            }
    if (deviceID.empty())
        deviceID = "N/A";
    layoutID = "Unknown";
    // Utility1 serves as the sample: the layout of its binding for the current scheme stands for
    // the layout of the whole device.
    if (engine::InputAction* action = input ? input->FindAction(NameOf(PlayerInputs::Utility1)) : nullptr) {
        const int index = action->BindingIndex(scheme);
        if (index >= 0)
            layoutID = action->bindings[static_cast<std::size_t>(index)].DeviceLayout();
    }
    const auto based = [&](std::string_view base) { return engine::InputDevice::IsLayoutBasedOn(layoutID, base); };
    const auto named = [&](std::string_view part) { return deviceID.find(part) != std::string::npos; };
    // One sign is enough: the sample binding's layout, a part of a device name, or the layout of a
    // paired device.
    isPlaystationGamepad = based("DualShockGamepad") || based("DualSenseGamepad") || named("DualShock") ||
                           named("DualSense") || playstationDevice;
    isSwitchGamepad = based("SwitchProControllerHID") || named("SwitchProController") || switchDevice;
    // The fallback for pads: one that is recognised neither as PlayStation nor as Switch is
    // treated as Xbox, so an unknown pad still gets glyphs.
    isXboxGamepad = !isPlaystationGamepad && !isSwitchGamepad && !isKeyboardAndMouse && !isTouchScreen;
    // The scheme outranks the paired devices. With the keyboard scheme and a DualShock also
    // paired, isPlaystationGamepad is true up to here and must be cleared, or the player would
    // count as both.
    if (isKeyboardAndMouse || isTouchScreen)
        isPlaystationGamepad = isSwitchGamepad = false;
    // Only the last used player's device matters to these listeners. A change on another player
    // reaches them through LastInputControllerChanged, once that player gives an input.
    if (lastControllerUsed.Get() == this)
        LastControllerDeviceChanged.Raise(this);
}

void PlayerController::OnInputCall(PlayerInputs which) {
    // Listeners run before the last used player is updated: one that reads LastControllerUsed()
    // inside these events may still see the previous player.
    OnInputGlobal.Raise(*this, which);
    OnInput.Raise(*this, which);
    SetLastInputWasMouse(false);
    SetLastControllerUsed(this);
}

namespace {

/// The actions that are buttons of the player: the input each one stands for, the player's event of it, and the
/// flag that its press sets, where it has one.
struct ButtonAction {
    std::string_view name;
    PlayerInputs input;
    // A pointer to member, so one static table serves all players; OnAction applies it to its own
    // object.
    engine::Event<float> PlayerController::*event;
};

} // namespace

void PlayerController::OnAction(engine::InputAction& action) {
    static constexpr ButtonAction buttons[]{
        {"Attack1", PlayerInputs::Attack1, &PlayerController::Attack1},
        {"Attack2", PlayerInputs::Attack2, &PlayerController::Attack2},
        {"Attack3", PlayerInputs::Attack3, &PlayerController::Attack3},
        {"Attack4", PlayerInputs::Attack4, &PlayerController::Attack4},
        {"Utility1", PlayerInputs::Utility1, &PlayerController::Utility1},
        {"Utility2", PlayerInputs::Utility2, &PlayerController::Utility2},
        {"Utility3", PlayerInputs::Utility3, &PlayerController::Utility3},
        {"Utility4", PlayerInputs::Utility4, &PlayerController::Utility4},
        {"LeftShoulder", PlayerInputs::LeftShoulder, &PlayerController::LeftShoulder},
        {"RightShoulder", PlayerInputs::RightShoulder, &PlayerController::RightShoulder},
        {"LeftTrigger", PlayerInputs::LeftTrigger, &PlayerController::LeftTrigger},
        {"RightTrigger", PlayerInputs::RightTrigger, &PlayerController::RightTrigger},
    };
    const std::string_view name = action.name;
    const engine::Vector2 vector = action.ReadVector();
    // A button's action also triggers when it is let go; only its press counts as an input, so that one press
    // clicks, submits or goes back once.
    const bool press = action.type != engine::InputActionType::Button || action.WasPressedThisFrame();

    for (const ButtonAction& button : buttons)
        if (button.name == name) {
            // A muted player's button stops here, so neither its value event nor the general input
            // events are raised.
            if (Muted())
                return;
            (this->*button.event).Raise(action.ReadFloat());
            // The value event above goes out on release as well, which lets its listeners follow a
            // hold. What comes below is for the press alone.
            if (!press)
                return;
            OnInputCall(button.input);
            if (button.input == PlayerInputs::LeftShoulder)
                leftTrigger = true;
            else if (button.input == PlayerInputs::RightShoulder)
                rightTrigger = true;
            return;
        }

    if (name == "Move") {
        if (!Muted() && !IsUsingUI()) {
            // The player becomes the last one used first, so that what switches on for its device gets this move.
            OnInputCall(PlayerInputs::Move);
            Move.Raise(vector);
            MoveGlobal.Raise(vector);
        } else {
            // A zero in place of the value stops a movement that was under way when the player was
            // muted or the UI took over. It is no input of the player, so the last used player
            // stays as it was.
            Move.Raise({});
            MoveGlobal.Raise({});
        }
    } else if (name == "Navigate") {
        HandleNavigate(vector);
    } else if (name == "Look") {
        if (!Muted() && !IsUsingUI()) {
            Look.Raise(vector);
            OnInputCall(PlayerInputs::Look);
        } else {
            Look.Raise({});
        }
    } else if (name == "Point") {
        isPointer = true;
        if (!Muted())
            CursorPosition.Raise(vector);
    } else if (name == "Submit") {
        if (!Muted() && press)
            OnInputCall(PlayerInputs::Submit);
    } else if (name == "Cancel") {
        // Until the tutorial is completed Cancel does nothing at all, so a player can't back out
        // of it.
        if (!Muted() && press && holdvane::TutorialHandler::TutorialCompleted()) {
            OnInputCall(PlayerInputs::Cancel);
            // Asked after the listeners have run, so a window that they open or close already
            // counts here.
            if (IsUsingUI())
                Core::RequestBack();
        }
    } else if (name == "Click") {
        // The action triggers on release too; IsPressed lets only the press through.
        if (!Muted() && action.IsPressed()) {
            // Doesn't go through OnInputCall, because that would clear the mouse flag which a
            // click has to set.
            SetLastControllerUsed(this);
            SetLastInputWasMouse(true);
            CoursorClick.Raise();
        }
    } else if (name == "ScrollWheel") {
        if (!Muted())
            SetLastInputWasMouse(true);
    }
}

void PlayerController::HandleNavigate(engine::Vector2 value) {
    // Small drifts of a stick stay at or below the threshold, so they neither take over as last
    // input nor move the focus.
    const bool moved = engine::Length(value) > navigationThreshold;
    if (IsUsingUI()) {
        if (moved) {
            SetLastInputWasMouse(false);
            SetLastControllerUsed(this);
        }
        // Passed on below the threshold as well, so that listeners learn when the stick returns to
        // rest.
        Navigate.Raise(value);
        if (!moved)
            return;
        // Gives the focus a starting point if nothing visible is selected; an active selection is
        // left alone.
        SelectAny();
    } else {
        if (!moved)
            return;
        if (!IsUIEnabled)
            SelectAny();
    }
    const auto system = EventSystem();
    const engine::Ref<engine::SceneObject> selected = system ? system->CurrentSelected() : nullptr;
    // Players with an event system of their own would otherwise keep an older selection. For those
    // who share one, this sets the same object again.
    for (PlayerController* other : allBuffer)
        if (other != this)
            other->Select(selected);
}

void PlayerController::OnDeviceLost() {
    engine::LogError("DEVICE LOST: {}", ControlScheme());
    // The player stays in the lists, so that the device can come back;
    // RemoveDisconnectedControllers destroys those still marked.
    lost = true;
    // Flips on loss and on return, so a reader must compare it with a remembered value: a loss
    // followed by a return brings it back to where it was.
    lostDirty = !lostDirty;
    DeviceLost.Raise();
}

void PlayerController::OnDeviceRegained() {
    lost = false;
    lostDirty = !lostDirty;
    DeviceRegained.Raise();
}

void PlayerController::OnFrame() {
    const auto system = EventSystem();
    // While the mouse leads, lastSelected is not updated. A selection changed in the meantime is
    // thus noticed, and sounds once, when a pad or key takes over.
    if (!system || lastInputWasMouse)
        return;
    const engine::Ref<engine::SceneObject> selected = system->CurrentSelected();
    // An empty selection makes no sound but is still remembered below, so selecting the same
    // control again after it sounds anew.
    if (selected && selected != lastSelected) {
        if (Core::Audio)
            Core::Audio->Play("buttonClick");
        ++navigationClicks;
    }
    lastSelected = selected;
}

bool PlayerController::IsUsingUI() const {
    // An open window alone is not enough: if play is running behind it, the pad stays with the
    // game.
    if (!IsUIEnabled || !EntityWindow::AnyWindowActive())
        return false;
    // At a time scale of 0 InPlay is false, so a paused game with an open window hands the pad to
    // the UI. At 0.5 play goes on, provided its other conditions hold.
    return !InPlay();
}

bool PlayerController::InPlay() {
    // A tutorial message that waits for the player's confirmation takes the pad and keys to the UI.
    return engine::Time::Scale() >= std::numeric_limits<float>::epsilon() && holdvane::GameManager::GameplayActive &&
           holdvane::TutorialHandler::TutorialCompleted() && !holdvane::TutorialV2::RunningAwaitsConfirm();
}

InputReference* PlayerController::GetInputReference(PlayerInputs which) {
    // The last registered for an input wins.
    const auto found = std::find_if(References.rbegin(), References.rend(),
                                    [which](const InputReference& reference) { return reference.Input == which; });
    // Points into References, so it is good only until that list is resized.
    if (found != References.rend())
        return &*found;
    // Logged on each call, so polling an input that has no reference fills the log frame after
    // frame.
    engine::LogError("DIDNT FIND INPUT REFERENCE: {}", NameOf(which));
    return nullptr;
}

bool PlayerController::GetButton(PlayerInputs which) {
    const InputReference* reference = GetInputReference(which);
    // Active can silence an input without unbinding it: the button then reads as not held,
    // whatever the device reports.
    return reference && reference->Active && reference->Action &&
           InputActionButtonExtensions::GetButton(*reference->Action);
}

bool PlayerController::GetButtonDown(PlayerInputs which) {
    const InputReference* reference = GetInputReference(which);
    return reference && reference->Active && reference->Action &&
           InputActionButtonExtensions::GetButtonDown(*reference->Action);
}

bool PlayerController::GetButtonUp(PlayerInputs which) {
    const InputReference* reference = GetInputReference(which);
    return reference && reference->Active && reference->Action &&
           InputActionButtonExtensions::GetButtonUp(*reference->Action);
}

void PlayerController::SetExclusiveControl() {
    // Excludes this player along with the others, so its own flag must be cleared afterwards, not
    // before. The state lasts until ClearExclusive.
    ExcludeAll();
    isExcluded = false;
    isExclusiveMode = true;
}

engine::Ref<engine::EventSystem> PlayerController::EventSystem() const {
    // The player's own event system goes first, then the shared one. With neither the result is
    // empty, which callers have to test for.
    if (MyEventSystem)
        return MyEventSystem;
    const auto entities = PlayerEntities::Instance();
    return entities ? entities->EventSystem() : engine::Ref<engine::EventSystem>();
}

void PlayerController::SetUIRoot(engine::Ref<engine::SceneObject> root, engine::Ref<engine::SceneObject> selected) {
    if (const auto system = EventSystem()) {
        // The root also limits SelectAny, which looks for a first focus only beneath it.
        system->playerRoot = root;
        system->SetSelected(selected);
    }
}

void PlayerController::SetUIRootToCoreUI(engine::Ref<engine::SceneObject> selected) {
    SetUIRoot(UIUtility::CoreUIRoot(), selected);
}

void PlayerController::Select(engine::Ref<engine::SceneObject> object) {
    if (const auto system = EventSystem())
        system->SetSelected(object);
}

void PlayerController::SelectAny() {
    const auto system = EventSystem();
    if (!system)
        return;
    // A visible selection is kept, so calling this again does not move the focus. One that was
    // hidden with its window is replaced.
    if (const auto selected = system->CurrentSelected(); selected && selected->ActiveInHierarchy())
        return;
    // The control the tutorial points at comes before any other.
    if (const auto& pick = holdvane::TutorialWindow::TutorialSelection; pick && pick->ActiveInHierarchy()) {
        system->SetSelected(pick);
        return;
    }
    // Without a root for this player the core UI is searched, and if that is missing too, all
    // selectables there are.
    engine::Ref<engine::SceneObject> root = system->playerRoot ? system->playerRoot : UIUtility::CoreUIRoot();
    std::vector<engine::Ref<engine::Selectable>> candidates;
    const auto consider = [&](engine::Selectable& selectable) {
        // A first focus never rests on a control that spends: the press that follows it would buy.
        if (selectable.Object().ActiveInHierarchy() && selectable.Enabled() && selectable.IsInteractable() &&
            !selectable.spends && selectable.navigation.mode != engine::NavigationMode::None)
            candidates.emplace_back(selectable);
    };
    if (root)
        for (const engine::Ref<engine::Selectable>& selectable : root->GetComponentsInChildren<engine::Selectable>())
            consider(*selectable);
    else
        for (engine::Selectable* selectable : engine::Selectable::All())
            consider(*selectable);
    // If no candidate is found, the selection stays as it was.
    if (const engine::Ref<engine::Selectable> nearest = UIUtility::GetCenterMost(candidates))
        system->SetSelected(nearest->Object());
}

int PlayerController::ID() const {
    return input ? input->PlayerIndex() : -1;
}

std::string PlayerController::Name() const {
    // Counts from one: index 0 gives "Player1", and a player without input, whose ID is -1, gives
    // "Player0".
    return "Player" + std::to_string(ID() + 1);
}

std::string PlayerController::NameShort() const {
    return "P" + std::to_string(ID());
}

std::string PlayerController::ControlScheme() const {
    return input ? input->CurrentControlScheme() : std::string();
}

void PlayerController::Destroy() {
    // This component is gone when the call returns, so the caller must not use its pointer again.
    engine::DestroyImmediately(Object());
}

std::shared_ptr<engine::Sprite> PlayerController::GetPlayerInputsSprite(PlayerInputs which,
                                                                        std::shared_ptr<engine::Sprite>& alt,
                                                                        bool useGamepadForTouch) {
    // Reset first, so that the early returns below don't leave the caller with a sprite from an
    // earlier call.
    alt = nullptr;
    std::string group = ControlScheme();
    if (group == TouchSchemeID) {
        if (!useGamepadForTouch)
            return nullptr;
        // Shows a touch player the pad's bindings, since the touch scheme itself has no glyphs
        // here.
        group = GamepadSchemeID;
    }
    const auto entities = PlayerEntities::Instance();
    engine::InputAction* action = input ? input->FindAction(NameOf(which)) : nullptr;
    // An action can only have come from an input, so this test also covers the use of *input
    // below.
    if (!action || !entities || !entities->IconsConfig)
        return nullptr;
    const int index = action->BindingIndex(group);
    // The action has no binding in this scheme, so there is no control to draw.
    if (index < 0)
        return nullptr;
    const engine::InputBinding& binding = action->bindings[static_cast<std::size_t>(index)];
    return entities->IconsConfig->GetSprite(binding.DeviceLayout(), binding.ControlPath(), *input, which, this, alt,
                                            useGamepadForTouch);
}

std::shared_ptr<engine::Sprite> PlayerController::GetControllerSprite() {
    if (cachedSprite)
        return cachedSprite;
    const auto entities = PlayerEntities::Instance();
    // Nothing is cached here, so a call made before the icons are available is simply tried again
    // later.
    if (!entities || !entities->IconsConfig)
        return nullptr;
    const GamepadIconConfig& config = *entities->IconsConfig;
    if (isKeyboardAndMouse)
        cachedSprite = config.KeyboardIcon;
    else if (isTouchScreen)
        cachedSprite = config.TouchIcon;
    else if (engine::InputAction* action = input ? input->FindAction(NameOf(PlayerInputs::Utility1)) : nullptr) {
        const int index = action->BindingIndex(ControlScheme());
        // The layout is left empty if the scheme has no binding for the sample action; the config
        // then has to choose by scheme and player.
        const std::string layout =
            index >= 0 ? action->bindings[static_cast<std::size_t>(index)].DeviceLayout() : std::string();
        cachedSprite = config.GetControllerSprite(ControlScheme(), layout, this);
    } else {
        // Reached without an input or without a Utility1 action: the general pad icon stands in.
        cachedSprite = config.GamepadIcon;
    }
    return cachedSprite;
}

std::string PlayerController::GetPlayerInputsDisplayName(PlayerInputs which) {
    engine::InputAction* action = input ? input->FindAction(NameOf(which)) : nullptr;
    if (!action) {
        // A missing action is logged and gives an empty text, whereas GetPlayerInputsDisplayString
        // reports it silently as no value.
        engine::LogError("{} Input not recognized for {}", NameOf(which), ControlScheme());
        return {};
    }
    return action->BindingDisplayString(ControlScheme(), PairedDevice());
}

std::optional<std::string> PlayerController::GetPlayerInputsDisplayString(PlayerInputs which) {
    // Touch has no button to name, so callers get no value and can leave the hint out.
    if (ControlScheme() == TouchSchemeID)
        return std::nullopt;
    engine::InputAction* action = input ? input->FindAction(NameOf(which)) : nullptr;
    // Unlike GetPlayerInputsDisplayName, this also demands a binding in the current scheme, so a
    // returned text belongs to a control the player has.
    if (!action || action->BindingIndex(ControlScheme()) < 0)
        return std::nullopt;
    return action->BindingDisplayString(ControlScheme(), PairedDevice());
}

void PlayerController::PrintPressed(PlayerInputs which) {
    const engine::InputDevice* device = PairedDevice();
    engine::LogInfo("{} Input.currentControlScheme {} / layout {} / name {}", Object().Name(), ControlScheme(),
                    device ? device->Layout() : std::string(), device ? device->Name() : std::string());
    if (const auto shown = GetPlayerInputsDisplayString(which))
        engine::LogInfo("{} Pressed: {}", NameOf(which), *shown);
    else
        engine::LogError("{} Input not recognized for {}", NameOf(which), ControlScheme());
}

const engine::InputDevice* PlayerController::PairedDevice() const {
    if (!input)
        return nullptr;
    // Takes the first pairing that isn't empty. A player with keyboard and mouse has two devices,
    // and only the one listed first is returned; the input keeps ownership.
    for (const engine::Ref<engine::InputDevice>& device : input->PairedDevices())
        if (device)
            return device.Get();
    return nullptr;
}

void PlayerController::Describe(engine::TypeBuilder<PlayerController>& type) {
    type.Base<engine::Component>();
    type.Field("References", &PlayerController::References);
    type.Field("MyEventSystem", &PlayerController::MyEventSystem);
    type.Field("IsMuted", &PlayerController::IsMuted);
    type.Command("SelectAny", &PlayerController::SelectAny);
    type.Command("ClearFlags", &PlayerController::ClearFlags);
}

} // namespace Velmoran
