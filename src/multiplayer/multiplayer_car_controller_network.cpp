#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "hud/panels/car_gui_panel.h"
#include "level/hazards/gravity_handler.h"
#include "match/collections_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/network_transform_sync.h"
#include "multiplayer/player_entity.h"
#include "multiplayer/player_reset_modifications.h"
#include "presentation/visuals/particle_effect.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/visuals/wheel_rotation.h"

#include <algorithm>

// The car's side of the session: who simulates it, how a copy follows the simulating peer's resets, and the three
// per-car mechanics that cross peers (race progress, EMP and pushes between cars of different peers).

namespace holdvane {

namespace {

/// The share of a collision's impulse that is sent to the car that was hit.
constexpr float impactShare = 0.5f;
/// Impacts below 10 N s are not sent.
constexpr float sqrCollisionForceLimit = 100;
/// A car at this squared speed (m²/s²) or faster takes no pushes from other peers.
constexpr float receiverSqrSpeedLimit = 8;
/// s of session time between two pushes from the same car.
constexpr double impactCooldown = 0.4;

void Collect(int viewID, std::string_view type) {
    if (const auto collections = CollectionsManager::Instance())
        collections->NewCollect(viewID, engine::Vector3(0), type, 1, true, false);
}

} // namespace

bool MultiplayerCarControllerVoxel::IsLocalCar() const {
    return !networkCar || networkCar->IsLocal();
}

engine::Ref<NetworkPlayer> MultiplayerCarControllerVoxel::Player() const {
    return networkCar ? networkCar->Player() : engine::Ref<NetworkPlayer>();
}

void MultiplayerCarControllerVoxel::GainControll() {
    engine::LogError("Gained Control: {} / {}", vehicleType, myID);
    GainedControl.Raise(*this);
    if (const auto collision = GetComponent<CarVoxelCollision>())
        GravityHandler::RegisterCar(*collision);
    if (entity)
        entity->entityType = EntityType::LocalBot;
    if (const auto values = GetComponent<GameplayValueCache>())
        values->IsLocal = true;
    // Its wheels are simulated here from now on, no longer only turned after the body.
    if (const auto rotation = GetComponent<WheelRotation>()) {
        rotation->SetEnabled(false);
        rotation->EnableWheelsControl();
    }
    if (!IsCurrentCar())
        return;
    ActivateCar();
    if (const auto body = GetComponent<engine::Rigidbody>())
        body->SetKinematic(false);
    EnablePlayerControl(true);
}

void MultiplayerCarControllerVoxel::NetworkingCarReset(bool start) {
    PlayerResetModifications* modifications = GetModifications();
    if (start) {
        Object().SetActive(false);
        if (modifications) {
            modifications->SetColliders(false);
            modifications->OnResetStart();
        }
        return;
    }
    if (modifications) {
        modifications->OnResetEnd();
        modifications->SetColliders(true);
    }
    Object().SetActive(true);
}

void MultiplayerCarControllerVoxel::NetworkingCarMoved(const engine::Vector3& position,
                                                       const engine::Quaternion& rotation) {
    if (const auto body = GetComponent<engine::Rigidbody>()) {
        const bool detect = body->DetectCollisions();
        body->SetDetectCollisions(false);
        body->SetPosition(position);
        body->SetRotation(rotation);
        body->SetDetectCollisions(detect);
    } else {
        GetTransform().SetPose(position, rotation);
    }
    if (const auto values = GetComponent<GameplayValueCache>())
        values->CacheLastPosition();
    // The followed pose has left the car's hierarchy when the car went live; it jumps too, or it would pull the
    // body back along the way that the poses in flight still describe.
    if (const auto follower = networkCar ? networkCar->SyncFollower() : engine::Ref<NetworkTransformSync>())
        follower->Teleport(position, rotation);
}

// --- Race progress
// ----------------------------------------------------------------------------------------------------

void MultiplayerCarControllerVoxel::WaypointReached() {
    // Only the peer that drives a car counts its gates: the others see its copy touch them a little late and learn
    // its progress from its networked player; counting there too would send every gate's collection twice.
    const engine::Ref<NetworkPlayer> p = Player();
    if (!p || !IsLocalCar())
        return;
    p->currentWaypoint = p->currentWaypoint + 1;
    Collect(myID, "WaypointsVisited");
    if (p->currentWaypoint == p->totalWaypoints) {
        p->currentLap = p->currentLap + 1;
        Collect(myID, "LapsFinished");
        OnLapFinished.Raise();
        if (p->currentLap == p->totalLaps && p->totalLaps != 0) {
            // The room's clock at the line, so that the other peers can place the finish when the flag reaches them.
            if (const engine::Session* session = p->GetSession())
                p->RaceCompletedTime = static_cast<float>(session->SimulationTime());
            p->raceFinished = true;
            if (GameRules::GetGameModeType() == GameModeType::Race) {
                p->isFinished = true;
                DisablePlayerControl();
            }
            WaypointVisited.Raise();
            Collect(myID, "RaceFinished");
            if (GameplayMonitor::Exists())
                GameplayMonitor::Instance()->OnPlayerRaceFinished(entityID);
            return;
        }
        p->currentWaypoint = 0;
    }
    WaypointVisited.Raise();
}

// --- EMP ------------------------------------------------------------------------------------------------------------

void MultiplayerCarControllerVoxel::ApplyEMP(float duration, const std::string& particle) {
    const float now = engine::Time::Now();
    if (empApplied && now + duration < empReleaseTime)
        return;
    if (CarGUIPanelManager::Exists())
        if (const auto panel = CarGUIPanelManager::Instance()->GetPanelByOwnerID(entityID))
            panel->ApplyEMP(duration);
    const float resistance = playerProperties->EMPResistance.GetModifiedValue() / 100.f;
    const float effective = resistance < 0 ? duration : duration * (1 - std::min(resistance, 1.f));
    if (!(effective > 0))
        return;
    // The spark on the car lasts exactly as long as the stun it shows.
    if (!particle.empty())
        ParticleEffect::PlayFor(particle, effective, GetTransform().Position(), GetTransform().Rotation(),
                                GetTransform());
    empApplied = true;
    empReleaseTime = now + effective;
    // A longer stun that arrives meanwhile moves the release; the release only lifts a stun that has run out.
    CancelCalls("ReleaseEMP");
    CallAfter(
        effective,
        [this] {
            if (engine::Time::Now() + 1e-3f >= empReleaseTime)
                empApplied = false;
        },
        "ReleaseEMP");
}

// --- Impacts between peers ------------------------------------------------------------------------------------------

void MultiplayerCarControllerVoxel::OnCollisionEnter(const engine::Collision& collision) {
    if (!MultiplayerInitVoxel::UseMultiplayer() || !IsLocalCar() || !collision.rigidbody)
        return;
    const engine::Vector3 point = collision.point;
    engine::Vector3 force = collision.impulse * impactShare;
    if (engine::Dot(force, force) < sqrCollisionForceLimit)
        return;
    const auto other = collision.rigidbody->GetComponent<MultiplayerCarControllerVoxel>();
    if (!other || other->IsLocalCar() || !other->networkCar)
        return;
    const engine::Vector3 towardOther = other->GetTransform().Position() - GetTransform().Position();
    if (engine::Dot(force, towardOther) < 0)
        force = -force;
    other->networkCar->SendCollision(force, point, myID);
}

void MultiplayerCarControllerVoxel::OnNetworkCollision(const engine::Vector3& force, const engine::Vector3& position,
                                                       int senderId) {
    const engine::Session* session = networkCar ? networkCar->GetSession() : nullptr;
    const double now = session ? session->SimulationTime() : engine::Time::PreciseNow();
    auto entry = std::find_if(collisionTimes.begin(), collisionTimes.end(),
                              [senderId](const auto& listed) { return listed.first == senderId; });
    const double until = entry == collisionTimes.end() ? 0 : entry->second;
    const auto body = GetComponent<engine::Rigidbody>();
    if (!body || !(now > until))
        return;
    const engine::Vector3 velocity = body->Velocity();
    if (!(engine::Dot(velocity, velocity) < receiverSqrSpeedLimit))
        return;
    if (entry == collisionTimes.end())
        collisionTimes.emplace_back(senderId, now + impactCooldown);
    else
        entry->second = now + impactCooldown;
    body->AddForceAtPosition(force, position, engine::ForceMode::Impulse);
}

} // namespace holdvane
