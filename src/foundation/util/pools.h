#pragma once

#include "framework/namespaces.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

// Allocation-saving containers for per-frame and per-chunk work. A pool keeps only its free objects: what `New`
// hands out belongs to the caller until it is stored again. No pool limits how many it keeps.
namespace MemoryManagment {

template <class T>
using PoolAction = std::function<void(T&)>;

/// Objects reused as they were stored, after the reset action ran on them. `Count` and `Clear` lock; `New` and
/// `Store` do not, so a pool shared between threads needs one thread at a time taking and storing.
template <class T>
class ObjectPool {
public:
    explicit ObjectPool(int initialBufferSize = 0, PoolAction<T> resetAction = {}, PoolAction<T> onetimeInitAction = {},
                        bool report = false)
        : m_resetAction(std::move(resetAction)), m_onetimeInitAction(std::move(onetimeInitAction)) {
        (void)report;
        m_objectStack.reserve(static_cast<std::size_t>(std::max(initialBufferSize, 0)));
    }

    /// A free object unchanged, or a new one after the one-time init action.
    std::unique_ptr<T> New() {
        if (!m_objectStack.empty()) {
            std::unique_ptr<T> object = std::move(m_objectStack.back());
            m_objectStack.pop_back();
            return object;
        }
        auto object = std::make_unique<T>();
        if (m_onetimeInitAction)
            m_onetimeInitAction(*object);
        ++createdCnt;
        return object;
    }
    /// Runs the reset action and keeps the object; null is ignored.
    void Store(std::unique_ptr<T> object) {
        if (!object)
            return;
        if (m_resetAction)
            m_resetAction(*object);
        m_objectStack.push_back(std::move(object));
    }
    int Count() const {
        const std::lock_guard lock(mutex);
        return static_cast<int>(m_objectStack.size());
    }
    void Clear() {
        const std::lock_guard lock(mutex);
        m_objectStack.clear();
    }
    /// Objects this pool has made.
    int CreatedCount() const { return createdCnt; }

private:
    std::vector<std::unique_ptr<T>> m_objectStack;
    PoolAction<T> m_resetAction;
    PoolAction<T> m_onetimeInitAction;
    int createdCnt = 0;
    mutable std::mutex mutex;
};

/// What can be put back into the state of a new object.
template <class T>
concept IResetable = requires(T& object) {
    object.Reset();
};

/// Objects that reset themselves when handed out again, then get the reset action. One thread at a time.
template <IResetable T>
class ObjectPoolWithReset {
public:
    explicit ObjectPoolWithReset(int initialBufferSize = 0, PoolAction<T> resetAction = {},
                                 PoolAction<T> onetimeInitAction = {})
        : m_resetAction(std::move(resetAction)), m_onetimeInitAction(std::move(onetimeInitAction)) {
        m_objectStack.reserve(static_cast<std::size_t>(std::max(initialBufferSize, 0)));
    }

    std::unique_ptr<T> New() {
        if (m_objectStack.empty()) {
            auto object = std::make_unique<T>();
            if (m_onetimeInitAction)
                m_onetimeInitAction(*object);
            return object;
        }
        std::unique_ptr<T> object = std::move(m_objectStack.back());
        m_objectStack.pop_back();
        object->Reset();
        if (m_resetAction)
            m_resetAction(*object);
        return object;
    }
    void Store(std::unique_ptr<T> object) {
        if (object)
            m_objectStack.push_back(std::move(object));
    }
    int Count() const { return static_cast<int>(m_objectStack.size()); }

private:
    std::vector<std::unique_ptr<T>> m_objectStack;
    PoolAction<T> m_resetAction;
    PoolAction<T> m_onetimeInitAction;
};

/// Keeps every object it makes and frees them all at once with `ResetAll`, without touching them, for batches that
/// end together. The pool owns its objects: a pointer from `New` is valid while the pool lives. One thread at a time.
template <class T>
class ObjectPoolWithCollectiveReset {
public:
    explicit ObjectPoolWithCollectiveReset(int initialBufferSize = 0, PoolAction<T> resetAction = {},
                                           PoolAction<T> onetimeInitAction = {})
        : m_resetAction(std::move(resetAction)), m_onetimeInitAction(std::move(onetimeInitAction)) {
        m_objectList.reserve(static_cast<std::size_t>(std::max(initialBufferSize, 0)));
    }

