#pragma once

#include "combat/powerups/power_up.h"
#include "engine/core/ref.h"

#include <memory>
#include <string>

namespace holdvane {

class AttachmentData;
class WreckingBallController;

/// The wrecking ball's record: the template of the ball and its chain, whose path also names the ball's pool. The
/// record "WreckingBall" places the ball on the car's rear voxel with its first anchor, whichever record applied it.
class WreckingBallPowerUpData : public PowerUpData {
public:
    std::string reference;

    static void Describe(engine::TypeBuilder<WreckingBallPowerUpData>& type);
};

/// Hangs a heavy ball on a chain behind the car. It ends with its time-out, when the car is reset, when the rear
/// voxel that holds it is knocked off or a link breaks, or when the registry clears it; the chain then falls apart
/// and the ball goes back out of sight. The ball is taken, bound and simulated only where the car is.
class WreckingBallPowerUp : public PowerUp {
public:
    ~WreckingBallPowerUp() override;
    /// No charges: the ball is neither used nor limitless. Prepares the pool (one ball pre-warmed; a level reset
    /// destroys balls rather than recycling them) and the attachment that binds the ball to a voxel.
    void Initialize() override;
    bool ApplyPowerUp(engine::SceneObject& target, int viewID) override;
    /// Softens the chain so that it falls apart, then the base clear; the base clear runs on every peer, so that
    /// the icon and the registry entry go everywhere.
    void ClearPowerUp() override;

    /// The ball came off or the car was reset: a clear on this peer alone.
    void BroadcastClear();
    /// Takes the attachment's ball straight from its pool, binds its controller to the attachment and puts it away
    /// until it is shown. Nothing in the game calls it: an application takes its ball through the pool's call-back.
    void GetBall();

    engine::Ref<WreckingBallController> BallController() const { return ballController; }

    /// The record that places the ball.
    static constexpr std::string_view RecordID = "WreckingBall";

private:
    void InitBall();
    void BindBall(engine::SceneObject& ball, int id);
    void Unsubscribe();

    engine::Ref<SpawnManager> wreckingBallSpawner;
    engine::Ref<engine::SceneObject> mySpawn;
    std::shared_ptr<const WreckingBallPowerUpData> _data;
    std::shared_ptr<AttachmentData> anchor;
    engine::Ref<WreckingBallController> ballController;
    engine::Ref<MultiplayerCarControllerVoxel> carController;
    /// Owns the subscriptions to the car's reset and the ball's detachment, so that they go with the power-up.
    engine::Tracked subscriber;
};

} // namespace holdvane
