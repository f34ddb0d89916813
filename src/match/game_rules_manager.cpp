#include "match/game_rules_manager.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "vehicle/damage/car_damage.h"

namespace holdvane {

void GameRules::SetRelatedSettings() {
    FallingKills = true;
    LivesLimit = 5;
    DeathThreshold = 0.4f;
    // TODO(match): the car sequence of the mode, the tutorial's falls, and the count per mode.
    CarDamageManager::Init(DeathThreshold);
}

std::shared_ptr<GameRules> GameRules::GetDefault() {
    auto rules = std::make_shared<GameRules>();
    rules->SetRelatedSettings();
    return rules;
}

void GameRules::Describe(engine::TypeBuilder<GameRules>& type) {
    type.Field("LivesLimit", &GameRules::LivesLimit);
    type.Field("DeathThreshold", &GameRules::DeathThreshold);
    type.Field("FallingKills", &GameRules::FallingKills);
}

engine::Ref<GameRulesManager> GameRulesManager::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<GameRulesManager>();
    return instance;
}

void GameRulesManager::OnCreate() {
    instance = this;
    if (!CurrentRules)
        CurrentRules = GameRules::GetDefault();
    else
        CarDamageManager::Init(CurrentRules->DeathThreshold);
}

void GameRulesManager::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void GameRulesManager::Describe(engine::TypeBuilder<GameRulesManager>& type) {
    type.Base<engine::Component>();
    type.Field("CurrentRules", &GameRulesManager::CurrentRules);
    type.Field("damageDistributionCurve", &GameRulesManager::damageDistributionCurve);
    type.Field("accelerationDistributionCurve", &GameRulesManager::accelerationDistributionCurve);
    type.Field("stabilizerDistributionCurve", &GameRulesManager::stabilizerDistributionCurve);
}

} // namespace holdvane
