#pragma once

#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "foundation/modules/delayed_core_module.h"
#include "progression/items/randomized_item_data.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace engine {
class SceneObject;
}

namespace holdvane {

namespace LootSystem {
class ItemDataBaseConfigNode;
}

/// Every generated item of the player, in named containers ("_player" holds the player's own), stored as one
/// property of the data service: container id, then unique id, then full text. Items are filed under their unique
/// id, so no two are alike. Every change saves and is told through the static events.
///
/// All state is static; the module only loads it. A stored text that does not validate is dropped, and the stored
/// table is rewritten from what was read. When the stored value is replaced (cloud data), the items are built
/// anew: objects handed out before are then no longer the inventory's.
class RandomizedItemDataBase : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view DatabaseKey = "RandomizedItemDataBase";
    /// Where stored item texts that do not read are set aside, by container and key, rather than dropped.
    static constexpr std::string_view DamagedKey = "RandomizedItemDataBase.damaged";
    static constexpr std::string_view PlayerContainer = "_player";

    using Items = engine::OrderedMap<std::string, std::shared_ptr<RandomizedItemData>>;
    /// The data service keeps its tables sorted by key; the live items keep the order in which they came.
    using StoredItems = std::map<std::string, std::map<std::string, std::string>>;

    void Initialize() override;
    /// Builds the live items from the stored table again, unless the inventory itself is writing it.
    void DeserializeAndValidate();
    /// Rewrites the stored table from the live items and saves.
    static void ReserializeAllItems();
    /// Keeps stored texts that do not read under `DamagedKey`, each named in an error line.
    static void SetAsideDamaged(const StoredItems& damaged);

    /// The item filed under `ID` in that container (created empty when missing). With `force`, an id that is a
    /// valid text and not there yet is read as an item and filed under it.
    static std::shared_ptr<RandomizedItemData> GetItem(const std::string& ID, bool force,
                                                       const std::string& containerID = std::string(PlayerContainer));
    /// A new item unlike every filed one, with `modsCount` rolled modifiers and `slotsCount` empty slots; an empty
    /// `ID` picks one for the kind. Filed into `addToDataBase` unless it is empty. None after 1000 tries.
    static std::shared_ptr<RandomizedItemData> GenerateRandomItem(RandomizedItemTypes type, int tier, int modsCount,
                                                                  int slotsCount, const std::string& ID,
                                                                  const std::string& addToDataBase);
    /// The same with the given entries (none for an empty slot).
    static std::shared_ptr<RandomizedItemData>
    GenerateRandomItem(RandomizedItemTypes type, int tier,
                       std::span<const std::optional<ModifiablePropertyInstance>> mods, const std::string& ID,
                       const std::string& addToDataBase);
    /// Files the item under its unique id; nothing when the container holds that id already.
    static void AddToDataBase(const std::string& containerID, const std::shared_ptr<RandomizedItemData>& item);
    static std::string GenerateItemUniqueID(RandomizedItemTypes type, const std::string& ID, int tier,
                                            std::span<const std::optional<ModifiablePropertyInstance>> mods);

    static bool DoesItemAlreadyExist(const std::string& itemID);
    /// The first container holding the id; "" (logged) when none does.
    static std::string GetItemContainerID(const std::string& itemID);
    /// The live container that holds the item, with its stored table and its id; null (logged) when none does.
    static Items* GetItemContainer(const std::string& itemID, std::map<std::string, std::string>*& smartContainer,
                                   std::string& containerID);
    /// Moving into the container that holds the item changes nothing.
    static void MoveItemBetweenContainers(const std::string& itemID, const std::string& targetContainerID);
    /// Stores the item's new full text; called by the item when it changes.
    static void UpdateItem(const RandomizedItemData& item);
    static void DestroyItem(const std::string& ID);
    static void DestroyItem(const RandomizedItemData& item);

