/*
 * Gives each car the averaged gravity of the zones it is in. Zones report cars through
 * HandleCarEnter and HandleCarExit, which keep a list of zones in that car's controller. A routine
 * started by EnableProcessor goes over the registered cars once per physics step, blends their
 * zones, stores the result in the controller and applies it to the body. GetCarGravity reads that
 * stored value instead of blending again. The registry is static state shared by all zones, and
 * starting the processor afresh empties it, so cars registered earlier have to be registered
 * again.
 */
#include "level/hazards/gravity_handler.h"

#include "app/persistence/object_references.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/gravity_trigger.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>

namespace holdvane {

namespace {

engine::Vector3 WorldGravity() {
    return GameplayVisualSettings::GetGravity();
}

engine::Vector3 Down(const CarVoxelCollision& car) {
    return -car.GetTransform().Up();
}

} // namespace

// One car.

void GravityTriggerController::AddGravityTrigger(GravityTrigger& zone) {
    zone.active = true;
    triggers.emplace_back(&zone);
}

void GravityTriggerController::RemoveGravityTrigger(GravityTrigger& zone) {
    zone.active = false;
    const auto found = std::ranges::find_if(triggers, [&](const auto& held) { return held.Get() == &zone; });
    if (found != triggers.end())
        triggers.erase(found);
}

// Puts one effect copy on each of the first two chunks of the car's body, or on the car itself
// where a chunk is lacking. Needs `car` to be set, which RegisterCar does.
void GravityTriggerController::SetupCarGravityParticles() {
    const auto& config = GameplayVisualSettings::ConfigNode();
    reference = config ? config->particleReferences.GetReferenceObject("CarGravity") : nullptr;
    if (!reference || !car || !car->carBody)
        return;
    particles = {reference->GetInstanceCopy(), reference->GetInstanceCopy()};
    // Effects come as a pair or not at all, since ClearCarGravityParticles does nothing unless
    // both are present.
    if (!particles[0] || !particles[1]) {
        particles = {};
        return;
    }
    const std::vector<engine::Ref<Chunk>> chunks = car->carBody->Chunks();
    for (std::size_t j = 0; j < particles.size(); ++j) {
        engine::SceneObject& copy = *particles[j];
        engine::Transform& anchor = j < chunks.size() && chunks[j] ? chunks[j]->GetTransform() : car->GetTransform();
        copy.GetTransform().SetParent(&anchor, engine::Keep::LocalPose);
        copy.GetTransform().SetLocalPosition(engine::Vector3(0));
        copy.GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        if (const auto system = copy.GetComponent<engine::ParticleSystem>()) {
            if (const auto mesh = anchor.GetComponent<engine::MeshRenderer>()) {
                // Extents are half sizes, so (1, 0.5, 2) gives an emission box of (2, 1, 4). The
                // world position set next replaces the local zero from above and sits one unit
                // below the mesh's centre.
                system->boxSize = mesh->WorldBoundsExtents() * 2.f;
                copy.GetTransform().SetPosition(mesh->WorldBoundsCenter() - engine::Vector3(0, 1, 0));
            }
            system->looping = true;
        }
        copy.SetActive(true);
    }
}

void GravityTriggerController::ClearCarGravityParticles() {
    // Handed back once: a second exit must not store the same copies again.
    if (!reference || !particles[0] || !particles[1])
        return;
    for (auto& copy : particles) {
        copy->SetActive(false);
        reference->StoreInstanceCopy(copy);
        // Emptying the slot is what makes a second call return early.
        copy = {};
    }
}

// Plain average over the live zones: (0, -10, 0) and (0, 6, 0) give (0, -2, 0). With no zone left
// it falls back to world gravity.
engine::Vector3 GravityTriggerController::GetGravity() {
    engine::Vector3 sum{0};
    int count = 0;
    // Iterates over a copy, so a zone that changes the list from inside GetForce cannot invalidate
    // the loop.
    for (const auto& zone : std::vector(triggers))
        if (zone && car) {
            sum += zone->GetForce(*car);
            ++count;
        }
    return count > 0 ? sum / static_cast<float>(count) : WorldGravity();
}

// Averages the zones' direction vectors without normalising: (0, -1, 0) and (1, 0, 0) give (0.5,
// -0.5, 0), about 0.71 long. Without zones the car's own down direction is used, and without a car
// the last stored value.
engine::Vector3 GravityTriggerController::GetRotation() {
    engine::Vector3 sum{0};
    int count = 0;
    for (const auto& zone : std::vector(triggers))
        if (zone && car) {
            sum += zone->GetRotation(*car);
            ++count;
        }
    if (count == 0)
        return car ? Down(*car) : previousRotation;
    return sum / static_cast<float>(count);
}

// The registry.

GravityHandler::Entry* GravityHandler::Find(const CarVoxelCollision* car) {
    // A null argument must not reach the search, where it would match an entry whose car is gone.
    // The pointer returned points into `cars` and holds only until that vector changes.
    if (!car)
        return nullptr;
    const auto found = std::ranges::find_if(cars, [&](const Entry& entry) { return entry.car.Get() == car; });
    return found == cars.end() ? nullptr : &*found;
}

engine::Component* GravityHandler::Host() {
    if (!host)
        host = &VoxelCollector::Instance();
    return host.Get();
}

void GravityHandler::EnableProcessor() {
    // A running routine is kept only while its host exists; if the host is gone, everything is set
    // up again on a new one.
    if (gravityProcessor && !gravityProcessor.IsFinished() && host)
        return;
    cars.clear();
    host = {};
    engine::Component* on = Host();
    // Removing before adding keeps the handler subscribed once, however often the processor is
    // restarted.
    MultiplayerInitVoxel::OnCarUnregistered.RemoveStatic(&GravityHandler::CarUnregistered);
    MultiplayerInitVoxel::OnCarUnregistered.AddStatic(&GravityHandler::CarUnregistered);
    gravityProcessor = on->StartRoutine(GravityProcessor());
}

void GravityHandler::DisableProcessor() {
    // Refuses to stop while cars are registered, so one caller cannot switch gravity off for the
    // rest.
    if (!gravityProcessor || !cars.empty())
        return;
    MultiplayerInitVoxel::OnCarUnregistered.RemoveStatic(&GravityHandler::CarUnregistered);
    gravityProcessor.Stop();
    gravityProcessor = {};
}

void GravityHandler::Dispose() {
    // The cars go first, because DisableProcessor does nothing while any are registered.
    cars.clear();
    DisableProcessor();
    host = {};
}

std::shared_ptr<GravityTriggerController> GravityHandler::RegisterCar(CarVoxelCollision& car) {
    if (Entry* entry = Find(&car))
        return entry->controller;
    auto controller = std::make_shared<GravityTriggerController>();
    controller->car = &car;
    // Seeded so that reads before the first processor step give the car's present down direction
    // and world gravity.
    controller->previousRotation = Down(car);
    controller->previousGravity = WorldGravity();
    cars.push_back({&car, controller});
    return controller;
}

void GravityHandler::UnregisterCar(CarVoxelCollision& car) {
    // Entries whose car no longer exists are dropped in the same pass.
    std::erase_if(cars, [&](const Entry& entry) { return !entry.car || entry.car.Get() == &car; });
}

void GravityHandler::CarUnregistered(MultiplayerCarControllerVoxel& car) {
    if (const auto collision = car.GetComponent<CarVoxelCollision>())
        UnregisterCar(*collision);
}

void GravityHandler::HandleCarEnter(CarVoxelCollision& car, GravityTrigger& zone, ExitCallback onComplete) {
    const std::shared_ptr<GravityTriggerController> controller = RegisterCar(car);
    // Tested before the zone is added, as an empty list is what marks the first zone; later zones
    // reuse the same effects.
    if (controller->triggers.empty())
        controller->SetupCarGravityParticles();
    controller->AddGravityTrigger(zone);
    if (onComplete)
        (zone.*onComplete)(car);
}

void GravityHandler::HandleCarExit(CarVoxelCollision& car, GravityTrigger& zone, ExitCallback onComplete) {
    Entry* entry = Find(&car);
    if (!entry)
        return;
    // Holding a share keeps the controller alive if the callback unregisters the car; `entry`
    // could dangle by then and is not used again.
    const std::shared_ptr<GravityTriggerController> controller = entry->controller;
    controller->RemoveGravityTrigger(zone);
    // The callback runs with the zone already off the list but before the reset below, so
    // GetCarGravity still gives it the last blended value.
    if (onComplete)
        (zone.*onComplete)(car);
    if (controller->triggers.empty()) {
        controller->previousGravity = WorldGravity();
        controller->ClearCarGravityParticles();
    }
}

void GravityHandler::ExitAllControllers(GravityTrigger* zone) {
    // A null zone would match held references whose zone is gone.
    if (!zone)
        return;
    for (Entry& entry : cars) {
        auto& held = entry.controller->triggers;
        if (const auto found = std::ranges::find_if(held, [&](const auto& each) { return each.Get() == zone; });
            found != held.end())
            held.erase(found);
        // Set for every registered car, also those still in another zone; they get their blend
        // back the next time the processor handles them.
        entry.controller->previousGravity = WorldGravity();
    }
}

// Refreshes the stored direction at once instead of waiting for the next physics step.
void GravityHandler::ResetAlignmentOnCar(CarVoxelCollision& car) {
    if (Entry* entry = Find(&car))
        entry->controller->previousRotation = entry->controller->GetRotation();
}

std::shared_ptr<GravityTriggerController> GravityHandler::GetCarController(const CarVoxelCollision* car) {
    Entry* entry = Find(car);
    return entry ? entry->controller : nullptr;
}

// No car gives zero, an unregistered car world gravity, and a registered one the value last stored
// for it.
engine::Vector3 GravityHandler::GetCarGravity(const CarVoxelCollision* car) {
    if (!car)
        return engine::Vector3(0);
    const Entry* entry = Find(car);
    return entry ? entry->controller->previousGravity : WorldGravity();
}

bool GravityHandler::IsCarAffectedByGravity(const CarVoxelCollision* car) {
    const Entry* entry = Find(car);
    return entry && !entry->controller->triggers.empty();
}

engine::Routine GravityHandler::GravityProcessor() {
    while (true) {
        const engine::Vector3 world = WorldGravity();
        // The copy lets zones register or unregister cars during the pass, and its shared pointers
        // keep the controllers alive meanwhile.
        for (const Entry& entry : std::vector(cars)) {
            GravityTriggerController& controller = *entry.controller;
            std::erase_if(controller.triggers, [](const auto& zone) { return !zone; });
            if (controller.triggers.empty() || !entry.car)
                continue;
            const auto car = entry.car->GetComponent<MultiplayerCarControllerVoxel>();
            // A car being reset gets no extra force, and its stored gravity and direction stay as
            // they were.
            if (car && car->Resetting())
                continue;
            const engine::Vector3 gravity = controller.GetGravity();
            controller.previousRotation = controller.GetRotation();
            controller.previousGravity = gravity;
            if (const auto body = entry.car->GetComponent<engine::Rigidbody>())
                body->AddForce(gravity - world, engine::ForceMode::Acceleration);
        }
        co_await engine::NextPhysicsStep();
    }
}

} // namespace holdvane
