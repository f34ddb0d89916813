#pragma once

#include "combat/powerups/power_ups_container.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace holdvane {

class MultiplayerCarControllerVoxel;
class PowerUp;
class SpawnManager;

/// The power-up container of the pre-match slots: it turns the ids in the player's filled slots into power-ups, in
/// slot order, and empties the slots. Online there are none, though the slots are still emptied.
class MultiplayerPowerUpsContainer : public PowerUpsContainer {
public:
    /// The power-ups of the filled slots, bound to the car `viewID`; ids that this container does not offer are
    /// skipped.
    std::vector<std::shared_ptr<PowerUp>> AssignPowerUps(engine::SceneObject& target, int viewID);
    /// Applies or clears the assigned power-ups; nothing before an assignment.
    void BroadcastPowerUps(engine::SceneObject& target, bool apply, int viewID) override;

    std::vector<std::shared_ptr<PowerUp>> newPowers;

    static void Describe(engine::TypeBuilder<MultiplayerPowerUpsContainer>& type);
};

/// On the local player's car: at the green lights, the power-ups that the player put into the pre-match slots are
/// applied to the car, from a container that the template pool provides.
class StartPowerUps : public engine::Component {
public:
    /// The template that carries the slots' container.
    static constexpr std::string_view ContainerTemplate = "Prefabs/PowerUps/StartPowerUps";

    void OnGameStart();
    /// Takes the container and assigns the slots' power-ups; only for the local player's car.
    void Prepare();
    void AddPowerUp(engine::SceneObject& target, int viewID);

    engine::Ref<SpawnManager> spawner;
    std::vector<std::shared_ptr<PowerUp>> powerUps;
    engine::Ref<MultiplayerCarControllerVoxel> carControllerVoxel;
    engine::Ref<engine::SceneObject> tempGO;

    static void Describe(engine::TypeBuilder<StartPowerUps>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine ApplyPowerUps();
};

} // namespace holdvane
