/*
 * Pairs players with input devices and runs their actions. Players enter one shared list when
 * first enabled, and that list decides the free index, which devices are taken and whether a
 * player is alone. Update picks the scheme and reads the devices into the current map; Dispatch
 * then raises the events, so Update has to run first in a frame. PlayerInputManager makes players
 * by copying a template and passes scheme and devices through the shared PendingJoin, which the
 * copy collects in OnEnable.
 */
#include "engine/input/player_input.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/resources/content_reader.h"
#include "engine/scene/scene_object.h"

#include <utility>

namespace engine {

namespace {

// Not owned. A player is added when first enabled and removed when destroyed, so a disabled one
// keeps its index and devices and still counts.
std::vector<PlayerInput*>& Players() {
    static std::vector<PlayerInput*> players;
    return players;
}

Ref<PlayerInputManager>& ManagerInstance() {
    static Ref<PlayerInputManager> manager;
    return manager;
}

/// What `PlayerInputManager::JoinPlayer` hands to the player that the template's copy makes.
struct PendingJoin {
    bool active = false;
    std::string scheme;
    std::vector<Ref<InputDevice>> devices;
};

PendingJoin& Pending() {
    static PendingJoin pending;
    return pending;
}

// The reference leads into the asset or the static list, so the asset has to outlive its use.
// SchemeFor depends on the order.
const std::vector<ControlScheme>& SchemesOf(const PlayerInput& player, const std::shared_ptr<InputActionAsset>& asset) {
    static const std::vector<ControlScheme> standard{
        {std::string(ControlSchemes::keyboardMouse), {"Keyboard", "Mouse"}},
        {std::string(ControlSchemes::touch), {"Touchscreen"}},
        {std::string(ControlSchemes::gamepad), {"Gamepad"}}};
    (void)player;
    return asset && !asset->controlSchemes.empty() ? asset->controlSchemes : standard;
}

/// The first scheme that wants a device of this kind.
const ControlScheme* SchemeFor(const std::vector<ControlScheme>& schemes, const InputDevice& device) {
    for (const ControlScheme& scheme : schemes)
        for (const std::string& layout : scheme.devices)
            if (device.IsLayoutBasedOn(layout))
                return &scheme;
    return nullptr;
}

// With null for asking, every registered player counts, which is what a join needs, as its player
// does not exist yet.
bool HeldByAnother(const PlayerInput* asking, const InputDevice& device) {
    for (const PlayerInput* player : Players())
        if (player != asking && player->HasDevice(device.Id()))
            return true;
    return false;
}

} // namespace

std::span<PlayerInput* const> PlayerInput::All() {
    return Players();
}

Ref<PlayerInput> PlayerInput::Find(int index) {
    for (PlayerInput* player : Players())
        if (player->playerIndex == index)
            return player;
    return {};
}

// Unplugged devices stay in the list, so a lost pad still counts as held and can be known again by
// its id.
bool PlayerInput::HasDevice(int deviceId) const {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const Ref<InputDevice>& device) { return device && device->Id() == deviceId; });
}

// All or nothing: if the scheme wants a keyboard and a mouse and no mouse is free, it returns
// false and the old scheme and devices stay.
bool PlayerInput::SwitchControlScheme(std::string_view schemeName) {
    const auto& schemes = SchemesOf(*this, actions);
    const auto found = std::find_if(schemes.begin(), schemes.end(),
                                    [&](const ControlScheme& scheme) { return scheme.name == schemeName; });
    if (found == schemes.end()) {
        LogError("Input: player {} has no control scheme \"{}\"", playerIndex, schemeName);
        return false;
    }
    std::vector<Ref<InputDevice>> chosen;
    for (const std::string& layout : found->devices) {
        Ref<InputDevice> pick;
        for (const Ref<InputDevice>& device : Input::Devices())
            if (device->Connected() && device->IsLayoutBasedOn(layout) && !HeldByAnother(this, *device)) {
                // The most recently used device of the kind is the one the person has in hand.
                if (!pick || device == Input::LastUsedDevice())
                    pick = device;
            }
        if (!pick)
            return false;
        chosen.push_back(pick);
    }
    SwitchControlScheme(schemeName, chosen);
    return true;
}

