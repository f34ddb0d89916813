#include "combat/powerups/power_up.h"

#include "combat/bots/path_ai.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/widgets/match_banners.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/gameplay_global_settings.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "progression/items/player_gameplay_properties.h"
#include "ui/input/player_input.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

constexpr float tiny = std::numeric_limits<float>::min();

engine::Vector3 Direction(const engine::Vector3& v) {
    const float length = engine::Length(v);
    return length <= 1e-5f ? engine::Vector3(0) : v / length;
}

} // namespace

// PowerUp ------------------------------------------------------------------------------------------------------

PowerUp::~PowerUp() {
    baseReplenish.Stop();
    myTimeOut.Stop();
    myCooldown.Stop();
}

void PowerUp::Initialize() {
    amount = data ? data->maxCharges : 0;
    limitless = data && data->maxCharges == -1;
}

bool PowerUp::FindCar(engine::SceneObject* on, int id) {
    if (on) {
        if (!collision)
            collision = on->GetComponent<CarVoxelCollision>();
        if (!collision)
            collision = on->GetComponentInParent<CarVoxelCollision>();
        if (!car)
            car = on->GetComponentInParent<MultiplayerCarControllerVoxel>();
    }
    if (!car)
        car = MultiplayerInitVoxel::GetCar(id);
    if (!collision && car)
        collision = collision->GetComponent<CarVoxelCollision>();
    if (collision && !rb)
        rb = collision->GetComponent<engine::Rigidbody>();
    return car || collision;
}

bool PowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!FindCar(&on, id))
        return false;
    target = on;
    viewID = id;
    Count("PowerUp");
    if (data)
        Count(data->id);
    // The HUD makes its button and icon on this event, before the time-out looks for them.
    PowerUpSync::PowerUpBroadcast(viewID, *this, true);
    ApplyTimeOut();
    StartBaseReplenish();
    isApplied = true;
    if (const auto local = MultiplayerInitVoxel::GetCurrentLocalCar(); local && local->networkingID() == viewID)
        if (const auto banner = PowerUpInfo::Instance())
            banner->ShowPowerUp(shared_from_this());
    // TODO(hud): the use button's fill and separators.
    return true;
}

void PowerUp::ClearPowerUp() {
    // Unregistering may drop the registry's hold on this object.
    const auto keep = weak_from_this().lock();
    myTimeOut.Stop();
    myTimeOut = {};
    myCooldown.Stop();
    myCooldown = {};
    isOnCooldown = false;
    PowerUpSync::PowerUpBroadcast(viewID, *this, false);
    isApplied = false;
}

void PowerUp::ApplyTimeOut() {
    if (data && data->duration > 0)
        myTimeOut = Host(TimeOut());
}

engine::Routine PowerUp::TimeOut() {
    const PlayerGameplayProperties* properties = car ? &car->GetPlayerProperties() : nullptr;
    const float length = properties ? properties->PowerUpDuration.GetModifiedValue(data->duration) : data->duration;
    float timeLeft = length;
    while (timeLeft > 0) {
        timeLeft -= engine::Time::Delta();
        co_await engine::NextFrame();
    }
    const auto keep = weak_from_this().lock();
    myTimeOut = {};
    ClearPowerUp();
}

void PowerUp::StartBaseReplenish() {
    if (limitless || !data || (baseReplenish && !baseReplenish.IsFinished()))
        return;
    if (data->replenishRate > 0 && amount < data->maxCharges)
        baseReplenish = Host(Replenish(data->replenishInterval, data->replenishRate, data->replenishDelay, 0, 0, true));
}

engine::Routine PowerUp::Replenish(float interval, float rate, float delay, float timeLimit, float amountLimit,
                                   bool stopOnMaxCharge) {
    if (timeLimit == 0)
        timeLimit = std::numeric_limits<float>::max();
    if (amountLimit == 0)
        amountLimit = std::numeric_limits<float>::max();
    co_await engine::Seconds(delay);
    const double start = engine::Time::Now();
    float total = 0;
    while ((amount < data->maxCharges || !stopOnMaxCharge) && engine::Time::Now() - start < timeLimit &&
           total < amountLimit) {
        amount = std::min(amount + rate, data->maxCharges);
        total += rate;
        co_await engine::Seconds(interval);
    }
}

void PowerUp::InstantReplenish(float value) {
    if (data)
        amount = std::min(amount + value, data->maxCharges);
}

void PowerUp::StartCooldown() {
    if (data && data->useCooldown > 0 && !(myCooldown && !myCooldown.IsFinished()) && IsLocallyControlled())
        myCooldown = Host(Cooldown());
}

