/*
 * Turns a car into a bot by replacing its controller with an AI one and adding movement and
 * power-up behaviour. BuildAI does the swap, redirects the parts that point at the old controller
 * and leaves the bot switched off; SetActive then turns its parts on or off together.
 */
#include "combat/bots/ai_builder.h"

#include "combat/bots/car_controller_ai.h"
#include "combat/bots/path_ai.h"
#include "combat/bots/power_up_ai.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

namespace holdvane {

void Describe(engine::TypeBuilder<AIType>& type) {
    type.Name("AIBuilder.AIType");
    type.Value("None", AIType::None)
        .Value("Fighting", AIType::Fighting)
        .Value("Path", AIType::Path)
        .Value("Score", AIType::Score)
        .Value("Idle", AIType::Idle)
        .Value("Remote", AIType::Remote);
}

void AIBuilder::BuildAI(AIType aiType) {
    // Inactive objects are searched too, so a car that is switched off can still be converted.
    const engine::Ref<CarController> old = GetComponentInChildren<CarController>(engine::Inactive::Include);
    if (!old) {
        Velmoran::Log::Error("NO CAR CONTROLLER ATTACHED");
        return;
    }
    // Fetched before the controller is destroyed, since the old component can't be asked for its
    // object afterwards.
    engine::SceneObject& carObject = old->Object();
    engine::DestroyImmediately(*old);
    CarControllerAI& made = carObject.AddComponent<CarControllerAI>();
    controller = engine::Ref<CarControllerAI>(&made);
    // None is passed on as an empty optional, any other type as itself.
    pathAI = made.AddAIMovement(aiType == AIType::None ? std::nullopt : std::optional<AIType>(aiType));
    // The drivetrain and the wheels hold the controller directly; none may keep the one just destroyed.
    if (const auto drivetrain = carObject.GetComponent<Drivetrain>()) {
        drivetrain->carController = &made;
        if (drivetrain->axles)
            for (Wheel* wheel : drivetrain->axles->allWheels)
                if (wheel)
                    wheel->carController = &made;
    }
    // Covers a car whose drivetrain is missing or has no axles set. A wheel reached by both loops
    // just gets the same pointer twice.
    if (const auto axles = carObject.GetComponent<Axles>())
        for (Wheel* wheel : axles->allWheels)
            if (wheel)
                wheel->carController = &made;
    if (!carObject.GetComponent<PowerUpAI>())
        powerUpAI = engine::Ref<PowerUpAI>(&carObject.AddComponent<PowerUpAI>());
    // The bot stays idle until SetActive(true) is called.
    SetActive(false);
}

void AIBuilder::SetActive(bool value) {
    // Until BuildAI has made a controller, the call does nothing.
    if (!controller)
        return;
    controller->SetEnabled(value);
    if (pathAI)
        pathAI->SetEnabled(value);
    if (powerUpAI)
        powerUpAI->SetEnabled(value);
}

void AIBuilder::Describe(engine::TypeBuilder<AIBuilder>& type) {
    type.Base<engine::Component>();
    type.Field("requestedType", &AIBuilder::requestedType);
}

} // namespace holdvane
