#include "voxel/objects/destruction/damage_report_operations.h"

#include "engine/core/time.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

#include <algorithm>
#include <vector>

namespace holdvane {

void CarDamageReportOperation::Perform() {
    Operation::Perform();
    if (!target)
        return;
    const int victim = target->viewID.load();
    const auto car = MultiplayerInitVoxel::GetCar(victim);
    if (car && callerID >= 0 && callerID != victim) {
        car->lastDamageDealer = callerID;
        car->lastDamageTime = engine::Time::Now();
    }
    // TODO(match): show the local dealer's text for hits of 21 or more, add damageValue to the dealer's
    // "DamageDealt" and "DMScore" and heal it by its life steal; for a car still alive show the local player's
    // damage-taken text and add damageValue to its "DamageTaken".
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->OnCarHealthChange(victim, currentHP);
    if (car && currentHP < 0.01f)
        car->SetIsAlive(false);
}

void HealCarOperation::Perform() {
    Operation::Perform();
    if (!target || healAmount < 1 || !CarDamageManager::Exists())
        return;
    const std::shared_ptr<CarDamageState> state = CarDamageManager::Instance()->ShareCarByViewID(target->viewID.load());
    if (!state)
        return;
    std::vector<int> chunks;
    int restored = 0;
    CarDamageInstance entry;
    // Latest losses come back first, so a car heals from the last dent inwards.
    while (restored < healAmount && state->PopDamage(entry)) {
        const auto chunk = target->ChunkAt(entry.chunkIndex);
        if (chunk) {
            chunk->FillData();
            const auto properties = chunk->Properties();
            const std::uint8_t brick = chunk->GetBrick(entry.voxelIndex);
            const std::uint8_t solid =
                properties && properties->SetEnabled ? properties->SetEnabled(brick, true) : brick | 1;
            chunk->SetBrickClean(entry.voxelIndex, solid);
            if (std::find(chunks.begin(), chunks.end(), entry.chunkIndex) == chunks.end())
                chunks.push_back(entry.chunkIndex);
        }
        // A voxel whose chunk is gone still counts: the entry is spent and the health is owed.
        state->Heal();
        ++restored;
    }
    for (const int index : chunks)
        if (const auto chunk = target->ChunkAt(index))
            VoxelCollector::AddMeToRebuildQueue(chunk, localPlayer);
    if (restored > 0) {
        auto report = std::make_shared<CarHealingReportOperation>();
        report->SetVolume(target);
        report->viewID = target->viewID.load();
        report->carState = state;
        report->healingAmount = restored;
        report->awardHealingReceived = awardHealingReceived;
        VoxelCollector::AddMainThreadOperation(report, 0);
    }
}

void CarHealingReportOperation::Perform() {
    Operation::Perform();
    // TODO(match): when awardHealingReceived, add healingAmount to the car's "HealingRecieved" and 1 to its
    // "HealsCount"; for the local car show the healing text and play "heal"; emit the healing particles.
    if (carState && CarDamageManager::Exists())
        CarDamageManager::Instance()->OnCarHealthChange(viewID, carState->GetPercentageHealth());
}

} // namespace holdvane
