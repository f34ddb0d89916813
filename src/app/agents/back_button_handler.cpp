/*
 * Polls keys and the active pad for a back press, saves preferences on pause and runs the quit
 * dialog. A back press ends in HandleBackButton, which only logs; the dialog is opened separately,
 * through OpenCloseGamePopup or the command of that name. The question and its answer are linked
 * by the static pausedMatch, because the answer arrives in a static callback.
 */
#include "app/agents/back_button_handler.h"

#include "app/agents/remote_prefs_agent.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"
#include "match/game_manager.h"
#include "ui/input/input_manager.h"
#include "ui/service/ui_service.h"

namespace holdvane {

void BackButtonHandler::OnFrame() {
    // A tool overlay that has the keys keeps its Escape to itself.
    if (engine::Input::ActionsBlocked())
        return;
    bool pressed = engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Menu);
    // The pad is asked only when no key was pressed, so a key and a pad button in the same frame
    // make one back press.
    if (!pressed)
        if (const auto device = Velmoran::InputManager::ActiveDevice())
            pressed = device->Action2WasPressed() || device->CommandWasPressed();
    if (pressed)
        HandleBackButton();
}

void BackButtonHandler::HandleBackButton() {
    Velmoran::Log::Error("Reimplement Back button handler");
}

void BackButtonHandler::OnPause(bool paused) {
    // Saved on the way out, because a system may end an app in the background without further
    // notice.
    if (paused)
        RemotePrefsAgent::Save();
}

void BackButtonHandler::OpenCloseGamePopup() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    Velmoran::UI::IMessageDialog* dialog = ui ? ui->PredefinedWindows().MessageDialog() : nullptr;
    // Tested before the pause, so a match is not stopped when there is no dialog to let it go on.
    if (!dialog)
        return;
    // A running match stands still while the player is asked; one paused already stays as it was.
    const auto manager = GameManager::Instance();
    // Records who paused: with a match already paused this becomes false, and answering "no" later
    // leaves it paused.
    pausedMatch = manager && !manager->IsPaused();
    if (pausedMatch)
        manager->PauseLevel(true);
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.title = closeGamePopupTitleKey;
    content.text = closeGamePopupTextKey;
    content.buttons.assign(closeGamePopupButtonsKeys.begin(), closeGamePopupButtonsKeys.end());
    content.MoveFormerContent();
    dialog->Show(content, &BackButtonHandler::CloseGamePopupAnswered);
}

void BackButtonHandler::CloseGamePopupAnswered(int button) {
    // The number is the position in closeGamePopupButtonsKeys, so the quit button must stay second
    // in that list. Any other answer resumes the match, if it still exists and this dialog paused
    // it.
    if (button == 1)
        engine::Engine::Quit();
    else if (const auto manager = GameManager::Instance(); manager && pausedMatch)
        manager->PauseLevel(false);
    pausedMatch = false;
}

void BackButtonHandler::Describe(engine::TypeBuilder<BackButtonHandler>& type) {
    type.Base<engine::Component>()
        .Field("closeGamePopupTitleKey", &BackButtonHandler::closeGamePopupTitleKey)
        .Field("closeGamePopupTextKey", &BackButtonHandler::closeGamePopupTextKey)
        .Field("closeGamePopupButtonsKeys", &BackButtonHandler::closeGamePopupButtonsKeys);
    type.Command("OpenCloseGamePopup", &BackButtonHandler::OpenCloseGamePopup);
}

} // namespace holdvane
