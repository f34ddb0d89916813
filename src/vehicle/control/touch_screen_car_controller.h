#pragma once

#include "ui/input/player_input.h"
#include "vehicle/control/car_controller.h"

#include <vector>

namespace holdvane {

class BaseCarNitro;
class DriftPedal;
class Drivetrain;
class GameManager;
class MultiplayerCarControllerVoxel;
enum class GameState : std::int32_t;

/// Drives the player's car in a match from the game's input layer (touch controls, keyboard or pad), with the gear
/// buttons working as an automatic gearbox with reverse. Driving is blocked while a tutorial step waits for the
/// player to confirm; the nitro and the drift pedal hold the throttle fully down while they are on.
class TouchScreenCarController : public CarController {
public:
    /// Gear indices follow the drivetrain's ratios: 0 reverse, 1 neutral, 2 first.
    int inputTargetGear = 1;
    /// The gear number that means driving forward with automatic shifting.
    int targetAutomaticValue = 3;
    int targetForwardValue = 2;
    int targetReverseValue = 0;
    /// The wheels' grip factors as the car started, one per wheel.
    std::vector<float> forwardGripFactors, sidewaysGripFactors;
    /// The match has started.
    bool initialized = false;
    engine::Ref<BaseCarNitro> nitro;
    engine::Ref<DriftPedal> driftPedal;
    /// Off: the hand brake is ignored and any gear button puts the car in neutral.
    bool canDrive = true;

    /// A gear button of the input layer: gear down asks for reverse, gear up for first gear.
    void OnActionInput(Velmoran::InputActions action, const std::vector<std::any>& arguments);

    static void Describe(engine::TypeBuilder<TouchScreenCarController>& type);

protected:
    void GetInput() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnGameStateChanged(GameState state);
    /// Blocked while the match gives the driver no control, or the tutorial waits for a confirmation.
    bool Blocked() const;

    /// The car's match state, whose player control and inverted steering apply; none outside a match.
    engine::Ref<MultiplayerCarControllerVoxel> carControllerVoxel;
    engine::Ref<Drivetrain> gearbox;
    engine::Ref<GameManager> match;
};

/// A package controller that steers by tilting the device; it gives no throttle or brake.
class MobileCarController : public CarController {
public:
    /// The look of one on-screen button of the package.
    struct TouchButton {
        float alphaButtonDown = 0.2f;
        float alphaButtonReleased = 0.3f;
        static void Describe(engine::TypeBuilder<TouchButton>& type);
    };

    TouchButton throttleButton, brakeButton, handbrakeButton, gearUpButton, gearDownButton;

    static void Describe(engine::TypeBuilder<MobileCarController>& type);

protected:
    void GetInput() override;
};

} // namespace holdvane
