/*
 * Components that show or hide their object according to the connection, camera, room or network
 * state. Two of them supply a condition to a shared base class, and the other three call
 * `SetActive` directly. The latter set a state in `OnStart` where they can and then follow a
 * static event. Their handlers stay subscribed until `OnDestroy`, not merely until the object is
 * hidden, because the same event may have to show it again.
 */
#include "multiplayer/widgets/show_element_in_multiplayer.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "presentation/cameras/camera_settings_manager.h"

namespace holdvane {

bool ShowElementInMultiplayer::IsConditionFullfiled() {
    // `status` is stored as a plain integer, so its value has to match the numbering of the
    // connection states.
    return status == static_cast<std::int32_t>(Networking::connectionState());
}

void ShowElementInMultiplayer::Describe(engine::TypeBuilder<ShowElementInMultiplayer>& type) {
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("status", &ShowElementInMultiplayer::status);
}

// The camera can be followed only once a game manager exists: `Init` runs at once if there is one,
// otherwise when its creation is announced.
void ShowElementWithCameraTypeMultiplayer::OnCreate() {
    if (GameManager::Instance())
        Init();
    else
        GameManager::InstanceInit.Add(this, &ShowElementWithCameraTypeMultiplayer::Init);
    ShowElementWithConditionFullfiled::OnCreate();
}

void ShowElementWithCameraTypeMultiplayer::Init() {
    // Removed first so that a later game manager does not run this again; `following` also guards
    // against a second camera subscription.
    GameManager::InstanceInit.Remove(this, &ShowElementWithCameraTypeMultiplayer::Init);
    if (!following) {
        following = true;
        CameraSettingsManager::Instance().CameraPositionChanged.Add(
            this, &ShowElementWithCameraTypeMultiplayer::HandleCameraPositionChanged);
    }
    // Evaluated now, because the next camera change may be far off.
    SetState();
}

void ShowElementWithCameraTypeMultiplayer::HandleCameraPositionChanged() {
    SetState();
}

bool ShowElementWithCameraTypeMultiplayer::IsConditionFullfiled() {
    engine::LogError("Check IsConditionFullfiled for local ");
    // Camera settings exist once a match has made them; before that the element waits in its false state.
    return following && static_cast<std::int32_t>(CameraSettingsManager::Instance().CurrentCamType()) == cameraType;
}

void ShowElementWithCameraTypeMultiplayer::OnDestroy() {
    // Without `following` there is no camera subscription to undo, and the camera settings are not
    // asked for.
    if (following)
        CameraSettingsManager::Instance().CameraPositionChanged.Remove(
            this, &ShowElementWithCameraTypeMultiplayer::HandleCameraPositionChanged);
    // Needed when the element is destroyed before any game manager appeared, as `Init` has not
    // removed the handler then.
    GameManager::InstanceInit.Remove(this, &ShowElementWithCameraTypeMultiplayer::Init);
}

void ShowElementWithCameraTypeMultiplayer::Describe(engine::TypeBuilder<ShowElementWithCameraTypeMultiplayer>& type) {
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("cameraType", &ShowElementWithCameraTypeMultiplayer::cameraType);
}

void ShowElementWithConnectionType::OnStart() {
    MultiplayerInitVoxel::ConnectionTypeChanged.Add(this, &ShowElementWithConnectionType::OnTypeChanged);
    // On a different type the object keeps the active state it already has until the type next
    // changes.
    if (MultiplayerInitVoxel::connectionType() == type)
        Object().SetActive(enableWithType);
}

void ShowElementWithConnectionType::OnDestroy() {
    MultiplayerInitVoxel::ConnectionTypeChanged.RemoveAll(this);
}

void ShowElementWithConnectionType::OnTypeChanged(ConnectionType now) {
    // With `enableWithType` false the rule is inverted: the object is hidden for `type` and shown
    // for the others.
    Object().SetActive(now == type ? enableWithType : !enableWithType);
}

void ShowElementWithConnectionType::Describe(engine::TypeBuilder<ShowElementWithConnectionType>& type) {
    type.Base<engine::Component>();
    type.Field("type", &ShowElementWithConnectionType::type);
    type.Field("enableWithType", &ShowElementWithConnectionType::enableWithType);
}

void ShowElementWithNetworkingStatus::OnStart() {
    Networking::ConnectionStateChangedEvent.Add(this, &ShowElementWithNetworkingStatus::OnStatusChanged);
    // Sets both outcomes at the start, which lets `OnStatusChanged` ignore changes that do not
    // involve `state`.
    Object().SetActive(Networking::connectionState() == state ? enableWithState : !enableWithState);
}

void ShowElementWithNetworkingStatus::OnDestroy() {
    Networking::ConnectionStateChangedEvent.RemoveAll(this);
}

void ShowElementWithNetworkingStatus::OnStatusChanged(ConnectionStatus old, ConnectionStatus now) {
    // Leaving is handled before entering, so if both statuses equal `state` the entering result
    // stands.
    if (old == state)
        Object().SetActive(!enableWithState);
    if (now == state)
        Object().SetActive(enableWithState);
}

void ShowElementWithNetworkingStatus::Describe(engine::TypeBuilder<ShowElementWithNetworkingStatus>& type) {
    type.Base<engine::Component>();
    type.Field("state", &ShowElementWithNetworkingStatus::state);
    type.Field("enableWithState", &ShowElementWithNetworkingStatus::enableWithState);
}

void ShowElementWithRoomState::Apply(int playerCount, bool master) {
    // Both player bounds are inclusive. With 2 to 4 players and `ifMasterOnly`, a master among 3
    // meets the condition, while a fifth player or losing the master role ends it. Setting both
    // master flags makes the condition impossible, so the object stays at `!state`.
    const bool holds = playerCount <= maxPlayers && playerCount >= minPlayers && !(ifMasterOnly && !master) &&
                       !(ifNotMasterOnly && master);
    Object().SetActive(holds ? state : !state);
}

void ShowElementWithRoomState::OnStart() {
    MultiplayerInitVoxel::RoomStateChanged.Add(this, &ShowElementWithRoomState::Apply);
    // The event reports later changes only, so the present room is applied by hand once.
    Apply(Networking::PlayerCount(), Networking::IsMaster());
}

void ShowElementWithRoomState::OnDestroy() {
    MultiplayerInitVoxel::RoomStateChanged.RemoveAll(this);
}

void ShowElementWithRoomState::Describe(engine::TypeBuilder<ShowElementWithRoomState>& type) {
    type.Base<engine::Component>();
    type.Field("minPlayers", &ShowElementWithRoomState::minPlayers);
    type.Field("maxPlayers", &ShowElementWithRoomState::maxPlayers);
    type.Field("ifMasterOnly", &ShowElementWithRoomState::ifMasterOnly);
    type.Field("ifNotMasterOnly", &ShowElementWithRoomState::ifNotMasterOnly);
    type.Field("state", &ShowElementWithRoomState::state);
}

} // namespace holdvane
