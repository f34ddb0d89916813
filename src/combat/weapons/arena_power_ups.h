#pragma once

#include "combat/powerups/power_up.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/util/object_reference.h"

#include <memory>
#include <string>

namespace engine {
class Transform;
}

namespace holdvane {

class SpawnManager;

// Power-ups that act on the arena around the car instead of mounting guns: mines dropped behind it, a pulse that
// stuns the cars nearby, and a shower of meteors around it. Only the device that drives the car drops mines and
// meteors; the pulse reaches each car on the device that simulates it.

struct MinePowerUpData : PowerUpData {
    Velmoran::ObjectReference<engine::SceneObject> reference; ///< the mine template
    static void Describe(engine::TypeBuilder<MinePowerUpData>& type);
};
struct EMPPowerUpData : PowerUpData {
    std::string empParticle = "EMP";                 ///< played at the user's car
    std::string empAffectedParticle = "Electricity"; ///< shown on each stunned car
    float distance = 30;                             ///< m; a car must be nearer
    float empDuration = 5;                           ///< s
    static void Describe(engine::TypeBuilder<EMPPowerUpData>& type);
};
struct MeteorShowerPowerUpData : PowerUpData {
    int meteorsAmmount = 5;
    float meteorSpeed = 65;                                   ///< m/s
    Velmoran::ObjectReference<engine::SceneObject> reference; ///< the shower template
    static void Describe(engine::TypeBuilder<MeteorShowerPowerUpData>& type);
};

/// Each use drops a mine at the bottom of the car's rear face, where it falls and waits for a car. The drop point
/// is found on the car's voxels when the power-up is applied; a car without voxels there never gets it.
class MinePowerUp : public PowerUp {
public:
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    void ClearPowerUp() override;
    bool UsePowerUp() override;

    engine::Ref<SpawnManager> mineSpawner;
    engine::Ref<engine::SceneObject> targetObject; ///< the last mine dropped
    engine::Vector3 usePosition{0};                ///< in the car body's local coordinates
    engine::Vector3 anchorOffset{0};
    int tempViewID = -2; ///< credited with the mines' blasts

private:
    int generation = 0;
};

/// Each use stuns every living car nearer than `distance` that this device simulates, the user's own excepted.
class EMPPowerUp : public PowerUp {
public:
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    bool UsePowerUp() override;
    void UseEMP();
    float Distance() const;

    engine::Ref<MultiplayerCarControllerVoxel> voxelCabin;
};

class MeteorShower;

/// When applied on the device that drives the car, starts a shower of meteors around it, which clears the power-up
/// when its last meteor has fallen.
class MeteorShowerPowerUp : public PowerUp {
public:
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;

    engine::Ref<MeteorShower> meteorShower;
    engine::Ref<engine::Transform> cabin;
    engine::Ref<SpawnManager> meteorShowerSpawner;
    std::shared_ptr<const MeteorShowerPowerUpData> showerData;
};

/// Drops one meteor every 0.75 s from 60 m above a point within 35 m of the car, aimed a second ahead of it, and
/// clears its power-up after the last. The meteors are ordinary projectiles of the pool "Meteor" owned by the car,
/// so they never hit it.
class MeteorShower : public engine::Component {
public:
    void Init();

    engine::Ref<SpawnManager> spawnManager;
    std::shared_ptr<MeteorShowerPowerUp> powerUp;
    engine::Ref<engine::Transform> target;

    static constexpr float Interval = 0.75f; ///< s between two meteors
    static constexpr float Height = 60;      ///< m above the car
    static constexpr float MeteorLife = 6;   ///< s

    static void Describe(engine::TypeBuilder<MeteorShower>& type);

protected:
    void OnCreate() override;

private:
    engine::Routine Main(std::shared_ptr<MeteorShowerPowerUp> owner);
    bool DropMeteor(MeteorShowerPowerUp& owner);
};

} // namespace holdvane
