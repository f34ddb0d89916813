/*
 * Gives a car a pooled wrecking ball and takes it away again. Initialize prepares the spawner and
 * an anchor with one pool attachment; ApplyPowerUp takes a ball from it, binds it while inactive
 * and then shows it, which makes the controller hang it on the car. A ball that comes off or a car
 * reset leads through BroadcastClear to ClearPowerUp. Both ways unsubscribe first, since the
 * callbacks hold a plain pointer to this object.
 */
#include "combat/powerups/wrecking_ball_power_up.h"

#include "combat/powerups/wrecking_ball_controller.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/pool_object.h"
#include "voxel/objects/attachments/voxel_pool_attachment.h"

namespace holdvane {

WreckingBallPowerUp::~WreckingBallPowerUp() {
    // The callbacks capture this without owning it, so they must be gone before the object is.
    Unsubscribe();
}

void WreckingBallPowerUp::Initialize() {
    _data = std::dynamic_pointer_cast<const WreckingBallPowerUpData>(data);
    // A record of another type makes the cast null. Returning here leaves the anchor null, and
    // ApplyPowerUp then runs without a ball.
    if (!_data || _data->reference.empty()) {
        engine::LogError("WreckingBall: record {} names no ball template", data ? data->id : std::string());
        return;
    }
    SpawnManager::GetSpawnManager(wreckingBallSpawner, _data->reference, {}, 1);
    if (wreckingBallSpawner) {
        // A used ball is torn apart, so a reset destroys balls rather than putting them back.
        wreckingBallSpawner->cleanUpOnLevelReset = false;
        wreckingBallSpawner->destroyOnLevelReset = true;
    }
    InitBall();
}

void WreckingBallPowerUp::InitBall() {
    anchor = std::make_shared<AttachmentData>();
    auto attachment = std::make_shared<VoxelPoolAttachment>();
    // Set before Init, so that Init finds the template's path in place.
    attachment->reference.path = _data->reference;
    attachment->Init();
    anchor->attachments.push_back(std::move(attachment));
}

bool WreckingBallPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    if (!PowerUp::ApplyPowerUp(on, id))
        return false;
    // On peers that do not control the car the power-up still counts as applied, but no ball is
    // taken.
    if (!IsLocallyControlled() || !anchor || anchor->attachments.empty())
        return true;
    auto* pool = dynamic_cast<VoxelPoolAttachment*>(anchor->attachments.front().get());
    bool taken = false;
    // The callback refers to local variables, so it has to run before GetObject returns; taken is
    // read right after.
    if (pool)
        pool->GetObject([&](IPoolObject& pooled) {
            taken = true;
            BindBall(pooled.PoolSceneObject(), id);
            // Shown last: the controller hangs the ball on the car as it becomes active.
            pooled.SetActive(true);
        });
    if (!taken)
        engine::LogError("failed to get wrecking ball spawn");
    return true;
}

// Takes a ball and hands over the attachment without a car id or listeners; BindBall does the full
// binding.
void WreckingBallPowerUp::GetBall() {
    auto* pool = anchor && !anchor->attachments.empty()
                     ? dynamic_cast<VoxelPoolAttachment*>(anchor->attachments.front().get())
                     : nullptr;
    const auto ball = pool ? pool->GetObject() : engine::Ref<engine::SceneObject>();
    if (!ball)
        return;
    mySpawn = ball;
    ballController = ball->GetComponent<WreckingBallController>();
    if (ballController) {
        ballController->attachmentData = anchor;
        ballController->attachment = anchor->attachments.front();
    }
    ball->SetActive(false);
}

void WreckingBallPowerUp::BindBall(engine::SceneObject& ball, int id) {
    mySpawn = ball;
    // Kept inactive while the fields are filled, so that the later activation finds the car id and
    // the attachment set.
    ball.SetActive(false);
    ballController = ball.GetComponent<WreckingBallController>();
    if (!ballController) {
        engine::LogError("WreckingBall: {} has no WreckingBallController", ball.Name());
        return;
    }
    ballController->attachmentData = anchor;
    ballController->attachment = anchor->attachments.front();
    ballController->BallDetached.Add(&subscriber, [this] { BroadcastClear(); });
    ballController->carViewID = id;
    // Looks above the ball first, then above the target, and falls back to the car. Without any of
    // them a car reset does not clear the ball.
    carController = ball.GetComponentInParent<MultiplayerCarControllerVoxel>();
    if (!carController && target)
        carController = target->GetComponentInParent<MultiplayerCarControllerVoxel>();
    if (!carController)
        carController = car;
    if (carController)
        carController->CarReset.Add(&subscriber, [this] { BroadcastClear(); });
}

void WreckingBallPowerUp::Unsubscribe() {
    if (carController)
        carController->CarReset.RemoveAll(&subscriber);
    if (ballController)
        ballController->BallDetached.RemoveAll(&subscriber);
}

void WreckingBallPowerUp::BroadcastClear() {
    // Holds the object alive to the end of the call, since clearing may drop its last owner. The
    // lock gives null, without an error, if no shared pointer owns it.
    const auto keep = weak_from_this().lock();
    Unsubscribe();
    ClearPowerUp();
}

void WreckingBallPowerUp::ClearPowerUp() {
    const auto keep = weak_from_this().lock();
    // Comes before the joints are softened, so that events from the falling chain do not start a
    // second clear.
    Unsubscribe();
    if (ballController) {
        ballController->GetTransform().SetParent({}, engine::Keep::WorldPose);
        ballController->SoftenUpJoints();
    }
    // Forgotten after the release, so that a repeated clear does not touch a ball that is back in
    // the pool.
    ballController = {};
    // The base part runs just while the power-up is applied, which makes a second clear harmless
    // to it.
    if (isApplied)
        PowerUp::ClearPowerUp();
}

void WreckingBallPowerUpData::Describe(engine::TypeBuilder<WreckingBallPowerUpData>& type) {
    type.Base<PowerUpData>();
    type.Field("reference", &WreckingBallPowerUpData::reference);
}

} // namespace holdvane
