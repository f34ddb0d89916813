#pragma once

#include "engine/core/ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmoran::States {
class State;
}
namespace Velmoran::UI {
class Window;
}

namespace holdvane {

/// The app's coarse state for the native plug-ins: it follows state switches and the store and end-screen windows,
/// and hands each decision to `SetGameState`. This build's plug-ins take no game state, so the hand-over keeps the
/// decision and passes nothing on.
class GameStateAgent : public engine::Tracked {
public:
    enum class GameState : std::int32_t { MainMenu, Gameplay, Store, EndScreen };

    static constexpr std::string_view menuStateName = "menu";
    static constexpr std::string_view gameplayStateName = "gameplay";
    static constexpr std::string_view initStateName = "init";
    static constexpr std::string_view coinsWindowName = "CoinsStore";
    static constexpr std::string_view storeWindowName = "Store";
    static constexpr std::string_view endGameWindowName = "VoxelEndScreenWindow";

    /// Follows the state service and the windows from now on, and applies the current state's key.
    static void Init();
    static GameStateAgent& Instance();

    void SetGameStateAccordingToScene(std::string_view stateName);
    void SetGameState(GameState state) { lastDecision = state; }
    /// What the agent decided last; none before its first decision.
    std::optional<GameState> LastDecision() const { return lastDecision; }

    /// Stops following and forgets the decision, for a process that starts the game again.
    static void ResetForRestart();

private:
    void OnStateWillChange(Velmoran::States::State* from, Velmoran::States::State* to);
    void OnStateChanged(Velmoran::States::State* previous, Velmoran::States::State* current);
    void OnWindowShown(Velmoran::UI::Window& window);
    void OnWindowHidden(Velmoran::UI::Window& window);
    void ApplyActiveState();

    std::optional<GameState> lastDecision;
};

} // namespace holdvane