    /// The next object of the batch: a reused one after the reset action, or a new one after the one-time init.
    T* New() {
        T* object;
        if (m_nextAvailableIndex < m_objectList.size()) {
            object = m_objectList[m_nextAvailableIndex].get();
            if (m_resetAction)
                m_resetAction(*object);
        } else {
            object = m_objectList.emplace_back(std::make_unique<T>()).get();
            if (m_onetimeInitAction)
                m_onetimeInitAction(*object);
        }
        ++m_nextAvailableIndex;
        return object;
    }
    /// Every object counts as free again.
    void ResetAll() { m_nextAvailableIndex = 0; }
    /// Objects made.
    int PoolCount() const { return static_cast<int>(m_objectList.size()); }

private:
    std::vector<std::unique_ptr<T>> m_objectList; ///< in order of creation
    std::size_t m_nextAvailableIndex = 0;
    PoolAction<T> m_resetAction;
    PoolAction<T> m_onetimeInitAction;
};

/// Lists for the voxel workers and the main thread to share; every operation locks.
template <class T>
class ListObjectPool {
public:
    explicit ListObjectPool(int initialBufferSize = 0, bool clearOnStore = false, int listBufferSize = 0)
        : listBufferSize(std::max(listBufferSize, 0)), clearOnStore(clearOnStore) {
        m_objectStack.reserve(static_cast<std::size_t>(std::max(initialBufferSize, 0)));
    }

    /// A free list as it was stored, or a new empty one with room for `listBufferSize` elements.
    std::vector<T> New() {
        const std::lock_guard lock(mutex);
        if (!m_objectStack.empty()) {
            std::vector<T> list = std::move(m_objectStack.back());
            m_objectStack.pop_back();
            return list;
        }
        ++totalCreated;
        std::vector<T> list;
        list.reserve(static_cast<std::size_t>(listBufferSize));
        return list;
    }
    void Store(std::vector<T> list) {
        const std::lock_guard lock(mutex);
        if (clearOnStore)
            list.clear();
        m_objectStack.push_back(std::move(list));
    }
    int Count() const {
        const std::lock_guard lock(mutex);
        return static_cast<int>(m_objectStack.size());
    }
    int TotalCreated() const {
        const std::lock_guard lock(mutex);
        return totalCreated;
    }

private:
    std::vector<std::vector<T>> m_objectStack;
    int listBufferSize;
    bool clearOnStore;
    int totalCreated = 0;
    mutable std::mutex mutex;
};

/// Fixed-length arrays for the voxel workers and the main thread to share; every operation locks. Arrays come back
/// with their old contents, since clearing them is what the pool saves.
template <class T>
class ArrayObjectPool {
public:
    explicit ArrayObjectPool(int initialBufferSize = 0, int arrayBufferSize = 0)
        : arrayBufferSize(std::max(arrayBufferSize, 0)) {
        m_objectStack.reserve(static_cast<std::size_t>(std::max(initialBufferSize, 0)));
    }

    std::vector<T> New() {
        const std::lock_guard lock(mutex);
        if (m_objectStack.empty())
            return std::vector<T>(static_cast<std::size_t>(arrayBufferSize));
        std::vector<T> array = std::move(m_objectStack.back());
        m_objectStack.pop_back();
        return array;
    }
    /// Whatever its length.
    void Store(std::vector<T> array) {
        const std::lock_guard lock(mutex);
        m_objectStack.push_back(std::move(array));
    }
    int Count() const {
        const std::lock_guard lock(mutex);
        return static_cast<int>(m_objectStack.size());
    }

private:
    std::vector<std::vector<T>> m_objectStack;
    int arrayBufferSize;
    mutable std::mutex mutex;
};

} // namespace MemoryManagment

