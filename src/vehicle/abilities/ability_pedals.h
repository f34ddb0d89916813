#pragma once

#include "hud/touch/pedal.h"

#include <memory>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace holdvane {

class BaseCarJump;
class BaseCarNitro;
class CarVoxelCollision;
class GameManager;
class PowerUp;

/// The local player's jump pedal: a press uses the car's jump. It follows the player's current car and shows the
/// jump's charge.
class JumpPedal : public Pedal {
public:
    static engine::Ref<JumpPedal> Instance() { return instance; }
    /// Binds the pedal to `car`, or to the local player's car; waits for the car's jump when it has none yet.
    void InitJump(engine::Ref<CarVoxelCollision> car = {});
    const std::shared_ptr<PowerUp>& Bound() const { return jump; }
    /// Lights the pedal while a boost refills the jump faster.
    void SetFire(bool on);
    bool Fire() const { return fireOn; }

    engine::Ref<engine::Image> fill;
    engine::Ref<engine::SceneObject> fire; ///< shown while lit

    static void Describe(engine::TypeBuilder<JumpPedal>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnPedalDown(bool touch) override;
    void OnPedalUp(bool touch) override;

private:
    void CarJump_JumpApplied(std::shared_ptr<PowerUp> powerUp);
    void OnNewCar();
    void Unsubscribe();

    engine::Ref<GameManager> gameManager;
    engine::Ref<CarVoxelCollision> car;
    engine::Ref<BaseCarJump> carJump;
    std::shared_ptr<PowerUp> jump;
    bool fireOn = false;
    static inline engine::Ref<JumpPedal> instance;
};

/// The local player's nitro pedal: held, it boosts the car. A car the player has just been given cannot boost for
/// its first 3 s.
class NitroPedal : public Pedal {
public:
    static engine::Ref<NitroPedal> Instance() { return instance; }
    void InitNitro(engine::Ref<CarVoxelCollision> car = {});
    const std::shared_ptr<PowerUp>& Bound() const { return nitro; }
    /// The earliest game time at which a press counts.
    float NewNitroEnabled() const { return newNitroEnabled; }
    /// Lights the pedal while a boost refills the nitro faster.
    void SetFire(bool on);
    bool Fire() const { return fireOn; }

    engine::Ref<engine::Image> nitroFill;
    engine::Ref<engine::SceneObject> fire; ///< shown while lit

    static void Describe(engine::TypeBuilder<NitroPedal>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnPedalDown(bool touch) override;
    void OnPedalUp(bool touch) override;

private:
    void CarNitro_NitroApplied(std::shared_ptr<PowerUp> powerUp);
    void OnNewCar();
    void Unsubscribe();

    engine::Ref<GameManager> gameManager;
    engine::Ref<CarVoxelCollision> car;
    engine::Ref<BaseCarNitro> carNitro;
    std::shared_ptr<PowerUp> nitro;
    float newNitroEnabled = 0;
    bool fireOn = false;
    static inline engine::Ref<NitroPedal> instance;
};

} // namespace holdvane
