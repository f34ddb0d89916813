#include "combat/powerups/power_up_data.h"

#include "combat/powerups/power_up.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace holdvane {

namespace {

std::shared_ptr<PowerUp> MakeBehaviour(std::string_view baseType) {
    if (baseType == "Jumping")
        return std::make_shared<JumpPowerUp>();
    if (baseType == "Nitro")
        return std::make_shared<DrivetrainPowerUp>();
    return nullptr;
}

} // namespace

std::shared_ptr<PowerUp> PowerUpDataConfig::GetPowerUpInstance(std::string_view id, int targetID) const {
    for (const auto& record : powerUps) {
        if (!record || record->id != id)
            continue;
        auto behaviour = MakeBehaviour(record->baseType);
        if (!behaviour)
            return nullptr;
        behaviour->viewID = targetID;
        behaviour->data = record;
        behaviour->Initialize();
        return behaviour;
    }
    return nullptr;
}

std::shared_ptr<PowerUpDataConfig> PowerUpDataHandler::Config() {
    if (Velmoran::Core::Config)
        return Velmoran::Core::Config->GetConfigNode<PowerUpDataConfig>(PowerUpDataConfig::ConfigKey);
    return std::make_shared<PowerUpDataConfig>();
}

std::shared_ptr<PowerUp> PowerUpDataHandler::GetPowerUpInstance(std::string_view id, int targetID) {
    const auto config = Config();
    return config ? config->GetPowerUpInstance(id, targetID) : nullptr;
}

void PowerUpDataConfig::Describe(engine::TypeBuilder<PowerUpDataConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("powerUps", &PowerUpDataConfig::powerUps);
    type.Field("DefaultNitro", &PowerUpDataConfig::DefaultNitro);
    type.Field("DefaultJump", &PowerUpDataConfig::DefaultJump);
}

} // namespace holdvane
