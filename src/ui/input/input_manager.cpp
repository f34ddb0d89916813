/*
 * Keeps a single manager of external controllers and switches their profile as the app moves
 * between menus and driving. The first access creates the manager, which loads its settings,
 * schedules the custom profiles, announces the active device and then binds the listeners. Those
 * listeners follow the app state and the UI windows and report back through
 * `InputManager::SetProfileState`. The events and the record of bound services are static, so they
 * exist apart from the manager, and `Reset` has to clear them separately.
 */
#include "ui/input/input_manager.h"

#include "app/persistence/resources_data_manager.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "ui/core/hierarchy.h"
#include "ui/service/ui_service.h"

namespace Velmoran {

void CustomDeviceProfile::Describe(engine::TypeBuilder<CustomDeviceProfile>& type) {
    type.Field("enabled", &CustomDeviceProfile::enabled);
    type.Field("profileClassName", &CustomDeviceProfile::profileClassName);
    type.Field("editorOnly", &CustomDeviceProfile::editorOnly);
}

void AlternativeProfileConfiguration::Describe(engine::TypeBuilder<AlternativeProfileConfiguration>& type) {
    type.Field("profileState", &AlternativeProfileConfiguration::profileState);
    type.Field("profileName", &AlternativeProfileConfiguration::profileName);
}

void AlternativeDeviceProfiles::Describe(engine::TypeBuilder<AlternativeDeviceProfiles>& type) {
    type.Field("deviceName", &AlternativeDeviceProfiles::deviceName);
    type.Field("deviceProfilesConfiguration", &AlternativeDeviceProfiles::deviceProfilesConfiguration);
}

void DeviceProfileSettings::Describe(engine::TypeBuilder<DeviceProfileSettings>& type) {
    type.Field("customDeviceProfiles", &DeviceProfileSettings::customDeviceProfiles);
    type.Field("alternativeDeviceProfiles", &DeviceProfileSettings::alternativeDeviceProfiles);
}

void LanControllerServerSettings::Describe(engine::TypeBuilder<LanControllerServerSettings>& type) {
    type.Field("maxConnectedClients", &LanControllerServerSettings::maxConnectedClients);
    type.Field("stopBroadcastingWhenFull", &LanControllerServerSettings::stopBroadcastingWhenFull);
    type.Field("serverId", &LanControllerServerSettings::serverId);
    type.Field("maxClientId", &LanControllerServerSettings::maxClientId);
}

void LanControllerClientSettings::Describe(engine::TypeBuilder<LanControllerClientSettings>& type) {
    type.Field("stopListeningOnServerFound", &LanControllerClientSettings::stopListeningOnServerFound);
    type.Field("connectAutomatically", &LanControllerClientSettings::connectAutomatically);
}

void LanControllerSettings::Describe(engine::TypeBuilder<LanControllerSettings>& type) {
    type.Field("serverSettings", &LanControllerSettings::serverSettings);
    type.Field("clientSettings", &LanControllerSettings::clientSettings);
}

// `SubFolder` ends in a slash, so the format adds none: the path is
// "Configuration/InputManager/InputManagerSettings". Looking for the file first lets a missing
// asset end in null before the loader is asked.
std::shared_ptr<InputManagerSettings> InputManagerSettings::LoadSettings() {
    const std::string path = fmt::format("Configuration/{}{}", SubFolder, FileName);
    if (!engine::Resources::FindFile(path, ".asset"))
        return nullptr;
    return holdvane::SettingsAsset::LoadSettingsResource<InputManagerSettings>(FileName, SubFolder);
}

void InputManagerSettings::Describe(engine::TypeBuilder<InputManagerSettings>& type) {
    type.Base<engine::Asset>();
    type.Field("deviceProfileSettings", &InputManagerSettings::deviceProfileSettings);
    type.Field("lanContollerSettings", &InputManagerSettings::lanContollerSettings);
}

namespace {

// Custom profiles are registered at the end of the first frame, when the device sources have started.
engine::Routine AddCustomProfiles(std::shared_ptr<InputManagerSettings> settings) {
    // The coroutine holds its own shared pointer to the settings, taken by value, so they outlive
    // this wait even if the manager is reset meanwhile.
    co_await engine::EndOfFrame();
    if (!settings)
        co_return;
    for (const CustomDeviceProfile& profile : settings->deviceProfileSettings.customDeviceProfiles)
        if (profile.enabled)
            InputManager::AddCustomProfile(profile.profileClassName);
}

} // namespace

// `instance` is set before `Initialize` runs, because that raises an event and binds listeners
// that may call back in here. Initializing before the assignment would make such a call build a
// second manager.
InputManager& InputManager::Instance() {
    if (!instance) {
        instance = std::make_unique<InputManager>();
        instance->Initialize();
    }
    return *instance;
}

// The event carries null at this point, as a new manager has no device yet. It reaches only
// listeners that subscribed beforehand, which they can do because the event is static. Without an
// `EngineHost` the custom profiles are not scheduled at all.
void InputManager::Initialize() {
    settings = InputManagerSettings::LoadSettings();
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(AddCustomProfiles(settings));
    ActiveDeviceChanged.Raise(activeDevice);
    InputManagerBinding::Bind();
}

std::shared_ptr<IInputDevice> InputManager::ActiveDevice() {
    return Instance().activeDevice;
}

// This is the live list, not a copy: changes through it are changes to the manager. The reference
// dies with the manager in `Reset`.
std::vector<std::shared_ptr<IInputDevice>>& InputManager::ConnectedDevices() {
    return Instance().connectedDevices;
}

InputMode InputManager::InputMode() {
    return Instance().inputMode;
}

ProfileState InputManager::CurrentProfileState() {
    return Instance().profileState;
}

// Only devices in the list at the moment of a change are told about it. `CurrentProfileState`
// keeps giving the old state while they switch, because the new one is stored last.
void InputManager::SetProfileState(ProfileState state) {
    InputManager& manager = Instance();
    if (state == manager.profileState)
        return;
    // A device may disconnect while it switches, so walk a copy.
    const auto devices = manager.connectedDevices;
    // The copy also shares ownership, so a device removed from the list during the walk stays
    // alive until the walk ends.
    for (const auto& device : devices)
        if (device)
            device->SetProfileState(state);
    manager.profileState = state;
}

void InputManager::SetActiveDevice() {
    ActiveDeviceChanged.Raise(Instance().activeDevice);
}

// The device is stored before the event, so a listener that asks `ActiveDevice` already gets the
// new one. Listeners are told even if the device is the same as before, and null is passed on like
// any other value.
void InputManager::SetActiveDevice(std::shared_ptr<IInputDevice> device) {
    Instance().activeDevice = std::move(device);
    SetActiveDevice();
}

// Only raises the event; the stored active device stays as it was. A source that wants both uses
// `SetActiveDevice`.
void InputManager::OnActiveDeviceChanged(const std::shared_ptr<IInputDevice>& device) {
    ActiveDeviceChanged.Raise(device);
}

void InputManager::OnDeviceConnected(const std::shared_ptr<IInputDevice>& device) {
    DeviceConnected.Raise(device);
}

void InputManager::OnDeviceDisconnected(const std::shared_ptr<IInputDevice>& device) {
    DeviceDisconnected.Raise(device);
}

void InputManager::AddCustomProfile(std::string_view) {}

// Clearing the events also drops listeners from elsewhere, which must subscribe again. `Unbind`
// touches only static state and does not go through `Instance`, so it does not bring the manager
// back. The next access builds a fresh one and binds anew.
void InputManager::Reset() {
    instance.reset();
    DeviceConnected.Clear();
    DeviceDisconnected.Clear();
    ActiveDeviceChanged.Clear();
    InputManagerBinding::Unbind();
}

namespace {

// Empty while there is no state service or no active state. That equals neither state name, so the
// window handlers then leave the profile alone.
std::string_view ActiveStateKey() {
    const auto states = States::StateService::Current();
    const States::State* active = states ? states->Active() : nullptr;
    return active ? std::string_view(active->Key()) : std::string_view();
}

// Entering gameplay changes nothing here; the driving profile comes from `OnWindowHidden`. `next`
// may be null, hence the check before its key is read.
void OnActiveStateChanged(States::State*, States::State* next) {
    if (next && next->Key() == InputManagerBinding::menuStateName)
        InputManager::SetProfileState(ProfileState::Menu);
}

void OnGameManagerSetUp(holdvane::GameManager& manager) {
    // Nothing follows the match state yet; the subscription keeps the binding's shape for device sources.
    manager.GameStateChanged.Add(&manager, [](holdvane::GameState) {});
}

void WindowWillShow(UI::Window&) {
    InputManagerBinding::OnWindowWillShow();
}

// Without a UI service this reports that no window is left, and the match state alone then
// decides.
void WindowHidden(UI::Window&) {
    const UI::UIService* ui = UI::UIService::Current();
    InputManagerBinding::OnWindowHidden(ui && ui->GetTopHistoryWindow());
}

} // namespace

// Unbinding first keeps a repeated call from subscribing the same listeners twice. The direct
// `BindServices` at the end covers services that are already running, for which the success event
// may have passed.
void InputManagerBinding::Bind() {
    Unbind();
    holdvane::GameManager::InstanceInit.AddStatic(&OnGameManagerSetUp);
    // The services may not have started yet, or may start again later: follow the ones running each time.
    Core::InitializationSucceeded.AddStatic(&BindServices);
    Core::WillDeinitialize.AddStatic(&ForgetServices);
    BindServices();
}

// If the old pointers stayed, `BindServices` would take a new service at a reused address for the
// one it already follows, and skip it.
void InputManagerBinding::ForgetServices() {
    // Their events go with them; a service made later may even take the same address.
    boundStates = nullptr;
    boundHierarchy = nullptr;
}

// May be called any number of times: a service whose address is already recorded is skipped. The
// state service and the window hierarchy are checked separately, so one can be bound now and the
// other on a later call.
void InputManagerBinding::BindServices() {
    if (const auto states = States::StateService::Current(); states && states.get() != boundStates) {
        states->ActiveStateChanged.AddStatic(&OnActiveStateChanged);
        boundStates = states.get();
    }
    if (const UI::UIService* ui = UI::UIService::Current();
        ui && ui->GetHierarchy() && ui->GetHierarchy() != boundHierarchy) {
        UI::Hierarchy& hierarchy = *ui->GetHierarchy();
        hierarchy.WindowWillShow.AddStatic(&WindowWillShow);
        hierarchy.WindowHidden.AddStatic(&WindowHidden);
        boundHierarchy = &hierarchy;
    }
}

void InputManagerBinding::Unbind() {
    holdvane::GameManager::InstanceInit.RemoveStatic(&OnGameManagerSetUp);
    Core::InitializationSucceeded.RemoveStatic(&BindServices);
    Core::WillDeinitialize.RemoveStatic(&ForgetServices);
    // The handler is removed only from the service it was added to; one that has since replaced it
    // was never subscribed.
    if (const auto states = States::StateService::Current(); states && states.get() == boundStates)
        states->ActiveStateChanged.RemoveStatic(&OnActiveStateChanged);
    boundStates = nullptr;
    if (const UI::UIService* ui = UI::UIService::Current(); ui && ui->GetHierarchy() == boundHierarchy) {
        ui->GetHierarchy()->WindowWillShow.RemoveStatic(&WindowWillShow);
        ui->GetHierarchy()->WindowHidden.RemoveStatic(&WindowHidden);
    }
    boundHierarchy = nullptr;
}

// Each window that opens comes through here, but `SetProfileState` ignores an unchanged state, so
// only the first one reaches the devices.
void InputManagerBinding::OnWindowWillShow() {
    if (ActiveStateKey() == gameplayStateName)
        InputManager::SetProfileState(ProfileState::Menu);
}

// With two windows open over a running match, closing one passes true and the menu profile stays;
// closing the other passes false and driving returns. If the match is in some other state by then,
// the devices remain in the menu profile.
void InputManagerBinding::OnWindowHidden(bool historyHasWindow) {
    if (ActiveStateKey() != gameplayStateName || historyHasWindow)
        return;
    const engine::Ref<holdvane::GameManager> match = holdvane::GameManager::Instance();
    if (!match)
        return;
    const holdvane::GameState state = match->State();
    // `StartLights` counts as running too, so closing a window during the lights already gives the
    // driving bindings back.
    if (state == holdvane::GameState::Playing || state == holdvane::GameState::StartLights)
        InputManager::SetProfileState(ProfileState::Gameplay);
}

} // namespace Velmoran
