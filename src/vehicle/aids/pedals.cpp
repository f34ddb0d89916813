/*
 * Turns presses of three on-screen pedals into actions on the local player's car. The back turn
 * and drift pedals look that car up again when the game manager announces a new vehicle, so a
 * press reaches the current one. The drift pedal also leaves a reference to itself on the car's
 * touch controller and takes it back before moving on. The wheelie pedal binds to no car and sets
 * a static flag of the stunt check.
 */
#include "vehicle/aids/pedals.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/stunts/stunt_check.h"

namespace holdvane {

// Without a game manager the answer is false, so the pedals that ask do nothing.
bool MatchIsPlaying() {
    const auto match = GameManager::Instance();
    return match && match->State() == GameState::Playing;
}

// BackTurnPedal ------------------------------------------------------------------------------------------------

void BackTurnPedal::OnCreate() {
    Pedal::OnCreate();
    instance = this;
    gameManager = GameManager::Instance();
}

void BackTurnPedal::OnStart() {
    if (gameManager)
        gameManager->VehicleLoaded.Add(this, &BackTurnPedal::OnNewCar);
}

void BackTurnPedal::OnEnable() {
    Pedal::OnEnable();
    if (const auto car = CarVoxelCollision::LocalPlayersCar())
        align = car->GetComponent<AlignHelper>();
}

void BackTurnPedal::OnDestroy() {
    if (gameManager)
        gameManager->VehicleLoaded.Remove(this, &BackTurnPedal::OnNewCar);
    if (align)
        align->BackTurnCompleted.Remove(this, &BackTurnPedal::OnBackTurnCompleted);
    // A newer pedal may have taken the static reference in its own OnCreate, so it is cleared only
    // while it still names this one.
    if (instance.Get() == this)
        instance = {};
}

void BackTurnPedal::OnNewCar() {
    Release();
    const auto car = CarVoxelCollision::LocalPlayersCar();
    align = car ? car->GetComponent<AlignHelper>() : engine::Ref<AlignHelper>();
}

void BackTurnPedal::OnPedalDown(bool touch) {
    if (!InputEnabled() || !MatchIsPlaying())
        return;
    CheckAndTriggerBackTurn();
    Press(touch);
}

void BackTurnPedal::OnPedalUp(bool) {
    if (MatchIsPlaying())
        Release();
}

// Each tap pairs with the one just before it: at 1.0, 1.3 and 1.6 s both the second and the third
// ask for a turn. The starting time of -1000 keeps the first tap from counting as a second.
void BackTurnPedal::CheckAndTriggerBackTurn() {
    const float now = engine::Time::Now();
    if (!align)
        if (const auto car = CarVoxelCollision::LocalPlayersCar())
            align = car->GetComponent<AlignHelper>();
    if (now - lastTapTime < 0.4f && align && align->TriggerBackTurn())
        align->BackTurnCompleted.Add(this, &BackTurnPedal::OnBackTurnCompleted);
    lastTapTime = now;
}

void BackTurnPedal::OnBackTurnCompleted() {
    if (align)
        align->BackTurnCompleted.Remove(this, &BackTurnPedal::OnBackTurnCompleted);
}

// DriftPedal ---------------------------------------------------------------------------------------------------

void DriftPedal::OnCreate() {
    Pedal::OnCreate();
    instance = this;
    gameManager = GameManager::Instance();
}

void DriftPedal::OnStart() {
    if (gameManager)
        gameManager->VehicleLoaded.Add(this, &DriftPedal::OnNewCar);
    // The car may have been loaded before this pedal subscribed, and then no event would come for
    // it.
    OnNewCar();
}

void DriftPedal::OnDestroy() {
    if (gameManager)
        gameManager->VehicleLoaded.Remove(this, &DriftPedal::OnNewCar);
    if (current && current->driftPedal.Get() == this)
        current->driftPedal = {};
    if (instance.Get() == this)
        instance = {};
}

void DriftPedal::OnNewCar() {
    // The old controller must lose its reference before `current` is replaced, as nothing here
    // leads back to it afterwards.
    if (current && current->driftPedal.Get() == this)
        current->driftPedal = {};
    // Cleared directly because OnPedalUp ignores a release outside play, which would otherwise
    // carry the throttle over to the next car.
    active = false;
    Release();
    const auto car = CarVoxelCollision::LocalPlayersCar();
    current = car ? car->GetComponent<TouchScreenCarController>() : engine::Ref<TouchScreenCarController>();
    if (current)
        current->driftPedal = this;
}

void DriftPedal::OnPedalDown(bool touch) {
    if (!InputEnabled() || !MatchIsPlaying())
        return;
    active = true;
    Press(touch);
}

void DriftPedal::OnPedalUp(bool) {
    if (!MatchIsPlaying())
        return;
    active = false;
    Release();
}

// WheeliePedal -------------------------------------------------------------------------------------------------

void WheeliePedal::OnPedalDown(bool touch) {
    if (!InputEnabled())
        return;
    Press(touch);
    StuntCheck::doWheelie = true;
}

// The match state is not asked here, so a release after play has ended still clears the flag.
void WheeliePedal::OnPedalUp(bool) {
    Release();
    StuntCheck::doWheelie = false;
}

void BackTurnPedal::Describe(engine::TypeBuilder<BackTurnPedal>& type) {
    type.Base<Pedal>();
    type.Command("CheckAndTriggerBackTurn", &BackTurnPedal::CheckAndTriggerBackTurn);
}

void DriftPedal::Describe(engine::TypeBuilder<DriftPedal>& type) {
    type.Base<Pedal>();
    type.Command("Active", &DriftPedal::Active);
}

void WheeliePedal::Describe(engine::TypeBuilder<WheeliePedal>& type) {
    type.Base<Pedal>();
}

} // namespace holdvane
