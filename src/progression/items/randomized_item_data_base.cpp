/*
 * Keeps generated items in two matching forms: live objects in AllItemContainers and their texts
 * in the table behind ItemsContainers. Loading, or a replaced stored value, builds the live side
 * from the texts; each later change alters both sides first and then saves, mostly through Raise,
 * which tells listeners before it saves. The saving flag marks writes made by this code, so that
 * an answering ValueChanged does not rebuild the live side in the middle of an operation.
 * RandomizedItemDataBaseUtility rolls modifiers and hands out pooled item panels from a
 * configuration node that it loads on first use.
 */
#include "progression/items/randomized_item_data_base.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "progression/items/item_data_base_config_node.h"
#include "progression/items/randomized_item_ui.h"

namespace holdvane {

namespace {
constexpr int maxGenerationAttempts = 1000;
// An owning copy of the constant, so that the comparisons below and the std::string parameters
// need no new string at each call.
const std::string playerContainer(RandomizedItemDataBase::PlayerContainer);
} // namespace

void RandomizedItemDataBase::Initialize() {
    // While DelayInit returns true, no property is bound and the module is not marked as
    // initialized.
    if (DelayInit())
        return;
    // A profile without a cloud container keeps its items in the default one.
    const auto& data = Velmoran::Core::Data;
    ItemsContainers =
        data->GetProperty<StoredItems>(std::string(DatabaseKey), StoredItems{}, data->CloudOrDefaultContainer());
    // From here on a replaced value rebuilds the live items through the same method that the first
    // load uses below.
    if (ItemsContainers)
        ItemsContainers->ValueChanged.Add(this, &RandomizedItemDataBase::DeserializeAndValidate);
    else
        engine::LogError("The stored items cannot be read as a table of texts; the inventory starts empty");
    // Runs with or without a property; without one, Stored() supplies its detached table, so the
    // module still ends up initialized.
    DeserializeAndValidate();
    SetIsInitialized(true);
}

void RandomizedItemDataBase::DeserializeAndValidate() {
    // ReserializeAllItems writes the property that this method listens to. Without this test, a
    // change notice for that write would clear AllItemContainers while the writer is still at
    // work.
    if (saving)
        return;
    AllItemContainers.clear();
    StoredItems damaged;
    for (const auto& [containerID, texts] : Stored()) {
        // The container is created before its texts are looked at, so one that is empty, or holds
        // only unreadable texts, still exists afterwards and is written back as an empty table.
        Items& items = AllItemContainers[containerID];
        // Items are filed under the stored key as it stands; the unique id is not computed again
        // from the text.
        for (const auto& [key, text] : texts)
            if (RandomizedItemData::ValidateData(text))
                items.insert_or_assign(key, RandomizedItemData::FromText(text));
            else
                damaged[containerID][key] = text;
    }
    // Must come before ReserializeAllItems, which rewrites the table from the live items alone and
    // so removes the unreadable texts from it.
    SetAsideDamaged(damaged);
    ReserializeAllItems();
}

// Adds to what was set aside on earlier loads instead of replacing it. With nothing damaged it
// returns before the second property is even asked for.
void RandomizedItemDataBase::SetAsideDamaged(const StoredItems& damaged) {
    if (damaged.empty() || !Velmoran::Core::Data)
        return;
    const auto kept = Velmoran::Core::Data->GetProperty<StoredItems>(std::string(DamagedKey), StoredItems{},
                                                                     Velmoran::Core::Data->CloudOrDefaultContainer());
    // Starts from a copy of the texts kept so far; a new text replaces an older one only where
    // both container and key are the same.
    StoredItems all = kept ? kept->Value() : StoredItems{};
    for (const auto& [containerID, texts] : damaged)
        for (const auto& [key, text] : texts) {
            engine::LogError("The stored item \"{0}\" of container \"{1}\" in \"{2}\" does not read; it is left out "
                             "of the inventory and kept under \"{3}\"",
                             key, containerID, DatabaseKey, DamagedKey);
            all[containerID][key] = text;
        }
    if (kept) {
        kept->SetValue(std::move(all));
        Velmoran::Core::Data->SaveProperty(std::string(DamagedKey));
    }
}

// Builds a complete table from the live items and writes it only if it differs from the stored
// one. With three stored texts of which one was unreadable, the new table has two entries, so it
// differs and is saved.
void RandomizedItemDataBase::ReserializeAllItems() {
    saving = true;
    StoredItems stored;
    for (const auto& [containerID, items] : AllItemContainers) {
        // Taking the reference outside the inner loop also creates the entry of an empty
        // container; otherwise that container would count as a difference and vanish from storage.
        auto& texts = stored[containerID];
        for (const auto& [key, item] : items)
            texts.insert_or_assign(key, item->ItemToString());
    }
    // Nothing to write when every stored text read back as it was: a start leaves the player's data untouched.
    const bool changed = ItemsContainers && ItemsContainers->Value() != stored;
    // The result of the comparison is kept in a variable because the table is moved away here, and
    // the decision to save is still needed below.
    if (changed)
        ItemsContainers->SetValue(std::move(stored));
    saving = false;
    if (changed)
        SaveData();
}

// Hands out the table itself, so callers edit it in place. Saving is a separate step, done by
// SaveData or Raise.
RandomizedItemDataBase::StoredItems& RandomizedItemDataBase::Stored() {
    static StoredItems detached; // before the module has started nothing is stored
    return ItemsContainers ? ItemsContainers->EditableValue() : detached;
}

// Does nothing without a bound property or data service, so the live inventory can also be used
// before the module has started.
void RandomizedItemDataBase::SaveData() {
    if (ItemsContainers && Velmoran::Core::Data)
        Velmoran::Core::Data->SaveProperty(std::string(DatabaseKey));
}

// Static state outlives the module object, so it has to be emptied by hand. Items that others
// still hold stay alive but are no longer filed.
void RandomizedItemDataBase::Reset() {
    AllItemContainers.clear();
    ItemsContainers.reset();
    saving = false;
    ItemCountCache.clear();
    RandomizedItemDataBaseUtility::ResetUIConfig();
    // Subscribers are dropped too and must subscribe again after a restart.
    for (auto* event : {&ItemGenerated, &ItemGrantedToPlayer, &ItemRemovedFromPlayer, &ItemModified, &ItemDestroyed})
        event->Clear();
}

// Callers update the live container and the stored table first, so listeners see the finished
// change. Saving comes last and therefore also covers what listeners alter in the stored table. An
// operation that raises two events saves twice.
void RandomizedItemDataBase::Raise(const engine::Event<const std::shared_ptr<RandomizedItemData>&>& event,
                                   const std::shared_ptr<RandomizedItemData>& item) {
    event.Raise(item);
    SaveData();
}

RandomizedItemDataBase::Items& RandomizedItemDataBase::GetOrCreateContainer(const std::string& containerID) {
    if (Items* items = AllItemContainers.TryGet(containerID))
        return *items;
    // The flag keeps a change notice from this edit from rebuilding AllItemContainers before the
    // new live container is added. try_emplace leaves a table already stored under this id
    // untouched.
    saving = true;
    Stored().try_emplace(containerID);
    saving = false;
    return AllItemContainers[containerID];
}

std::shared_ptr<RandomizedItemData> RandomizedItemDataBase::GetItem(const std::string& ID, bool force,
                                                                    const std::string& containerID) {
    // The container comes into being even when the lookup then fails.
    Items& items = GetOrCreateContainer(containerID);
    if (const auto* found = items.TryGet(ID))
        return *found;
    // The text is validated only when force is set; a plain miss ends in the log line and a null
    // result.
    if (!force || !RandomizedItemData::ValidateData(ID)) {
        engine::LogError("ITEM NOT FOUND, ID {}", ID);
        return nullptr;
    }
    auto item = RandomizedItemData::FromText(ID);
    // Filed under the text that was asked for, not under the item's ItemUniqueID, so the next call
    // with the same ID finds this object instead of reading the text again.
    items.insert_or_assign(ID, item);
    Stored()[containerID].insert_or_assign(ID, item->ItemToString());
    Raise(ItemGenerated, item);
    if (containerID == playerContainer)
        Raise(ItemGrantedToPlayer, item);
    return item;
}

template <class MakeMods>
std::shared_ptr<RandomizedItemData>
RandomizedItemDataBase::Generate(RandomizedItemTypes type, int tier, const std::string& ID,
                                 const std::string& addToDataBase, MakeMods makeMods) {
    // Each candidate calls makeMods anew, and with an empty ID also GetRandomTypeID. The overload
    // that rolls modifiers thus rolls again on every try, while the one with given modifiers
    // passes the same ones each time.
    const auto candidate = [&] {
        auto item = RandomizedItemData::Create(type);
        const auto mods = makeMods();
        item->ApplyData(type, ID.empty() ? RandomizedItemData::GetRandomTypeID(type) : ID, tier, mods);
        return item;
    };
    auto item = candidate();
    // The thousandth new candidate ends the search, whether or not it is unique.
    for (int made = 0; DoesItemAlreadyExist(item->ItemUniqueID());) {
        item = candidate();
        // The first candidate is built before the loop and not counted. When made reaches 1000,
        // 1001 candidates have been built and 1000 compared; the last is discarded without a
        // comparison.
        if (++made == maxGenerationAttempts) {
            engine::LogError("FAILED TO GENERATE UNIQUE ITEM");
            return nullptr;
        }
    }
    // With an empty container name the item is returned unfiled. Its id is then not reserved: the
    // check above sees filed items only, so a later call may return an item with the same id.
    if (!addToDataBase.empty())
        AddToDataBase(addToDataBase, item);
    return item;
}

std::shared_ptr<RandomizedItemData> RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes type, int tier,
                                                                               int modsCount, int slotsCount,
                                                                               const std::string& ID,
                                                                               const std::string& addToDataBase) {
    // The lambda refers to the parameters, which is sound because Generate calls it only before
    // returning.
    return Generate(type, tier, ID, addToDataBase,
                    [&] { return RandomizedItemDataBaseUtility::GetRandomMods(tier, modsCount, slotsCount); });
}

