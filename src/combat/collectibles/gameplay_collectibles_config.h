#pragma once

#include "progression/items/items_group.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class PowerUpDataConfig;

/// A kind of gameplay collectible: its collection key and the text key of its name.
class GameplayCollectibleType : public Velmoran::Items::Item {
public:
    std::string ID() const override { return id; }
    std::string DisplayNameKey() const override { return localeID; }
    /// Empty without a text key.
    std::string DisplayName() const;

    std::string id;
    std::string localeID;

    static void Describe(engine::TypeBuilder<GameplayCollectibleType>& type);
};

/// The kinds of gameplay collectible: the node "holdvane_collectiblesDataConfig".
class GameplayCollectiblesConfig : public Velmoran::Items::ItemsConfigNode<GameplayCollectibleType> {
public:
    static constexpr std::string_view ConfigKey = "holdvane_collectiblesDataConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The first kind with that id; null for none.
    std::shared_ptr<GameplayCollectibleType> GetItem(std::string_view id) const;

    /// Every collection key that gameplay can count: the kinds' ids, then every power-up id. Filled only where the
    /// editing tools have loaded the two nodes (`collectiblesConfig`, `powerUpsConfig`); empty in the game.
    static std::vector<std::string> GetAllGameplayCollectiblesTypes();
    /// The gameplay keys followed by the menus' achievement counters, for the pick list of collection ids.
    static std::vector<std::string> GetAllCollectiblesTypes();

    /// The menus' achievement counters, in their fixed order.
    static const std::vector<std::string>& MenuItems();
    static inline std::shared_ptr<GameplayCollectiblesConfig> collectiblesConfig;
    static inline std::shared_ptr<PowerUpDataConfig> powerUpsConfig;

    static void Describe(engine::TypeBuilder<GameplayCollectiblesConfig>& type);
};

} // namespace holdvane
