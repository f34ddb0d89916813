/*
 * Looks up collectible kinds by id and gathers the collection keys that a pick list can offer. The
 * full list is built in layers: ids of the loaded kinds, then power-up ids, then the fixed menu
 * counters. The two static config pointers feed the first two layers, and a null pointer just
 * leaves its layer out.
 */
#include "combat/collectibles/gameplay_collectibles_config.h"

#include "combat/powerups/power_up_data.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace holdvane {

std::string GameplayCollectibleType::DisplayName() const {
    // A missing text key or localization service gives an empty name, so callers need no check of
    // their own.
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

std::vector<std::string> GameplayCollectiblesConfig::GetAllGameplayCollectiblesTypes() {
    std::vector<std::string> ids;
    // Null entries are skipped, but equal ids are kept: an id used by both a kind and a power-up
    // appears twice.
    if (collectiblesConfig)
        for (const auto& item : collectiblesConfig->items)
            if (item)
                ids.push_back(item->ID());
    if (powerUpsConfig)
        for (const auto& record : powerUpsConfig->powerUps)
            if (record)
                ids.push_back(record->id);
    return ids;
}

std::vector<std::string> GameplayCollectiblesConfig::GetAllCollectiblesTypes() {
    std::vector<std::string> ids = GetAllGameplayCollectiblesTypes();
    // Both iterators come from the same static vector, since MenuItems returns a reference and not
    // a copy.
    ids.insert(ids.end(), MenuItems().begin(), MenuItems().end());
    return ids;
}

const std::vector<std::string>& GameplayCollectiblesConfig::MenuItems() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> items = {
        "[Menu]CarBought",
        "[Menu]CarUpgradeBought",
        "[Menu]WheelUpgradeBought",
        "[Menu]ChallengesCompleted",
        "[Menu]ChallengesUnlocked",
        "[Menu]ChallengesFailed",
        "[Menu]BattlesWon",
        "[Menu]DeathMatchWon",
        "[Menu]RaceWon",
        "[Menu]LMSWon",
        "[Menu]ScoreWon",
        "[Menu]ChallengesWonPerfect",
    };
    return items;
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