std::shared_ptr<RandomizedItemData>
RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes type, int tier,
                                           std::span<const std::optional<ModifiablePropertyInstance>> mods,
                                           const std::string& ID, const std::string& addToDataBase) {
    // Only the view is passed on, so the caller's array must stay alive until this call returns.
    return Generate(type, tier, ID, addToDataBase, [&] { return mods; });
}

void RandomizedItemDataBase::AddToDataBase(const std::string& containerID,
                                           const std::shared_ptr<RandomizedItemData>& item) {
    // The id is computed once and used as key on both sides, so the live and the stored entry
    // match.
    const std::string key = item->ItemUniqueID();
    Items& items = GetOrCreateContainer(containerID);
    // Only the target container is checked, not the others. A repeated id leaves the filed object
    // in place, raises no event and saves nothing.
    if (items.contains(key))
        return;
    // The pointer itself is filed, so the caller and the inventory share one object from here on.
    items.insert_or_assign(key, item);
    Stored()[containerID].insert_or_assign(key, item->ItemToString());
    Raise(ItemGenerated, item);
    if (containerID == playerContainer)
        Raise(ItemGrantedToPlayer, item);
}

std::string
RandomizedItemDataBase::GenerateItemUniqueID(RandomizedItemTypes type, const std::string& ID, int tier,
                                             std::span<const std::optional<ModifiablePropertyInstance>> mods) {
    // A temporary item works out the id; it is not filed and no event is raised.
    auto item = RandomizedItemData::Create(type);
    item->ApplyData(type, ID, tier, mods);
    return item->ItemUniqueID();
}

