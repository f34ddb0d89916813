/*
 * Runs the item inventory on a real local data container and restarts the framework to see what
 * was stored. Items are generated, filed in named containers, moved, changed and destroyed, while
 * the fixture's handlers note each inventory event by name in one list. Tests compare that list
 * after each step, so both the presence and the order of events are checked. An item is found by
 * its unique id, which stays the same when a slot is filled.
 */
#include "data/data_types.h"
#include "data/service/data_service_interface.h"
#include "devtools/devtools_types.h"
#include "engine/io/crypto.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/util/smart_property.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/progression_types.h"
#include "services/services_types.h"
#include "store/store_test.h"
#include "store/store_types.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace holdvane {
namespace {

using Types = RandomizedItemTypes;
using Mods = std::vector<std::optional<ModifiablePropertyInstance>>;
using Item = std::shared_ptr<RandomizedItemData>;
const std::string player(RandomizedItemDataBase::PlayerContainer);

/// The inventory on a data folder that survives restarts, with two modifier kinds.
class InventoryTest : public Velmoran::WithFramework<> {
protected:
    void SetUp() override {
        // The configuration refers to its data provider and formatter by type name, so the types
        // are registered before Start reads it.
        Velmoran::RegisterFrameworkTypes();
        Velmoran::RegisterDataTypes();
        RegisterServicesTypes();
        Velmoran::RegisterDevtoolsTypes();
        RegisterStoreTypes();
        RegisterProgressionTypes();
        WithFramework::SetUp();
        Start();
    }
    void TearDown() override {
        // The framework and the static inventory go down before the base fixture takes its own
        // parts away.
        Stop();
        WithFramework::TearDown();
    }
    // Kept apart from SetUp because Restart runs it again. Type registration is not repeated then,
    // but the event handlers are attached anew after each Stop.
    void Start() {
        const std::string config = Velmoran::WithoutOutsideTimeServers("{" + FeatureSet() + R"(
            "servicesFacade": {"initializeCoreAutomatically": false},
            "data": {"defaultDataContainerKey": "Local", "dataContainers": [{"key": "Local",
                "uniqueDataIdentifier": "0", "dataContainerDefinitionHistory": [{
                "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]}]},
            "holdvane_modifiersDataConfig": {"modifiers": [{"type": "Damage"}, {"type": "Armor"}]}})");
        WriteConfig(config);
        ASSERT_TRUE(StartFramework());
        // The inventory reads its items from this container, so the container has to be ready
        // before the delayed modules are initialized.
        ASSERT_TRUE(RunUntil([&] { return Velmoran::Core::Data->IsContainerInitialized("Local"); }, 5));
        Velmoran::DelayedCoreModule::InitializeNow();
        const auto module = Velmoran::Core::GetModule<RandomizedItemDataBase>();
        ASSERT_TRUE(module && module->IsInitialized());
        engine::Tracked* watcher = &owner;
        RandomizedItemDataBase::ItemGenerated.Add(watcher, [this](const Item&) { events.push_back("generated"); });
        RandomizedItemDataBase::ItemGrantedToPlayer.Add(watcher, [this](const Item&) { events.push_back("granted"); });
        RandomizedItemDataBase::ItemRemovedFromPlayer.Add(watcher,
                                                          [this](const Item&) { events.push_back("removed"); });
        RandomizedItemDataBase::ItemModified.Add(watcher, [this](const Item&) { events.push_back("modified"); });
        RandomizedItemDataBase::ItemDestroyed.Add(watcher, [this](const Item&) { events.push_back("destroyed"); });
    }
    void Stop() {
        StopFramework();
        // The inventory and the modifier configuration are static and would outlive the framework,
        // so a restart that skipped these resets could pass on items still in memory.
        RandomizedItemDataBase::Reset();
        ModifiersDataConfig::Reset();
    }
    // Saving comes first, since what follows is read back from storage. A failed ASSERT in here
    // leaves only this helper, not the test that called it.
    void Restart() {
        ASSERT_TRUE(SaveEverything());
        Stop();
        StartEngine();
        Start();
    }
    // Hands over the list and leaves an empty one, so each check sees only what happened since the
    // last call.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    engine::Tracked owner;
    std::vector<std::string> events;
};

TEST_F(InventoryTest, GeneratedItemsSurviveARestartWithTheirChanges) {
    // The last two numbers ask for two rolled modifiers and one empty slot, hence a count of 3
    // with the empty one at index 2.
    const Item wheel = RandomizedItemDataBase::GenerateRandomItem(Types::Wheel, 2, 2, 1, "Offroad", player);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->GetModCount(), 3);
    EXPECT_TRUE(wheel->IsSlotEmpty(2));
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("generated", "granted"));
    const std::string key = wheel->ItemUniqueID();
    EXPECT_TRUE(wheel->TryApplyModToSlot(2, ModifiablePropertyInstance("DD", 20, 2)));
    // The inventory is keyed by this id. If filling a slot changed it, the item could no longer be
    // found under its old key.
    EXPECT_EQ(wheel->ItemUniqueID(), key);
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("modified"));

    // An empty container name generates the item without filing it, and the empty item name
    // becomes "Mod". Only "generated" is raised; filing it in "_shop" raises nothing, and the move
    // to the player raises "granted".
    const Item loose = RandomizedItemDataBase::GenerateRandomItem(Types::Modifier, 1, 1, 0, "", "");
    EXPECT_EQ(loose->ID, "Mod");
    EXPECT_FALSE(RandomizedItemDataBase::DoesItemAlreadyExist(loose->ItemUniqueID())) << "not filed";
    RandomizedItemDataBase::AddToDataBase("_shop", loose);
    RandomizedItemDataBase::MoveItemBetweenContainers(loose->ItemUniqueID(), player);
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("generated", "granted"));