engine::Routine PowerUp::Cooldown() {
    isOnCooldown = true;
    const PlayerGameplayProperties* properties = car ? &car->GetPlayerProperties() : nullptr;
    float timeLeft = properties ? properties->PowerUpCooldown.GetModifiedValue(data->useCooldown) : data->useCooldown;
    while (timeLeft > 0) {
        timeLeft -= engine::Time::Delta();
        co_await engine::NextFrame();
    }
    isOnCooldown = false;
}

engine::Routine PowerUp::Host(engine::Routine routine) {
    if (const auto registry = PowerUpSync::Existing(); registry && registry->Object().ActiveInHierarchy())
        return registry->StartRoutine(routine);
    if (collision && collision->Object().ActiveInHierarchy())
        return collision->StartRoutine(routine);
    return {};
}

void PowerUp::Count(std::string_view type, float value) {
    // Only the peer that simulates the car counts, since the count is broadcast to the others.
    if (!IsLocallyControlled())
        return;
    if (const auto ledger = CollectionsManager::Instance())
        ledger->NewCollect(viewID, engine::Vector3(0), type, value, true, false);
}

bool PowerUp::IsLocallyControlled() {
    if (isLocallyControlled)
        return true;
    if (!car)
        car = MultiplayerInitVoxel::GetCar(viewID);
    if (!car) {
        if (collision)
            return isLocallyControlled = true;
        engine::LogError("### PowerUp: Car Missing");
        return false;
    }
    if (!car->IsLocalCar())
        return false;
    return isLocallyControlled = true;
}

bool PowerUp::IsLocalPlayers() const {
    return viewID == MultiplayerInitVoxel::GetLocalCarViewID();
}

void PowerUp::BroadcastPowerUp(engine::SceneObject& on, bool apply, int id) {
    const auto keep = weak_from_this().lock();
    if (apply) {
        viewID = id;
        FindCar(&on, id);
        const int key = data && data->powerUpScope == PowerUpScope::Global ? PowerUpSync::GlobalKey : viewID;
        if (!PowerUpSync::CheckIfCanApply(key, shared_from_this()))
            return;
        ApplyPowerUp(on, id);
    } else {
        ClearPowerUp();
    }
    if (data && IsLocallyControlled() && MultiplayerInitVoxel::UseMultiplayer())
        if (NetworkPlayer::Local)
            NetworkPlayer::Local->PowerUpApply(viewID, data->id, apply);
}

void PowerUp::BroadcastPowerUpUse() {
    if (isOnCooldown)
        return;
    if (!car && !collision)
        return;
    if (car ? (!car->IsAlive() || car->empApplied) : !collision->IsAlive())
        return;
    if (!MultiplayerInitVoxel::UseMultiplayer()) {
        UsePowerUp();
        return;
    }
    if (data && IsLocallyControlled() && NetworkPlayer::Local)
        NetworkPlayer::Local->PowerUpUse(viewID, data->id, true);
}

void PowerUp::BroadcastPowerUpUseStopped() {
    if (isOnCooldown)
        return;
    if (!MultiplayerInitVoxel::UseMultiplayer()) {
        UsePowerUpStopped();
        return;
    }
    if (data && IsLocallyControlled() && NetworkPlayer::Local)
        NetworkPlayer::Local->PowerUpUse(viewID, data->id, false);
}

bool PowerUp::UsePowerUp() {
    if (engine::Time::Scale() < tiny)
        return false;
    if (!limitless && amount <= tiny)
        return false;
    if (data)
        Count(data->id + "Used");
    Count("PowerUpUsed");
    UsePowerUpCharge();
    StartCooldown();
    return true;
}

void PowerUp::UsePowerUpCharge() {
    if (limitless || !data)
        return;
    amount -= data->useAmount * engine::Time::Scale();
    StartBaseReplenish();
    if (amount <= 0 && data->removeOnDepleted && isApplied) {
        const auto keep = weak_from_this().lock();
        if (target)
            BroadcastPowerUp(*target, false, -1);
        else
            ClearPowerUp();
    }
}

float PowerUp::GetFill() const {
    if (limitless)
        return 1;
    return data && data->maxCharges > 0 ? amount / data->maxCharges : 0;
}

std::string PowerUp::GetGroup() const {
    return data ? data->GetGroup() : std::string();
}

// JumpPowerUp --------------------------------------------------------------------------------------------------