bool RandomizedItemDataBase::DoesItemAlreadyExist(const std::string& itemID) {
    for (const auto& [containerID, items] : AllItemContainers)
        if (items.contains(itemID))
            return true;
    return false;
}

// An empty result stands for not found, and callers test for it before they touch a container.
std::string RandomizedItemDataBase::GetItemContainerID(const std::string& itemID) {
    for (const auto& [containerID, items] : AllItemContainers)
        if (items.contains(itemID))
            return containerID;
    engine::LogError("CONTAINER FOR ITEM NOT FOUND, ID {}", itemID);
    return {};
}

RandomizedItemDataBase::Items*
RandomizedItemDataBase::GetItemContainer(const std::string& itemID, std::map<std::string, std::string>*& smartContainer,
                                         std::string& containerID) {
    // Cleared first, so a failed lookup cannot leave the caller with a pointer from an earlier
    // one.
    smartContainer = nullptr;
    containerID = GetItemContainerID(itemID);
    Items* items = containerID.empty() ? nullptr : AllItemContainers.TryGet(containerID);
    if (!items) {
        engine::LogError("CONTAINER FOR ITEM NOT FOUND, ID {}", itemID);
        return nullptr;
    }
    // Points into the stored table itself and is good only until that table is replaced, as
    // ReserializeAllItems does when it writes a new one.
    smartContainer = &Stored()[containerID];
    return items;
}

