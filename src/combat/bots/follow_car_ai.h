#pragma once

#include "combat/bots/path_ai.h"

namespace holdvane {

/// The bot kind of the fighting modes: it hunts the nearest car of another participant over navigation-mesh paths
/// to ram it, turns to the furthest car after steering hard for more than 2 s, drives a full-throttle circle for up
/// to 3 s once it is down to half its health, and at the hard difficulty pulses nitro close to its target.
class FollowCarAI : public PathAI {
public:
    void GetNearestTarget();
    void GetFurthestTarget();
    /// Whether the local player drives the last car lined up in the garage's sequence editor.
    bool IsPlayerLastCar() const;
    bool FocusOnPlayer(float probability) const;
    static void SetNitro(bool value) { nitroEnabled = value; }

    engine::Ref<engine::Transform> Target() const { return target; }
    bool NeedsRepair() const { return needsRepair; }
    bool ChangingDestination() const { return changeDestination; }

    bool changeDestination = false;
    float targetTimer = 0; ///< s of continuous hard steering
    bool needsRepair = false;
    float lastHp = 0;
    float repairTime = 0; ///< s of circling left
    float disToTarget = 0;
    int checksBeforeChange = 5;
    int checks = 0;
    /// A bot that stays within this of one spot stands still, m.
    float stillRadius = 2.5f;
    /// s standing still before the bot backs off, and again after each backing off.
    float wedgedTime = 1.5f;
    /// s that a backing off lasts.
    float backOffTime = 1.2f;
    float backOffLeft = 0;
    /// s standing still before the bot is put back on a spawn point. Much longer, and a bot wedged in a corner
    /// at both ends would sit out most of a match.
    float resetAfterStill = 6;
    float minCollisionForecast = 10;
    float maxCollsionForecast = 10;

    static void Describe(engine::TypeBuilder<FollowCarAI>& type);

protected:
    engine::Routine RefreshPath() override;
    void RefreshTargetOnSpawn() override { GetNearestTarget(); }
    bool CalculateObstalce(float& distanceToObstacle) override;
    void InitTargetUpdate() override;
    void HardMode() override;
    void Step() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    enum class Pick { Nearest, Furthest };
    void ChooseTarget(Pick pick);
    void ChangeDestination();
    void RepairSelf();
    /// s since the bot last moved off its spot; counted only once it may be reset.
    float StillFor() const;
    void ForgetStill();
    void Instance_CarHealthChange(int carID, float health);

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> targetPrev;
    engine::Ref<MultiplayerCarControllerVoxel> multiplayerCarControllerVoxelTarget;
    engine::Vector3 stillAnchor{0};
    float stillSince = 0;
    float nextBackOff = 1.5f;
};

} // namespace holdvane
