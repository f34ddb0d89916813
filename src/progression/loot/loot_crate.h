#pragma once

#include "engine/core/ref.h"
#include "foundation/util/vector_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class Sprite;
} // namespace engine

namespace holdvane {

class LootCrateItem;
class LootSystemConfigNode;

/// A limit on how many extra-slot rewards of one category a crate may hold.
struct LootCrateItemCategory {
    std::string ID;
    std::int32_t limit = 1;
    static void Describe(engine::TypeBuilder<LootCrateItemCategory>& type);
};

struct LootCrateItemCategories {
    std::vector<LootCrateItemCategory> categories;

    /// The limit of the first category of that id; 0 for an id not listed.
    int GetLimit(const std::string& id) const;
    /// The distinct non-empty ids, in list order.
    std::vector<std::string> GetCategoryIDs() const;

    static void Describe(engine::TypeBuilder<LootCrateItemCategories>& type);
};

/// One crate as configured: some rewards always given, the others drawn into extra slots.
struct LootCrateConfig {
    std::string ID;
    /// Given to every reward's availability and computation; tier + 1 names the crate.
    std::int32_t CrateTier = 0;
    /// Id of the crate's 3D model among the loot configuration's crate visuals.
    std::string visual;
    std::string visual2dClosed;
    std::string visual2dOpened;
    std::shared_ptr<engine::Sprite> visualClosed;
    std::shared_ptr<engine::Sprite> visualOpened;
    /// Colour of the crate's outline in its slot.
    Velmoran::Float4 spriteBackground;
    /// s; 0 or less opens at once.
    std::int32_t OpeningTime = 240;
    /// The chance of each extra slot, each tested only when all before it passed.
    std::vector<float> extraItemChances;
    LootCrateItemCategories categories;
    std::vector<std::shared_ptr<LootCrateItem>> items;

    static void Describe(engine::TypeBuilder<LootCrateConfig>& type);
};

/// A rolled crate: its rewards in display order, already computed but not granted, and a hidden copy of its model
/// that goes with the crate.
class LootCrate {
public:
    LootCrate() = default;
    LootCrate(const LootCrate&) = delete;
    LootCrate& operator=(const LootCrate&) = delete;
    /// Destroys the model copy unless a holder took it with `TakeCrateVisual`.
    ~LootCrate();

    /// Appends the item, or a copy of it; a missing item is ignored.
    void AddItem(const std::shared_ptr<LootCrateItem>& item, bool clone);
    /// A random order: each item gets a draw as its key and the items are stably sorted by it.
    void ShuffleItems();
    /// Hands the model copy to a holder that shows and disposes of it.
    engine::Ref<engine::SceneObject> TakeCrateVisual();

    std::vector<std::shared_ptr<LootCrateItem>> items;
    std::string crateID;
    engine::Ref<engine::SceneObject> crateVisual;
};

/// The roller of one configured crate.
class LootCrateHandler {
public:
    /// How often one extra slot is tried before it stays empty.
    static constexpr int MaxTriesPerSlot = 1500;

    void Initialize(const LootCrateConfig& config);
    /// A new crate, rolled with the default random stream; `luckFactor` scales every extra-slot chance and
    /// `multiplier` every amount.
    std::shared_ptr<LootCrate> GetLootCrate(float luckFactor, int multiplier);
    bool IsAnyOfRandomizedAvailable(int tier);

    void PrepareLootLists();
    void CalculateChanceDistribution();
    void FillCrate(LootCrate& crate, int tier, float luckFactor);
    int GetExtraItemsCount(float luckFactor) const;
    /// A copy of a random entry drawn by weight; null when there are no random entries.
    std::shared_ptr<LootCrateItem> RollItem() const;

    const LootCrateConfig& Config() const { return config; }

    std::vector<std::shared_ptr<LootCrateItem>> guaranteedLoot;
    std::vector<std::shared_ptr<LootCrateItem>> randomizedLoot;
    float totalRandomizedLootChance = 0;
    std::vector<float> lootChanceDistribution;

private:
    /// Whether `item` may join the crate's items under the per-crate limits.
    bool Fits(const LootCrate& crate, const LootCrateItem& item) const;

    LootCrateConfig config;
};

} // namespace holdvane