void RandomizedItemDataBase::MoveItemBetweenContainers(const std::string& itemID,
                                                       const std::string& targetContainerID) {
    const std::string sourceID = GetItemContainerID(itemID);
    if (sourceID.empty() || sourceID == targetContainerID)
        return;
    // The target is created before the source reference is taken, so no container is added between
    // taking that reference and using it.
    GetOrCreateContainer(targetContainerID);
    Items& source = GetOrCreateContainer(sourceID);
    // A copy of the pointer, which keeps the item alive after the erase below and for the
    // listeners.
    const auto item = source.at(itemID);
    AllItemContainers.at(targetContainerID).insert_or_assign(itemID, item);
    auto& stored = Stored();
    stored[targetContainerID].insert_or_assign(itemID, item->ItemToString());
    source.erase(itemID);
    stored[sourceID].erase(itemID);
    // Source and target differ here, so at most one of them is the player's. From "_player" to
    // "box" raises ItemRemovedFromPlayer, from "box" to "_player" raises ItemGrantedToPlayer, and
    // from "box" to "shelf" raises nothing and only saves.
    if (sourceID == playerContainer)
        Raise(ItemRemovedFromPlayer, item);
    else if (targetContainerID == playerContainer)
        Raise(ItemGrantedToPlayer, item);
    else
        SaveData();
}

void RandomizedItemDataBase::UpdateItem(const RandomizedItemData& item) {
    // The item is found by its present unique id, so a change must leave that id as it was filed.
    // An id that is not filed ends in the log line of GetItemContainerID, with nothing stored.
    const std::string key = item.ItemUniqueID();
    const std::string containerID = GetItemContainerID(key);
    if (containerID.empty())
        return;
    // A reference to the filed pointer. The object behind it is kept and only its state is
    // assigned, so pointers handed out earlier still lead to the filed item.
    auto& slot = AllItemContainers.at(containerID).at(key);
    // The item that changed may be a copy of the filed one; the filed one takes its state.
    if (slot.get() != &item)
        *slot = item;
    // A rebuild set off by this write would clear the container that slot refers into, just before
    // slot is passed to Raise.
    saving = true;
    Stored()[containerID].insert_or_assign(key, item.ItemToString());
    saving = false;
    Raise(ItemModified, slot);
}

void RandomizedItemDataBase::DestroyItem(const std::string& ID) {
    const std::string containerID = GetItemContainerID(ID);
    if (containerID.empty())
        return;
    Items& items = AllItemContainers.at(containerID);
    // Holds the item beyond the erase so that both events can still pass it on.
    const auto item = items.at(ID);
    items.erase(ID);
    Stored()[containerID].erase(ID);
    // Listeners hear of the destruction first and, for a player's item, of the removal second; by
    // then the item is gone from both sides.
    Raise(ItemDestroyed, item);
    if (containerID == playerContainer)
        Raise(ItemRemovedFromPlayer, item);
}

void RandomizedItemDataBase::DestroyItem(const RandomizedItemData& item) {
    DestroyItem(item.ItemUniqueID());
}

std::shared_ptr<RandomizedItemData> RandomizedItemDataBase::GetInstance(RandomizedItemTypes type) {
    return RandomizedItemData::Create(type);
}

