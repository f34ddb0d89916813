#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velmoran::PriorityQueue {

/// An error of the queue's own use, such as taking from an empty queue.
class InvalidOperationError : public std::logic_error {
public:
    using logic_error::logic_error;
};

/// A node's place in a `GenericPriorityQueue`.
template <class Priority>
struct GenericPriorityQueueNode {
    Priority priority{};
    std::int32_t queueIndex = 0;     ///< 1-based slot in the heap; 0 while not queued
    std::int64_t insertionIndex = 0; ///< orders nodes of equal priority, first in first out
};

/// A binary min-heap of nodes that the caller owns, of a size fixed until `Resize`. Not locked.
template <class Node, class Priority, class Less = std::less<Priority>>
class GenericPriorityQueue {
public:
    explicit GenericPriorityQueue(int maxNodes, Less less = {}) : nodes(maxNodes + 1), less(std::move(less)) {}

    int Count() const { return numNodes; }
    int MaxSize() const { return static_cast<int>(nodes.size()) - 1; }
    /// The node that `Dequeue` gives; null when empty.
    Node* First() const { return numNodes ? nodes[1] : nullptr; }

    void Enqueue(Node& node, Priority priority) {
        node.priority = std::move(priority);
        node.queueIndex = ++numNodes;
        node.insertionIndex = numNodesEverEnqueued++;
        nodes[numNodes] = &node;
        SiftUp(node);
    }
    /// Requires a node in the queue.
    Node& Dequeue() {
        Node& first = *nodes[1];
        Remove(first);
        return first;
    }
    void Remove(Node& node) {
        const int index = node.queueIndex;
        Node& last = *nodes[numNodes];
        nodes[numNodes--] = nullptr;
        node.queueIndex = 0;
        if (&last == &node)
            return;
        nodes[index] = &last;
        last.queueIndex = index;
        Replace(last);
    }
    void UpdatePriority(Node& node, Priority priority) {
        node.priority = std::move(priority);
        Replace(node);
    }
    /// Keeps the first `maxNodes` nodes.
    void Resize(int maxNodes) {
        nodes.resize(maxNodes + 1);
        numNodes = std::min(numNodes, maxNodes);
    }
    void Clear() {
        for (int index = 1; index <= numNodes; ++index)
            nodes[index]->queueIndex = 0, nodes[index] = nullptr;
        numNodes = 0;
    }
    bool Contains(const Node& node) const {
        return node.queueIndex > 0 && node.queueIndex <= numNodes && nodes[node.queueIndex] == &node;
    }
    /// In heap order, not in priority order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (int index = 1; index <= numNodes; ++index)
            visit(*nodes[index]);
    }
    /// No child comes before its parent.
    bool IsValidQueue() const {
        for (int index = 2; index <= numNodes; ++index)
            if (Before(*nodes[index], *nodes[index / 2]))
                return false;
        return true;
    }

private:
    bool Before(const Node& a, const Node& b) const {
        if (less(a.priority, b.priority))
            return true;
        if (less(b.priority, a.priority))
            return false;
        return a.insertionIndex < b.insertionIndex;
    }

    void Replace(Node& node) {
        if (node.queueIndex > 1 && Before(node, *nodes[node.queueIndex / 2]))
            SiftUp(node);
        else
            SiftDown(node);
    }

    void SiftUp(Node& node) {
        int index = node.queueIndex;
        while (index > 1 && Before(node, *nodes[index / 2])) {
            Move(*nodes[index / 2], index);
            index /= 2;
        }
        Move(node, index);
    }

    void SiftDown(Node& node) {
        int index = node.queueIndex;
        while (true) {
            const int left = index * 2, right = left + 1;
            int chosen = index;
            const Node* best = &node;
            if (left <= numNodes && Before(*nodes[left], *best))
                chosen = left, best = nodes[left];
            if (right <= numNodes && Before(*nodes[right], *best))
                chosen = right;
            if (chosen == index)
                break;
            Move(*nodes[chosen], index);
            index = chosen;
        }
        Move(node, index);
    }

    void Move(Node& node, int index) {
        nodes[index] = &node;
        node.queueIndex = index;
    }

    std::vector<Node*> nodes; ///< slot 0 unused
    int numNodes = 0;
    std::int64_t numNodesEverEnqueued = 0;
    Less less;
};

/// A min-priority queue of items that producers and consumers on different threads share: smallest priority first,
/// and equal priorities in the order of queuing. An item may be queued several times; the operations that name an
/// item act on its oldest node still queued.
template <class Item, class Priority = float, class Less = std::less<Priority>, class Hash = std::hash<Item>,
          class Equal = std::equal_to<Item>>
class SimplePriorityQueue {
public:
    static constexpr int InitialQueueSize = 10;

    explicit SimplePriorityQueue(Less less = {}, Hash hash = {}, Equal equal = {})
        : queue(InitialQueueSize, std::move(less)), itemToNodesCache(0, std::move(hash), std::move(equal)) {}

    int Count() const {
        std::lock_guard lock(mutex);
        return queue.Count();
    }
    /// Throws `InvalidOperationError` when empty.
    Item First() const {
        std::lock_guard lock(mutex);
        if (!queue.Count())
            throw InvalidOperationError("Cannot call .First on an empty queue");
        return queue.First()->data;
    }
    bool TryFirst(Item& item) const {
        std::lock_guard lock(mutex);
        item = queue.Count() ? queue.First()->data : Item{};
        return queue.Count() > 0;
    }

