/*
 * Builds the contents of a crate from its config. `Initialize` has to come first: it copies the
 * config, clones its items into a guaranteed and a randomized list and sums up the chances for
 * rolling. `GetLootCrate` then takes the available guaranteed items, rolls extra ones into a
 * random number of slots, lets each item work out its reward and sorts the result. The finished
 * crate owns its visual until someone takes it.
 */
#include "progression/loot/loot_crate.h"

#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "services/analytics/exponea_wrapper.h"

#include <algorithm>

namespace holdvane {

// An ID that is not listed has a limit of 0, so `Fits` turns down repeatable items of such a
// category. With duplicate IDs the first entry counts.
int LootCrateItemCategories::GetLimit(const std::string& id) const {
    for (const LootCrateItemCategory& category : categories)
        if (category.ID == id)
            return category.limit;
    return 0;
}

std::vector<std::string> LootCrateItemCategories::GetCategoryIDs() const {
    std::vector<std::string> ids;
    for (const LootCrateItemCategory& category : categories)
        if (!category.ID.empty() && std::ranges::find(ids, category.ID) == ids.end())
            ids.push_back(category.ID);
    return ids;
}

LootCrate::~LootCrate() {
    if (crateVisual)
        engine::Destroy(crateVisual);
}

// Without `clone` the crate shares the object with the caller, and a reward calculated later is
// written to that shared object.
void LootCrate::AddItem(const std::shared_ptr<LootCrateItem>& item, bool clone) {
    if (item)
        items.push_back(clone ? item->Clone() : item);
}

// Sorts by one random key per item, which takes as many draws from the default stream as there are
// items.
void LootCrate::ShuffleItems() {
    std::vector<std::pair<float, std::shared_ptr<LootCrateItem>>> keyed;
    for (auto& item : items)
        keyed.emplace_back(CustomRandom::Float(), std::move(item));
    std::ranges::stable_sort(keyed, {}, &std::pair<float, std::shared_ptr<LootCrateItem>>::first);
    items.clear();
    for (auto& [key, item] : keyed)
        items.push_back(std::move(item));
}

// Hands the visual over and leaves the crate's reference empty, so that the destructor no longer
// destroys it; the caller has to.
engine::Ref<engine::SceneObject> LootCrate::TakeCrateVisual() {
    return std::exchange(crateVisual, {});
}

void LootCrateHandler::Initialize(const LootCrateConfig& crateConfig) {
    config = crateConfig;
    PrepareLootLists();
    CalculateChanceDistribution();
}

// Works on clones, so that calculating rewards leaves the items of the config untouched. Both
// lists keep the config's order.
void LootCrateHandler::PrepareLootLists() {
    guaranteedLoot.clear();
    randomizedLoot.clear();
    for (const auto& item : config.items) {
        if (!item)
            continue;
        (item->guaranteedDrop ? guaranteedLoot : randomizedLoot).push_back(item->Clone());
    }
}

// Running sums, parallel to `randomizedLoot`: chances of 2, 1 and 1 become 2, 3 and 4, with a
// total of 4. They have to be recalculated whenever the order or the chances of that list change.
void LootCrateHandler::CalculateChanceDistribution() {
    lootChanceDistribution.clear();
    float sum = 0;
    for (const auto& item : randomizedLoot) {
        sum += item->chance;
        lootChanceDistribution.push_back(sum);
    }
    totalRandomizedLootChance = sum;
}

std::shared_ptr<LootCrate> LootCrateHandler::GetLootCrate(float luckFactor, int multiplier) {
    // What the crate grants is reported as coming from it.
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::LootCrate);
    RandomizedItemDataBase::CachePlayerItemCounts();
    // Fresh clones for each crate: the guaranteed ones go into it uncloned, so without this two
    // crates would share them and their rewards. The chance sums still match, as the list is
    // rebuilt from the same config.
    PrepareLootLists();
    auto crate = std::make_shared<LootCrate>();
    crate->crateID = config.ID;
    if (const auto& node = LootHandler::config) {
        crate->crateVisual = node->crateVisuals.GetInstanceCopy(config.visual);
        if (crate->crateVisual)
            crate->crateVisual->SetActive(false);
    }
    const int tier = config.CrateTier;
    for (const auto& item : guaranteedLoot)
        if (item->IsAvailable(tier))
            crate->AddItem(item, false);
    // Comes after the guaranteed items, since these count towards the duplicate and category
    // limits that `Fits` checks.
    FillCrate(*crate, tier, luckFactor);
    for (const auto& item : crate->items)
        item->CalculateReward(tier, multiplier);
    // Every chunk entry was available before any drew, so with few chunks left some found none: they leave.
    std::erase_if(crate->items, [](const auto& item) {
        const auto* chunk = dynamic_cast<const LootCrateItemCarChunk*>(item.get());
        return chunk && !chunk->SelectedChunk();
    });
    // Lower priorities come first, the type deciding between equal main ones. The sort is stable,
    // so items equal in both keep the order they were added in, guaranteed before rolled.
    std::ranges::stable_sort(crate->items, [](const auto& a, const auto& b) {
        const int mainA = a->GetMainSortingPriority(), mainB = b->GetMainSortingPriority();
        if (mainA != mainB)
            return mainA < mainB;
        return a->GetTypeSortingPriority() < b->GetTypeSortingPriority();
    });
    return crate;
}

