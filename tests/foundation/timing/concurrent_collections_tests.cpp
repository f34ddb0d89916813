/*
 * Checks a locking list, queue, object pool, dictionary and semaphore at their edges: empty,
 * duplicate, missing and past the end. Apart from the two queue cases, which start a second
 * thread, everything runs on one thread and pins down return values, counts and exceptions. The
 * queue cases show that a throwing call gives its lock back, and that a caller can hold the lock
 * around several calls.
 */
#include "foundation/timing/concurrent_collections.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <thread>

namespace Velmoran {
namespace {

TEST(ConcurrentListTest, ReadsPastTheEndAsEmptyAndWritesAtTheEndAsAppend) {
    ConcurrentList<std::string> list(128);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Get(0), "");
    list.Set(0, "a");
    EXPECT_EQ(list.Get(0), "a");
    // With one element stored, index 1 would append, but index 2 would leave a gap, so it throws.
    // A negative index throws even when reading.
    EXPECT_THROW(list.Set(2, "c"), std::out_of_range);
    EXPECT_THROW(list.Get(-1), std::out_of_range);

    list.Add("b");
    list.Add("c");
    EXPECT_EQ(list.GrabFirst(), "a");
    EXPECT_THAT(list.CopyToArray(), testing::ElementsAre("b", "c"));
    list.Clear();
    EXPECT_THROW(list.GrabFirst(), std::out_of_range);
}

TEST(ConcurrentQueueTest, AFailedDequeueLeavesTheLockFree) {
    const std::vector<int> start{1, 2};
    ConcurrentQueue<int> queue = ConcurrentQueue<int>::InitFromArray(start);
    EXPECT_EQ(queue.Dequeue(), 1);
    EXPECT_EQ(queue.Peek(), 2);
    EXPECT_EQ(queue.Dequeue(), 2);
    EXPECT_THROW(queue.Dequeue(), std::out_of_range);
    EXPECT_THROW(queue.Peek(), std::out_of_range);

    // A second thread is needed here: the thread that saw the exceptions might be let through a
    // lock that it still held. Had either throwing call kept the lock, Enqueue would block and
    // join would never return.
    std::thread other([&] { queue.Enqueue(3); });
    other.join();
    EXPECT_THAT(queue.CopyToArray(), testing::ElementsAre(3));
}

TEST(ConcurrentQueueTest, HoldingTheLockMakesSeveralOperationsOne) {
    ConcurrentQueue<int> source, target;
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i)
            source.Enqueue(i);
    });
    int moved = 0;
    while (moved < 2000) {
        // Count and Dequeue are called while this thread already holds the lock, so they must not
        // block on it. The producer can add items only between two holds, and the inner loop takes
        // exactly the number counted at its start.
        std::lock_guard lock(source.SyncRoot());
        for (int count = source.Count(); count > 0; --count, ++moved)
            target.Enqueue(source.Dequeue());
    }
    producer.join();
    EXPECT_EQ(target.Count(), 2000);
    EXPECT_EQ(target.Peek(), 0);
}

TEST(ConcurrentObjectPoolTest, InitialisesOnceAndResetsOnEachStore) {
    int inits = 0, resets = 0;
    ConcurrentObjectPool<std::shared_ptr<std::vector<int>>> pool(
        4, [&](auto& list) { ++resets, list->clear(); }, [&](auto&) { ++inits; });

    auto list = pool.New();
    list->push_back(7);
    pool.Store(list);
    // Storing an object that is already in the pool, or null, changes nothing: the count stays 1
    // and the reset callback has run once, not three times.
    pool.Store(list);
    pool.Store(nullptr);
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(resets, 1);

    // New hands the stored object out again instead of creating one, so the init callback is not
    // repeated. The 7 pushed earlier went when Store reset the list.
    EXPECT_EQ(pool.New(), list);
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(pool.CreatedCount(), 1);
}