    Restart();
    const Item read = RandomizedItemDataBase::GetItem(key, false);
    ASSERT_TRUE(read);
    // The test still holds the wheel from before the restart, so the two full texts can be
    // compared, the filled slot included.
    EXPECT_EQ(read->ItemToString(), wheel->ItemToString());
    EXPECT_EQ(RandomizedItemDataBase::GetAllItemsOfType(Types::Modifier, player).size(), 1u);
    // Counts come from a cache that has to be filled before it is read; a type the player has none
    // of reads as 0.
    RandomizedItemDataBase::CachePlayerItemCounts();
    EXPECT_EQ(RandomizedItemDataBase::GetPlayersCachedItemCount(Types::Wheel), 1);
    EXPECT_EQ(RandomizedItemDataBase::GetPlayersCachedItemCount(Types::Hat), 0);

    RandomizedItemDataBase::DestroyItem(key);
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("destroyed", "removed"));
    // The second restart shows that the removal reached the stored data and not just the items in
    // memory.
    Restart();
    EXPECT_FALSE(RandomizedItemDataBase::DoesItemAlreadyExist(key));
}

TEST_F(InventoryTest, AnItemKnowsWhetherThePlayerOwnsItAndCanTakeItselfOut) {
    const Item wheel = RandomizedItemDataBase::GenerateRandomItem(Types::Wheel, 1, 1, 0, "Offroad", player);
    const Item loose = RandomizedItemDataBase::GenerateRandomItem(Types::Modifier, 1, 1, 0, "", "");
    RandomizedItemDataBase::AddToDataBase("_shop", loose);
    EXPECT_TRUE(wheel->IsOwnedByPlayer());
    EXPECT_FALSE(loose->IsOwnedByPlayer());
    // Drops the events of the preparation, so that only those of the destruction are compared.
    TakeEvents();
    wheel->DestroyItem();
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("destroyed", "removed"));
    // The shared pointer keeps the wheel usable after it has left the inventory, so its id can
    // still be asked for.
    EXPECT_FALSE(RandomizedItemDataBase::DoesItemAlreadyExist(wheel->ItemUniqueID()));
    EXPECT_TRUE(RandomizedItemDataBase::DoesItemAlreadyExist(loose->ItemUniqueID()));
}

TEST_F(InventoryTest, ABadStoredTextIsSetAsideAndTheRestKept) {
    auto stored = Velmoran::Core::Data->GetProperty<RandomizedItemDataBase::StoredItems>(
        std::string(RandomizedItemDataBase::DatabaseKey));
    ASSERT_TRUE(stored);
    RandomizedItemDataBase::StoredItems table;
    // The two texts differ only in the leading version number, and 1 is beyond the current version
    // 0.
    table[player]["good"] = "0/CarSlots/Truck/0/1/1/1/S://";
    table[player]["bad"] = "1/CarSlots/Truck/0/1/1/1/S://";
    log.Take(engine::LogLevel::Error); // what the other modules said at their start
    // Setting the value makes the inventory read the whole table at once, so the errors are there
    // without a restart. The bad entry is taken out of the stored table as well.
    stored->SetValue(table);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre(::testing::StartsWith("Randomized Item Data Validation Failed: Version"),
                                       ::testing::AllOf(::testing::HasSubstr("\"bad\""),
                                                        ::testing::HasSubstr("\"RandomizedItemDataBase\""))));
    EXPECT_TRUE(RandomizedItemDataBase::GetItem("good", false));
    EXPECT_FALSE(stored->Value().at(player).contains("bad"));

    // The text that did not read is kept, across a restart too, for whoever can mend it.
    Restart();
    const auto damaged = Velmoran::Core::Data->GetProperty<RandomizedItemDataBase::StoredItems>(
        std::string(RandomizedItemDataBase::DamagedKey));
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->Value().at(player).at("bad"), "1/CarSlots/Truck/0/1/1/1/S://");
}

