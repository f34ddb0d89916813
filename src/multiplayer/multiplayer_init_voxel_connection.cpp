#include "engine/core/log.h"
#include "engine/core/time.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_manager.h"
#include "tutorial/tutorial_handler.h"

#include <fmt/format.h>

// Watching the session: whether a match may go on, and cutting an online match that stayed too long in the
// background.

namespace holdvane {

void MultiplayerInitVoxel::Connect(const std::string& roomID) {
    Networking::Connect(roomID);
    searchingForGame = true;
}

void MultiplayerInitVoxel::Disconnect() {
    manualyDisconnectedTime = engine::Time::UnscaledNow();
    Networking::Disconnect();
}

bool MultiplayerInitVoxel::ValidateConnectionState() {
    return Networking::OfflineOrSingle() || SessionManager::Instance();
}

void MultiplayerInitVoxel::ResetConnectionFlags() {
    manuallyDisconnected = false;
    connectionLostInBG = false;
    pauseTime.reset();
}

void MultiplayerInitVoxel::SetConnectionType(ConnectionType type) {
    if (type == currentConnectionType)
        return;
    currentConnectionType = type;
    ConnectionTypeChanged.Raise(type);
}

void MultiplayerInitVoxel::HandlePause(bool paused, float now) {
    if (Networking::OfflineOrSingle() || !TutorialHandler::TutorialCompleted())
        return;
    const auto match = GameManager::Instance();
    if (!match || static_cast<int>(match->State()) > static_cast<int>(GameState::Playing))
        return;
    if (paused) {
        pauseTime = now;
        return;
    }
    // A resume with no pause recorded in this match measures nothing.
    if (!pauseTime)
        return;
    const float away = now - *pauseTime;
    pauseTime.reset();
    engine::LogError("Pause Time: {}", away);
    if (away > backgroundTimeout) {
        engine::LogError("Killing Connection after BG timeout");
        connectionLostInBG = true;
        Networking::Disconnect();
    }
}

} // namespace holdvane