bool LootCrateHandler::IsAnyOfRandomizedAvailable(int tier) {
    return std::ranges::any_of(randomizedLoot, [tier](const auto& item) { return item->IsAvailable(tier); });
}

// Each entry is the chance of one more item, scaled by luck, and the first miss ends the count.
// With chances 0.6 and 0.2 and a luck of 1.5 the thresholds are 0.9 and 0.3, so draws of 0.7 and
// 0.5 give one item.
int LootCrateHandler::GetExtraItemsCount(float luckFactor) const {
    const auto& chances = config.extraItemChances;
    std::size_t count = 0;
    float draw = CustomRandom::Float();
    while (count < chances.size() && draw <= chances[count] * luckFactor) {
        ++count;
        draw = CustomRandom::Float();
    }
    return static_cast<int>(count);
}

std::shared_ptr<LootCrateItem> LootCrateHandler::RollItem() const {
    if (randomizedLoot.empty())
        return nullptr;
    const float target = CustomRandom::Float() * totalRandomizedLootChance;
    for (std::size_t i = 0; i < randomizedLoot.size() && i < lootChanceDistribution.size(); ++i)
        if (lootChanceDistribution[i] >= target)
            return randomizedLoot[i]->Clone();
    return randomizedLoot.back()->Clone();
}

// An item that allows no multiples is judged by its ID alone, without a look at its category
// limit. For the others, a limit of 2 lets an item in while the crate holds at most one of its
// category.
bool LootCrateHandler::Fits(const LootCrate& crate, const LootCrateItem& item) const {
    if (!item.multipleAllowed) {
        const std::string id = item.ID();
        return std::ranges::none_of(crate.items, [&](const auto& held) { return held->ID() == id; });
    }
    if (item.uniqueCategory.empty())
        return true;
    const auto same = std::ranges::count_if(
        crate.items, [&](const auto& held) { return held->uniqueCategory == item.uniqueCategory; });
    return same < config.categories.GetLimit(item.uniqueCategory);
}

void LootCrateHandler::FillCrate(LootCrate& crate, int tier, float luckFactor) {
    const int slots = GetExtraItemsCount(luckFactor);
    // With nothing to draw from, the extra slots stay empty.
    if (randomizedLoot.empty())
        return;
    // An unavailable or unfitting roll uses up one attempt. The cap ends the loop when nothing can
    // fit any more; the slot then stays empty and the next one starts with a full set of attempts.
    for (int slot = 0; slot < slots; ++slot) {
        for (int attempt = 0; attempt < MaxTriesPerSlot; ++attempt) {
            const auto item = RollItem();
            if (!item->IsAvailable(tier) || !Fits(crate, *item))
                continue;
            crate.AddItem(item, false);
            break;
        }
    }
}

void LootCrateItemCategory::Describe(engine::TypeBuilder<LootCrateItemCategory>& type) {
    type.Field("ID", &LootCrateItemCategory::ID);
    type.Field("limit", &LootCrateItemCategory::limit);
}

void LootCrateItemCategories::Describe(engine::TypeBuilder<LootCrateItemCategories>& type) {
    type.Field("categories", &LootCrateItemCategories::categories);
}

void LootCrateConfig::Describe(engine::TypeBuilder<LootCrateConfig>& type) {
    type.Field("ID", &LootCrateConfig::ID);
    type.Field("CrateTier", &LootCrateConfig::CrateTier);
    // The value chosen here is what `GetLootCrate` looks up in the config node's `crateVisuals`.
    type.Field("visual", &LootCrateConfig::visual).With(LootIconSelector{});
    type.Field("visual2dClosed", &LootCrateConfig::visual2dClosed);
    type.Field("visual2dOpened", &LootCrateConfig::visual2dOpened);
    type.Field("visualClosed", &LootCrateConfig::visualClosed);
    type.Field("visualOpened", &LootCrateConfig::visualOpened);
    type.Field("spriteBackground", &LootCrateConfig::spriteBackground);
    type.Field("OpeningTime", &LootCrateConfig::OpeningTime);
    type.Field("extraItemChances", &LootCrateConfig::extraItemChances);
    type.Field("categories", &LootCrateConfig::categories);
    type.Field("items", &LootCrateConfig::items);
}

} // namespace holdvane
