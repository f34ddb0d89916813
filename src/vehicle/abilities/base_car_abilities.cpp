/*
 * Gives a car its own jump and nitro. Both components listen for the start lights from OnStart to
 * OnDestroy; when the lights appear, each fetches the power-up named in the config, clears the one
 * it held, stores the new one and raises its event. The two classes run the same path and share
 * nothing but the fetch. Charge and boosted frames are read from the held power-up on request, so
 * nothing is cached here.
 */
#include "vehicle/abilities/base_car_abilities.h"

#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "hud/start_lights.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/damage/car_voxel_collision.h"

namespace holdvane {

namespace {

/// The car's instance of the power-up `id`, applied to it; null without a controller or such a power-up.
std::shared_ptr<PowerUp> TakeDefault(engine::Component& car, const std::string& id) {
    if (!car.GetComponent<CarController>())
        return nullptr;
    const auto collision = car.GetComponent<CarVoxelCollision>();
    // Without a collision component, -1 stands in as the view id for both the lookup and the
    // broadcast.
    const int viewID = collision ? collision->viewID : -1;
    auto powerUp = PowerUpDataHandler::GetPowerUpInstance(id, viewID);
    if (powerUp)
        powerUp->BroadcastPowerUp(car.Object(), true, viewID);
    return powerUp;
}

} // namespace

float BaseCarJump::Fill() const {
    return jump ? jump->GetFill() : 0.f;
}

float BaseCarNitro::Fill() const {
    return nitro ? nitro->GetFill() : 0.f;
}

int BaseCarNitro::BoostedFrames() const {
    // The cast yields null both for an empty nitro and for one of another kind, so either case
    // counts as 0 frames.
    const auto* boost = dynamic_cast<const DrivetrainPowerUp*>(nitro.get());
    return boost ? boost->boostedFrames : 0;
}

void BaseCarJump::OnStart() {
    StartLights::Appeared.Add(this, &BaseCarJump::ApplyJump);
}

void BaseCarJump::OnDestroy() {
    // Unsubscribing must happen before the component goes, or the next appearance of the lights
    // would call into a dead object.
    StartLights::Appeared.Remove(this, &BaseCarJump::ApplyJump);
    if (jump)
        jump->ClearPowerUp();
    jump.reset();
}

void BaseCarJump::ApplyJump() {
    // The new jump is fetched before the old one is cleared, so a failed fetch leaves the car with
    // the jump it had.
    auto taken = TakeDefault(*this, PowerUpDataHandler::Config()->DefaultJump);
    if (!taken)
        return;
    if (jump)
        jump->ClearPowerUp();
    jump = std::move(taken);
    OnJumpApplied();
}

void BaseCarNitro::OnStart() {
    StartLights::Appeared.Add(this, &BaseCarNitro::ApplyNitro);
}

void BaseCarNitro::OnDestroy() {
    StartLights::Appeared.Remove(this, &BaseCarNitro::ApplyNitro);
    if (nitro)
        nitro->ClearPowerUp();
    nitro.reset();
}

void BaseCarNitro::ApplyNitro() {
    auto taken = TakeDefault(*this, PowerUpDataHandler::Config()->DefaultNitro);
    if (!taken)
        return;
    if (nitro)
        nitro->ClearPowerUp();
    // Stored before the event, because OnNitroApplied hands the member itself to the listeners.
    nitro = std::move(taken);
    OnNitroApplied();
}

void BaseCarJump::Describe(engine::TypeBuilder<BaseCarJump>& type) {
    type.Base<engine::Component>();
    type.Field("Active", &BaseCarJump::Active);
    type.Command("ApplyJump", &BaseCarJump::ApplyJump);
    type.Command("Fill", &BaseCarJump::Fill);
}

void BaseCarNitro::Describe(engine::TypeBuilder<BaseCarNitro>& type) {
    type.Base<engine::Component>();
    type.Field("Active", &BaseCarNitro::Active);
    type.Command("ApplyNitro", &BaseCarNitro::ApplyNitro);
    type.Command("Fill", &BaseCarNitro::Fill);
    type.Command("BoostedFrames", &BaseCarNitro::BoostedFrames);
}

} // namespace holdvane
