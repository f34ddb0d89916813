/*
 * Starts the selected level by one of two routes, chosen by the current framework state. Outside
 * gameplay it switches state and then asks the match manager to load; inside gameplay it changes
 * the level once the loading window is shown, after clearing leftover windows. Both routes end in
 * the same call to the match manager, which does nothing but log when no manager exists yet.
 */
#include "match/level_loader.h"

#include "engine/core/log.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_commands.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"

namespace holdvane {

bool LevelLoader::IsGameplayState() {
    const auto states = Velmoran::States::StateService::Current();
    // With no state service or no current state the answer is false, so a load then takes the
    // state-switch route.
    const Velmoran::States::State* current = states ? states->CurrentState() : nullptr;
    return current && current->Key() == GameplayStateName;
}

namespace {

void CallGameManager() {
    if (const auto manager = GameManager::Instance()) {
        engine::LogInfo("Call game manager load level");
        manager->LoadLevel();
    } else {
        engine::LogInfo("Game Manager Instance is null");
    }
}

} // namespace

void LevelLoader::LoadLevel() {
    // Set before the event is raised, so listeners to the selection already see a load in
    // progress.
    isLevelLoading = true;
    LevelSelected.Raise();
    if (IsGameplayState()) {
        // Inside a match the level changes behind the loading window.
        auto* loading =
            Velmoran::Core::UI
                ? dynamic_cast<Velmoran::UI::Window*>(Velmoran::Core::UI->PredefinedWindows().LoadingWindow())
                : nullptr;
        // The change waits for the window's callback only if the window exists and is hidden.
        // Otherwise there is nothing to wait for and the level changes at once.
        if (!loading || !loading->IsHidden()) {
            ChangeLevelInGame();
            return;
        }
        loading->Show([] { ChangeLevelInGame(); }, [] { engine::LogError("Show failed"); });
        return;
    }
    engine::LogError("!= gameplayStateName");
    Velmoran::States::StateCommands::SwitchState(std::string(GameplayStateName));
    // The match manager of the gameplay scene normally starts the load itself once it is made.
    CallGameManager();
}

void LevelLoader::ChangeLevelInGame() {
    engine::LogError("ChangeLevelInGame");
    if (Velmoran::Core::UI) {
        Velmoran::Core::UI->DropWindowsFromGroup("common");
        for (std::string_view key : {"VoxelEndScreenWindow", "EndScreenWindow"})
            if (Velmoran::UI::Window* endScreen = Velmoran::Core::UI->GetWindow(key))
                endScreen->HideWithoutTransition();
    }
    CallGameManager();
}

} // namespace holdvane
