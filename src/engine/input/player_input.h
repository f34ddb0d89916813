#pragma once

#include "engine/input/input_actions.h"
#include "engine/scene/component.h"

namespace engine {

class SceneObject;

/// One person at this device: a copy of the action maps, the current map and control scheme, and the devices paired
/// with the player. While it is the only player it reads every device and takes the scheme of whatever was used last;
/// with others it reads only its own devices.
class PlayerInput : public Component {
public:
    /// In the order of joining.
    static std::span<PlayerInput* const> All();
    static Ref<PlayerInput> Find(int playerIndex);

    /// 0 for the first player; the smallest free number.
    int PlayerIndex() const { return playerIndex; }
    const std::string& CurrentControlScheme() const { return scheme; }
    /// Pairs the devices that the scheme needs and that no other player holds. False when they are not there.
    bool SwitchControlScheme(std::string_view schemeName);
    /// Pairs these devices and no others.
    void SwitchControlScheme(std::string_view schemeName, std::span<const Ref<InputDevice>> devices);

    InputActionMap* CurrentActionMap();
    /// False, with an error logged, when there is no such map.
    bool SwitchCurrentActionMap(std::string_view mapName);
    /// In the current map; null when there is none of that name.
    InputAction* FindAction(std::string_view actionName);
    std::span<InputActionMap> ActionMaps() { return maps; }
    std::span<const Ref<InputDevice>> PairedDevices() const { return devices; }
    bool HasDevice(int deviceId) const;
    /// A paired pad was unplugged and has not come back.
    bool IsDeviceLost() const { return lost; }

    /// While inactive nothing is read and nothing triggers.
    bool InputActive() const { return inputActive; }
    void ActivateInput() { inputActive = true; }
    void DeactivateInput();

    /// Each action of the current map that triggered this frame, in map order, during the frame's input.
    Event<InputAction&> ActionTriggered;
    Event<PlayerInput&> DeviceLost;
    Event<PlayerInput&> DeviceRegained;
    /// The scheme or the paired devices changed.
    Event<PlayerInput&> ControlsChanged;

    // Tuning

    std::shared_ptr<InputActionAsset> actions;
    std::string defaultActionMap;
    /// Taken when the player is made, unless the joining device decides.
    std::string defaultControlScheme;
    /// A lone player keeps its scheme even when another kind of device is used.
    bool neverAutoSwitchSchemes = false;

    static void Describe(TypeBuilder<PlayerInput>& type);

private:
    friend class InputSystem;
    friend class PlayerInputManager;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Update(std::uint64_t update);
    void Dispatch();
    void NoteDeviceRemoved(const InputDevice& device);
    /// Takes a pad that came (back); with `sameOnly` only its own lost one. Says whether it took it.
    bool NoteDeviceAdded(InputDevice& device, bool sameOnly);
    std::vector<const InputDevice*> ReadableDevices() const;
    void AutoSwitch();

    std::vector<InputActionMap> maps;
    std::size_t currentMap = 0;
    std::string scheme;
    std::vector<Ref<InputDevice>> devices;
    int playerIndex = -1;
    bool lost = false;
    bool inputActive = true;
    bool registered = false;
    bool joinedThroughManager = false;
    bool lostPending = false, regainedPending = false;
};

enum class PlayerJoinBehavior : std::uint8_t {
    JoinOnButtonPress, ///< Any button of a device that no player holds makes a player for it.
    JoinManually,      ///< Only `JoinPlayer` does.
};

/// Makes players from a template as people join, and tells when they come and go. One exists at a time.
class PlayerInputManager : public Component {
public:
    static Ref<PlayerInputManager> Instance();

    void EnableJoining() { joiningEnabled = true; }
    void DisableJoining() { joiningEnabled = false; }
    bool JoiningEnabled() const { return joiningEnabled; }
    int PlayerCount() const;

    /// A player from the template with these devices, or with the scheme's free devices when none are given.
    /// Null, with a warning, when the limit is reached or the template has no `PlayerInput`.
    Ref<PlayerInput> JoinPlayer(std::string_view schemeName = {}, std::span<const Ref<InputDevice>> devices = {});

    Event<PlayerInput&> PlayerJoined;
    Event<PlayerInput&> PlayerLeft;

    // Tuning

    Ref<SceneObject> playerTemplate;
    PlayerJoinBehavior joinBehavior = PlayerJoinBehavior::JoinOnButtonPress;
    bool joiningEnabled = false;
    /// -1 for no limit.
    int maxPlayerCount = -1;

    static void Describe(TypeBuilder<PlayerInputManager>& type);

private:
    friend class InputSystem;
    friend class PlayerInput;

    void OnCreate() override;
    void OnDestroy() override;
    void JoinFromDevices(std::span<InputDevice* const> pressed);
};

/// A named axis or button of `Input::GetAxis` and `Input::GetButton`: the strongest of its controls, -1 to 1.
struct InputAxis {
    std::string name;
    std::vector<std::string> positive; ///< Control paths.
    std::vector<std::string> negative;

    static void Describe(TypeBuilder<InputAxis>& type);
};

/// "Settings/InputAxes": `{"$type": "InputAxes", "axes": [{"name": "Fire", "positive": ["<Keyboard>/space"]}]}`.
/// Its axes come before the built-in ones of the same name.
class InputAxes : public Asset {
public:
    std::vector<InputAxis> axes;

    static void Describe(TypeBuilder<InputAxes>& type);
};

} // namespace engine