    /// With an empty container id, from every container in order.
    static std::vector<std::shared_ptr<RandomizedItemData>> GetAllItemsOfType(RandomizedItemTypes type,
                                                                              const std::string& containerID);
    static std::vector<std::string> GetAllIDsOfType(RandomizedItemTypes type, const std::string& containerID);
    /// Counts the player's wheels, hubs and modifiers, for the crate roll.
    static void CachePlayerItemCounts();
    static int GetPlayersCachedItemCount(RandomizedItemTypes type);

    static void SaveData();
    /// An empty item of the class that the kind asks for, or that the kind named in a full text asks for.
    static std::shared_ptr<RandomizedItemData> GetInstance(RandomizedItemTypes type);
    static std::shared_ptr<RandomizedItemData> GetInstance(std::string_view _data);
    /// The kind that a full text names in its second field.
    static RandomizedItemTypes GetTypeFromData(std::string_view _data);
    /// For tools and scenarios: gives the player `count` modifier items, their tiers rising from 0 to 4 in turn.
    static void GrantModifiersDebug(int count);
    /// Gives the player `count` wheels (or hubs) of rising tiers, each with one modifier and one free slot, as a
    /// crate would.
    static void GrantWheelsDebug(int count);
    static void GrantWheelHubsDebug(int count);
    /// Forgets everything, for a restart of the framework.
    static void Reset();

    // Each is raised with the item concerned; each raise saves.
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> ItemGenerated;
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> ItemGrantedToPlayer;
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> ItemRemovedFromPlayer;
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> ItemModified;
    static inline engine::Event<const std::shared_ptr<RandomizedItemData>&> ItemDestroyed;

    static void Describe(engine::TypeBuilder<RandomizedItemDataBase>& type);

private:
    static Items& GetOrCreateContainer(const std::string& containerID);
    static StoredItems& Stored();
    static void Raise(const engine::Event<const std::shared_ptr<RandomizedItemData>&>& event,
                      const std::shared_ptr<RandomizedItemData>& item);
    template <class MakeMods>
    static std::shared_ptr<RandomizedItemData> Generate(RandomizedItemTypes type, int tier, const std::string& ID,
                                                        const std::string& addToDataBase, MakeMods makeMods);

    static inline engine::OrderedMap<std::string, Items> AllItemContainers;
    static inline std::shared_ptr<Velmoran::SmartProperty<StoredItems>> ItemsContainers;
    static inline bool saving = false;
    static inline std::map<RandomizedItemTypes, int> ItemCountCache;
};

/// Helpers around the inventory.
class RandomizedItemDataBaseUtility {
public:
    /// `modsCount` rolled modifiers of the configured kinds, then `slotsCount` empty places. A tier that no kind
    /// allows gives an empty place for each modifier.
    static std::vector<std::optional<ModifiablePropertyInstance>> GetRandomMods(int tier, int modsCount,
                                                                                int slotsCount);
    /// A modifier item with one rolled modifier, filed into the player's container.
    static std::shared_ptr<RandomizedItemData> GetRandomModifierItem(int tier);
    static bool IsItemOwnedByPlayer(const RandomizedItemData& item);

    /// The item views' templates, read from the configuration on first use and kept; an empty node without one.
    static LootSystem::ItemDataBaseConfigNode& UIConfig();
    /// A copy of the item view template `ID` (the default one for an empty id), reused from that template's pool
    /// when one is free, its view told which template it came from; null when there is no such template.
    static engine::Ref<engine::SceneObject> GetItemUIPanel(const std::string& ID);
    /// Gives a copy back to the pool of template `ID`; a copy of no known template is destroyed. A copy already
    /// given back is not pooled twice.
    static void StoreItemUIPanel(const std::string& ID, engine::Ref<engine::SceneObject> item);
    /// Forgets the kept configuration and its pools, for a restart of the framework.
    static void ResetUIConfig() { uiConfig.reset(); }

private:
    static inline std::shared_ptr<LootSystem::ItemDataBaseConfigNode> uiConfig;
};

} // namespace holdvane
