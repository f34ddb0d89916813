/*
 * Keeps a fuel tank's body as heavy as the fuel in it. OnStart finds the car among the parents,
 * clamps the amounts and hangs the body on the car with a fixed joint. From then on each OnStep
 * takes this tank's share of the engine's consumption off the fuel and writes the new mass.
 * Without a Drivetrain both return early, so no body or joint is made.
 */
#include "vehicle/fuel/fuel_tank.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <algorithm>

namespace holdvane {

void FuelTank::SetTankCapacity(float litres) {
    tankCapacity = std::max(litres, 0.f);
    // Lowering the capacity discards the surplus: with 50 l in the tank, a capacity of 40 leaves
    // 40.
    currentFuel = std::min(currentFuel, tankCapacity);
}

void FuelTank::SetCurrentFuel(float litres) {
    currentFuel = std::clamp(litres, 0.f, tankCapacity);
}

void FuelTank::SetTankWeight(float kilograms) {
    tankWeight = kilograms > 0 ? kilograms : 0.001f;
}

void FuelTank::SetFuelDensity(float kilogramsPerLitre) {
    fuelDensity = std::max(kilogramsPerLitre, 0.f);
}

void FuelTank::OnStart() {
    // The search begins at the parent and ends at the nearest Drivetrain, so one on the tank's own
    // object does not count.
    for (engine::Ref<engine::Transform> up = GetTransform().Parent(); up && !drivetrain; up = up->Parent())
        drivetrain = up->GetComponent<Drivetrain>();
    if (!drivetrain)
        return;
    SetTankCapacity(tankCapacity);
    SetCurrentFuel(currentFuel);
    SetFuelDensity(fuelDensity);
    Object().SetLayer(drivetrain->Object().Layer());

    fuelTank = GetComponent<engine::Rigidbody>();
    if (!fuelTank)
        fuelTank = Object().AddComponent<engine::Rigidbody>();
    boxCollider = GetComponent<engine::BoxCollider>();
    if (!boxCollider) {
        boxCollider = Object().AddComponent<engine::BoxCollider>();
        boxCollider->SetSize({0.7f, 0.25f, 0.6f});
    }
    fuelTank->SetDrag(0);
    fuelTank->SetAngularDrag(0);
    fuelTank->SetUseGravity(true);
    fuelTank->SetKinematic(false);

    engine::Ref<engine::FixedJoint> joint = GetComponent<engine::FixedJoint>();
    if (!joint)
        joint = Object().AddComponent<engine::FixedJoint>();
    joint->SetConnectedBody(drivetrain->GetComponent<engine::Rigidbody>());
}

void FuelTank::OnStep() {
    if (!drivetrain || !fuelTank)
        return;
    if (tankCapacity > 0 && currentFuel >= 0 && drivetrain->rpm >= 20) {
        // Consumption is per second and split evenly: with two tanks each loses half. The floor of
        // 1 avoids a division by zero while the list is empty.
        const float share = static_cast<float>(std::max<std::size_t>(drivetrain->fuelTanks.size(), 1));
        SetCurrentFuel(currentFuel - drivetrain->istantConsumption * engine::Time::FixedDelta() / share);
    }
    // 50 l at 0.73722 kg/l in a 10 kg tank make about 46.9 kg. This runs with the engine stopped
    // too, so a refill also changes the mass.
    fuelTank->SetMass(tankWeight + fuelDensity * currentFuel);
}

void FuelTank::Describe(engine::TypeBuilder<FuelTank>& type) {
    type.Base<engine::Component>();
    type.Field("tankCapacity", &FuelTank::tankCapacity);
    type.Field("currentFuel", &FuelTank::currentFuel);
    type.Field("tankWeight", &FuelTank::tankWeight);
    type.Field("fuelDensity", &FuelTank::fuelDensity);
    // Authored values obey the same rules as the setters, in the order that keeps the fuel within the capacity.
    type.AfterRead([](FuelTank& tank) {
        tank.SetTankCapacity(tank.tankCapacity);
        tank.SetCurrentFuel(tank.currentFuel);
        tank.SetTankWeight(tank.tankWeight);
        tank.SetFuelDensity(tank.fuelDensity);
    });
    type.Command("CurrentFuel", &FuelTank::CurrentFuel);
}

} // namespace holdvane
