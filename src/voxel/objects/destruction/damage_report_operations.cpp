#include "voxel/objects/destruction/damage_report_operations.h"

#include "app/persistence/object_references.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "match/collections_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/live/features.h"
#include "vehicle/damage/car_damage.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

#include <algorithm>
#include <vector>

namespace holdvane {

namespace {

constexpr int MinimumDealtText = 21; ///< voxels: smaller hits show no number
constexpr engine::Color DamageDealtColour{1, 0.92156863f, 0.015686275f, 1};
constexpr engine::Color DamageTakenColour{1, 0, 0, 1};

/// The damage a car dealt to another counts for it, and its life steal heals it by a share of that damage. Online,
/// every peer knocks the same voxels off its own copy of the car and reports the hit, so each peer counts it for
/// itself and sends nothing on: a count sent on would come again from every other peer.
void CountForDealer(int dealer, int damageValue) {
    if (const auto ledger = CollectionsManager::Instance()) {
        ledger->NewCollect(dealer, engine::Vector3(0), "DamageDealt", static_cast<float>(damageValue), false, false);
        ledger->NewCollect(dealer, engine::Vector3(0), "DMScore", static_cast<float>(damageValue), false, false);
    }
    const PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(dealer);
    const float share = properties ? properties->LifeSteal.GetModifiedValue() / 100.f : 0.f;
    if (share > 0 && CarDamageManager::Exists())
        if (const int amount = static_cast<int>(share * static_cast<float>(damageValue)); amount > 0)
            CarDamageManager::Instance()->HealCar(dealer, amount, false, true);
}

} // namespace

void CarDamageReportOperation::Perform() {
    Operation::Perform();
    if (!target)
        return;
    const int victim = target->viewID.load();
    const auto car = MultiplayerInitVoxel::GetCar(victim);
    const auto localCar = MultiplayerInitVoxel::GetCurrentLocalCar();
    const int me = localCar ? localCar->networkingID() : -1;
    // The numbers rise from the hit itself: its voxel position turned into the body volume's world space.
    engine::Vector2 where = ScreenPosition::ScreenCenter();
    if (const engine::Ref<Volume> body = target->owner) {
        const engine::Transform& transform = body->GetTransform();
        where = ScreenPosition::WorldPositionToScreen(
            transform.Position() + transform.Rotation() * (position * target->config.volumeWorldSize));
    } else if (car) {
        where = ScreenPosition::WorldPositionToScreen(car->GetTransform().Position());
    }
    const auto ledger = CollectionsManager::Instance();
    if (car && callerID >= 0 && callerID != victim) {
        car->lastDamageDealer = callerID;
        car->lastDamageTime = engine::Time::Now();
        if (car->IsAlive()) {
            if (me == callerID && damageValue >= MinimumDealtText)
                GameplayTextManager::Showtext(damageValue, GameplayTextManager::Type::DamageDealerText, where,
                                              [](GameplayText& text) { text.SetColor(DamageDealtColour); });
            if (MultiplayerInitVoxel::GetCar(callerID))
                CountForDealer(callerID, damageValue);
        }
    }
    // A killing hit ends the car before anyone hears of its health, so that they hear of a wreck.
    if (car && car->IsAlive() && currentHP < 0.01f)
        car->SetIsAlive(false);
    if (car && car->IsAlive()) {
        if (me == victim)
            GameplayTextManager::Showtext(-damageValue, GameplayTextManager::Type::DamageTakenText, where,
                                          [](GameplayText& text) { text.SetColor(DamageTakenColour); });
        if (ledger)
            ledger->NewCollect(victim, engine::Vector3(0), "DamageTaken", static_cast<float>(damageValue), false,
                               false);
    }
    if (CarDamageManager::Exists())
        CarDamageManager::Instance()->OnCarHealthChange(victim, currentHP);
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
    // Every peer heals its own copy of the car and reports it, so the counts stay with this peer: sent on, each
    // peer's count would come again from every other.
    if (awardHealingReceived)
        if (const auto ledger = CollectionsManager::Instance()) {
            const auto car = MultiplayerInitVoxel::GetCar(viewID);
            const engine::Vector3 at = car ? car->GetTransform().Position() : engine::Vector3(0);
            ledger->NewCollect(viewID, at, "HealingRecieved", static_cast<float>(healingAmount), false, false);
            ledger->NewCollect(viewID, at, "HealsCount", 1, false, false);
        }
    if (carState && CarDamageManager::Exists())
        CarDamageManager::Instance()->OnCarHealthChange(viewID, carState->GetPercentageHealth());
    ShowHealing();
}

void CarHealingReportOperation::ShowHealing() const {
    const auto localCar = MultiplayerInitVoxel::GetCurrentLocalCar();
    if (localCar && localCar->networkingID() == viewID) {
        GameplayTextManager::Showtext(healingAmount, GameplayTextManager::Type::Healing,
                                      ScreenPosition::ScreenCenterWithAspect());
        if (Velmoran::Core::Audio)
            Velmoran::Core::Audio->Play("heal");
    }
    const auto& visuals = GameplayVisualSettings::ConfigNode();
    if (!visuals || visuals->HealingParticle.empty() || Features::State(Features::MinimalUIID))
        return;
    const auto car = MultiplayerInitVoxel::GetCar(viewID);
    SceneObjectReference* reference = visuals->particleReferences.GetReferenceObject(visuals->HealingParticle);
    if (!car || !reference)
        return;
    const engine::Ref<engine::SceneObject> particle = reference->GetInstanceCopy();
    if (!particle)
        return;
    engine::Transform& transform = particle->GetTransform();
    transform.SetParent(&car->GetTransform(), engine::Keep::LocalPose);
    transform.SetLocalPosition(engine::Vector3(0));
    transform.SetLocalRotation(engine::FromEuler(270, 0, 0));
    particle->SetActive(true);
    // A big heal shows more sparkles, within what one burst can carry.
    const int count = std::max(1, std::min(healingAmount / 10, 100));
    for (const auto& system : particle->GetComponentsInChildren<engine::ParticleSystem>())
        system->Emit(count);
}

} // namespace holdvane
