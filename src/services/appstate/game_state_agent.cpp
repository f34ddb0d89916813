/*
 * Keeps one coarse game state in step with the app. State switches map to MainMenu or Gameplay by
 * the state's identifier, a shown store or end-screen window overrides that, and hiding it can
 * work the state out again from the active one. Init has to run when the state and UI services
 * exist, since it subscribes only to what it finds; the single agent lives until ResetForRestart
 * destroys it.
 */
#include "services/appstate/game_state_agent.h"

#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <memory>

namespace holdvane {

using Velmoran::Core;

namespace {

std::unique_ptr<GameStateAgent>& Held() {
    static std::unique_ptr<GameStateAgent> agent;
    return agent;
}

bool IsSubState(const Velmoran::States::State* state) {
    return dynamic_cast<const Velmoran::States::SubState*>(state) != nullptr;
}

} // namespace

GameStateAgent& GameStateAgent::Instance() {
    if (!Held())
        Held() = std::make_unique<GameStateAgent>();
    return *Held();
}

void GameStateAgent::Init() {
    GameStateAgent& agent = Instance();
    if (const auto states = Velmoran::States::StateService::Current()) {
        states->ActiveStateWillChange.Add(&agent, &GameStateAgent::OnStateWillChange);
        states->ActiveStateChanged.Add(&agent, &GameStateAgent::OnStateChanged);
    }
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Hierarchy* hierarchy = ui->GetHierarchy()) {
            hierarchy->WindowShown.Add(&agent, &GameStateAgent::OnWindowShown);
            hierarchy->WindowHidden.Add(&agent, &GameStateAgent::OnWindowHidden);
        }
    // The subscriptions report only later changes, so the state that is already active is applied
    // by hand.
    agent.ApplyActiveState();
}

void GameStateAgent::ResetForRestart() {
    Held().reset();
}

// An identifier other than these three leaves the last decision as it was.
void GameStateAgent::SetGameStateAccordingToScene(std::string_view stateName) {
    if (stateName == menuStateName || stateName == initStateName)
        SetGameState(GameState::MainMenu);
    else if (stateName == gameplayStateName)
        SetGameState(GameState::Gameplay);
}

void GameStateAgent::ApplyActiveState() {
    if (const auto states = Velmoran::States::StateService::Current())
        if (const Velmoran::States::State* current = states->CurrentState())
            SetGameStateAccordingToScene(current->Identifier);
}

void GameStateAgent::OnStateWillChange(Velmoran::States::State* from, Velmoran::States::State* to) {
    // Switches into or out of a sub-state leave the decision alone: going from a sub-state to
    // "gameplay" returns here before the identifier is read.
    if (IsSubState(from) || !to || IsSubState(to))
        return;
    SetGameStateAccordingToScene(to->Identifier);
}

void GameStateAgent::OnStateChanged(Velmoran::States::State* previous, Velmoran::States::State* current) {
    // Repeats the mapping once the switch is done, which overrides a decision that a window made
    // in between.
    OnStateWillChange(previous, current);
}

void GameStateAgent::OnWindowShown(Velmoran::UI::Window& window) {
    if (window.Key() == coinsWindowName || window.Key() == storeWindowName)
        SetGameState(GameState::Store);
    else if (window.Key() == endGameWindowName)
        SetGameState(GameState::EndScreen);
}

void GameStateAgent::OnWindowHidden(Velmoran::UI::Window& window) {
    if (window.Key() == coinsWindowName || window.Key() == storeWindowName) {
        ApplyActiveState();
        return;
    }
    if (window.Key() != endGameWindowName)
        return;
    // EndScreen stays while the UI still has a top history window; without one, or without a UI
    // service, the active state decides.
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (!ui || !ui->GetTopHistoryWindow())
        ApplyActiveState();
}

} // namespace holdvane
