/*
 * Fetches two config nodes from the core's config service into static members and rebuilds one
 * flat id list from both, so readers need no handler instance. Deinitialize lowers the initialized
 * flag and leaves the configs and ids in place.
 */
#include "match/rules/collectibles_handler.h"

#include "combat/collectibles/gameplay_collectibles_config.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace holdvane {

void CollectiblesHandler::Initialize() {
    if (DelayInit())
        return;
    if (Velmoran::Core::Config) {
        collectiblesConfig =
            Velmoran::Core::Config->GetConfigNode<GameplayCollectiblesConfig>(GameplayCollectiblesConfig::ConfigKey);
        powerUpConfig = Velmoran::Core::Config->GetConfigNode<PowerUpDataConfig>(PowerUpDataConfig::ConfigKey);
    }
    // The list is static, so a second Initialize would append the same ids again without this. An
    // id present in both configs is listed twice.
    collectiblesIDs.clear();
    if (collectiblesConfig)
        for (const auto& kind : collectiblesConfig->items)
            if (kind)
                collectiblesIDs.push_back(kind->id);
    if (powerUpConfig)
        for (const auto& powerUp : powerUpConfig->powerUps)
            if (powerUp)
                collectiblesIDs.push_back(powerUp->id);
    SetIsInitialized(true);
}

void CollectiblesHandler::Deinitialize() {
    SetIsInitialized(false);
}

void CollectiblesHandler::Describe(engine::TypeBuilder<CollectiblesHandler>& type) {
    type.Name("Holdvane.CollectiblesHandler");
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
