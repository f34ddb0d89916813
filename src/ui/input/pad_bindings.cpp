/*
 * Turns the events and button states of PlayerController into UI clicks, press and release
 * notices, and moves that are held back while a window is open. PadButtonBinding reacts to events,
 * from its own Controller or from the game-wide lists, and clicks through the engine's event
 * system. PadInputs polls the button state frame by frame, while PadMoveInputs relays MoveGlobal.
 * These last two switch themselves on and off as the last used player changes, so they listen for
 * that change from creation to destruction, not just while enabled.
 */
#include "ui/input/pad_bindings.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "tutorial/tutorial_v2.h"
#include "ui/input/entity_window.h"
#include "ui/input/input_controll.h"
#include "ui/input/player_controller.h"

namespace Velmoran {

namespace {

/// Pad and keyboard players are served; touch players use the screen's own controls.
bool UsesPadOrKeys(const PlayerController* player) {
    return player && (player->IsPlaystationGamepad() || player->IsXboxGamepad() || player->IsSwitchGamepad() ||
                      player->IsKeyboardAndMouse());
}

} // namespace

void PadButtonBinding::OnEnable() {
    if (!button)
        button = GetComponent<engine::Selectable>();
    // Has to come before the OnInputChanged call below, which may show the icon again. The sprite
    // is dropped only if ChangeSprite will fetch another; otherwise it must stay, because an icon
    // without a sprite is kept hidden.
    if (icon && HideSpriteOnInit) {
        if (ChangeSprite)
            icon->SetSprite(nullptr);
        icon->SetEnabled(false);
    }
    if (Controller) {
        Controller->OnInput.Add(this, &PadButtonBinding::OnInput);
        OnInputChanged(Controller.Get());
    } else {
        PlayerController::OnInputGlobal.Add(this, &PadButtonBinding::OnAnyInput);
        PlayerController::LastInputControllerChanged.Add(this, &PadButtonBinding::OnLastControllerChanged);
        PlayerController::LastControllerDeviceChanged.Add(this, &PadButtonBinding::OnLastControllerChanged);
        // The events report later changes only, so the present player is applied by hand.
        OnInputChanged(PlayerController::LastControllerUsed());
    }
}

void PadButtonBinding::OnDisable() {
    // The static lists outlive this component, so its entries must come off before it goes.
    PlayerController::OnInputGlobal.RemoveAll(this);
    PlayerController::LastInputControllerChanged.RemoveAll(this);
    PlayerController::LastControllerDeviceChanged.RemoveAll(this);
    if (Controller) {
        Controller->OnInput.RemoveAll(this);
        OnInputChanged(nullptr);
    }
}

void PadButtonBinding::OnInputChanged(PlayerController* player) {
    if (!icon)
        return;
    if (!player) {
        icon->SetEnabled(false);
        return;
    }
    if (ChangeSprite) {
        std::shared_ptr<engine::Sprite> alt;
        icon->SetSprite(player->GetPlayerInputsSprite(input, alt, TouchAsGamepad));
    }
    // A touch player gets no sprite unless TouchAsGamepad is set; the icon is then hidden rather
    // than drawn empty.
    icon->SetEnabled(icon->Sprite() != nullptr);
}

void PadButtonBinding::OnMouseWasLast(bool mouse) {
    if (!icon)
        return;
    icon->SetEnabled(!mouse && icon->Sprite() != nullptr);
}

void PadButtonBinding::OnAnyInput(PlayerController& player, PlayerInputs which) {
    OnInput(player, which);
}

void PadButtonBinding::OnInput(PlayerController&, PlayerInputs which) {
    if (!button || !button->IsInteractable())
        return;
    // Unscaled time runs on while the game is paused, so a pause menu still takes clicks. A click
    // at 10.0 sets canClick to 10.2, and an input at 10.1 is dropped by whichever binding gets it.
    const float now = engine::Time::UnscaledNow();
    if (now < canClick)
        return;
    if (OnlyGameplayActive && EntityWindow::CurrentWindow())
        return;
    if (which != input)
        return;
    // The gate closes before the click, so that another binding reached by the same press, or by a
    // handler inside the click, does nothing. Inputs turned away above leave the gate as it was.
    canClick = now + clickInterval;
    engine::ExecuteEvents::Click(button->Object(), engine::EventSystem::Current().Get());
}

void PadButtonBinding::Describe(engine::TypeBuilder<PadButtonBinding>& type) {
    type.Base<engine::Component>();
    type.Field("button", &PadButtonBinding::button);
    type.Field("icon", &PadButtonBinding::icon);
    type.Field("input", &PadButtonBinding::input);
    type.Field("OnlyGameplayActive", &PadButtonBinding::OnlyGameplayActive);
    type.Field("ChangeSprite", &PadButtonBinding::ChangeSprite);
    type.Field("HideSpriteOnInit", &PadButtonBinding::HideSpriteOnInit);
    type.Field("TouchAsGamepad", &PadButtonBinding::TouchAsGamepad);
    type.Field("Controller", &PadButtonBinding::Controller);
    type.Command("OnMouseWasLast", &PadButtonBinding::OnMouseWasLast);
}

void PadInputs::OnCreate() {
    PlayerController::LastInputControllerChanged.Add(this, &PadInputs::OnLastControllerChanged);
    PlayerController::LastControllerDeviceChanged.Add(this, &PadInputs::OnLastControllerChanged);
    OnLastControllerChanged(PlayerController::LastControllerUsed());
}

void PadInputs::OnDestroy() {
    PlayerController::LastInputControllerChanged.RemoveAll(this);
    PlayerController::LastControllerDeviceChanged.RemoveAll(this);
}

void PadInputs::OnLastControllerChanged(PlayerController* player) {
    SetEnabled(UsesPadOrKeys(player));
}

void PadInputs::Release() {
    if (!pressed)
        return;
    // Cleared before the events, so that a listener that disables this component comes back here
    // without raising InputUp twice.
    pressed = false;
    InputUp.Raise();
    engine::InvokeAll(onInputUp);
}

void PadInputs::OnFrame() {
    if (!InputControll::InputEnabledGlobal || holdvane::TutorialV2::RunningAwaitsConfirm()) {
        Release();
        return;
    }
    // An open window blocks only the start of a press; one under way lasts until the button is let
    // go. The start needs the down edge, so a button already held when the window closes does not
    // count. The end asks all players: if two hold the input and one lets go, the press goes on.
    if (!pressed && !EntityWindow::AnyWindowActive()) {
        if (PlayerController::GetButtonDownGlobal(input)) {
            pressed = true;
            InputDown.Raise();
            engine::InvokeAll(onInputDown);
        }
    } else if (pressed && !PlayerController::GetButtonGlobal(input)) {
        Release();
    }
}

void PadInputs::OnDisable() {
    // OnFrame no longer runs once this is disabled, so a hold has to end here or its InputUp would
    // not come.
    Release();
}

void PadInputs::Describe(engine::TypeBuilder<PadInputs>& type) {
    type.Base<engine::Component>();
    type.Field("input", &PadInputs::input);
    type.Field("onInputDown", &PadInputs::onInputDown);
    type.Field("onInputUp", &PadInputs::onInputUp);
}

void PadMoveInputs::OnCreate() {
    PlayerController::LastInputControllerChanged.Add(this, &PadMoveInputs::OnLastControllerChanged);
    PlayerController::LastControllerDeviceChanged.Add(this, &PadMoveInputs::OnLastControllerChanged);
    OnLastControllerChanged(PlayerController::LastControllerUsed());
}

void PadMoveInputs::OnDestroy() {
    PlayerController::LastInputControllerChanged.RemoveAll(this);
    PlayerController::LastControllerDeviceChanged.RemoveAll(this);
}

void PadMoveInputs::OnLastControllerChanged(PlayerController* player) {
    SetEnabled(UsesPadOrKeys(player));
}

void PadMoveInputs::OnEnable() {
    // Unlike the subscriptions of OnCreate, this one follows the enabled state, so a touch
    // player's moves are not relayed.
    PlayerController::MoveGlobal.Add(this, &PadMoveInputs::OnMove);
}

void PadMoveInputs::OnDisable() {
    PlayerController::MoveGlobal.RemoveAll(this);
}

void PadMoveInputs::OnMove(engine::Vector2 value) {
    if (EntityWindow::AnyWindowActive())
        return;
    MoveInput.Raise(value);
    engine::InvokeAll(onMoveInput, engine::Boxed::Of(value));
}

void PadMoveInputs::Describe(engine::TypeBuilder<PadMoveInputs>& type) {
    type.Base<engine::Component>();
    type.Field("onMoveInput", &PadMoveInputs::onMoveInput);
}

} // namespace Velmoran