void PlayerInput::SwitchControlScheme(std::string_view schemeName, std::span<const Ref<InputDevice>> paired) {
    // Worked out before the members are overwritten. Order counts: the same two devices swapped
    // are a change. Comparing sizes first keeps std::equal within paired.
    const bool changed = scheme != schemeName || devices.size() != paired.size() ||
                         !std::equal(devices.begin(), devices.end(), paired.begin());
    scheme = std::string(schemeName);
    devices.assign(paired.begin(), paired.end());
    lost = false;
    if (changed && registered)
        ControlsChanged.Raise(*this);
}

InputActionMap* PlayerInput::CurrentActionMap() {
    return currentMap < maps.size() ? &maps[currentMap] : nullptr;
}

bool PlayerInput::SwitchCurrentActionMap(std::string_view mapName) {
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i].name == mapName) {
            // Only the current map is updated, so an action left pressed here would stay pressed
            // for as long as its map is not current.
            if (InputActionMap* old = CurrentActionMap())
                for (InputAction& action : old->actions)
                    action.Reset();
            currentMap = i;
            return true;
        }
    LogError("Input: player {} has no action map \"{}\"", playerIndex, mapName);
    return false;
}

InputAction* PlayerInput::FindAction(std::string_view actionName) {
    InputActionMap* map = CurrentActionMap();
    return map ? map->Find(actionName) : nullptr;
}

// Update skips an inactive player, so held actions have to be let go here.
void PlayerInput::DeactivateInput() {
    inputActive = false;
    if (InputActionMap* map = CurrentActionMap())
        for (InputAction& action : map->actions)
            action.Reset();
}

// Each player works on its own copy of the maps, so one player's actions do not show in another's.
// An unknown default map is logged and leaves the first map current.
void PlayerInput::OnCreate() {
    if (actions)
        maps = actions->maps;
    if (!defaultActionMap.empty()) {
        const auto found = std::find_if(maps.begin(), maps.end(),
                                        [&](const InputActionMap& map) { return map.name == defaultActionMap; });
        if (found == maps.end())
            LogError("Input: {} has no action map \"{}\"", Object().Name(), defaultActionMap);
        else
            currentMap = static_cast<std::size_t>(found - maps.begin());
    }
}

void PlayerInput::OnEnable() {
    if (registered)
        return;
    auto& players = Players();
    // With players 0 and 2 in the list, 0 is found and 1 is not, so this one becomes 1.
    int index = 0;
    while (Find(index))
        ++index;
    playerIndex = index;
    players.push_back(this);
    // Set before a scheme is chosen, or the first ControlsChanged would not be raised.
    registered = true;

    PendingJoin& pending = Pending();
    if (pending.active) {
        // Cleared at once, so that a second player enabled during the same join does not take its
        // devices too.
        pending.active = false;
        joinedThroughManager = true;
        SwitchControlScheme(pending.scheme, pending.devices);
    } else if (!defaultControlScheme.empty()) {
        // A default scheme whose devices are missing does not fall through to the next branches:
        // the player starts with no scheme and no devices.
        SwitchControlScheme(defaultControlScheme);
    } else if (const Ref<InputDevice> last = Input::LastUsedDevice()) {
        if (const ControlScheme* fitting = SchemeFor(SchemesOf(*this, actions), *last))
            SwitchControlScheme(fitting->name);
    } else {
        SwitchControlScheme(ControlSchemes::keyboardMouse);
    }
}

void PlayerInput::OnDisable() {
    if (InputActionMap* map = CurrentActionMap())
        for (InputAction& action : map->actions)
            action.Reset();
}

void PlayerInput::OnDestroy() {
    if (!registered)
        return;
    // Out of the list before the event, so PlayerLeft handlers already see the smaller
    // PlayerCount.
    std::erase(Players(), this);
    registered = false;
    if (const Ref<PlayerInputManager> manager = ManagerInstance())
        manager->PlayerLeft.Raise(*this);
}

std::vector<const InputDevice*> PlayerInput::ReadableDevices() const {
    std::vector<const InputDevice*> readable;
    // A player made through the manager keeps to its own devices even when alone.
    if (Players().size() == 1 && !joinedThroughManager) {
        for (const Ref<InputDevice>& device : Input::Devices())
            readable.push_back(device.Get());
        return readable;
    }
    for (const Ref<InputDevice>& device : devices)
        if (device)
            readable.push_back(device.Get());
    return readable;
}