void JumpPowerUp::Initialize() {
    PowerUp::Initialize();
    const auto* record = dynamic_cast<const JumpPowerUpData*>(data.get());
    jumpStrength = (record ? record->jumpStrength : 2.f) * GameplayGlobalSettingsConfigNode::Get()->JumpMultiplier;
}

bool JumpPowerUp::ApplyPowerUp(engine::SceneObject& target, int id) {
    // TODO(presentation): the jump particle "JumpParticle2" beside the car, and the "jump" sounds.
    return PowerUp::ApplyPowerUp(target, id);
}

bool JumpPowerUp::UsePowerUp() {
    if (!PowerUp::UsePowerUp())
        return false;
    if (!rb || !collision)
        return true;
    const auto values = collision->GetComponent<GameplayValueCache>();
    const engine::Vector3 down = Direction(values ? values->Gravity : engine::Vector3(0, -20, 0));
    // TODO(progression): through the car's JumpStrength modifiers.
    const float strength = jumpStrength * collision->jumpStrength;
    rb->AddForce(-down * strength, engine::ForceMode::Acceleration);
    return true;
}

// DrivetrainPowerUp --------------------------------------------------------------------------------------------

bool DrivetrainPowerUp::UsePowerUp() {
    if (!rb) {
        engine::LogError("carRb == null on {}", static_cast<const void*>(this));
        return false;
    }
    pressed = true;
    PowerUp::UsePowerUp();
    nitroInstance.Stop();
    boostedFrames = 0;
    nitroInstance = Host(NitroRoutine());
    return true;
}

void DrivetrainPowerUp::UsePowerUpStopped() {
    pressed = false;
}

void DrivetrainPowerUp::ClearPowerUp() {
    PowerUp::ClearPowerUp();
    wasCleared = true;
    nitroInstance.Stop();
    nitroInstance = {};
}

engine::Routine DrivetrainPowerUp::NitroRoutine() {
    if (wasCleared)
        co_return;
    co_await engine::NextFrame();
    // TODO(presentation): the exhaust fumes, the trail, the nitro sounds and the camera's widening.
    while ((amount > 0 || limitless) && GameManager::Instance() &&
           GameManager::Instance()->State() < GameState::CheckingContinue) {
        if (pressed) {
            // A depleting use may clear this power-up and drop the last hold on it.
            const auto keep = weak_from_this().lock();
            UsePowerUpCharge();
            if (wasCleared)
                co_return;
            AddBoost();
        }
        if (!collision || !collision->IsAlive())
            co_return;
        co_await engine::NextFrame();
    }
}

float DrivetrainPowerUp::PushStrength(float speed) const {
    const auto* record = dynamic_cast<const DrivetrainPowerUpData*>(data.get());
    const float strength = record ? record->nitroStrength : 20.f;
    const float base = record ? record->baseUpgradeValue : 0.5f;
    // TODO(progression): the car's NitroPower modifier; a car without upgrades counts as fully upgraded.
    const float upgrade = base + (1 - base) * 1.f;
    // A bot's car pushes as hard as its driver's kind allows; a player's with 10.
    const float force = collision && collision->GetComponent<PathAI>() ? PathAI::nitroForce : 10.f;
    const float mass = rb ? rb->Mass() : 1000.f;
    return force * strength * upgrade * (mass / 1000.f) * std::max(1 - speed / maxSpeed, 0.05f);
}

void DrivetrainPowerUp::AddBoost() {
    if (!rb || !collision)
        return;
    const float frame = engine::Time::Delta() * 60;
    if (frame <= tiny)
        return;
    ++boostedFrames;
    const engine::Transform& transform = collision->GetTransform();
    rb->AddForce(transform.Forward() * (PushStrength(engine::Length(rb->Velocity())) * frame),
                 engine::ForceMode::Acceleration);
    // The player's steering turns only the player's own car.
    const float steer = IsLocalPlayers() ? Velmoran::PlayerInput::Instance().Steer() : 0.f;
    if (steer != 0) {
        rb->AddTorque(engine::Vector3(0, frame * steer * 200000, 0));
        rb->AddForce(transform.Right() * (frame * steer * 200));
    }
}

void JumpPowerUpData::Describe(engine::TypeBuilder<JumpPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("jumpStrength", &JumpPowerUpData::jumpStrength);
}

void DrivetrainPowerUpData::Describe(engine::TypeBuilder<DrivetrainPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("nitroAmount", &DrivetrainPowerUpData::nitroAmount);
    type.Field("nitroStrength", &DrivetrainPowerUpData::nitroStrength);
    type.Field("baseUpgradeValue", &DrivetrainPowerUpData::baseUpgradeValue);
}

} // namespace holdvane