// The text only decides the class; the returned item is empty and does not take the text's data.
std::shared_ptr<RandomizedItemData> RandomizedItemDataBase::GetInstance(std::string_view _data) {
    return GetInstance(GetTypeFromData(_data));
}

RandomizedItemTypes RandomizedItemDataBase::GetTypeFromData(std::string_view _data) {
    // A plain base item is enough to read the kind from the text, before the class that belongs to
    // that kind is known.
    RandomizedItemData probe;
    probe.ApplyData(_data);
    return probe.Type;
}

std::vector<std::shared_ptr<RandomizedItemData>>
RandomizedItemDataBase::GetAllItemsOfType(RandomizedItemTypes type, const std::string& containerID) {
    // The list is separate but its pointers are the filed objects, so a caller may move or destroy
    // items while walking through it.
    std::vector<std::shared_ptr<RandomizedItemData>> found;
    for (const auto& [id, items] : AllItemContainers)
        if (containerID.empty() || id == containerID)
            for (const auto& [key, item] : items)
                if (item->Type == type)
                    found.push_back(item);
    return found;
}

std::vector<std::string> RandomizedItemDataBase::GetAllIDsOfType(RandomizedItemTypes type,
                                                                 const std::string& containerID) {
    std::vector<std::string> found;
    for (const auto& [id, items] : AllItemContainers)
        if (containerID.empty() || id == containerID)
            for (const auto& [key, item] : items)
                if (item->Type == type)
                    found.push_back(key);
    return found;
}

// Takes a snapshot that later grants and removals do not update: with 3 wheels counted and one
// more granted, the cached count stays 3 until the next call. It also drops the kept UI
// configuration, so UIConfig loads it again when next asked.
void RandomizedItemDataBase::CachePlayerItemCounts() {
    ItemCountCache.clear();
    RandomizedItemDataBaseUtility::ResetUIConfig();
    for (const auto type : {RandomizedItemTypes::Wheel, RandomizedItemTypes::WheelHub, RandomizedItemTypes::Modifier})
        ItemCountCache[type] = static_cast<int>(GetAllItemsOfType(type, playerContainer).size());
}

int RandomizedItemDataBase::GetPlayersCachedItemCount(RandomizedItemTypes type) {
    const auto found = ItemCountCache.find(type);
    // Zero also stands for a kind that is not counted, such as Hat, and for any kind before the
    // first count.
    return found == ItemCountCache.end() ? 0 : found->second;
}

void RandomizedItemDataBase::GrantModifiersDebug(int count) {
    constexpr int tiers = 5;
    // The tiers repeat after five: a count of 7 gives 0, 1, 2, 3, 4, 0, 1. A count of zero or less
    // grants nothing.
    for (int i = 0; i < count; ++i)
        RandomizedItemDataBaseUtility::GetRandomModifierItem(i % tiers);
}

namespace {

// Goes through GenerateRandomItem with an empty type id, so each item gets its own pick. A try
// that finds no unique item is not made up for, so fewer than count may be granted.
void GrantWornItems(RandomizedItemTypes type, int count) {
    constexpr int tiers = 5;
    for (int i = 0; i < count; ++i)
        RandomizedItemDataBase::GenerateRandomItem(type, i % tiers, 1, 1, "",
                                                   std::string(RandomizedItemDataBase::PlayerContainer));
}

} // namespace

void RandomizedItemDataBase::GrantWheelsDebug(int count) {
    GrantWornItems(RandomizedItemTypes::Wheel, count);
}

void RandomizedItemDataBase::GrantWheelHubsDebug(int count) {
    GrantWornItems(RandomizedItemTypes::WheelHub, count);
}

void RandomizedItemDataBase::Describe(engine::TypeBuilder<RandomizedItemDataBase>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // Initialize fetches its property through Core::Data, so the data service has to be up first.
    type.Attribute(Velmoran::InitializeAfterServices{{"Velmoran.Data.DataService"}});
    type.Command("GrantModifiersDebug", &RandomizedItemDataBase::GrantModifiersDebug);
    type.Command("GrantWheelsDebug", &RandomizedItemDataBase::GrantWheelsDebug);
    type.Command("GrantWheelHubsDebug", &RandomizedItemDataBase::GrantWheelHubsDebug);
}