TEST_F(InventoryTest, ForcedLookUpsMakeTheItemOnce) {
    // Mods(3) holds three empty optionals, which stand for three empty slots.
    const std::string id = RandomizedItemDataBase::GenerateItemUniqueID(Types::CarSlots, "Truck", 0, Mods(3));
    // The id contains enough to build the item from it. With no container named, the new item goes
    // to the player, and the second forced look-up returns the same object without further events.
    const Item first = RandomizedItemDataBase::GetItem(id, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(RandomizedItemDataBase::GetItem(id, true), first);
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("generated", "granted"));

    // An id that does not read as an item yields null even when forced, and leaves nothing behind
    // in the container named.
    EXPECT_FALSE(RandomizedItemDataBase::GetItem("nothing/", true, "_new"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("ITEM NOT FOUND, ID nothing/"));
    EXPECT_TRUE(RandomizedItemDataBase::GetAllIDsOfType(Types::CarSlots, "_new").empty());

    RandomizedItemDataBase::MoveItemBetweenContainers(id, player);
    EXPECT_EQ(RandomizedItemDataBase::GetItem(id, false), first) << "moving into its own container keeps it";

    // The same type, name, tier and three empty slots give the id that already exists, so no
    // second item is made and the result is null.
    EXPECT_FALSE(RandomizedItemDataBase::GenerateRandomItem(Types::CarSlots, 0, Mods(3), "Truck", player));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("FAILED TO GENERATE UNIQUE ITEM"));
}

TEST_F(InventoryTest, AnItemsContainerAndClassAreFoundFromItsIdAndItsText) {
    const Item wheel = RandomizedItemDataBase::GenerateRandomItem(Types::Wheel, 1, 1, 1, "Offroad", player);
    ASSERT_TRUE(wheel);
    const std::string id = wheel->ItemUniqueID();
    std::map<std::string, std::string>* stored = nullptr;
    std::string containerID;
    // Fills both out parameters: the stored texts of the container that holds the id, and the
    // container's name. When the look-up fails it returns null and resets both, as the end of this
    // test checks.
    RandomizedItemDataBase::Items* items = RandomizedItemDataBase::GetItemContainer(id, stored, containerID);
    ASSERT_TRUE(items && stored);
    EXPECT_EQ(containerID, player);
    EXPECT_EQ(items->at(id), wheel);
    EXPECT_EQ(stored->at(id), wheel->ItemToString());

    const std::string text = wheel->ItemToString();
    EXPECT_EQ(RandomizedItemDataBase::GetTypeFromData(text), Types::Wheel);
    // Either a full text or a type alone selects the subclass, so the casts succeed only for the
    // matching type.
    EXPECT_TRUE(std::dynamic_pointer_cast<RandomizedWheelData>(RandomizedItemDataBase::GetInstance(text)));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RandomizedWheelHubData>(RandomizedItemDataBase::GetInstance(Types::WheelHub)));
    EXPECT_FALSE(std::dynamic_pointer_cast<RandomizedWheelData>(RandomizedItemDataBase::GetInstance(Types::Modifier)));

    TakeEvents();
    RandomizedItemDataBase::DestroyItem(*wheel);
    EXPECT_THAT(TakeEvents(), ::testing::ElementsAre("destroyed", "removed"));
    EXPECT_FALSE(RandomizedItemDataBase::GetItemContainer(id, stored, containerID));
    EXPECT_FALSE(stored);
    EXPECT_TRUE(containerID.empty());
    const auto errors = log.Take(engine::LogLevel::Error);
    // The log was not drained earlier in this test, so the lines for this id are counted and
    // others are ignored.
    EXPECT_EQ(std::ranges::count(errors, "CONTAINER FOR ITEM NOT FOUND, ID " + id), 2) << "once per look-up";
}

} // namespace
} // namespace holdvane
