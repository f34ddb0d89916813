#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <ranges>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Velmoran {

// Collections and values that the game's worker threads share with the main thread. Each guards itself with one
// re-entrant lock, held for exactly one operation of the plain collection inside; none ever waits or signals, so a
// consumer polls. Where the lock is exposed (`SyncRoot`), a caller may hold it across several operations to make them
// atomic together; whoever holds two such locks takes the source's before the target's.

/// A list whose every operation is locked.
template <class T>
class ConcurrentList {
public:
    ConcurrentList() = default;
    /// Empty, with room for `capacity` entries.
    explicit ConcurrentList(std::size_t capacity) { list.reserve(capacity); }

    int Count() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(list.size());
    }
    /// Past the end gives T's empty value; a negative index throws `std::out_of_range`.
    T Get(int index) const {
        std::lock_guard lock(mutex);
        if (index < 0)
            throw std::out_of_range("ConcurrentList index is negative");
        return static_cast<std::size_t>(index) < list.size() ? list[index] : T{};
    }
    /// At the count it appends; beyond it, or negative, it throws `std::out_of_range`.
    void Set(int index, T value) {
        std::lock_guard lock(mutex);
        if (index < 0 || static_cast<std::size_t>(index) > list.size())
            throw std::out_of_range("ConcurrentList index is out of range");
        if (static_cast<std::size_t>(index) == list.size())
            list.push_back(std::move(value));
        else
            list[index] = std::move(value);
    }
    void Add(T value) {
        std::lock_guard lock(mutex);
        list.push_back(std::move(value));
    }
    bool Contains(const T& value) const {
        std::lock_guard lock(mutex);
        return std::find(list.begin(), list.end(), value) != list.end();
    }
    /// Throws `std::out_of_range` when empty.
    T GrabFirst() {
        std::lock_guard lock(mutex);
        if (list.empty())
            throw std::out_of_range("ConcurrentList is empty");
        T first = std::move(list.front());
        list.erase(list.begin());
        return first;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        list.clear();
    }
    std::vector<T> CopyToArray() const {
        std::lock_guard lock(mutex);
        return list;
    }

    std::recursive_mutex& SyncRoot() const { return mutex; }

private:
    mutable std::recursive_mutex mutex;
    std::vector<T> list;
};

/// A first-in-first-out queue whose every operation is locked.
template <class T>
class ConcurrentQueue {
public:
    static ConcurrentQueue InitFromArray(std::span<const T> values) {
        ConcurrentQueue made;
        made.queue.assign(values.begin(), values.end());
        return made;
    }

    ConcurrentQueue() = default;
    ConcurrentQueue(ConcurrentQueue&& other) noexcept : queue(std::move(other.queue)) {}

    int Count() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(queue.size());
    }
    void Enqueue(T value) {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(value));
    }
    /// Throws `std::out_of_range` when empty.
    T Dequeue() {
        std::lock_guard lock(mutex);
        ThrowIfEmpty();
        T head = std::move(queue.front());
        queue.pop_front();
        return head;
    }
    /// Throws `std::out_of_range` when empty.
    T Peek() const {
        std::lock_guard lock(mutex);
        ThrowIfEmpty();
        return queue.front();
    }
    bool Contains(const T& value) const {
        std::lock_guard lock(mutex);
        return std::find(queue.begin(), queue.end(), value) != queue.end();
    }
    void Clear() {
        std::lock_guard lock(mutex);
        queue.clear();
    }
    /// From head to tail.
    std::vector<T> CopyToArray() const {
        std::lock_guard lock(mutex);
        return {queue.begin(), queue.end()};
    }

    std::recursive_mutex& SyncRoot() const { return mutex; }

private:
    void ThrowIfEmpty() const {
        if (queue.empty())
            throw std::out_of_range("ConcurrentQueue is empty");
    }

    mutable std::recursive_mutex mutex;
    std::deque<T> queue;
};

