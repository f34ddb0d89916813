/*
 * Exercises the object pools, the array helpers, a list that grows on writes, and flags packed
 * into integer words behind a data property. Pools are checked through counters on the pooled
 * object, which show when the init and reset callbacks ran and whether an object was reused or
 * newly made. The flag array is tested twice: first without the framework, then in a fixture that
 * starts it with a data container, where a key may already belong to a value of another type.
 */
#include "data/data_types.h"
#include "data/service/data_service_interface.h"
#include "foundation/util/pools.h"
#include "foundation/util/smart_bool_array.h"
#include "framework/framework_fixture.h"
#include "framework/framework_types.h"
#include "support/engine_test.h"

#include <thread>

namespace Velmoran {
namespace {

// Init and reset callbacks raise the first two counters and the object's own Reset the third, so a
// test can tell who did the resetting.
struct Counted {
    int inits = 0, resets = 0, ownResets = 0;
    void Reset() { ++ownResets; }
};

TEST(ObjectPool, InitsOnceAndResetsOnStore) {
    // The 4 creates nothing ahead of use: after one New, CreatedCount is 1.
    MemoryManagment::ObjectPool<Counted> pool(
        4, [](Counted& c) { ++c.resets; }, [](Counted& c) { ++c.inits; });
    auto first = pool.New();
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(pool.CreatedCount(), 1);
    // Kept as a bare address because ownership moves into the pool on the next line; it serves
    // only to recognise the object later.
    Counted* address = first.get();
    pool.Store(std::move(first));
    // Storing null is ignored, so Count stays at 1 and New can't hand out a null from it.
    pool.Store(nullptr);
    EXPECT_EQ(pool.Count(), 1);
    auto again = pool.New();
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(again->inits, 1);
    EXPECT_EQ(again->resets, 1);
    EXPECT_EQ(pool.CreatedCount(), 1);
}

TEST(ObjectPoolWithReset, ResetsItselfWhenHandedOutAgain) {
    MemoryManagment::ObjectPoolWithReset<Counted> pool(0, [](Counted& c) { ++c.resets; });
    auto object = pool.New();
    // A new object has not been reset. One trip through the pool then runs its own Reset and the
    // callback once each.
    EXPECT_EQ(object->ownResets, 0);
    pool.Store(std::move(object));
    object = pool.New();
    EXPECT_EQ(object->ownResets, 1);
    EXPECT_EQ(object->resets, 1);
}

TEST(ObjectPoolWithCollectiveReset, ResetAllReusesInCreationOrder) {
    MemoryManagment::ObjectPoolWithCollectiveReset<Counted> pool(
        0, [](Counted& c) { ++c.resets; }, [](Counted& c) { ++c.inits; });
    // This pool keeps ownership and returns plain pointers, so nothing is stored back one by one.
    // ResetAll makes all of them available again, and pointers taken before it will be handed out
    // to new users.
    Counted* first = pool.New();
    pool.New();
    pool.New();
    pool.ResetAll();
    Counted* again = pool.New();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->resets, 1);
    EXPECT_EQ(again->inits, 1);
    EXPECT_EQ(pool.PoolCount(), 3);
}

TEST(ListAndArrayPools, KeepOrClearContentsAsAsked) {
    // True empties lists between uses and 8 is the capacity a new list starts with at least.
    // TotalCreated staying at 1 proves that the empty list is the old one cleared, not a second
    // one.
    MemoryManagment::ListObjectPool<int> clearing(0, true, 8);
    auto list = clearing.New();
    EXPECT_GE(list.capacity(), 8u);
    list.push_back(1);
    clearing.Store(std::move(list));
    EXPECT_TRUE(clearing.New().empty());
    EXPECT_EQ(clearing.TotalCreated(), 1);

    MemoryManagment::ArrayObjectPool<int> arrays(0, 3);
    auto array = arrays.New();
    ASSERT_EQ(array.size(), 3u);
    array[0] = 7;
    arrays.Store(std::move(array));
    EXPECT_EQ(arrays.New()[0], 7); // handed out uncleared

    // Shared by threads: every list taken is stored again, and none is lost or doubled.
    MemoryManagment::ListObjectPool<int> shared;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 200; ++i)
                shared.Store(shared.New());
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.Count(), shared.TotalCreated());
}

TEST(ArrayMod, CopiesNeverChangeTheSource) {
    const std::vector<char> source{'a', 'b', 'c', 'd'};
    // The arguments are a start and a count, so 1 and 2 drop b and c. Starting at 3 with 2 would
    // run past the end of four elements and throws.
    EXPECT_EQ(ArrayMod<char>::RemoveFromArray(source, 1, 2), (std::vector<char>{'a', 'd'}));
    EXPECT_TRUE(ArrayMod<char>::RemoveFromArray(std::vector<char>{'a', 'b'}, 0, 2).empty());
    EXPECT_THROW(ArrayMod<char>::RemoveFromArray(source, 3, 2), std::out_of_range);
    EXPECT_EQ(ArrayMod<char>::AddToArray(source, 'e').size(), 5u);
    EXPECT_EQ(ArrayMod<char>::AddToArray(source, std::vector<char>{'x', 'y'}).back(), 'y');
    EXPECT_EQ(source, (std::vector<char>{'a', 'b', 'c', 'd'}));

    std::vector<char> moved = source;
    // This one works in place, unlike the helpers above. True swaps the element with the one
    // before it; the last element has no place to go the other way, which throws.
    ArrayMod<char>::MoveElementInArray(moved, 1, true);
    EXPECT_EQ(moved, (std::vector<char>{'b', 'a', 'c', 'd'}));
    EXPECT_THROW(ArrayMod<char>::MoveElementInArray(moved, 3, false), std::out_of_range);
}

