#include "match/level_loader.h"

#include "engine/core/log.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_commands.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "ui/core/window.h"

namespace holdvane {

bool LevelLoader::IsGameplayState() {
    const auto states = Velmoran::States::StateService::Current();
    const Velmoran::States::State* current = states ? states->CurrentState() : nullptr;
    return current && current->Key() == GameplayStateName;
}

void LevelLoader::LoadLevel() {
    isLevelLoading = true;
    LevelSelected.Raise();
    if (IsGameplayState()) {
        ChangeLevelInGame();
        return;
    }
    engine::LogError("!= gameplayStateName");
    Velmoran::States::StateCommands::SwitchState(std::string(GameplayStateName));
}

void LevelLoader::ChangeLevelInGame() {
    engine::LogError("ChangeLevelInGame");
    if (Velmoran::Core::UI) {
        Velmoran::Core::UI->DropWindowsFromGroup("common");
        for (std::string_view key : {"VoxelEndScreenWindow", "EndScreenWindow"})
            if (Velmoran::UI::Window* endScreen = Velmoran::Core::UI->GetWindow(key))
                endScreen->HideWithoutTransition();
    }
    if (const auto manager = GameManager::Instance()) {
        engine::LogInfo("Call game manager load level");
        manager->LoadLevel();
    } else {
        engine::LogInfo("Game Manager Instance is null");
    }
}

} // namespace holdvane
