#pragma once

#include "progression/items/items_group.h"

#include <memory>
#include <string>
#include <string_view>

namespace holdvane {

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

    static void Describe(engine::TypeBuilder<GameplayCollectiblesConfig>& type);
};

} // namespace holdvane
