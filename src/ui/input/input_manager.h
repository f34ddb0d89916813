#pragma once

#include "engine/core/event.h"
#include "engine/resources/asset.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran {

/// Which set of bindings a controller uses: the one for menus, or the one for driving.
enum class ProfileState : std::int32_t { Menu = 0, Gameplay = 1 };

/// Which kinds of input the game listens to.
enum class InputMode : std::int32_t { Everything = 0, ControllerOnly = 1, TouchOnly = 2 };

/// An external controller as the device manager sees it. Sticks and triggers read -1 to 1 and 0 to 1; buttons 0 or 1.
class IInputDevice {
public:
    virtual ~IInputDevice() = default;

    virtual std::string Name() const = 0;
    virtual float LeftStickX() const = 0;
    virtual float LeftStickY() const = 0;
    virtual float LeftStickButton() const = 0;
    virtual float RightStickX() const = 0;
    virtual float RightStickY() const = 0;
    virtual float RightStickButton() const = 0;
    virtual float DPadX() const = 0;
    virtual float DPadY() const = 0;
    virtual float Action1() const = 0;
    virtual float Action2() const = 0;
    virtual float Action3() const = 0;
    virtual float Action4() const = 0;
    virtual bool Action1WasPressed() const = 0;
    virtual bool Action2WasPressed() const = 0;
    virtual bool Action3WasPressed() const = 0;
    virtual bool Action4WasPressed() const = 0;
    virtual float LeftTrigger() const = 0;
    virtual float RightTrigger() const = 0;
    virtual float LeftBumper() const = 0;
    virtual float RightBumper() const = 0;
    virtual float Command() const = 0;
    virtual bool CommandWasPressed() const = 0;
    /// Switches the device to its menu or driving bindings.
    virtual void SetProfileState(ProfileState state) = 0;
};

/// What feeds devices into the manager.
class IInputProvider {
public:
    virtual ~IInputProvider() = default;
};

/// A device profile that can be switched on.
class IActivateableProfile {
public:
    virtual ~IActivateableProfile() = default;
    virtual void Activate() = 0;
};

struct CustomDeviceProfile {
    bool enabled = true;
    std::string profileClassName;
    bool editorOnly = false;

    static void Describe(engine::TypeBuilder<CustomDeviceProfile>& type);
};

struct AlternativeProfileConfiguration {
    ProfileState profileState = ProfileState::Menu;
    std::string profileName;

    static void Describe(engine::TypeBuilder<AlternativeProfileConfiguration>& type);
};

/// Other profiles for one named device; carried for device sources, read by nothing here.
struct AlternativeDeviceProfiles {
    std::string deviceName;
    std::vector<AlternativeProfileConfiguration> deviceProfilesConfiguration;

    static void Describe(engine::TypeBuilder<AlternativeDeviceProfiles>& type);
};

struct DeviceProfileSettings {
    std::vector<CustomDeviceProfile> customDeviceProfiles;
    std::vector<AlternativeDeviceProfiles> alternativeDeviceProfiles;

    static void Describe(engine::TypeBuilder<DeviceProfileSettings>& type);
};

struct LanControllerServerSettings {
    int maxConnectedClients = 0;
    bool stopBroadcastingWhenFull = false;
    int serverId = 0;
    int maxClientId = 0;

    static void Describe(engine::TypeBuilder<LanControllerServerSettings>& type);
};

struct LanControllerClientSettings {
    bool stopListeningOnServerFound = false;
    bool connectAutomatically = false;

    static void Describe(engine::TypeBuilder<LanControllerClientSettings>& type);
};

/// Settings of controllers that play over the local network; carried for device sources, read by nothing here.
struct LanControllerSettings {
    LanControllerServerSettings serverSettings;
    LanControllerClientSettings clientSettings;

    static void Describe(engine::TypeBuilder<LanControllerSettings>& type);
};

/// The device manager's settings, the optional asset "Configuration/InputManager/InputManagerSettings".
// Loaded through the settings assets' loader; its base stays the plain asset, since that loader lives with the app.
class InputManagerSettings : public engine::Asset {
public:
    static constexpr std::string_view FileName = "InputManagerSettings";
    static constexpr std::string_view SubFolder = "InputManager/";

    DeviceProfileSettings deviceProfileSettings;
    LanControllerSettings lanContollerSettings;

    /// Null when the asset is missing.
    static std::shared_ptr<InputManagerSettings> LoadSettings();

    static void Describe(engine::TypeBuilder<InputManagerSettings>& type);
};

/// The external controllers that are connected, the one in use, and whether they are set for menus or for driving.
/// Made on first use and kept for the whole run. A device source adds a device to `ConnectedDevices` before it
/// raises `DeviceConnected`, and removes it before `DeviceDisconnected`, since listeners count the list.
class InputManager {
public:
    static InputManager& Instance();
    /// Null while no device is in use.
    static std::shared_ptr<IInputDevice> ActiveDevice();
    static std::vector<std::shared_ptr<IInputDevice>>& ConnectedDevices();
    static Velmoran::InputMode InputMode();
    static ProfileState CurrentProfileState();

    /// Passes a real change on to every connected device, in list order.
    static void SetProfileState(ProfileState state);
    /// Tells the listeners which device is in use.
    static void SetActiveDevice();
    /// For device sources: makes the device the one in use, and tells the listeners.
    static void SetActiveDevice(std::shared_ptr<IInputDevice> device);
    static void OnActiveDeviceChanged(const std::shared_ptr<IInputDevice>& device);
    static void OnDeviceConnected(const std::shared_ptr<IInputDevice>& device);
    static void OnDeviceDisconnected(const std::shared_ptr<IInputDevice>& device);
    /// Device sources register their own profiles; the manager itself knows none.
    static void AddCustomProfile(std::string_view profileClassName);

    std::shared_ptr<InputManagerSettings> Settings() const { return settings; }

    static inline engine::Event<const std::shared_ptr<IInputDevice>&> DeviceConnected;
    static inline engine::Event<const std::shared_ptr<IInputDevice>&> DeviceDisconnected;
    static inline engine::Event<const std::shared_ptr<IInputDevice>&> ActiveDeviceChanged;

    /// Forgets the manager, for a process that starts the game again from nothing.
    static void Reset();

private:
    void Initialize();

    std::vector<std::shared_ptr<IInputDevice>> connectedDevices;
    std::shared_ptr<IInputDevice> activeDevice;
    std::shared_ptr<InputManagerSettings> settings;
    Velmoran::InputMode inputMode = Velmoran::InputMode::Everything;
    ProfileState profileState = ProfileState::Menu;

    static inline std::unique_ptr<InputManager> instance;
};

/// Puts the devices into the menu profile in menus and whenever a window opens during a match, and back into the
/// driving profile once the last window of a running match has closed.
class InputManagerBinding {
public:
    static constexpr std::string_view menuStateName = "menu";
    static constexpr std::string_view gameplayStateName = "gameplay";

    /// Subscribes the listeners to the match manager's set-up, the app state and the windows of the UI service.
    static void Bind();
    static void Unbind();
    /// Follows the state service and the windows of the services running now.
    static void BindServices();
    static void ForgetServices();

    /// A window starts to show.
    static void OnWindowWillShow();
    /// A window has hidden; `historyHasWindow` says whether a window is still on top of the UI's history.
    static void OnWindowHidden(bool historyHasWindow);

private:
    /// The state machine whose changes are followed, so that they are left on the same one.
    static inline const void* boundStates = nullptr;
    static inline const void* boundHierarchy = nullptr;
};

} // namespace Velmoran