void PlayerInput::AutoSwitch() {
    if (neverAutoSwitchSchemes || joinedThroughManager || Players().size() != 1)
        return;
    const Ref<InputDevice> last = Input::LastUsedDevice();
    if (!last || HasDevice(last->Id()))
        return;
    const ControlScheme* fitting = SchemeFor(SchemesOf(*this, actions), *last);
    // If part of the fitting scheme is missing, the old scheme stays and the next update tries
    // again.
    if (fitting)
        SwitchControlScheme(fitting->name);
}

void PlayerInput::Update(std::uint64_t update) {
    if (!IsActiveAndEnabled() || !inputActive)
        return;
    AutoSwitch();
    // Looked up after AutoSwitch, as a ControlsChanged handler may have changed the map.
    InputActionMap* map = CurrentActionMap();
    if (!map)
        return;
    if (Input::ActionsBlocked()) {
        // A tool holds the keys: the actions come to rest (a held throttle lets go) and read nothing new.
        for (InputAction& action : map->actions)
            if (action.IsPressed() || action.ReadFloat() != 0)
                action.Update({}, scheme, update);
        return;
    }
    const std::vector<const InputDevice*> readable = ReadableDevices();
    for (InputAction& action : map->actions)
        action.Update(readable, scheme, update);
}

void PlayerInput::Dispatch() {
    if (!IsActiveAndEnabled())
        return;
    // The flag is cleared before the event, so a handler can set it anew. The two Note methods
    // clear each other's flag: a pad pulled out and put back between two dispatches raises only
    // DeviceRegained.
    if (std::exchange(lostPending, false))
        DeviceLost.Raise(*this);
    if (std::exchange(regainedPending, false))
        DeviceRegained.Raise(*this);
    if (!inputActive)
        return;
    const Ref<PlayerInput> self(*this);
    const std::size_t mapIndex = currentMap;
    // Handlers may destroy the player or switch its map, so both are tested before each action.
    // After a switch from map 0 to map 1, the remaining actions of map 0 are not raised.
    for (std::size_t i = 0; self && mapIndex == currentMap && i < maps[mapIndex].actions.size(); ++i) {
        InputAction& action = maps[mapIndex].actions[i];
        if (action.Triggered())
            ActionTriggered.Raise(action);
    }
}

void PlayerInput::NoteDeviceRemoved(const InputDevice& device) {
    if (!HasDevice(device.Id()) || lost)
        return;
    lost = true;
    lostPending = true;
    regainedPending = false;
}

bool PlayerInput::NoteDeviceAdded(InputDevice& device, bool sameOnly) {
    if (!lost)
        return false;
    if (!HasDevice(device.Id())) {
        // Say id 3 is lost and a pad with id 7 arrives. With sameOnly it is turned down; otherwise
        // it takes the place of the unplugged pad.
        if (sameOnly || device.Kind() != DeviceKind::Gamepad)
            return false;
        for (Ref<InputDevice>& held : devices)
            if (held && held->Kind() == DeviceKind::Gamepad && !held->Connected())
                held = device;
        if (!HasDevice(device.Id()))
            return false;
        // Raised at once, while IsDeviceLost is still true; DeviceRegained follows in Dispatch.
        ControlsChanged.Raise(*this);
    }
    lost = false;
    regainedPending = true;
    lostPending = false;
    return true;
}

void PlayerInput::Describe(TypeBuilder<PlayerInput>& type) {
    type.Base<Component>();
    type.Field("actions", &PlayerInput::actions);
    type.Field("defaultActionMap", &PlayerInput::defaultActionMap);
    type.Field("defaultControlScheme", &PlayerInput::defaultControlScheme);
    type.Field("neverAutoSwitchSchemes", &PlayerInput::neverAutoSwitchSchemes);
    type.Command("PlayerIndex", &PlayerInput::PlayerIndex);
    type.Command("CurrentControlScheme", &PlayerInput::CurrentControlScheme);
    type.Command("SwitchCurrentActionMap", &PlayerInput::SwitchCurrentActionMap);
    type.Command("IsDeviceLost", &PlayerInput::IsDeviceLost);
    type.Command("ActivateInput", &PlayerInput::ActivateInput);
    type.Command("DeactivateInput", &PlayerInput::DeactivateInput);
}

// The manager.

Ref<PlayerInputManager> PlayerInputManager::Instance() {
    return ManagerInstance();
}

int PlayerInputManager::PlayerCount() const {
    return static_cast<int>(Players().size());
}

