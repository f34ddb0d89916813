/*
 * While enabled, listens for game state changes and stops its object drawing in two end states,
 * through the canvas if there is one, else through the group's opacity.
 */
#include "hud/frame/hide_canvas_on_end_screen.h"

#include "engine/canvas/canvas.h"
#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"

namespace holdvane {

void HideCanvasOnEndScreen::OnEnable() {
    GameManager::GameStateChangedGlobal.Add(this, &HideCanvasOnEndScreen::OnGameState);
    // The subscription tells only of later changes, so the state already reached is applied here.
    if (const auto match = GameManager::Instance())
        OnGameState(match->State());
}

void HideCanvasOnEndScreen::OnDisable() {
    GameManager::GameStateChangedGlobal.Remove(this, &HideCanvasOnEndScreen::OnGameState);
    // With the handler removed, nothing later would uncover the object.
    Cover(false);
}

void HideCanvasOnEndScreen::OnGameState(GameState state) {
    // The end screens show from this state on, the closing story after them.
    Cover(state == GameState::EndGameScreen || state == GameState::EndGameStory);
}

void HideCanvasOnEndScreen::Cover(bool covered) {
    if (const auto canvas = GetComponent<engine::Canvas>()) {
        canvas->SetEnabled(!covered);
        return;
    }
    const auto group = GetComponent<engine::CanvasGroup>();
    if (!group)
        return;
    // Going from EndGameScreen to EndGameStory covers twice; the stored opacity, say 0.8, must not
    // be overwritten with the 0 set the first time.
    if (covered && !coveredAlpha) {
        coveredAlpha = group->Alpha();
        group->SetAlpha(0);
    } else if (!covered && coveredAlpha) {
        group->SetAlpha(*coveredAlpha);
        coveredAlpha.reset();
    }
}

void HideCanvasOnEndScreen::Describe(engine::TypeBuilder<HideCanvasOnEndScreen>& type) {
    type.Name("Holdvane.UI.HideCanvasOnEndScreen");
    type.Base<engine::Component>();
}

} // namespace holdvane
