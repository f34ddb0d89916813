#pragma once

#include "hud/touch/pedal.h"

#include <memory>
#include <optional>
#include <vector>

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

/// What the jump and nitro pedals share: each follows the local player's current car, binds to one of the car's own
/// power-ups once the car has taken it (`Ability` is the car's component that takes it), uses it while held and
/// shows its charge in `fill`.
template <class Ability>
class AbilityPedal : public Pedal {
public:
    const std::shared_ptr<PowerUp>& Bound() const { return bound; }
    /// Lights the pedal while a boost refills the power-up faster.
    void SetFire(bool on);
    bool Fire() const { return fireOn; }
    /// Lights every pedal of this kind: the keys' hidden one and the touch layout's button alike.
    static void SetFireOnAll(bool on);

    engine::Ref<engine::Image> fill;
    engine::Ref<engine::SceneObject> fire; ///< shown while lit
    /// The mark copied for each boundary between charges on the fill ring, and where the copies go.
    engine::Ref<engine::SceneObject> separatorPrefab, separatorParent;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnPedalDown(bool touch) override;
    void OnPedalUp(bool touch) override;

    /// Binds the pedal to `target`, or to the local player's car; waits for the car's power-up when it has none yet.
    void Bind(engine::Ref<CarVoxelCollision> target);
    /// The car has taken its power-up.
    virtual void Applied(std::shared_ptr<PowerUp> powerUp);
    /// The player was given another car.
    virtual void OnNewCar();
    /// False while a press does not count.
    virtual bool Ready() const { return true; }
    /// Marks the charges of `powerUp` on the ring, once per local car: one per whole charge, or with `spacing` one
    /// every that much of the amount. A charge of a half or less shows none.
    void RebuildSeparators(const PowerUp& powerUp, std::optional<float> spacing);

    engine::Ref<CarVoxelCollision> car;
    engine::Ref<Ability> ability;
    std::shared_ptr<PowerUp> bound;

private:
    void Unsubscribe();

    engine::Ref<GameManager> gameManager;
    bool fireOn = false;
    static inline std::vector<engine::Ref<AbilityPedal>> all;
    std::vector<engine::Ref<engine::SceneObject>> separators;
    /// The car the marks were made for.
    engine::Ref<CarVoxelCollision> separatorsCar;
};

/// The local player's jump pedal: a press uses the car's jump.
class JumpPedal : public AbilityPedal<BaseCarJump> {
public:
    static engine::Ref<JumpPedal> Instance() { return instance; }
    /// Binds the pedal to `car`, or to the local player's car.
    void InitJump(engine::Ref<CarVoxelCollision> target = {}) { Bind(std::move(target)); }

    static void Describe(engine::TypeBuilder<JumpPedal>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Applied(std::shared_ptr<PowerUp> powerUp) override;

private:
    static inline engine::Ref<JumpPedal> instance;
};

/// The local player's nitro pedal: held, it boosts the car. A car the player has just been given cannot boost for
/// its first 3 s.
class NitroPedal : public AbilityPedal<BaseCarNitro> {
public:
    static engine::Ref<NitroPedal> Instance() { return instance; }
    void InitNitro(engine::Ref<CarVoxelCollision> target = {}) { Bind(std::move(target)); }
    /// The earliest game time at which a press counts.
    float NewNitroEnabled() const { return newNitroEnabled; }

    static void Describe(engine::TypeBuilder<NitroPedal>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Applied(std::shared_ptr<PowerUp> powerUp) override;
    void OnNewCar() override;
    bool Ready() const override;

private:
    float newNitroEnabled = 0;
    static inline engine::Ref<NitroPedal> instance;
};

} // namespace holdvane
