#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
struct Collision;
class Rigidbody;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CollectionsManager;
class MultiplayerCarControllerVoxel;
class Vehicle;
class Wheel;

/// Scores a car's drifts. Each physics step of a started match it watches the slip of the powered wheels, starts a
/// drift when the car slides fast and wide enough, adds points with a multiplier that grows while the slide lasts,
/// and ends the drift when the car slows or straightens. A drift of 250 points or more is rounded up to a multiple
/// of 25, counted in the match's ledger, heals the car from a pool that refills slowly, and shows on the local
/// player's drift panel. A collision or a reset throws the running drift away.
class DriftPointsManager : public engine::Component {
public:
    static constexpr int ROUND_TO = 25;
    /// Drifts of more points than this count; smaller ones end without a trace.
    static constexpr int MinScoredPoints = 249;

    /// Binds the scorer to its car: the powered wheels, the ledger, the healing modifiers, and the car's collision
    /// and reset events, which cancel a drift.
    void Init(MultiplayerCarControllerVoxel& car);

    bool IsDrifting() const { return drift; }
    int GetTotalPoints() const { return totalPoints; }
    void DecPoints(int val);
    void StartDrift();
    /// Ends the running drift and scores it when it is worth more than 249 points.
    void EndDrift();
    /// Ends the running drift without score; nothing while the scorer is disabled.
    void CancelDrift();
    void ResetMultiplier() { currentPointsMultiplier = 1; }
    /// Resets the multiplier once `multiplierSecondsToReset` seconds have passed.
    engine::Routine MultiplierResetCountdown();
    void SetMultiplierBar(float value);
    /// Heals the car for a drift of `score` points, spending the healing pool; the voxels it heals.
    int HealFromDrift(int score);
    /// One physics step of drift tracking, as the match runs it.
    void Track();

    // Tuning.
    float scoreMultiplier = 1;
    float startVelocity = 10; ///< m/s the car must exceed to start a drift
    float endVelocity = 5;    ///< m/s below which a drift ends
    float startAngle = 17;    ///< mean absolute slip angle that starts a drift
    float endAngle = 10;      ///< mean absolute slip angle below which the end timer runs
    float endAngleDurationTime = 0.2f;
    float startSlipRatio = 0.1f;
    float addMultiplierTimeInterval = 2; ///< s between multiplier steps
    float velocityFactor = 0.1f;
    float angleFactor = 0.05f;
    float slipVelocityFactor = 0;
    float lateralSlipFactor = 0;
    int healTotal = 1000;        ///< heal of a full-size drift
    int maxScore = 7500;         ///< drift score that earns the full heal
    float recoverySpeed = 0.02f; ///< pool refill per second
    float multiplierSecondsToReset = 5;
    engine::Ref<engine::Transform> multiplierBar;

    // State, read by the camera, the healing sources and the touch controls.
    bool isLocalPlayer = false;
    int viewID = -1;
    bool drift = false;
    float driftStartTime = 0;
    int currentPoints = 0;
    int currentPointsMultiplier = 1;
    int totalPoints = 0;
    float addMultiplierTime = 0;
    bool endAngleOccured = false;
    float endAngleStartTime = 0;
    float endDriftTime = 0;
    float currentSlip = 0;    ///< mean absolute slip angle of the powered wheels
    float currentSlipRaw = 0; ///< mean signed slip angle of the powered wheels
    /// Fill of the healing pool, 0..1.
    float currentHealingAmount = 1;
    std::vector<engine::Ref<Wheel>> poweredWheels;
    int poweredWheelCount = 1;

    static void Describe(engine::TypeBuilder<DriftPointsManager>& type);

protected:
    void OnStep() override;
    void OnFrame() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void FindPoweredWheels();
    void CancelDriftOnCollision(const engine::Collision* collision);
    void OnCarReset(MultiplayerCarControllerVoxel& car);
    void Unsubscribe();
    float Speed() const;
    /// The car's drift-healing modifiers, applied to `value`; `value` itself without a car.
    float HealingReceived(float value) const;
    float HealingRegeneration(float value) const;

    engine::Ref<Vehicle> car;
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<MultiplayerCarControllerVoxel> carVoxel;
    engine::Ref<CollectionsManager> collectionsManager;
};

} // namespace holdvane
