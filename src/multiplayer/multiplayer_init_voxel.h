#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

#include <functional>
#include <string_view>

namespace engine {
class Camera;
}

namespace holdvane {

class MultiplayerCarControllerVoxel;

/// The registry of a match's participants and cars, and what the voxel world asks of the match's view.
class MultiplayerInitVoxel {
public:
    /// The player camera of the match; none outside one.
    static inline engine::Ref<engine::Camera> GameplayCamera;
    /// The match is played online.
    static inline bool useMultiplayer = false;

    /// True without a player camera; otherwise true when the position lies behind the camera, left of or below the
    /// viewport by more than a tenth, right of it by more than a tenth, or farther than `maxDistance` (the top edge
    /// is not tested).
    static bool IsPositionOutsidePlayersViewport(const engine::Vector3& position, float maxDistance);
    /// From the player camera's position; 99999 without one.
    static float DistanceFromCamera(const engine::Vector3& position);
    /// Switches on the current car of every local driver and hands the local player's to the match.
    static void ActivateAllLocalCars();

    /// The name whose resolution proves that the internet is reachable.
    static constexpr std::string_view ConnectionCheckHost = "www.debian.org";

    /// True without a test while the first-run tutorial is unfinished, while the disconnected state ignores checks,
    /// when no connection is required remotely, or with the connection feature off; otherwise whether the check
    /// host resolves (on the calling thread). A failure marks the app disconnected, keeps `onReconnected` for the
    /// next return to the menu and logs the reason.
    static bool ValidateConnection(std::function<void()> onReconnected = {});
    /// The same, and a failure switches the app to the disconnected state.
    static bool ValidateConnectionWithAutoUnload(std::function<void()> onReconnected = {});

    /// Adds a car to the match's registry, once; raises `OnNewCarRegistered`.
    static void RegisterCar(MultiplayerCarControllerVoxel& car);
    /// Raises `OnCarUnregistered` while the car is still listed, then removes it.
    static void UnregisterCar(MultiplayerCarControllerVoxel& car);
    /// The registered car with that view id, or null.
    static engine::Ref<MultiplayerCarControllerVoxel> GetCar(int viewID);

    static inline engine::Event<MultiplayerCarControllerVoxel&> OnNewCarRegistered;
    static inline engine::Event<MultiplayerCarControllerVoxel&> OnCarUnregistered;
};

} // namespace holdvane