namespace Velmoran {

/// Copies of arrays grown or shrunk; the input is never changed.
template <class T>
class ArrayMod {
public:
    static std::vector<T> AddToArray(std::span<const T> array, const T& object) {
        std::vector<T> result(array.begin(), array.end());
        result.push_back(object);
        return result;
    }
    static std::vector<T> AddToArray(std::span<const T> array, std::span<const T> objects) {
        std::vector<T> result(array.begin(), array.end());
        result.insert(result.end(), objects.begin(), objects.end());
        return result;
    }
    /// Without the `amount` elements from `index` on; empty when amount covers the whole array. Throws
    /// `std::out_of_range` for a range that leaves the array.
    static std::vector<T> RemoveFromArray(std::span<const T> array, int index, int amount) {
        if (amount >= 0 && static_cast<std::size_t>(amount) >= array.size())
            return {};
        if (index < 0 || amount < 0 ||
            static_cast<std::size_t>(index) + static_cast<std::size_t>(amount) > array.size())
            throw std::out_of_range("The range to remove leaves the array");
        std::vector<T> result(array.begin(), array.begin() + index);
        result.insert(result.end(), array.begin() + index + amount, array.end());
        return result;
    }
    /// Swaps the element with the one before it (or after it), in place. Throws `std::out_of_range` at the ends.
    static void MoveElementInArray(std::span<T> list, int index, bool moveUp) {
        const int other = moveUp ? index - 1 : index + 1;
        if (index < 0 || other < 0 || static_cast<std::size_t>(std::max(index, other)) >= list.size())
            throw std::out_of_range("No element to swap with");
        std::swap(list[static_cast<std::size_t>(index)], list[static_cast<std::size_t>(other)]);
    }
    /// Editor aids, which do nothing in the game.
    static void MoveElementInArrayEditorButtons(std::span<T>, int) {}
    static bool RemoveEditorButton(std::span<T>, int) { return false; }
};

/// A list that grows to take a write at any index.
template <class T>
class ExpandingList {
public:
    ExpandingList() = default;
    explicit ExpandingList(int capacity) { list.reserve(static_cast<std::size_t>(std::max(capacity, 0))); }

    int Count() const { return static_cast<int>(list.size()); }
    std::vector<T>& GetList() { return list; }
    /// The only operation that locks, so that workers can add while nobody reads.
    void Add(T object) {
        const std::lock_guard lock(mutex);
        list.push_back(std::move(object));
    }
    bool Contains(const T& object) const { return std::find(list.begin(), list.end(), object) != list.end(); }
    /// The default of T past the end. Throws `std::out_of_range` for a negative index.
    T Get(int index) const {
        if (index < 0)
            throw std::out_of_range("Negative index");
        return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : T{};
    }
    /// Fills with defaults up to the index first. Throws `std::out_of_range` for a negative index.
    void Set(int index, T object) {
        if (index < 0)
            throw std::out_of_range("Negative index");
        if (static_cast<std::size_t>(index) >= list.size())
            list.resize(static_cast<std::size_t>(index) + 1);
        list[static_cast<std::size_t>(index)] = std::move(object);
    }
    /// Throws `std::out_of_range` when the list is empty.
    T GrabFirst() {
        if (list.empty())
            throw std::out_of_range("The list is empty");
        T first = std::move(list.front());
        list.erase(list.begin());
        return first;
    }
    void Clear() { list.clear(); }
    std::vector<T> CopyToArray() const { return list; }

private:
    std::vector<T> list;
    std::mutex mutex;
};

} // namespace Velmoran
