/*
 * Turns a requested hit into one queued operation whose worker clears the voxels later. Shapes
 * given a centre refuse it first when it is not finite or lies on an indestructible voxel. They
 * then fill an operation with its walk of positions, debris settings and report kind, and queue it
 * as the last step. Camera, scene and network are consulted here, because the operation carries
 * only the volume's data. Centres are in voxel units and become world positions only for the
 * visibility and distance tests.
 */
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_damage.h"
#include "presentation/performance/device_performance_settings.h"
#include "voxel/objects/destruction/collapse_operation.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

#include <cmath>

namespace holdvane {

namespace {

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A copy of the dimensions, so a walk on the worker need not go back to the volume component for
// its bounds.
CollapseEnumerators::Grid GridOf(const Volume& volume) {
    return {volume.Grid().sizeX, volume.Grid().sizeY, volume.Grid().sizeZ};
}

/// Whether a hit centred there is refused: its voxel lies in the grid and is indestructible. A centre that is not
/// finite is refused too, so that bad input from a peer never reaches a worker.
bool CentreRefused(Volume& volume, const engine::Vector3& center) {
    // Must come before the truncation below: NaN or infinity names no voxel.
    if (!Finite(center)) {
        engine::LogWarning("Destruction refused: its centre ({}, {}, {}) is not finite", center.x, center.y, center.z);
        return true;
    }
    // Truncation goes towards zero, so a centre of (-0.5, 3.9, 2) tests voxel (0, 3, 2).
    const int x = engine::ToInt(std::trunc(center.x));
    const int y = engine::ToInt(std::trunc(center.y));
    const int z = engine::ToInt(std::trunc(center.z));
    // A centre outside the grid is allowed, since a shape around it may still reach voxels inside.
    // The walk does the clipping.
    if (!volume.IsVoxelChunkInRange(x, y, z))
        return false;
    const engine::Ref<Chunk> chunk = volume.GetChunk(x, y, z, true);
    if (!chunk)
        return false;
    const std::shared_ptr<ChunkData>& data = chunk->Data();
    const auto properties = data->Properties();
    if (!properties || !properties->Indestructible)
        return false;
    // Held until the answer is computed, so that a worker writing to this chunk under the same
    // lock cannot change the voxel during the read.
    const auto lock = data->Lock();
    return properties->Indestructible(*data, data->Flatten3DIndex(x, y, z));
}

// What a caller leaves unset keeps its default: debris on, distance 0, no push direction and no
// damage report.
std::shared_ptr<CollapseOperation> NewOperation(int id, Volume& volume) {
    auto operation = std::make_shared<CollapseOperation>();
    operation->SetVolume(volume.Data());
    operation->SetID(id);
    return operation;
}

// Scales voxel units to the volume's local space before its transform applies: with a
// volumeWorldSize of 0.5, an x of 20 becomes 10.
engine::Vector3 WorldPosition(const Volume& volume, const engine::Vector3& center) {
    return volume.GetTransform().TransformPoint(center * volume.Config().volumeWorldSize);
}

} // namespace

void General::CollapseSphere(int id, Volume& volume, const engine::Vector3& center, int size,
                             bool /*collapseBelowCenter*/, bool useSmallBrick, VolumeDamageReport damageReport,
                             bool broadcast, const engine::Vector3& forceDir) {
    if (CentreRefused(volume, center))
        return;
    auto operation = NewOperation(id, volume);
    const engine::Vector3 world = WorldPosition(volume, center);
    const bool hidden = MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(world, 300);
    operation->disableDebris = hidden || !DevicePerformanceSettings::activeQualitySettings.DebrisEnabled;
    // Perform reads the distance only while debris is on, so a hidden hit skips the camera query.
    if (!operation->disableDebris)
        operation->distance = MultiplayerInitVoxel::DistanceFromCamera(world);
    const bool isMap = volume.Config().isMap;
    // A map takes half the size as its radius, at least 1: size 7 gives 3, and size 1 gives 0,
    // raised to 1. Other volumes use the size whole.
    const int radius = isMap ? std::max(1, size / 2) : size;
    // On a map only rows above int(cy - 1) go: a centre y of 10.5 gives 9, so rows from 10 up are
    // cleared. Other volumes lose the full ball.
    operation->positions = CollapseEnumerators::Sphere(center, radius, !isMap, GridOf(volume));
    operation->center = center;
    operation->debrisSize = useSmallBrick ? DebrisSize::Car : DebrisSize::World;
    operation->forceDir = forceDir;
    operation->damageReport = damageReport;
    // A refused hit has already returned, so it is not sent. The size sent is the one asked for,
    // not the halved radius.
    if (broadcast && MultiplayerInitVoxel::UseMultiplayer())
        NetworkDamage::Send(volume, center, size, true);
    // Queued last: the worker may start at once, so a field written after this would race with
    // Perform.
    VoxelCollector::AddMultithreadOperation(operation, 0);
}

void General::CollapseFixedDamage(int id, Volume& volume, const engine::Vector3& center, int damage, bool useSmallBrick,
                                  VolumeDamageReport damageReport, bool broadcast) {
    if (CentreRefused(volume, center))
        return;
    auto operation = NewOperation(id, volume);
    // The distance is left at 0 here, so Perform thins the debris as for a hit right at the
    // camera.
    operation->disableDebris =
        MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(WorldPosition(volume, center), 300);
    // This walk takes the shared volume data instead of a grid size, because it has to look for
    // solid voxels as it spreads.
    operation->positions = CollapseEnumerators::FixedDamageSphere(volume.Data(), center, damage);
    operation->center = center;
    operation->debrisSize = useSmallBrick ? DebrisSize::Car : DebrisSize::World;
    operation->damageReport = damageReport;
    if (broadcast && MultiplayerInitVoxel::UseMultiplayer())
        NetworkDamage::SendFixedDamage(volume, id, center, damage);
    VoxelCollector::AddMultithreadOperation(operation, 0);
}

namespace {

void QueueBox(int id, Volume& volume, const engine::Vector3& center, int xSize, int ySize, int zSize,
              VolumeDamageReport damageReport, bool disableDebris) {
    auto operation = NewOperation(id, volume);
    operation->disableDebris = disableDebris;
    operation->positions = CollapseEnumerators::Box(center, xSize, ySize, zSize, GridOf(volume));
    operation->center = center;
    // The brick size follows the volume's scale, as no flag reaches this point: a volumeWorldSize
    // of exactly 1 gives World bricks, any other value Car bricks.
    operation->debrisSize = volume.Config().volumeWorldSize != 1.f ? DebrisSize::Car : DebrisSize::World;
    operation->damageReport = damageReport;
    VoxelCollector::AddMultithreadOperation(operation, 0);
}

/// The inline viewport test of the boxes: without a player camera debris stays on; with one it goes off behind the
/// camera, off the left, bottom or right edge, or beyond `maxDistance`.
bool HiddenInline(const engine::Vector3& position, float maxDistance) {
    const auto& camera = MultiplayerInitVoxel::GameplayCamera;
    if (!camera)
        return false;
    const engine::Vector3 v = camera->WorldToViewportPoint(position);
    return v.z < 0 || v.x < 0 || v.y < 0 || v.x > 1 || v.z > maxDistance;
}

} // namespace

void General::CollapseBox(int id, Volume& volume, const engine::Vector3& center, int xSize, int ySize, int zSize,
                          bool /*useSmallBrick*/, VolumeDamageReport damageReport) {
    if (CentreRefused(volume, center))
        return;
    // This overload decides debris with the inline test, so without a gameplay camera its bricks
    // still appear.
    QueueBox(id, volume, center, xSize, ySize, zSize, damageReport, HiddenInline(WorldPosition(volume, center), 300));
}

void General::CollapseBox(int id, Volume& volume, const engine::Vector3& center, int xSize, int ySize, int zSize,
                          VolumeDamageReport damageReport) {
    if (CentreRefused(volume, center))
        return;
    QueueBox(id, volume, center, xSize, ySize, zSize, damageReport,
             MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(WorldPosition(volume, center), 300));
}

void General::CollapseRotatedBox(int id, Volume& volume, const engine::Vector3& center, const engine::Vector3& size,
                                 const engine::Quaternion& rotation, bool useSmallBrick,
                                 VolumeDamageReport damageReport) {
    if (CentreRefused(volume, center))
        return;
    auto operation = NewOperation(id, volume);
    // Debris stops at a depth of 200 here, nearer than the 300 used for the other shapes.
    operation->disableDebris = HiddenInline(WorldPosition(volume, center), 200);
    // The walk may give a voxel twice. By the second visit it is no longer solid, so Perform skips
    // it and the destroyed count stays right.
    operation->positions = CollapseEnumerators::RotatedBox(center, size, rotation, GridOf(volume));
    operation->center = center;
    operation->debrisSize = useSmallBrick ? DebrisSize::Car : DebrisSize::World;
    operation->damageReport = damageReport;
    VoxelCollector::AddMultithreadOperation(operation, 0);
}

// There is no hit centre to refuse. Indestructible voxels are still passed over one by one when
// the operation runs.
bool General::CollapseEntireVolume(int id, Volume& volume, const engine::Vector3& velocity,
                                   VolumeDamageReport damageReport) {
    auto operation = NewOperation(id, volume);
    operation->disableDebris =
        MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(volume.GetTransform().Position(), 300);
    const VolumeConfig& config = volume.Config();
    // The walk covers the full configured box, empty voxels included: 4 by 3 by 2 gives 24
    // positions, of which only the solid ones count as destroyed.
    operation->positions = CollapseEnumerators::BoxTopToBottom(config.xSize, config.ySize, config.zSize);
    operation->center = volume.GetBounds().center;
    operation->debrisSize = DebrisSize::World;
    operation->forceDir = velocity;
    operation->damageReport = damageReport;
    VoxelCollector::AddMultithreadOperation(operation, 0);
    // True means the work is queued; the voxels are still there until the worker has run.
    return true;
}

} // namespace holdvane