void PlayerInputManager::OnCreate() {
    if (ManagerInstance()) {
        LogError("Input: {} is a second player manager and does nothing", Object().Path());
        return;
    }
    ManagerInstance() = *this;
}

void PlayerInputManager::OnDestroy() {
    // A second manager must not clear the first one's place when it goes.
    if (ManagerInstance() == this)
        ManagerInstance() = {};
}

Ref<PlayerInput> PlayerInputManager::JoinPlayer(std::string_view schemeName, std::span<const Ref<InputDevice>> with) {
    // A limit of 4 refuses the fifth player, 0 refuses everyone and a negative one refuses nobody.
    if (maxPlayerCount >= 0 && PlayerCount() >= maxPlayerCount) {
        LogWarning("Input: no more than {} players can join", maxPlayerCount);
        return {};
    }
    if (!playerTemplate || !playerTemplate->GetComponent<PlayerInput>()) {
        LogWarning("Input: the player manager's template has no PlayerInput");
        return {};
    }
    PendingJoin& pending = Pending();
    pending = {true, std::string(schemeName), {with.begin(), with.end()}};
    if (pending.scheme.empty())
        pending.scheme = playerTemplate->GetComponent<PlayerInput>()->defaultControlScheme;
    if (pending.devices.empty() && !pending.scheme.empty()) {
        // The scheme's free devices.
        const auto& schemes = SchemesOf(*playerTemplate->GetComponent<PlayerInput>(),
                                        playerTemplate->GetComponent<PlayerInput>()->actions);
        // Takes one free device per kind. Unlike in SwitchControlScheme, a kind with none free is
        // passed over and the player joins without it.
        for (const ControlScheme& scheme : schemes)
            if (scheme.name == pending.scheme)
                for (const std::string& layout : scheme.devices)
                    for (const Ref<InputDevice>& device : Input::Devices())
                        if (device->Connected() && device->IsLayoutBasedOn(layout) &&
                            !HeldByAnother(nullptr, *device)) {
                            pending.devices.push_back(device);
                            break;
                        }
    }
    SceneObject& made = Instantiate(*playerTemplate);
    // Cleared again in case the copy was not enabled; otherwise the next unrelated player would
    // take this join.
    pending.active = false;
    const Ref<PlayerInput> player = made.GetComponent<PlayerInput>();
    if (player)
        PlayerJoined.Raise(*player);
    return player;
}

void PlayerInputManager::JoinFromDevices(std::span<InputDevice* const> pressed) {
    if (!playerTemplate)
        return;
    const Ref<PlayerInput> model = playerTemplate->GetComponent<PlayerInput>();
    if (!model)
        return;
    const auto& schemes = SchemesOf(*model, model->actions);
    for (InputDevice* device : pressed) {
        // Asked anew for each device, since an earlier join may have taken it: with keyboard and
        // mouse pressed together, the first one's player gets both and the other is skipped.
        if (HeldByAnother(nullptr, *device))
            continue;
        const ControlScheme* scheme = SchemeFor(schemes, *device);
        if (!scheme)
            continue;
        std::vector<Ref<InputDevice>> with{*device};
        // The other devices of the scheme, such as the mouse beside the keyboard.
        for (const std::string& layout : scheme->devices)
            if (!device->IsLayoutBasedOn(layout))
                for (const Ref<InputDevice>& other : Input::Devices())
                    if (other->Connected() && other->IsLayoutBasedOn(layout) && !HeldByAnother(nullptr, *other)) {
                        with.push_back(other);
                        break;
                    }
        // Once the limit is reached, the other devices would be refused too, each with its own
        // warning.
        if (!JoinPlayer(scheme->name, with))
            return;
    }
}

void PlayerInputManager::Describe(TypeBuilder<PlayerInputManager>& type) {
    type.Base<Component>();
    type.Field("playerTemplate", &PlayerInputManager::playerTemplate);
    type.Field("joinBehavior", &PlayerInputManager::joinBehavior);
    type.Field("joiningEnabled", &PlayerInputManager::joiningEnabled);
    type.Field("maxPlayerCount", &PlayerInputManager::maxPlayerCount);
    type.Command("EnableJoining", &PlayerInputManager::EnableJoining);
    type.Command("DisableJoining", &PlayerInputManager::DisableJoining);
    type.Command("PlayerCount", &PlayerInputManager::PlayerCount);
}

} // namespace engine
