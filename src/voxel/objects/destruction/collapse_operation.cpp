#include "voxel/objects/destruction/collapse_operation.h"

#include "engine/core/log.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/performance/device_performance_settings.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/objects/debris/brick_pool_container.h"
#include "voxel/objects/debris/debris_operation.h"
#include "voxel/objects/destruction/map_damage_report_operation.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/scheduling/debris_queue_pool.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

namespace holdvane {

namespace {

/// The texture coordinates of a brick from its voxel's tile, for voxels whose chunk has a material of its own.
void TileBrick(DebrisInfo& info, const engine::Vector4& uv, int lx, int lz, float s, bool entity) {
    if (entity) {
        info.uvs2 = {uv.x + uv.z * static_cast<float>(lx) * s, uv.y + uv.w * static_cast<float>(lz) * s, s, uv.w};
        return;
    }
    // The default brick's corner coordinates.
    static constexpr engine::Vector2 fallbackUVs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::span<const engine::Vector2> defaultUVs =
        MaterialManager::DefaultUVs().empty() ? std::span<const engine::Vector2>(fallbackUVs)
                                              : std::span<const engine::Vector2>(MaterialManager::DefaultUVs());
    info.uvs = MaterialManager::TakeUVArray();
    info.uvs.resize(defaultUVs.size());
    for (std::size_t k = 0; k < defaultUVs.size(); ++k)
        info.uvs[k] = {uv.x + s * (uv.z * defaultUVs[k].x + uv.z * static_cast<float>(lx)),
                       uv.y + s * (uv.w * defaultUVs[k].y + uv.w * static_cast<float>(lz))};
}

/// Names the id that the car's controller holds, when it has one: the body was set up before the id was given to it.
/// Only the main thread may look at the scene, so the worker leaves this to it.
void ReportCarWithoutID(const VolumeData& volume) {
    const auto controller = volume.owner ? volume.owner->GetComponentInParent<MultiplayerCarControllerVoxel>()
                                         : engine::Ref<MultiplayerCarControllerVoxel>();
    if (controller && controller->myID != -2)
        engine::LogError("CAR -1, should be {}", controller->myID);
    else
        engine::LogError("CAR -1 ");
}

} // namespace

void CollapseOperation::Perform() {
    destroyed = 0;
    if (!target || target->IsDead() || !positions)
        return;
    BrickPoolContainer::RecalculateChance();
    if (!disableDebris) {
        DebrisQueuePool* pool = VoxelCollector::GetDebrisQueuePool();
        debris = pool ? pool->New() : std::make_unique<std::deque<DebrisInfo>>();
        const auto parameters = DevicePerformanceSettings::debrisActiveSetting.load();
        ECSDebris = parameters && parameters->UseECS;
        spawnInterval = parameters ? parameters->GetSpawnIntervalForDistance(distance) : 3;
        diminishInterval = parameters ? parameters->diminishInterval : 0;
        diminishAmount = parameters ? parameters->diminishAmount : 0;
    }
    const float s = target->config.maxChunkSize > 0 ? 1.f / static_cast<float>(target->config.maxChunkSize) : 1.f;

    // A car body without its network id cannot be charged; its voxels still go.
    if (damageReport == VolumeDamageReport::Car && target->viewID.load() == -1)
        VoxelCollector::AddMainThreadOperation([volume = target] { ReportCarWithoutID(*volume); });
    // Every voxel knocked off a car body is a lost point of that car's health, kept so healing can put it back.
    const std::shared_ptr<CarDamageState> carState =
        damageReport == VolumeDamageReport::Car && target->viewID.load() != -1 && CarDamageManager::Exists()
            ? CarDamageManager::Instance()->ShareCarByViewID(target->viewID.load())
            : nullptr;

    int spawned = 0;
    std::array<int, 3> p{};
    while (positions->Next(p)) {
        std::shared_ptr<ChunkData> chunk;
        int chunkIndex = 0, index = 0;
        if (!target->CheckValueAndState(p[0], p[1], p[2], chunk, chunkIndex, index) || !chunk)
            continue;
        chunk->FillData();
        if (debris)
            VoxelCollector::AddMeToRebuildQueue(chunk, true);
        chunk->SetBrick(p[0] - chunk->xOffset, p[1] - chunk->yOffset, p[2] - chunk->zOffset, 0);
        if (carState)
            carState->NewDamageEntry(chunkIndex, index);

        // Remainder by an interval of 0 would trap: then only the first destroyed voxel throws a brick.
        const bool spawnsBrick = debris && (spawnInterval > 0 ? destroyed % spawnInterval == 0 : destroyed == 0) &&
                                 (ECSDebris || BrickPoolContainer::ShouldSpawnMore());
        if (spawnsBrick) {
            DebrisInfo info{p[0], p[1], p[2], chunkIndex, index, {}, engine::Vector4(0), 0};
            const auto properties = chunk->Properties();
            {
                const auto lock = chunk->Lock();
                info.mi = properties && properties->MaterialIndex ? properties->MaterialIndex(*chunk, index) : 0;
                if (properties && (info.mi != 0 || properties->ownMaterial) && properties->UVSettings)
                    TileBrick(info, properties->UVSettings(*chunk, index), p[0] % std::max(chunk->xSize, 1),
                              p[2] % std::max(chunk->zSize, 1), s, ECSDebris);
            }
            debris->push_back(std::move(info));
            ++spawned;
            if (diminishInterval > 0 && spawned % diminishInterval == 0)
                spawnInterval += diminishAmount;
        }
        ++destroyed;
    }

    if (carState)
        carState->ReportDamage(callerID, center, target, destroyed);
    if (damageReport == VolumeDamageReport::Map) {
        auto report = std::make_shared<MapDamageReportOperation>();
        report->SetVolume(target);
        report->SetID(callerID);
        report->damageValue = destroyed;
        VoxelCollector::AddMainThreadOperation(report, 0);
    }
}

void CollapseOperation::OnPerformed() {
    // The bricks are made on the main thread by a debris operation, which takes over the queue.
    if (debris && !debris->empty()) {
        auto bricks = std::make_shared<DebrisOperation>();
        bricks->SetVolume(target);
        bricks->SetID(callerID);
        bricks->ECSDebris = ECSDebris;
        bricks->forceDir = forceDir;
        bricks->debrisSize = debrisSize;
        bricks->center = center;
        bricks->QueueDebris(std::move(debris));
        VoxelCollector::AddDebrisOperation(std::move(bricks));
    }
    // A queue that caught no brick goes back to the pool for the next destruction.
    if (debris)
        if (DebrisQueuePool* pool = VoxelCollector::GetDebrisQueuePool())
            pool->Store(std::move(debris));
    debris.reset();
    VolumeOperation::OnPerformed();
}

} // namespace holdvane
