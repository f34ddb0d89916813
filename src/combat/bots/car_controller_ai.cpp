#include "combat/bots/car_controller_ai.h"

#include "combat/bots/ai_builder.h"
#include "combat/bots/follow_car_ai.h"
#include "combat/bots/follow_path_ai.h"
#include "combat/bots/remote_car_ai.h"
#include "combat/bots/score_ai.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/drivetrain/drivetrain.h"

namespace holdvane {

namespace {

/// m/s below which a bot's body counts as standing still.
constexpr float stuckSpeed = 3;

AIType KindOfGameMode(GameModeType mode) {
    switch (mode) {
    case GameModeType::LastManStanding:
    case GameModeType::DeathMatch: return AIType::Fighting;
    case GameModeType::Score: return AIType::Score;
    default: return AIType::Path;
    }
}

} // namespace

engine::Ref<PathAI> CarControllerAI::AddAIMovement(std::optional<AIType> mode) {
    const AIType kind = mode ? *mode : KindOfGameMode(GameRules::GetGameModeType());
    switch (kind) {
    case AIType::Fighting: ai = engine::Ref<PathAI>(&Object().AddComponent<FollowCarAI>()); break;
    case AIType::Remote: ai = engine::Ref<PathAI>(&Object().AddComponent<RemoteCarAI>()); break;
    case AIType::Path: ai = engine::Ref<PathAI>(&Object().AddComponent<FollowPathAI>()); break;
    case AIType::Score: ai = engine::Ref<PathAI>(&Object().AddComponent<ScoreAI>()); break;
    case AIType::None:
    case AIType::Idle: break;
    }
    return ai;
}

void CarControllerAI::OnStart() {
    CarController::OnStart();
    myCarController = GetComponent<MultiplayerCarControllerVoxel>();
    train = GetComponent<Drivetrain>();
    if (train)
        inputTargetGear = train->gear;
}

void CarControllerAI::OnDestroy() {
    myCarController = {};
    ai = {};
}

void CarControllerAI::GetInput() {
    if (ai && myCarController && myCarController->playerControlEnabled) {
        throttleInput = ai->throttleInput;
        brakeInput = ai->brakeInput;
        steerInput = ai->steerInput;
        handbrakeInput = ai->handbrakeInput;
        startEngineInput = true;
    } else {
        throttleInput = 0;
        brakeInput = 0;
        steerInput = 0;
        handbrakeInput = 1;
        startEngineInput = false;
    }
    clutchInput = 0;
    if (!train)
        return;
    // Wheels spinning backwards against a wall read as speed, which keeps the controller in reverse for ever; a
    // bot that wants to go forwards while its body stands still gets its first gear back.
    const auto body = GetComponent<engine::Rigidbody>();
    if (reverse && ai && throttleInput > 0 && brakeInput == 0 && body &&
        engine::Length(body->Velocity()) < stuckSpeed) {
        reverse = false;
        targetGear = train->first;
        return;
    }
    if (inputTargetGear > targetForwardValue || train->autoReverse) {
        targetGear = train->gear;
        return;
    }
    targetGear = inputTargetGear;
    if (train->gear == targetForwardValue && inputTargetGear == targetForwardValue && !train->changingGear)
        inputTargetGear = targetAutomaticValue;
}

bool CarControllerAI::MayFreeStuckCar() const {
    // A bot is freed only once it has stood still for a second; its driver handles shorter stops by reversing.
    return ai && ai->stoppedTime >= 1;
}

void CarControllerAI::Describe(engine::TypeBuilder<CarControllerAI>& type) {
    type.Base<CarController>();
    type.Field("targetAutomaticValue", &CarControllerAI::targetAutomaticValue);
    type.Field("targetForwardValue", &CarControllerAI::targetForwardValue);
}

} // namespace holdvane
