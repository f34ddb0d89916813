#include "match/game_manager.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "vehicle/vehicle.h"

namespace holdvane {

engine::Ref<GameManager> GameManager::Instance() {
    if (!instance)
        if (engine::Ref<GameManager> found = engine::Scenes::FindComponent<GameManager>()) {
            instance = found;
            InstanceInit.Raise(*found);
        }
    return instance;
}

void GameManager::SetState(GameState state) {
    if (state == gameState)
        return;
    gameState = state;
    GameStateChanged.Raise(state);
}

void GameManager::SetVehicle(engine::Ref<holdvane::Vehicle> playerVehicle) {
    vehicle = std::move(playerVehicle);
    VehicleLoaded.Raise();
}

void GameManager::NotifyLevelLoaded() {
    LevelLoaded.Raise();
}

void GameManager::OnCreate() {
    if (instance.Get() == this)
        return;
    instance = this;
    InstanceInit.Raise(*this);
}

void GameManager::OnDestroy() {
    if (instance.Get() == this) {
        instance = {};
        GameplayActive = false;
    }
}

void GameManager::Describe(engine::TypeBuilder<GameManager>& type) {
    type.Base<engine::Component>();
    type.Command("State", &GameManager::State);
    type.Command("SetState", &GameManager::SetState);
}

} // namespace holdvane