/// Reuses objects across threads, most recently stored first. T is a handle (such as a `shared_ptr`) that is made
/// with `T::element_type`'s default constructor, or a plain value type.
template <class T>
class ConcurrentObjectPool {
public:
    using Action = std::function<void(T&)>;

    explicit ConcurrentObjectPool(std::size_t initialBufferSize, Action resetAction = {}, Action onetimeInitAction = {})
        : resetAction(std::move(resetAction)), onetimeInitAction(std::move(onetimeInitAction)) {
        stack.reserve(initialBufferSize);
    }

    /// A stored object, or else a new one that gets the one-time initialisation.
    T New() {
        std::lock_guard lock(mutex);
        if (!stack.empty()) {
            T object = std::move(stack.back());
            stack.pop_back();
            return object;
        }
        T object = Make();
        if (onetimeInitAction)
            onetimeInitAction(object);
        ++createdCount;
        return object;
    }
    /// Resets and keeps it; an empty handle or one that is already pooled is ignored.
    void Store(T object) {
        std::lock_guard lock(mutex);
        if (IsEmpty(object) || std::find(stack.begin(), stack.end(), object) != stack.end())
            return;
        if (resetAction)
            resetAction(object);
        stack.push_back(std::move(object));
    }
    int Count() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(stack.size());
    }
    /// Objects ever made by `New`.
    int CreatedCount() const {
        std::lock_guard lock(mutex);
        return createdCount;
    }

    /// Visits every pooled object, taking each out while it is visited and putting it back after. Not locked: only
    /// while no other thread uses the pool. Returning false stops early and leaves the rest outside the pool.
    void Iterate(const std::function<bool(T&)>& visit) {
        std::vector<T> taken(std::make_move_iterator(stack.rbegin()), std::make_move_iterator(stack.rend()));
        stack.clear();
        for (T& object : taken) {
            const bool goOn = visit(object);
            stack.push_back(std::move(object));
            if (!goOn)
                return;
        }
    }

    std::recursive_mutex& SyncRoot() const { return mutex; }

private:
    static T Make() {
        if constexpr (requires { typename T::element_type; })
            return T(new typename T::element_type());
        else
            return T{};
    }
    static bool IsEmpty(const T& object) {
        if constexpr (requires { object == nullptr; })
            return object == nullptr;
        else
            return false;
    }

    mutable std::recursive_mutex mutex;
    std::vector<T> stack;
    Action resetAction;
    Action onetimeInitAction;
    int createdCount = 0;
};

/// A hash map whose every operation is locked on a lock of its own, which callers cannot reach. What it hands out to
/// walk it (iterators, enumerators, the key and value views) reads the map itself, unguarded once handed out: use them
/// only while no other thread changes the dictionary.
template <class Key, class Value>
class ConcurrentDictionary {
    using Map = std::unordered_map<Key, Value>;

public:
    using Pair = typename Map::value_type;

    /// Walks the entries from where the map's iterators stood when it was made: `MoveNext` before each `Current`.
    class Enumerator {
    public:
        bool MoveNext() {
            if (started && at != end)
                ++at;
            started = true;
            return at != end;
        }
        Pair& Current() const { return *at; }

    private:
        friend class ConcurrentDictionary;
        Enumerator(typename Map::iterator at, typename Map::iterator end) : at(at), end(end) {}
        typename Map::iterator at, end;
        bool started = false;
    };

