#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Component;
class SceneObject;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;
class GravityTrigger;
class MultiplayerCarControllerVoxel;
class SceneObjectReference;

/// One car's place in the gravity registry: the zones it is in and the gravity they give it.
class GravityTriggerController {
public:
    /// Marks the zone held and appends it; a zone entered twice counts twice.
    void AddGravityTrigger(GravityTrigger& zone);
    /// Lets go of the zone's first entry.
    void RemoveGravityTrigger(GravityTrigger& zone);
    /// Shows the "CarGravity" effect on the car's body, when the visuals configuration has one.
    void SetupCarGravityParticles();
    /// Hands the effect's copies back for reuse, once, and forgets them.
    void ClearCarGravityParticles();
    /// The mean of the zones' forces on the car.
    engine::Vector3 GetGravity();
    /// The mean of the zones' orientation vectors; the car's downward direction when it is in none.
    engine::Vector3 GetRotation();

    /// In order of entry.
    std::vector<engine::Ref<GravityTrigger>> triggers;
    engine::Ref<CarVoxelCollision> car;
    std::array<engine::Ref<engine::SceneObject>, 2> particles;
    SceneObjectReference* reference = nullptr;
    engine::Vector3 previousRotation{0, -1, 0};
    /// The world's gravity whenever the car is in no zone.
    engine::Vector3 previousGravity{0, -20, 0};
};

/// Turns gravity zones into forces on cars. Once per physics step each car in zones is given, as an acceleration, the
/// difference between its zones' mean force and the world's gravity, so that it falls along that mean instead. The
/// routines run on the voxel collector's object.
class GravityHandler {
public:
    using ExitCallback = void (GravityTrigger::*)(CarVoxelCollision&);

    /// Starts the processor with an empty registry, unless it runs.
    static void EnableProcessor();
    /// Stops it once no car is registered.
    static void DisableProcessor();
    /// At the end of a match: forgets every car and stops.
    static void Dispose();
    static std::shared_ptr<GravityTriggerController> RegisterCar(CarVoxelCollision& car);
    static void UnregisterCar(CarVoxelCollision& car);
    static void HandleCarEnter(CarVoxelCollision& car, GravityTrigger& zone, ExitCallback onComplete);
    /// Nothing for a car the registry does not know, and `onComplete` is then not called.
    static void HandleCarExit(CarVoxelCollision& car, GravityTrigger& zone, ExitCallback onComplete);
    /// Takes a zone that goes away out of every car's list; every car's gravity falls back to the world's.
    static void ExitAllControllers(GravityTrigger* zone);
    static void ResetAlignmentOnCar(CarVoxelCollision& car);
    static std::shared_ptr<GravityTriggerController> GetCarController(const CarVoxelCollision* car);
    /// Zero for no car; the world's gravity for a car the registry does not know.
    static engine::Vector3 GetCarGravity(const CarVoxelCollision* car);
    static bool IsCarAffectedByGravity(const CarVoxelCollision* car);
    static bool ProcessorRunning() { return static_cast<bool>(gravityProcessor); }
    /// Where the zones' routines run; null when there is no voxel collector.
    static engine::Component* Host();

private:
    struct Entry {
        engine::Ref<CarVoxelCollision> car;
        std::shared_ptr<GravityTriggerController> controller;
    };
    static engine::Routine GravityProcessor();
    static void CarUnregistered(MultiplayerCarControllerVoxel& car);
    static Entry* Find(const CarVoxelCollision* car);

    static inline engine::Routine gravityProcessor;
    static inline engine::Ref<engine::Component> host;
    static inline std::vector<Entry> cars;
};

} // namespace holdvane
