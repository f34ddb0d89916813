#include "combat/collectibles/gameplay_collectibles_config.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace holdvane {

std::string GameplayCollectibleType::DisplayName() const {
    if (localeID.empty() || !Velmoran::Core::Localization)
        return {};
    return Velmoran::Core::Localization->GetString(localeID);
}

std::shared_ptr<GameplayCollectibleType> GameplayCollectiblesConfig::GetItem(std::string_view id) const {
    for (const auto& item : items)
        if (item && item->id == id)
            return item;
    return nullptr;
}

void GameplayCollectibleType::Describe(engine::TypeBuilder<GameplayCollectibleType>& type) {
    type.Name("Holdvane.GameplayCollectibleType");
    type.Field("id", &GameplayCollectibleType::id);
    type.Field("localeID", &GameplayCollectibleType::localeID);
}

void GameplayCollectiblesConfig::Describe(engine::TypeBuilder<GameplayCollectiblesConfig>& type) {
    type.Name("Holdvane.GameplayCollectiblesConfig");
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("items", &GameplayCollectiblesConfig::items);
}

} // namespace holdvane
