#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class GarageVehicle;
class VoxelModelDividerController;
class VoxelModelDividerDataEntry;

/// One piece of a divided car: its object, which sits at the model's origin so that its home is its parent's pose.
struct VoxelModelChunk {
    engine::Ref<engine::SceneObject> gameObject;
    std::int32_t size = 0; ///< voxels
    engine::Ref<VoxelModelDividerController> parent;
    std::int32_t index = 0;
    /// Never shown.
    bool hide = false;

    static void Describe(engine::TypeBuilder<VoxelModelChunk>& type);
};

/// The root of a divided car: a car cut into pieces, of which it shows those the player holds. When the car is
/// completed the missing pieces are thrown up and fly home, and the garage car takes over once the last has landed.
class VoxelModelDividerController : public engine::Component {
public:
    /// The car's chunk entry, looked up on first use; null when the car has none.
    VoxelModelDividerDataEntry* DataEntry();

    /// Shows the pieces the player holds (`ontainedOnly`), or all; never hides one, nor shows one marked `hide`.
    void ActivateObjects(bool ontainedOnly);
    /// Throws each piece (only the missing ones with `onlyInactive`) up to 20 m aside and 8 to 48 m up.
    void Disperse(bool onlyInactive);
    /// Flies those pieces home over `resetDuration`, shows every piece and completes the car: its chunks all
    /// obtained and the car unlocked in the store. The flights are the model's own routines and end with it.
    void Collect(bool onlyInactive);
    /// One piece's flight to `home`'s pose, which it follows should home move; the piece ends as its child.
    engine::Routine ResetTransform(engine::Ref<engine::SceneObject> _object, engine::Ref<engine::Transform> _parent,
                                   float duration);

    /// Pieces still in the air.
    int FlightsRunning() const { return animCnt; }
    /// The obtained flag of a piece; false without an entry.
    bool IsObtained(int index);
    /// "5/12": the pieces held of all.
    std::string ObtainedText();

    std::vector<VoxelModelChunk> objects;
    std::string ID;
    engine::Ref<GarageVehicle> garageVehicleInstance;
    float resetDuration = 2; ///< s per flight

    static void Describe(engine::TypeBuilder<VoxelModelDividerController>& type);

private:
    void OnCreate() override;
    void FlightEnded();

    std::shared_ptr<VoxelModelDividerDataEntry> dataEntry;
    int animCnt = 0;
};

/// A volume of the garage in which a loose piece comes to rest.
class GarageChunkDisabler : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GarageChunkDisabler>& type);

private:
    /// What falls into it stops being moved by physics.
    void OnTriggerEnter(engine::Collider& other) override;
};

/// Above the garage cars of an authored scene: it makes sure each car's chunk entry exists, and offers the commands
/// that keep the divided cars in line with the marker of their garage car.
class GarageRealignHelper : public engine::Component {
public:
    void AddDividedModelsToScene();
    /// Each divided car below takes the pose of the marker beside it.
    void Reallign();
    /// Puts a marker "PositionCache" beside each divided car below, where it stands.
    void AddPositionCache();

    static void Describe(engine::TypeBuilder<GarageRealignHelper>& type);

private:
    void OnStart() override { AddDividedModelsToScene(); }
};

} // namespace holdvane