    /// A missing key throws `std::out_of_range`.
    Value Get(const Key& key) const {
        std::lock_guard lock(mutex);
        return dict.at(key);
    }
    /// Adds or replaces.
    void Set(const Key& key, Value value) {
        std::lock_guard lock(mutex);
        dict.insert_or_assign(key, std::move(value));
    }
    /// An existing key throws `std::invalid_argument`.
    void Add(const Key& key, Value value) {
        std::lock_guard lock(mutex);
        if (!dict.try_emplace(key, std::move(value)).second)
            throw std::invalid_argument("ConcurrentDictionary already has this key");
    }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }
    bool Remove(const Key& key) {
        std::lock_guard lock(mutex);
        return dict.erase(key) > 0;
    }
    /// By the key alone: the pair's value is not compared.
    bool Remove(const Pair& pair) { return Remove(pair.first); }
    bool ContainsKey(const Key& key) const {
        std::lock_guard lock(mutex);
        return dict.contains(key);
    }
    bool TryGetValue(const Key& key, Value& value) const {
        std::lock_guard lock(mutex);
        const auto found = dict.find(key);
        if (found == dict.end())
            return false;
        value = found->second;
        return true;
    }
    int Count() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(dict.size());
    }
    void Clear() {
        std::lock_guard lock(mutex);
        dict.clear();
    }
    std::vector<Key> GetKeysArray() const {
        std::lock_guard lock(mutex);
        std::vector<Key> keys;
        keys.reserve(dict.size());
        for (const auto& [key, value] : dict)
            keys.push_back(key);
        return keys;
    }
    bool IsReadOnly() const { return false; }

    /// Live views of the keys and of the values: they follow later changes, they are no copies.
    auto Keys() {
        std::lock_guard lock(mutex);
        return std::views::keys(dict);
    }
    auto Values() {
        std::lock_guard lock(mutex);
        return std::views::values(dict);
    }

    /// Taken under the lock, used without it.
    Enumerator GetEnumerator() {
        std::lock_guard lock(mutex);
        return Enumerator(dict.begin(), dict.end());
    }
    Enumerator GetEnumerator2() { return GetEnumerator(); }
    /// The same, without even taking the lock.
    Enumerator GetUnlockedEnumerator() { return Enumerator(dict.begin(), dict.end()); }
    typename Map::iterator begin() {
        std::lock_guard lock(mutex);
        return dict.begin();
    }
    typename Map::iterator end() {
        std::lock_guard lock(mutex);
        return dict.end();
    }

private:
    mutable std::recursive_mutex mutex;
    Map dict;
};

/// A locked number. There is no increment: reading and writing back are two operations, so two threads that both
/// add can lose one of the additions.
class ConcurrentInt {
public:
    explicit ConcurrentInt(std::int32_t value = 0) : val(value) {}

    std::int32_t Value() const {
        std::lock_guard lock(mutex);
        return val;
    }
    void SetValue(std::int32_t value) {
        std::lock_guard lock(mutex);
        val = value;
    }

private:
    mutable std::recursive_mutex mutex;
    std::int32_t val;
};

/// A locked flag, false at first.
class ConcurrentBool {
public:
    bool Value() const {
        std::lock_guard lock(mutex);
        return val;
    }
    void SetValue(bool value) {
        std::lock_guard lock(mutex);
        val = value;
    }
    /// Not locked: only while no other thread uses it.
    void Reset() { val = false; }

    std::recursive_mutex& SyncRoot() const { return mutex; }

private:
    mutable std::recursive_mutex mutex;
    bool val = false;
};

/// A flag that is true while more raises than lowers are outstanding. The count has no floor: lowering at 0 makes
/// it -1 and leaves the flag, and the raise that brings it back to 0 does not set the flag.
class ConcurrentSemaphore {
public:
    bool Value() const {
        std::lock_guard lock(mutex);
        return val;
    }
    /// True raises, false lowers.
    void SetValue(bool raise) {
        std::lock_guard lock(mutex);
        if (raise) {
            if (count == 0)
                val = true;
            ++count;
        } else {
            if (count == 1)
                val = false;
            --count;
        }
    }
    /// Not locked: only while no other thread uses it.
    std::int32_t SemaphoreCount() const { return count; }
    /// Not locked: only while no other thread uses it.
    void Reset() {
        count = 0;
        val = false;
    }

    std::recursive_mutex& SyncRoot() const { return mutex; }

private:
    mutable std::recursive_mutex mutex;
    bool val = false;
    std::int32_t count = 0;
};

} // namespace Velmoran
