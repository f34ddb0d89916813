#include "combat/powerups/power_up.h"

#include "combat/bots/path_ai.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "match/gameplay_global_settings.h"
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
    myCooldown.Stop();
}

void PowerUp::Initialize() {
    amount = data ? data->maxCharges : 0;
    limitless = data && data->maxCharges == -1;
}

bool PowerUp::ApplyPowerUp(engine::SceneObject& target, int id) {
    car = target.GetComponent<CarVoxelCollision>();
    if (!car)
        car = target.GetComponentInParent<CarVoxelCollision>();
    if (!car)
        return false;
    viewID = id;
    rb = car->GetComponent<engine::Rigidbody>();
    StartBaseReplenish();
    return true;
}

void PowerUp::ClearPowerUp() {
    myCooldown.Stop();
    myCooldown = {};
    isOnCooldown = false;
}

bool PowerUp::UsePowerUp() {
    if (engine::Time::Scale() < tiny)
        return false;
    if (!limitless && amount <= tiny)
        return false;
    UsePowerUpCharge();
    if (data && data->useCooldown > 0)
        myCooldown = Host(Cooldown(data->useCooldown));
    return true;
}

void PowerUp::UsePowerUpCharge() {
    if (limitless || !data)
        return;
    amount -= data->useAmount * engine::Time::Scale();
    StartBaseReplenish();
}

void PowerUp::StartBaseReplenish() {
    if (limitless || !data || (baseReplenish && !baseReplenish.IsFinished()))
        return;
    if (data->replenishRate > 0 && amount < data->maxCharges)
        baseReplenish = Host(Replenish(data->replenishInterval, data->replenishRate, data->replenishDelay));
}

engine::Routine PowerUp::Replenish(float interval, float rate, float delay) {
    co_await engine::Seconds(delay);
    while (data && amount < data->maxCharges) {
        amount = std::min(amount + rate, data->maxCharges);
        co_await engine::Seconds(interval);
    }
}

engine::Routine PowerUp::Cooldown(float seconds) {
    isOnCooldown = true;
    co_await engine::Seconds(seconds);
    isOnCooldown = false;
}

engine::Routine PowerUp::Host(engine::Routine routine) {
    if (!car || !car->Object().ActiveInHierarchy())
        return {};
    return car->StartRoutine(routine);
}

void PowerUp::BroadcastPowerUp(engine::SceneObject& target, bool apply, int id) {
    // TODO(multiplayer): online, the controlling peer also sends the application to the session.
    if (apply)
        ApplyPowerUp(target, id);
    else
        ClearPowerUp();
}

void PowerUp::BroadcastPowerUpUse() {
    if (isOnCooldown || (car && !car->IsAlive()))
        return;
    // TODO(multiplayer): online, through the local player's networked player.
    UsePowerUp();
}

void PowerUp::BroadcastPowerUpUseStopped() {
    if (isOnCooldown)
        return;
    UsePowerUpStopped();
}

float PowerUp::GetFill() const {
    if (limitless)
        return 1;
    return data && data->maxCharges > 0 ? amount / data->maxCharges : 0;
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
    if (!rb || !car)
        return true;
    const auto values = car->GetComponent<GameplayValueCache>();
    const engine::Vector3 down = Direction(values ? values->Gravity : engine::Vector3(0, -20, 0));
    // TODO(progression): through the car's JumpStrength modifiers.
    const float strength = jumpStrength * car->jumpStrength;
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
            UsePowerUpCharge();
            AddBoost();
        }
        if (!car || !car->IsAlive())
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
    const float force = car && car->GetComponent<PathAI>() ? PathAI::nitroForce : 10.f;
    const float mass = rb ? rb->Mass() : 1000.f;
    return force * strength * upgrade * (mass / 1000.f) * std::max(1 - speed / maxSpeed, 0.05f);
}

void DrivetrainPowerUp::AddBoost() {
    if (!rb || !car)
        return;
    const float frame = engine::Time::Delta() * 60;
    if (frame <= tiny)
        return;
    ++boostedFrames;
    const engine::Transform& transform = car->GetTransform();
    rb->AddForce(transform.Forward() * (PushStrength(engine::Length(rb->Velocity())) * frame),
                 engine::ForceMode::Acceleration);
    const float steer = Velmoran::PlayerInput::Instance().Steer();
    if (steer != 0) {
        rb->AddTorque(engine::Vector3(0, frame * steer * 200000, 0));
        rb->AddForce(transform.Right() * (frame * steer * 200));
    }
}

void PowerUpData::Describe(engine::TypeBuilder<PowerUpData>& type) {
    type.Field("id", &PowerUpData::id);
    type.Field("baseType", &PowerUpData::baseType);
    type.Field("maxCharges", &PowerUpData::maxCharges);
    type.Field("useAmount", &PowerUpData::useAmount);
    type.Field("useCooldown", &PowerUpData::useCooldown);
    type.Field("replenishRate", &PowerUpData::replenishRate);
    type.Field("replenishInterval", &PowerUpData::replenishInterval);
    type.Field("replenishDelay", &PowerUpData::replenishDelay);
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
