#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

#include <vector>

namespace holdvane {

class Vehicle;

/// A car's side of the match: its view id and its entry in the match's registry of cars while it exists. It readies
/// the car once the match exists (its sound, its skid marks) and switches it on when the match starts. The spawner
/// marks the car that the local player drives.
class MultiplayerCarControllerVoxel : public engine::Component {
public:
    /// Every car of the match, in the order they were made.
    static const std::vector<engine::Ref<MultiplayerCarControllerVoxel>>& AllCars() { return allCars; }

    /// Switches the car on for play: its sound is heard from now on. Before the car is ready this waits for it.
    void ActivateCar();
    bool IsCarInitialized() const { return initialized; }
    /// How far the readying has come; 122 when it is done.
    int InitState() const { return initState; }
    engine::Ref<holdvane::Vehicle> Vehicle() const;

    /// Raised once the car is ready.
    engine::Event<MultiplayerCarControllerVoxel&> CarInitialized;

    /// The car's view id; -2 while unset.
    int myID = -2;
    bool isLocalPlayerCar = false;

    static void Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine Initialize();
    void SetupSound();
    void EnableSkidmarks();

    bool initialized = false;
    bool activateWhenReady = false;
    int initState = 0;

    static inline std::vector<engine::Ref<MultiplayerCarControllerVoxel>> allCars;
};

} // namespace holdvane