TEST(ConcurrentObjectPoolTest, IteratingPutsEveryObjectBack) {
    ConcurrentObjectPool<std::shared_ptr<int>> pool(4);
    auto first = pool.New(), second = pool.New();
    pool.Store(first);
    pool.Store(second);
    std::vector<std::shared_ptr<int>> seen;
    pool.Iterate([&](auto& object) {
        seen.push_back(object);
        return true;
    });
    // The object stored last is visited first.
    EXPECT_THAT(seen, testing::ElementsAre(second, first));
    EXPECT_EQ(pool.Count(), 2);
}

TEST(ConcurrentDictionaryTest, AddsOnlyNewKeys) {
    ConcurrentDictionary<std::string, int> dictionary;
    dictionary.Add("tyres", 4);
    EXPECT_THROW(dictionary.Add("tyres", 5), std::invalid_argument);
    dictionary.Set("tyres", 6);
    int value = 0;
    EXPECT_TRUE(dictionary.TryGetValue("tyres", value));
    EXPECT_EQ(value, 6);
    EXPECT_THROW(dictionary.Get("doors"), std::out_of_range);
    EXPECT_TRUE(dictionary.Remove("tyres"));
    EXPECT_FALSE(dictionary.Remove("tyres"));
}

TEST(ConcurrentDictionaryTest, WalksEveryEntryAndItsViewsFollowChanges) {
    using Dictionary = ConcurrentDictionary<std::string, int>;
    Dictionary dictionary;
    dictionary.Add({"wheels", 4});
    dictionary.Add("doors", 2);
    // Taken before the later changes on purpose, to show below that both views read the dictionary
    // itself.
    auto keys = dictionary.Keys();
    auto values = dictionary.Values();

    std::map<std::string, int> walked;
    for (auto& [key, value] : dictionary)
        walked[key] = value;
    EXPECT_EQ(walked, (std::map<std::string, int>{{"doors", 2}, {"wheels", 4}}));
    for (auto enumerator :
         {dictionary.GetEnumerator(), dictionary.GetEnumerator2(), dictionary.GetUnlockedEnumerator()}) {
        int sum = 0;
        while (enumerator.MoveNext())
            sum += enumerator.Current().second;
        EXPECT_EQ(sum, 6);
        // Asking again after the end keeps answering false.
        EXPECT_FALSE(enumerator.MoveNext());
    }

    dictionary.Set("mirrors", 3);
    // The stored value is 2, not 99, and the entry still goes.
    EXPECT_TRUE(dictionary.Remove(Dictionary::Pair{"doors", 99})) << "by the key alone";
    std::set<std::string> seenKeys(keys.begin(), keys.end());
    EXPECT_EQ(seenKeys, (std::set<std::string>{"mirrors", "wheels"})) << "the views are live, not copies";
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0), 7);
    // Unlike the views, the array is a copy: it keeps both keys after Clear, while the view
    // becomes empty.
    const std::vector<std::string> snapshot = dictionary.GetKeysArray();
    dictionary.Clear();
    EXPECT_EQ(snapshot.size(), 2u);
    EXPECT_TRUE(std::ranges::empty(keys));
    EXPECT_FALSE(dictionary.GetEnumerator().MoveNext());
}

TEST(ConcurrentSemaphoreTest, IsRaisedWhileRaisesOutnumberLowers) {
    struct Case {
        bool raise;
        bool value;
        int count;
    };
    // The cases build on one another, so their order matters. The count may drop below zero, and a
    // raise from -1 gives 0, which still reads as not raised.
    const Case cases[] = {{true, true, 1},   {true, true, 2},    {false, true, 1},
                          {false, false, 0}, {false, false, -1}, {true, false, 0}};
    ConcurrentSemaphore semaphore;
    for (const Case& each : cases) {
        semaphore.SetValue(each.raise);
        EXPECT_EQ(semaphore.Value(), each.value);
        EXPECT_EQ(semaphore.SemaphoreCount(), each.count);
    }
    semaphore.SetValue(true);
    semaphore.Reset();
    EXPECT_FALSE(semaphore.Value());
    EXPECT_EQ(semaphore.SemaphoreCount(), 0);
}

} // namespace
} // namespace Velmoran
