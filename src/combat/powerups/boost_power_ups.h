#pragma once

#include "combat/powerups/power_up.h"
#include "engine/core/ref.h"

#include <array>
#include <memory>
#include <string>

namespace engine {
class PhysicsMaterial;
}

namespace holdvane {

class BaseCarJump;
class BaseCarNitro;

/// The short burst of dust under a jumping car and the jump sound, whose pitch climbs on quick repeats. Shared by
/// the car's jump and the bounce.
class JumpEffect {
public:
    JumpEffect();
    ~JumpEffect();
    JumpEffect(const JumpEffect&) = delete;
    JumpEffect& operator=(const JumpEffect&) = delete;

    /// Puts the particle beside the car.
    void Attach(engine::SceneObject& car);
    /// One burst: 0.2 s of emission and 0.5 s of fading, following `car`; the sound for the local player's car.
    void Play(PowerUp& host, engine::Ref<CarVoxelCollision> car, engine::Vector3 gravity, bool localPlayers);
    void Stop();

    engine::Ref<engine::SceneObject> particle;
    std::array<std::shared_ptr<Velmoran::Audio::ICoreAudioSource>, 4> jumpSound;
    float defaultEmission = 0, defaultPitch = 1, currentPitch = 1;
    float lastJumpTime = -1e9f;
    int lastSoundIndex = 0;

private:
    engine::Routine Burst(engine::Ref<CarVoxelCollision> car);

    SceneObjectReference* reference = nullptr;
    engine::Routine instance;
};

struct NitroBoostPowerUpData : PowerUpData {
    float _replenishAmount = 0.5f; ///< charges per refill step of the nitro
    static void Describe(engine::TypeBuilder<NitroBoostPowerUpData>& type);
};
struct JumpBoostPowerUpData : PowerUpData {
    float _replenishAmount = 0.5f; ///< s between refill steps of the jump
    static void Describe(engine::TypeBuilder<JumpBoostPowerUpData>& type);
};
struct BouncingPowerUpData : PowerUpData {
    float bounceInterval = 5; ///< s
    float bounceStrength = 2; ///< m/s² for one physics step
    static void Describe(engine::TypeBuilder<BouncingPowerUpData>& type);
};
struct PhysicMaterialPowerUpData : PowerUpData {
    std::string reference; ///< resource path of the physics material whose bounce and friction it lends
    static void Describe(engine::TypeBuilder<PhysicMaterialPowerUpData>& type);
};

/// A pickup that refills the car's nitro faster for a while: an extra refill on the car's nitro, started when the
/// car has its nitro; until then it is held but neither shown nor timed. Only the peer that drives the car runs it.
class NitroBoostPowerUp : public PowerUp {
public:
    ~NitroBoostPowerUp() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    /// Starts the refill on the car's own nitro, and only then counts as applied.
    void Continue(std::shared_ptr<PowerUp> nitro);
    engine::Ref<BaseCarNitro> carNitro;
    engine::Ref<engine::SceneObject> pendingTarget;
    engine::Tracked subscriber;
    engine::Routine replenishInstance;
    std::weak_ptr<PowerUp> boosted;
    bool waiting = false;
};

/// The jump's counterpart of the nitro boost: refills the car's jump faster for a while.
class JumpBoostPowerUp : public PowerUp {
public:
    ~JumpBoostPowerUp() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    /// Starts the refill on the car's own jump, and only then counts as applied.
    void Continue(std::shared_ptr<PowerUp> jump);
    engine::Ref<BaseCarJump> carJump;
    engine::Ref<engine::SceneObject> pendingTarget;
    engine::Tracked subscriber;
    engine::Routine replenishInstance;
    std::weak_ptr<PowerUp> boosted;
    bool waiting = false;
};

/// The car jumps by itself every few seconds while it is held, after 3 quiet seconds; spends no charges.
class BouncingPowerUp : public PowerUp {
public:
    ~BouncingPowerUp() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

    int bounces = 0; ///< since it was applied

private:
    engine::Routine Bounce();
    JumpEffect effect;
    engine::Routine bounceInstance;
};

/// Lends the game's default physics material the bounce and friction of another material while it is held; the
/// clear sets the configured values back, whatever they were before.
class PhysicMaterialPowerUp : public PowerUp {
public:
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;

private:
    std::shared_ptr<engine::PhysicsMaterial> targetMaterial, defaultMat;
};

} // namespace holdvane
