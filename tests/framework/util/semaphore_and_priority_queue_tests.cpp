/*
 * Tests a counting semaphore, which raises events when it goes from free to held and back, and a
 * priority queue, which hands out the smallest number first. The semaphore tests record events
 * through a listener that also owns the subscriptions. The queue tests go from plain ordering to
 * duplicates, null items and several threads at once.
 */
#include "framework/util/priority_queue.h"
#include "framework/util/semaphore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace Velmoran {
namespace {

using PriorityQueue::InvalidOperationError;
using PriorityQueue::SimplePriorityQueue;

struct Listener : engine::Tracked {
    std::vector<std::string> heard;
};

TEST(SemaphoreTest, TellsWhenTheFirstHolderComesAndTheLastGoes) {
    Semaphore semaphore;
    Listener listener;
    semaphore.Locked.Add(&listener, [&] { listener.heard.push_back("locked " + std::to_string(semaphore.Value())); });
    semaphore.Unlocked.Add(&listener, [&] { listener.heard.push_back("unlocked"); });

    // The count runs 1, 2, 1, 0, and only the steps from 0 to 1 and from 1 to 0 raise an event.
    // "locked 1" shows that the value is already updated when the handler runs.
    semaphore.Raise();
    semaphore.Raise();
    semaphore.Release();
    EXPECT_TRUE(semaphore.IsLocked());
    semaphore.Release();
    EXPECT_THAT(listener.heard, testing::ElementsAre("locked 1", "unlocked"));

    // SetValue raises nothing although it goes from 0 to 3, and the release to 2 is silent as
    // well, so the listener still has two entries.
    semaphore.SetValue(3);
    semaphore.Release();
    EXPECT_EQ(semaphore.Value(), 2);
    EXPECT_EQ(listener.heard.size(), 2u);
}

TEST(SemaphoreTest, ReleasingWhatNobodyHoldsIsMisuseThatChangesNothing) {
    Semaphore semaphore;
    Listener listener;
    semaphore.Unlocked.Add(&listener, [&] { listener.heard.push_back("unlocked"); });
    try {
        semaphore.Release();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Semaphore exception: Value is 0 when trying to release");
    }
    EXPECT_EQ(semaphore.Value(), 0);
    EXPECT_TRUE(listener.heard.empty());
}

TEST(SimplePriorityQueueTest, TakesTheSmallestPriorityFirstAndEqualOnesInOrder) {
    SimplePriorityQueue<std::string> queue;
    // Priorities run 0, 1, 2 in turn, so four items share each. Items of one priority must leave
    // in the order they came, a rule a plain heap does not keep.
    for (int i = 0; i < 12; ++i)
        queue.Enqueue("n" + std::to_string(i), static_cast<float>(i % 3));
    EXPECT_EQ(queue.MaxSize(), 21); // grown once, from 10
    EXPECT_TRUE(queue.IsValidQueue());
    std::vector<std::string> order;
    while (queue.Count())
        order.push_back(queue.Dequeue());
    EXPECT_THAT(order, testing::ElementsAre("n0", "n3", "n6", "n9", "n1", "n4", "n7", "n10", "n2", "n5", "n8", "n11"));

    std::string item = "kept";
    // A failed try overwrites the output with an empty value, so a caller cannot rely on what it
    // held before.
    EXPECT_FALSE(queue.TryDequeue(item));
    EXPECT_EQ(item, "");
    EXPECT_THROW(queue.Dequeue(), InvalidOperationError);
    EXPECT_THROW(queue.First(), InvalidOperationError);
}

TEST(SimplePriorityQueueTest, AnItemQueuedTwiceKeepsItsOtherNode) {
    SimplePriorityQueue<std::string, int> queue;
    queue.Enqueue("icon", 3);
    queue.Enqueue("icon", 1);
    queue.Enqueue("banner", 2);
    EXPECT_FALSE(queue.EnqueueWithoutDuplicates("icon", 0));
    EXPECT_EQ(queue.GetPriority("icon"), 3); // the oldest node

    // This takes the icon node of priority 1. The one of priority 3 stays and must remain
    // reachable by its item, or the following update to 0 could not move it ahead of banner.
    EXPECT_EQ(queue.Dequeue(), "icon");
    EXPECT_TRUE(queue.Contains("icon"));
    queue.UpdatePriority("icon", 0);
    EXPECT_EQ(queue.First(), "icon");
    queue.Remove("icon");
    EXPECT_FALSE(queue.Contains("icon"));
    EXPECT_TRUE(queue.IsValidQueue());

    try {
        queue.Remove("icon");
        ADD_FAILURE() << "no error";
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Cannot call Remove() on a node which is not enqueued: icon");
    }
    int priority = 7;
    EXPECT_FALSE(queue.TryGetPriority("icon", priority));
    EXPECT_EQ(priority, 0);
    EXPECT_FALSE(queue.TryUpdatePriority("icon", 1));
}

TEST(SimplePriorityQueueTest, ANullItemIsTrackedApart) {
    SimplePriorityQueue<std::shared_ptr<int>> queue;
    const auto item = std::make_shared<int>(1);
    queue.Enqueue(nullptr, 1);
    EXPECT_TRUE(queue.EnqueueWithoutDuplicates(item, 2));
    EXPECT_FALSE(queue.EnqueueWithoutDuplicates(nullptr, 0));
    EXPECT_TRUE(queue.TryRemove(nullptr));
    EXPECT_EQ(queue.First(), item);
}

TEST(SimplePriorityQueueTest, ProducersAndAConsumerShareIt) {
    SimplePriorityQueue<int, int> queue;
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 3; ++producer)
        producers.emplace_back([&, producer] {
            for (int i = 0; i < 500; ++i)
                queue.Enqueue(producer * 1000 + i, i);
        });
    int taken = 0, item = 0;
    // TryDequeue adds 0 or 1, so the loop spins while the queue is empty and ends after 3 * 500
    // items. A lost item would leave it running for good.
    while (taken < 1500)
        taken += queue.TryDequeue(item);
    for (std::thread& each : producers)
        each.join();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(queue.IsValidQueue());
}

} // namespace
} // namespace Velmoran
