#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace holdvane {

class Drivetrain;
class DrivetrainPowerUp;
class EMPPowerUp;
class JumpPowerUp;
class ShockwavePowerUp;
class PathAI;
class PowerUp;

/// Decides when a bot uses the power-ups its car holds. It keeps one use action per held power-up, in the order they
/// arrived, and runs them one after another, half a second apart; each action tests its own condition (a car ahead,
/// a car behind, standing still, an enemy in range) first. Cannons and mines are used on this device only; the
/// launcher, jump, EMP and shockwave go through the broadcast that also tells the other peers.
class PowerUpAI : public engine::Component {
public:
    enum class Action { Cannon, Mine, Launcher, Jump, EMP, Shockwave };

    /// The registry's event: keeps the slots and actions of this car's power-ups.
    void PowerUp(int viewID, std::shared_ptr<holdvane::PowerUp> powerUp, bool enabled);
    /// Appends the action, or takes away its first copy.
    void AddDelegate(bool add, Action action);
    void SetViewID();
    void NextMine() { canDeploy = true; }
    /// Whether a sphere of radius 5 swept from the car along `direction` meets a car other than this one.
    bool SphereCast(float radius, const engine::Vector3& direction, float maxDistance);
    void Run(Action action);

    const std::vector<Action>& Delegates() const { return delegates; }

    int viewID = -1;
    engine::Ref<PathAI> ai, pathAI;
    engine::Ref<Drivetrain> driveTrain;
    std::shared_ptr<holdvane::PowerUp> minePowerUp, cannonPowerUp;
    std::shared_ptr<DrivetrainPowerUp> nitroPowerUp;
    std::shared_ptr<holdvane::PowerUp> launcherPowerUp;
    std::shared_ptr<JumpPowerUp> jumpPowerUp;
    std::shared_ptr<EMPPowerUp> empPowerUp;
    std::shared_ptr<ShockwavePowerUp> shockwavePowerUp;
    bool canDeploy = false;
    int time = 15; ///< runs of the jump action still to wait
    int empTime = 0, shockwaveTime = 0;

    /// The cars the casts see: the vehicle layer.
    static constexpr std::uint32_t cannonLayer = 1u << 15;
    static constexpr float ActionInterval = 0.5f; ///< s
    static constexpr float CastRadius = 5;        ///< m
    static constexpr float CannonRange = 50;      ///< m ahead
    static constexpr float MineRange = 100;       ///< m behind
    /// The class-wide start offset of the last bot's routine, so that bots do not act in the same frame.
    static inline float executionDelay = 0;

    static void Describe(engine::TypeBuilder<PowerUpAI>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine UsingPowerUp();
    void ScheduleNextMine();
    void Cannon();
    void Mine();
    void Launcher();
    void Jump();
    void EMP();
    void Shockwave();

    std::vector<Action> delegates;
    engine::Routine usingPowerUpInstance;
};

} // namespace holdvane
