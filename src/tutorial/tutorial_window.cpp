/*
 * Keeps the tutorial's pick and the UI's enabled flag in static state; leading holds the UI before
 * each non-null player controller selects the pick, and enabling the UI clears the pick.
 */
#include "tutorial/tutorial_window.h"

#include "engine/scene/scene_object.h"
#include "ui/input/player_controller.h"

namespace holdvane {

void TutorialWindow::Lead(engine::Ref<engine::SceneObject> selection) {
    TutorialSelection = std::move(selection);
    SetUIEnabled(false);
    for (Velmoran::PlayerController* player : Velmoran::PlayerController::All())
        if (player)
            player->Select(TutorialSelection);
}

void TutorialWindow::SetUIEnabled(bool enabled) {
    Velmoran::PlayerController::IsUIEnabled = enabled;
    if (enabled)
        TutorialSelection = {};
}

} // namespace holdvane