TEST(ExpandingList, GrowsOnWrites) {
    ExpandingList<int> list;
    // Writing at 3 fills the gap before it with zeros.
    list.Set(3, 9);
    EXPECT_EQ(list.CopyToArray(), (std::vector<int>{0, 0, 0, 9}));
    // Reading past the end gives the default and doesn't grow the list: it still holds four
    // elements, as Count is 3 once GrabFirst has removed one. Negative indices throw.
    EXPECT_EQ(list.Get(10), 0);
    EXPECT_TRUE(list.Contains(9));
    EXPECT_THROW(list.Get(-1), std::out_of_range);
    EXPECT_EQ(list.GrabFirst(), 0);
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_THROW(list.GrabFirst(), std::out_of_range);
}

TEST(SmartBoolArray, PacksThirtyOneFlagsPerWord) {
    engine::LogRecorder log;
    SmartBoolArray flags(40, "crates", "local");
    const auto& property = *flags.GetProperty();
    // Flag i sits in word i / 31 at bit i % 31, so 40 flags need two words. Flag 31 is bit 0 of
    // the second word, and flag 30 is 1 << 30 in the first, which still fits a positive signed
    // 32-bit integer.
    EXPECT_EQ(property.Value()->size(), 2u);
    int changes = 0;
    engine::Tracked watcher;
    flags.GetProperty()->ValueChanged.Add(&watcher, [&] { ++changes; });

    flags.SetValue(31, true);
    EXPECT_EQ((*property.Value())[1], 1);
    EXPECT_EQ((*property.Value())[0], 0);
    flags.SetValue(30, true);
    EXPECT_EQ((*property.Value())[0], 1 << 30);
    EXPECT_TRUE(flags.GetValue(31));
    EXPECT_FALSE(flags.GetValue(32));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(flags.AreAllFalse());
    EXPECT_FALSE(flags.AreAllTrue());

    // 70 flags need three words, since two hold 62. With the same key the property object stays
    // the same and only its words grow; the true passed below clears the flags instead.
    flags.NewArray(70, "crates", "local"); // grows, keeping the flags
    EXPECT_EQ(property.Value()->size(), 3u);
    EXPECT_TRUE(flags.GetValue(31));
    flags.NewArray(70, "crates", "local", true);
    EXPECT_TRUE(flags.AreAllFalse());

    // Valid indices end at 69 here. A read outside them gives false, a write is dropped, and both
    // log an error, as does an array of 0 flags. The log check at the end relies on this order.
    EXPECT_FALSE(flags.GetValue(-1));
    flags.SetValue(70, true);
    SmartBoolArray bad(0, "x", "local");

    // Another key starts from its own stored words.
    flags.SetValue(0, true);
    flags.NewArray(40, "medals", "local");
    EXPECT_NE(flags.GetProperty().get(), &property);
    EXPECT_TRUE(flags.AreAllFalse());
    EXPECT_EQ(log.Take(engine::LogLevel::Error),
              (std::vector<std::string>{"Index out of range: -1", "Index out of range: 70",
                                        "Can't create array with ID x /Count 0"}));
}

/// The framework with the data service over the preferences store.
class StoredSmartBoolArrayTest : public WithFramework<> {
protected:
    void SetUp() override {
        // Types are registered and the configuration written before the framework starts, because
        // the configuration refers to provider and formatter by type name. The container may
        // become ready some time after the start, hence the wait.
        RegisterFrameworkTypes();
        RegisterDataTypes();
        WriteConfig(R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "data": {"defaultDataContainerKey": "Local", "dataContainers": [{"key": "Local",
                "uniqueDataIdentifier": "0", "dataContainerDefinitionHistory": [{
                "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]}]}})");
        WithFramework::SetUp();
        ASSERT_EQ(StartFramework(), true);
        ASSERT_TRUE(RunUntil([&] { return Core::Data->IsContainerInitialized("Local"); }, 5));
    }
    void TearDown() override {
        StopFramework();
        WithFramework::TearDown();
    }
};

TEST_F(StoredSmartBoolArrayTest, AKeyHoldingAnotherTypeGivesFlagsForThisRunAndKeepsTheStoredValue) {
    auto& data = *Core::Data;
    // The key is taken by a string first, so the flags can't use the stored property. They must
    // still work in memory, and the string must be unchanged afterwards.
    ASSERT_TRUE(data.GetProperty<std::string>("crates", std::string("kept"), IDataService::ContainerKey("Local")));
    SmartBoolArray flags(40, "crates", "Local");
    ASSERT_TRUE(flags.GetProperty());
    EXPECT_TRUE(flags.AreAllFalse());
    flags.SetValue(33, true);
    EXPECT_TRUE(flags.GetValue(33));
    EXPECT_EQ(data.GetProperty<std::string>("crates", std::string(), IDataService::ContainerKey("Local"))->Value(),
              "kept");
    EXPECT_TRUE(log.Contains("Property with Key 'crates' was already created with different type"));
    log.Take(engine::LogLevel::Error);

    SmartBoolArray stored(40, "medals", "Local");
    stored.SetValue(2, true);
    // Compares the property objects, not their values: with a free key, the flags and the data
    // service share a single property.
    EXPECT_EQ(data.GetProperty<SmartBoolArray::Words>("medals", nullptr, IDataService::ContainerKey("Local")),
              stored.GetProperty())
        << "a key of its own is the stored property";
}

} // namespace
} // namespace Velmoran
