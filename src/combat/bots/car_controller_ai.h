#pragma once

#include "engine/core/ref.h"
#include "vehicle/control/car_controller.h"

#include <optional>

namespace holdvane {

class Drivetrain;
class MultiplayerCarControllerVoxel;
class PathAI;
enum class AIType : std::int32_t;

/// A bot car's input controller: when the car physics asks for driver inputs it answers with the bot driver's
/// throttle, brake, steering and hand brake; while the car may not be driven it holds the hand brake. It asks for
/// second gear, then third, and from there leaves the gears to the drivetrain.
class CarControllerAI : public CarController {
public:
    /// Adds the driving kind that `mode` names (the game mode's kind without one) and returns it; the driver it
    /// had when nothing is added.
    engine::Ref<PathAI> AddAIMovement(std::optional<AIType> mode = std::nullopt);
    const engine::Ref<PathAI>& AI() const { return ai; }

    int inputTargetGear = 0;
    int targetAutomaticValue = 3;
    int targetForwardValue = 2;

    static void Describe(engine::TypeBuilder<CarControllerAI>& type);

protected:
    void GetInput() override;
    bool MayFreeStuckCar() const override;
    bool FreedOffTheGround() const override { return true; }
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<PathAI> ai;
    engine::Ref<MultiplayerCarControllerVoxel> myCarController;
    engine::Ref<Drivetrain> train;
};

} // namespace holdvane
