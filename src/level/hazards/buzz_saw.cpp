/*
 * Runs a group of saw blades whose colliders are switched on only while a locally simulated car is
 * inside the group's trigger. The controller counts that car's colliders in and out and switches
 * the blades at the first and the last. A blade damages cars and tosses wrecking balls, and the
 * blades of a group share the controller's `lastFrame`, so a hit by one holds back the others too.
 * Voxel damage is separate: it comes from CreateExplosion, which ProcessTrigger does not call.
 */
#include "level/hazards/buzz_saw.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/network_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

namespace holdvane {

// The group.

void BuzzSawController::OnCreate() {
    if (carLayer == -1)
        carLayer = engine::Layers::Index("FakeCarCollider");
    if (!buzzsawParent)
        return;
    // Inactive children are included so that blades hidden at this moment are also switched later
    // and know their controller.
    colliders = buzzsawParent->GetComponentsInChildren<engine::Collider>(engine::Inactive::Include);
    for (const auto& blade : buzzsawParent->GetComponentsInChildren<BuzzSawTrigger>(engine::Inactive::Include))
        blade->controller = this;
    // The blades start switched off, which matches a count of zero.
    SetActiveAll(false);
}

void BuzzSawController::SetActiveAll(bool active) {
    for (const auto& collider : colliders)
        if (collider)
            collider->SetEnabled(active);
}

bool BuzzSawController::IsLocalCar(engine::Collider& collider) {
    // Cleared first, so `currentCar` never keeps the car of an earlier contact. It is set for a
    // remote car as well, although the result is then false.
    currentCar = {};
    if (collider.Object().Layer() != carLayer)
        return false;
    const engine::Ref<engine::Rigidbody> body = collider.AttachedRigidbody();
    const auto car = body ? body->GetComponent<MultiplayerCarControllerVoxel>() : nullptr;
    currentCar = car;
    return car && car->IsLocalCar();
}

void BuzzSawController::OnTriggerEnter(engine::Collider& other) {
    if (!IsLocalCar(other))
        return;
    if (carCount == 0)
        SetActiveAll(true);
    // Counts colliders, not cars. If two colliders of one car enter, the count is 2, and the
    // blades stay on until both have left.
    ++carCount;
}

void BuzzSawController::OnTriggerExit(engine::Collider& other) {
    // The test for zero keeps an exit without a counted entry from driving the count negative,
    // which would stop the next entry from switching the blades on.
    if (!IsLocalCar(other) || carCount <= 0)
        return;
    if (--carCount == 0)
        SetActiveAll(false);
}

void BuzzSawController::Describe(engine::TypeBuilder<BuzzSawController>& type) {
    type.Base<engine::Component>();
    type.Field("buzzsawParent", &BuzzSawController::buzzsawParent);
    type.Command("CarCount", &BuzzSawController::CarCount);
    type.Field("lastFrame", &BuzzSawController::lastFrame);
}

// A blade.

void BuzzSawTrigger::OnCreate() {
    carLayer = engine::Layers::Index("Vehicle");
    ballLayer = engine::Layers::Index("WreckingBall");
}

void BuzzSawTrigger::ProcessTrigger(engine::Collider& other) {
    const int frame = engine::Time::FrameCount();
    // After a car hit in frame 100 the whole group ignores contacts in frames 100 and 101 and can
    // hit again from 102. A blade without a controller has no such pause.
    if (controller && frame <= controller->lastFrame + 1)
        return;
    const int layer = other.Object().Layer();
    const engine::Ref<engine::Rigidbody> body = other.AttachedRigidbody();
    if (!body)
        return;
    const engine::Transform& blade = GetTransform();
    if (layer == carLayer) {
        // The inverse of the car's rotation turns the blade's rotation into the car's own space.
        // If both are turned by the same 90 degrees, the box ends up unrotated relative to the
        // car.
        if (const auto car = body->GetComponent<CarVoxelCollision>())
            car->ParseAndApplyBoxDamageToCar(blade.Position(), {2, 7, 3},
                                             engine::Inverse(car->GetTransform().Rotation()) * blade.Rotation(),
                                             bombOwnerID);
        if (controller)
            controller->lastFrame = frame;
    } else if (layer == ballLayer) {
        // Scaled by mass, so the ball's gain in speed depends on `explosionForce` alone. This
        // branch leaves `lastFrame` unchanged, so a ball does not delay a hit on a car.
        body->AddForceAtPosition(engine::Vector3(0, 1, 0) * body->Mass() * explosionForce, blade.Position(),
                                 engine::ForceMode::Impulse);
    }
}

void BuzzSawTrigger::CreateExplosion() {
    const engine::Ref<Volume> map = VoxelCollector::MainMapVolume();
    if (!map)
        return;
    // The centre sits one voxel under the blade, and the other peers are sent that same centre.
    const engine::Vector3 center =
        General::NormalizeWorldPositionToVolume(GetTransform().Position(), map.Get()) - engine::Vector3(0, 1, 0);
    General::CollapseSphere(bombOwnerID, *map, center, explosionSize, true, false, VolumeDamageReport::None, false);
    // Takes the centre and size used for the local blast, so both must change together to keep the
    // peers' maps alike.
    NetworkDamage::Send(*map, center, explosionSize, true);
}

void BuzzSawTrigger::Describe(engine::TypeBuilder<BuzzSawTrigger>& type) {
    type.Base<engine::Component>();
    type.Field("explosionSize", &BuzzSawTrigger::explosionSize);
    type.Field("explosionForce", &BuzzSawTrigger::explosionForce);
    type.Field("brickSpawnChance", &BuzzSawTrigger::brickSpawnChance);
    type.Field("bombOwnerID", &BuzzSawTrigger::bombOwnerID);
    // Registered as a command, so the blast can be invoked by name.
    type.Command("CreateExplosion", &BuzzSawTrigger::CreateExplosion);
}

} // namespace holdvane
