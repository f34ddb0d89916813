#include "vehicle/abilities/ability_pedals.h"

#include "combat/powerups/power_up.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/pedals.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {

// JumpPedal ----------------------------------------------------------------------------------------------------

void JumpPedal::OnCreate() {
    Pedal::OnCreate();
    instance = this;
    gameManager = GameManager::Instance();
}

void JumpPedal::OnStart() {
    if (gameManager)
        gameManager->VehicleLoaded.Add(this, &JumpPedal::OnNewCar);
    InitJump();
}

void JumpPedal::OnDestroy() {
    if (gameManager)
        gameManager->VehicleLoaded.Remove(this, &JumpPedal::OnNewCar);
    Unsubscribe();
    jump.reset();
    if (instance.Get() == this)
        instance = {};
}

void JumpPedal::Unsubscribe() {
    if (carJump)
        carJump->JumpApplied.Remove(this, &JumpPedal::CarJump_JumpApplied);
}

void JumpPedal::InitJump(engine::Ref<CarVoxelCollision> target) {
    if (!target)
        target = CarVoxelCollision::LocalPlayersCar();
    if (!target)
        return;
    Unsubscribe();
    car = target;
    carJump = car->GetComponent<BaseCarJump>();
    if (!carJump)
        return;
    if (carJump->Jump())
        CarJump_JumpApplied(carJump->Jump());
    else
        carJump->JumpApplied.Add(this, &JumpPedal::CarJump_JumpApplied);
}

void JumpPedal::CarJump_JumpApplied(std::shared_ptr<PowerUp> powerUp) {
    Unsubscribe();
    jump = std::move(powerUp);
    // TODO(combat): the charge separators of the power-up button, one per whole charge, rebuilt when the car changes.
}

void JumpPedal::OnNewCar() {
    Release();
    InitJump();
}

void JumpPedal::SetFire(bool on) {
    fireOn = on;
    if (fire)
        fire->SetActive(on);
}

void NitroPedal::SetFire(bool on) {
    fireOn = on;
    if (fire)
        fire->SetActive(on);
}

void JumpPedal::OnPedalDown(bool touch) {
    if (!InputEnabled() || !MatchIsPlaying())
        return;
    Press(touch);
    InitJump();
    if (jump && car && car->IsAlive()) {
        jump->BroadcastPowerUpUse();
        if (carJump)
            carJump->Active = true;
    }
}

void JumpPedal::OnPedalUp(bool) {
    if (!MatchIsPlaying())
        return;
    Release();
    if (jump) {
        jump->BroadcastPowerUpUseStopped();
        if (carJump)
            carJump->Active = false;
    }
}

void JumpPedal::OnFrame() {
    Pedal::OnFrame();
    if (fill && jump)
        fill->SetFillAmount(jump->GetFill());
}

// NitroPedal ---------------------------------------------------------------------------------------------------

void NitroPedal::OnCreate() {
    Pedal::OnCreate();
    instance = this;
    gameManager = GameManager::Instance();
}

void NitroPedal::OnStart() {
    if (gameManager)
        gameManager->VehicleLoaded.Add(this, &NitroPedal::OnNewCar);
    InitNitro();
}

void NitroPedal::OnDestroy() {
    if (gameManager)
        gameManager->VehicleLoaded.Remove(this, &NitroPedal::OnNewCar);
    Unsubscribe();
    nitro.reset();
    if (instance.Get() == this)
        instance = {};
}

void NitroPedal::Unsubscribe() {
    if (carNitro)
        carNitro->NitroApplied.Remove(this, &NitroPedal::CarNitro_NitroApplied);
}

void NitroPedal::InitNitro(engine::Ref<CarVoxelCollision> target) {
    if (!target)
        target = CarVoxelCollision::LocalPlayersCar();
    if (!target)
        return;
    Unsubscribe();
    car = target;
    carNitro = car->GetComponent<BaseCarNitro>();
    if (!carNitro)
        return;
    if (carNitro->Nitro())
        CarNitro_NitroApplied(carNitro->Nitro());
    else
        carNitro->NitroApplied.Add(this, &NitroPedal::CarNitro_NitroApplied);
}

void NitroPedal::CarNitro_NitroApplied(std::shared_ptr<PowerUp> powerUp) {
    Unsubscribe();
    nitro = std::move(powerUp);
    if (car && car == CarVoxelCollision::LocalPlayersCar())
        if (const auto controller = car->GetComponent<TouchScreenCarController>())
            controller->nitro = carNitro;
    // TODO(combat): the charge separators of the power-up button, with a spacing of 2, rebuilt when the car changes.
}

void NitroPedal::OnNewCar() {
    Release();
    newNitroEnabled = engine::Time::Now() + 3;
    InitNitro();
}

void NitroPedal::OnPedalDown(bool touch) {
    if (!InputEnabled() || !MatchIsPlaying() || engine::Time::Now() < newNitroEnabled)
        return;
    Press(touch);
    InitNitro();
    if (nitro && car && car->IsAlive()) {
        nitro->BroadcastPowerUpUse();
        if (carNitro)
            carNitro->Active = true;
    }
}

void NitroPedal::OnPedalUp(bool) {
    if (!MatchIsPlaying())
        return;
    Release();
    if (nitro) {
        nitro->BroadcastPowerUpUseStopped();
        if (carNitro)
            carNitro->Active = false;
    }
}

void NitroPedal::OnFrame() {
    Pedal::OnFrame();
    if (nitroFill && nitro)
        nitroFill->SetFillAmount(nitro->GetFill());
}

void JumpPedal::Describe(engine::TypeBuilder<JumpPedal>& type) {
    type.Base<Pedal>();
    type.Field("fill", &JumpPedal::fill);
    type.Field("fire", &JumpPedal::fire);
    type.Command("Fire", &JumpPedal::Fire);
}

void NitroPedal::Describe(engine::TypeBuilder<NitroPedal>& type) {
    type.Base<Pedal>();
    type.Field("nitroFill", &NitroPedal::nitroFill);
    type.Field("fire", &NitroPedal::fire);
    type.Command("Fire", &NitroPedal::Fire);
    type.Command("NewNitroEnabled", &NitroPedal::NewNitroEnabled);
}

} // namespace holdvane
