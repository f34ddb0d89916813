#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/session_manager.h"
#include "progression/live/battle_loop_handler.h"
#include "tutorial/tutorial_handler.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"

#include <fmt/format.h>

// Watching the session: whether a match may go on, and cutting an online match that stayed too long in the
// background.

namespace holdvane {

namespace {
constexpr std::string_view DisconnectedWindowKey = "DisconnectedWindow";
}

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
    // A pause recorded before this match is no measure of an absence from it.
    pauseTime.reset();
}

void MultiplayerInitVoxel::SetConnectionType(ConnectionType type) {
    if (type == currentConnectionType)
        return;
    currentConnectionType = type;
    ConnectionTypeChanged.Raise(type);
}

void MultiplayerInitVoxel::HandleSessionLost() {
    // A battle against bots runs in a session of this device alone, which ends only when the game ends it, as the
    // match is left: there is no connection to lose, and a "disconnected" window after leaving would be false.
    if (Networking::GameMode() == engine::SessionMode::Single || !UseMultiplayer())
        return;
    engine::LogError("### DisconnectedEvent");
    if (const auto match = GameManager::Instance()) {
        const GameState state = match->State();
        const bool running = state == GameState::LoadingScene || state == GameState::LoadingLevel ||
                             state == GameState::StartLights || state == GameState::Playing;
        if (!running || manuallyDisconnected)
            return;
        match->PauseLevelImmediate();
    }
    constexpr float ownDisconnectGrace = 0.25f; // s
    if (!manualyDisconnectedTime || engine::Time::UnscaledNow() - *manualyDisconnectedTime > ownDisconnectGrace)
        ShowDisconnectedWindow();
}

void MultiplayerInitVoxel::ShowDisconnectedWindow() {
    const auto match = GameManager::Instance();
    if (match && match->State() == GameState::Playing) {
        // Out of a match that goes on without him, the player has left it, as through the pause window's menu
        // button, and as the other peers count him once his car is gone: the report says so too, or a player who
        // cut his connection would have a lost stake battle drawn.
        if (const auto referee = GameplayMonitor::Instance())
            if (GameModeResult* result = referee->GetResult(GetLocalPlayersEntityID())) {
                result->SetLeftEarly(true);
                result->Disconnected = true;
            }
        if (BattleLoopHandler* battles = BattleLoopHandler::Instance())
            battles->ReportBattleQORVXScore();
    }
    // The window belongs to the match scene; in the menu there is none to show.
    if (!Velmoran::Core::UI || !Velmoran::Core::UI->GetWindow(DisconnectedWindowKey))
        return;
    Velmoran::Core::UI->ShowWindow(DisconnectedWindowKey);
    auto* loading = dynamic_cast<Velmoran::UI::Window*>(Velmoran::Core::UI->PredefinedWindows().LoadingWindow());
    if (match && loading && loading->IsVisible()) {
        GameManager::HideLoading();
        Velmoran::Core::UI->ShowWindow(DisconnectedWindowKey);
    }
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
    // A resume with no pause recorded in this match measures nothing: measured from the start of the game or from
    // a pause of an earlier match, a moment's absence would cut a live match.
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