std::vector<std::optional<ModifiablePropertyInstance>>
RandomizedItemDataBaseUtility::GetRandomMods(int tier, int modsCount, int slotsCount) {
    std::vector<std::optional<ModifiablePropertyInstance>> mods;
    // Negative counts are raised to 0 before the cast, since -1 as an unsigned size would become
    // an enormous number.
    mods.reserve(static_cast<std::size_t>(std::max(modsCount, 0)) + static_cast<std::size_t>(std::max(slotsCount, 0)));
    const auto config = ModifiersDataConfig::Current();
    for (int i = 0; i < modsCount; ++i)
        mods.push_back(config->GetRandomModifier(tier));
    // The added entries are empty optionals, which stand for free slots. With modsCount 2 and
    // slotsCount 1 the list has three entries, the last one empty.
    mods.resize(mods.size() + static_cast<std::size_t>(std::max(slotsCount, 0)));
    return mods;
}

std::shared_ptr<RandomizedItemData> RandomizedItemDataBaseUtility::GetRandomModifierItem(int tier) {
    return RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::Modifier, tier, 1, 0, "",
                                                      std::string(RandomizedItemDataBase::PlayerContainer));
}

bool RandomizedItemDataBaseUtility::IsItemOwnedByPlayer(const RandomizedItemData& item) {
    // An item that is filed nowhere yields an empty id, which differs from the player's container,
    // so the answer is false and an error is logged.
    return RandomizedItemDataBase::GetItemContainerID(item.ItemUniqueID()) == RandomizedItemDataBase::PlayerContainer;
}

// The returned reference is good until ResetUIConfig, which CachePlayerItemCounts also calls, so
// it should not be kept across calls.
LootSystem::ItemDataBaseConfigNode& RandomizedItemDataBaseUtility::UIConfig() {
    if (!uiConfig) {
        const auto& config = Velmoran::Core::Config;
        const std::string key(LootSystem::ItemDataBaseConfigNode::ConfigKey);
        if (config && config->ContainsPropertyTreeKey(key))
            uiConfig = config->GetConfigNode<LootSystem::ItemDataBaseConfigNode>(key);
        if (!uiConfig)
            return *(uiConfig = std::make_shared<LootSystem::ItemDataBaseConfigNode>());
    }
    return *uiConfig;
}

engine::Ref<engine::SceneObject> RandomizedItemDataBaseUtility::GetItemUIPanel(const std::string& ID) {
    LootSystem::ItemDataBaseConfigNode& config = UIConfig();
    const std::string used = ID.empty() ? config.defaultItemUITemplateID : ID;
    const engine::Ref<engine::SceneObject> copy = config.itemUITemplates.GetInstanceCopy(used);
    if (!copy)
        return {};
    if (const engine::Ref<RandomizedItemUI> view = copy->GetComponent<RandomizedItemUI>()) {
        // The view remembers the template id actually used, the default one included, because its
        // OnDisable passes that id to StoreItemUIPanel.
        view->SetID(used);
        // Without clearing the mark, a reused panel would be taken for one already given back and
        // would never return to its pool.
        view->pooled = false;
    }
    return copy;
}

void RandomizedItemDataBaseUtility::StoreItemUIPanel(const std::string& ID, engine::Ref<engine::SceneObject> item) {
    if (!item)
        return;
    const engine::Ref<RandomizedItemUI> view = item->GetComponent<RandomizedItemUI>();
    // Pooling the same panel twice would let two callers receive one object.
    if (view && view->pooled)
        return;
    auto* reference = UIConfig().itemUITemplates.GetReferenceObject(ID);
    if (!reference) {
        engine::LogWarning("Item Pool for object not found, calling Destroy, ID: {}", ID);
        engine::Destroy(item);
        return;
    }
    // Marked before it is stored: should storing disable the panel, its OnDisable calls this
    // method again, and that second call then stops at the test above.
    if (view)
        view->pooled = true;
    reference->StoreInstanceCopy(std::move(item));
}

} // namespace holdvane
