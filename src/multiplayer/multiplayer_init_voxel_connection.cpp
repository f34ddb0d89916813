#include "engine/core/log.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "tutorial/tutorial_handler.h"

#include <fmt/format.h>

// Watching the session: whether a match may go on, and cutting an online match that stayed too long in the
// background.

namespace holdvane {

bool MultiplayerInitVoxel::ValidateConnectionState() {
    // TODO(multiplayer): online outside single mode, true only while the session's settings object exists.
    return true;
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
    // TODO(multiplayer): also nothing in the session's single mode, once the session facade tells it.
    if (!UseMultiplayer() || !TutorialHandler::TutorialCompleted())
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
        // TODO(multiplayer): Networking.Disconnect() once the session facade exists.
    }
}

} // namespace holdvane
