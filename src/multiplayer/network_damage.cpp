/*
 * Carries voxel destruction between peers in both directions. Values that arrive are tested and
 * bounded before General's collapse functions get them. Destruction done on this device is
 * addressed by what the volume belongs to: the main map, a pooled prop found through its spawn
 * manager's ID and its index, or a car through its NetworkCar. No state is kept here; the local
 * NetworkPlayer sends the ball calls for the map and the props, and its handlers on the receiving
 * peers lead back into CollapseSphere.
 */
#include "multiplayer/network_damage.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/networking.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

bool NetworkDamage::Finite(const engine::Vector3& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

bool NetworkDamage::Finite(const engine::Quaternion& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
}

// The bound is inclusive: 64 passes, 65 is logged and refused.
bool NetworkDamage::PlausibleSize(int size) {
    if (size <= MaxSphereSize)
        return true;
    engine::LogError("A peer's damage of size {}, beyond the game's largest of {}, was ignored", size, MaxSphereSize);
    return false;
}

// True means that the collapse was run, not that a voxel fell: a ball in empty space returns true
// as well.
bool NetworkDamage::CollapseSphere(Volume& volume, const engine::Vector3& center, int size, bool collapseBelowCenter,
                                   int dealer, const engine::Vector3& forceDir) {
    if (!Finite(center) || !Finite(forceDir)) {
        engine::LogWarning("A peer's damage with a centre or force that is not finite was dropped");
        return false;
    }
    // A slow bump has size 0 and still takes a voxel out of the map where it happened, so a small size is repeated
    // as it stands: the same call then destroys the same voxels here.
    if (!PlausibleSize(size))
        return false;
    // No damage report is asked for here, whereas the turned box below reports as car damage.
    General::CollapseSphere(dealer, volume, center, size, collapseBelowCenter, false, VolumeDamageReport::None, false,
                            forceDir);
    return true;
}

bool NetworkDamage::CollapseRotatedBox(Volume& volume, const engine::Vector3& center, const engine::Vector3& size,
                                       const engine::Quaternion& rotation, int dealer) {
    // This has to come before the clamping further down, which cannot turn a NaN into a usable
    // size.
    if (!Finite(center) || !Finite(size) || !Finite(rotation)) {
        engine::LogWarning("A peer's box damage with values that are not finite was dropped");
        return false;
    }
    // No box reaches further than the grid, so larger sizes are cut there before they become whole numbers.
    const auto& grid = volume.Grid();
    // The box is turned against the grid, so each half size is cut to the grid's longest side, not
    // to the side of the same letter. In a grid of 40 x 20 x 90, a size of (500, 10, -3) becomes
    // (90, 10, 0).
    const float reach = static_cast<float>(std::max({grid.sizeX, grid.sizeY, grid.sizeZ}));
    const engine::Vector3 cut(std::clamp(size.x, 0.f, reach), std::clamp(size.y, 0.f, reach),
                              std::clamp(size.z, 0.f, reach));
    General::CollapseRotatedBox(dealer, volume, center, cut, rotation, true, VolumeDamageReport::Car);
    return true;
}

namespace {

// A plain cast would wrap: 40000 would travel as -25536. Clamped, it travels as 32767, and a
// negative size as 0.
std::int16_t WireSize(int size) {
    return static_cast<std::int16_t>(std::clamp(size, 0, static_cast<int>(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

void NetworkDamage::Send(Volume& volume, const engine::Vector3& center, int size, bool collapseBelowCenter) {
    // The damage calls on NetworkPlayer accept the state authority as their sender, so nothing is
    // sent until the local player is spawned and held here.
    const engine::Ref<NetworkPlayer> local = NetworkPlayer::Local;
    if (!local || !local->IsSpawned() || !local->HasStateAuthority())
        return;
    if (VoxelCollector::MainMapVolume().Get() == &volume) {
        if (collapseBelowCenter)
            local->RpcMapDamageBC(center, WireSize(size));
        else
            local->RpcMapDamage(center, WireSize(size));
        return;
    }
    const engine::Ref<PoolObject> prop = volume.GetComponentInParent<PoolObject>(engine::Inactive::Include);
    if (!prop || !prop->GetPoolContainer())
        return;
    // The receiver finds the prop by this ID and index, so a prop whose manager has an empty ID
    // cannot be named and is not sent.
    const engine::Ref<SpawnManager> manager = prop->GetPoolContainer()->GetComponent<SpawnManager>();
    if (manager && !manager->ID.empty())
        local->RpcPropDamage(center, WireSize(size), manager->ID, prop->ObjectIndex());
}

void NetworkDamage::SendFixedDamage(Volume& volume, int dealer, const engine::Vector3& center, int damage) {
    if (VoxelCollector::MainMapVolume().Get() == &volume) {
        Networking::SendMessage(NetworkTargets::Others, MultiplayerMessages::MapDamageNotCausedByPlayer, dealer, center,
                                damage);
        return;
    }
    const engine::Ref<PoolObject> prop = volume.GetComponentInParent<PoolObject>(engine::Inactive::Include);
    if (!prop || !prop->GetPoolContainer())
        return;
    const engine::Ref<SpawnManager> manager = prop->GetPoolContainer()->GetComponent<SpawnManager>();
    if (!manager)
        return;
    // Index and damage share one vector: prop 7 with damage 20 goes as (7, 20, 0).
    const engine::Vector3 which(static_cast<float>(prop->ObjectIndex()), static_cast<float>(damage), 0.f);
    Networking::SendMessage(NetworkTargets::Others, MultiplayerMessages::PropDamage, which, center, manager->ID);
}

void NetworkDamage::DamageCar(CarVoxelCollision& car, int dealer, const engine::Vector3& position, int size,
                              const engine::Vector3& forceDir) {
    // The two calls below take size and dealer in a different order, and both are whole numbers,
    // so a swap would still compile.
    const engine::Ref<NetworkCar> networked = car.GetComponentInParent<NetworkCar>(engine::Inactive::Include);
    if (networked && networked->IsSpawned())
        networked->ApplyDamageToCar(position, size, dealer, forceDir);
    else
        car.ApplyDamageToCar(dealer, position, size, forceDir);
}

} // namespace holdvane