    void Enqueue(Item item, Priority priority) {
        std::lock_guard lock(mutex);
        EnqueueLocked(std::move(item), std::move(priority));
    }
    /// False, adding nothing, when the item is queued already.
    bool EnqueueWithoutDuplicates(Item item, Priority priority) {
        std::lock_guard lock(mutex);
        if (itemToNodesCache.contains(item))
            return false;
        EnqueueLocked(std::move(item), std::move(priority));
        return true;
    }

    /// Throws `InvalidOperationError` when empty.
    Item Dequeue() {
        std::lock_guard lock(mutex);
        if (!queue.Count())
            throw InvalidOperationError("Cannot call Dequeue() on an empty queue");
        return DequeueLocked();
    }
    bool TryDequeue(Item& item) {
        std::lock_guard lock(mutex);
        if (!queue.Count()) {
            item = Item{};
            return false;
        }
        item = DequeueLocked();
        return true;
    }

    bool Contains(const Item& item) const {
        std::lock_guard lock(mutex);
        return itemToNodesCache.contains(item);
    }

    /// These throw `InvalidOperationError` when the item is not queued.
    void Remove(const Item& item) {
        std::lock_guard lock(mutex);
        RemoveNode(OldestNode(item, "Remove()"));
    }
    void UpdatePriority(const Item& item, Priority priority) {
        std::lock_guard lock(mutex);
        queue.UpdatePriority(OldestNode(item, "UpdatePriority()"), std::move(priority));
    }
    Priority GetPriority(const Item& item) const {
        std::lock_guard lock(mutex);
        return OldestNode(item, "GetPriority()").priority;
    }

    bool TryRemove(const Item& item) {
        std::lock_guard lock(mutex);
        SimpleNode* node = FindOldest(item);
        if (node)
            RemoveNode(*node);
        return node != nullptr;
    }
    bool TryUpdatePriority(const Item& item, Priority priority) {
        std::lock_guard lock(mutex);
        SimpleNode* node = FindOldest(item);
        if (node)
            queue.UpdatePriority(*node, std::move(priority));
        return node != nullptr;
    }
    bool TryGetPriority(const Item& item, Priority& priority) const {
        std::lock_guard lock(mutex);
        const SimpleNode* node = FindOldest(item);
        priority = node ? node->priority : Priority{};
        return node != nullptr;
    }

    void Clear() {
        std::lock_guard lock(mutex);
        queue.Clear();
        itemToNodesCache.clear();
    }

    /// A copy of the items, in heap order rather than priority order.
    std::vector<Item> Snapshot() const {
        std::lock_guard lock(mutex);
        std::vector<Item> items;
        queue.ForEach([&](const SimpleNode& node) { items.push_back(node.data); });
        return items;
    }

    /// Every node that the item lookup knows is in the heap, and the heap is in order.
    bool IsValidQueue() const {
        std::lock_guard lock(mutex);
        for (const auto& [item, list] : itemToNodesCache)
            for (const auto& node : list)
                if (!queue.Contains(*node))
                    return false;
        return queue.IsValidQueue();
    }

    int MaxSize() const {
        std::lock_guard lock(mutex);
        return queue.MaxSize();
    }

private:
    struct SimpleNode : GenericPriorityQueueNode<Priority> {
        Item data;
    };

    void EnqueueLocked(Item item, Priority priority) {
        auto node = std::make_unique<SimpleNode>();
        node->data = item;
        if (queue.Count() == queue.MaxSize())
            queue.Resize(queue.MaxSize() * 2 + 1);
        queue.Enqueue(*node, std::move(priority));
        itemToNodesCache[std::move(item)].push_back(std::move(node));
    }

    Item DequeueLocked() {
        SimpleNode& node = queue.Dequeue();
        Item item = node.data;
        Forget(node);
        return item;
    }

    void RemoveNode(SimpleNode& node) {
        queue.Remove(node);
        Forget(node);
    }

    /// Drops the node from its item's list, which keeps the order of queuing; the node is freed.
    void Forget(SimpleNode& node) {
        const auto found = itemToNodesCache.find(node.data);
        auto& list = found->second;
        std::erase_if(list, [&](const std::unique_ptr<SimpleNode>& each) { return each.get() == &node; });
        if (list.empty())
            itemToNodesCache.erase(found);
    }

    SimpleNode* FindOldest(const Item& item) const {
        const auto found = itemToNodesCache.find(item);
        return found == itemToNodesCache.end() ? nullptr : found->second.front().get();
    }

    SimpleNode& OldestNode(const Item& item, std::string_view operation) const {
        if (SimpleNode* node = FindOldest(item))
            return *node;
        throw InvalidOperationError(
            fmt::format("Cannot call {} on a node which is not enqueued: {}", operation, TextOf(item)));
    }

    static std::string TextOf(const Item& item) {
        if constexpr (fmt::is_formattable<Item>::value)
            return fmt::format("{}", item);
        else if constexpr (requires { item->ToString(); })
            return item ? std::string(item->ToString()) : std::string();
        else
            return {};
    }

    mutable std::mutex mutex;
    GenericPriorityQueue<SimpleNode, Priority, Less> queue;
    std::unordered_map<Item, std::deque<std::unique_ptr<SimpleNode>>, Hash, Equal> itemToNodesCache;
};

} // namespace Velmoran::PriorityQueue
