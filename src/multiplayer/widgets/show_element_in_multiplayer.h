#pragma once

#include "menus/conditions/show_element_with_condition.h"

#include <cstdint>

namespace holdvane {

class GameManager;
enum class ConnectionType : std::int32_t;
enum class ConnectionStatus : std::int32_t;

/// While the session's connection status is `status` (0 not connected, 1 in the lobby, 2 in a room, 3 in a match,
/// 4 pinging); tested when created and enabled.
class ShowElementInMultiplayer : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::int32_t status = 0;

    static void Describe(engine::TypeBuilder<ShowElementInMultiplayer>& type);
};

/// While the player's car is viewed as `cameraType` says; it follows every change of view once a match exists, and
/// stays hidden without camera settings.
class ShowElementWithCameraTypeMultiplayer : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    /// 0 from outside, 1 from the cabin.
    std::int32_t cameraType = 0;

    static void Describe(engine::TypeBuilder<ShowElementWithCameraTypeMultiplayer>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Init();
    void HandleCameraPositionChanged();

    bool following = false;
};

/// Its object shows as `enableWithType` says while the game connects by `type`, and the other way after a change
/// to another type; at start another type leaves the object as it is.
class ShowElementWithConnectionType : public engine::Component {
public:
    ConnectionType type{};
    bool enableWithType = true;

    static void Describe(engine::TypeBuilder<ShowElementWithConnectionType>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnTypeChanged(ConnectionType now);
};

/// Its object shows as `enableWithState` says while the session's status is `state`, and the other way once the
/// status leaves it; changes between two other statuses leave it.
class ShowElementWithNetworkingStatus : public engine::Component {
public:
    ConnectionStatus state{};
    bool enableWithState = true;

    static void Describe(engine::TypeBuilder<ShowElementWithNetworkingStatus>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnStatusChanged(ConnectionStatus old, ConnectionStatus now);
};

/// Its object shows as `state` says while the room holds between `minPlayers` and `maxPlayers` players and this
/// device is (or is not) the master as asked, and the other way otherwise.
class ShowElementWithRoomState : public engine::Component {
public:
    std::int32_t minPlayers = 0;
    std::int32_t maxPlayers = 2;
    bool ifMasterOnly = true;
    bool ifNotMasterOnly = false;
    bool state = true;

    void Apply(int playerCount, bool master);

    static void Describe(engine::TypeBuilder<ShowElementWithRoomState>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
