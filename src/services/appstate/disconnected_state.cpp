/*
 * Drives the screen for a lost connection: entering the state drops the menu's common windows and
 * shows the no-connection window, and a retry either plays a failure sound or hides the window and
 * loads the menu. The disconnected mark, the debug override and the waiting reconnect actions are
 * static, so they belong to the process and not to one state object.
 */
#include "services/appstate/disconnected_state.h"

#include "app/states/init_state.h"
#include "app/states/menu_state.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <utility>

namespace holdvane {

using Velmoran::Core;

void DisconnectedState::BecameActive(Velmoran::States::State* previousActiveState) {
    State::BecameActive(previousActiveState);
    if (!Core::UI)
        return;
    Core::UI->DropWindowsFromGroup(std::string(MenuState::CommonWindowGroup));
    // Nothing else is on the screen here: the player tries again or closes the game from this window.
    Core::UI->ShowWindow(WindowKey);
}

// The list is swapped for an empty one before the loop, so an action that adds another can't
// disturb the iteration.
void DisconnectedState::HandleOnReconnected() {
    // Actions added while these run wait for the next return to the menu.
    for (const auto& action : std::exchange(OnReconnected, {}))
        if (action)
            action();
}

void DisconnectedState::CheckConnectionAndLoadMenu() {
    if (!MultiplayerInitVoxel::ValidateConnection()) {
        if (Core::Audio)
            Core::Audio->Play(FailedSound);
        return;
    }
    if (Core::UI)
        Core::UI->HideWindow(WindowKey);
    InitState::LoadMenu();
    disconnected = false;
}

void DisconnectedState::ActivateDebugIgnore() {
    // Set before the check, because connection checks pass untested only once this flag is on.
    debugIgnore = true;
    CheckConnectionAndLoadMenu();
}

bool DisconnectedState::ValidateConnectionWithAutoUnload() {
    return MultiplayerInitVoxel::ValidateConnectionWithAutoUnload();
}

void DisconnectedState::ResetForRestart() {
    OnReconnected.clear();
    disconnected = debugIgnore = false;
}

void DisconnectedState::Describe(engine::TypeBuilder<DisconnectedState>& type) {
    type.Base<Velmoran::States::State>();
    type.Command("CheckConnectionAndLoadMenu", &DisconnectedState::CheckConnectionAndLoadMenu);
    type.Command("ActivateDebugIgnore", &DisconnectedState::ActivateDebugIgnore);
}

} // namespace holdvane
