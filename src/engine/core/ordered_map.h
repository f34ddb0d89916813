/*
 * Keeps the entries in a linked list, which gives the order and the stable addresses, and a hash
 * index from each key to its list iterator. Lookups go through the index, iteration through the
 * list, and each insertion or removal must change both.
 */
#pragma once

#include <initializer_list>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// A hash map that iterates in the order of insertion, with the operations of the standard maps. An entry keeps its
/// address, and an iterator stays valid, until that entry is erased. Text keys are looked up by view.
template <class Key, class Value, class Hash = std::hash<Key>>
class OrderedMap {
    // With std::string keys the index holds views of the text inside the list entries, not copies,
    // and the map's Hash parameter is not used.
    static constexpr bool hasTextKeys = std::is_same_v<Key, std::string>;
    using KeyView = std::conditional_t<hasTextKeys, std::string_view, Key>;
    using Entries = std::list<std::pair<const Key, Value>>;

public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<const Key, Value>;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    OrderedMap() = default;
    // For a repeated key the last value wins, in the place of the first.
    OrderedMap(std::initializer_list<value_type> initial) {
        for (const auto& [key, value] : initial)
            insert_or_assign(key, value);
    }
    // The other map's index points into its own list, so it cannot be copied; a new one is built
    // over the copied entries.
    OrderedMap(const OrderedMap& other) : entries(other.entries) {
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            index.emplace(entry->first, entry);
    }
    // Copies first and moves afterwards, so a copy that throws leaves this map as it was.
    OrderedMap& operator=(const OrderedMap& other) { return *this = OrderedMap(other); }
    // Moving the list hands over its nodes, so the iterators and text views in the moved index
    // still point at live entries.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }

    bool contains(const KeyView& key) const { return index.contains(key); }
    iterator find(const KeyView& key) {
        const auto found = index.find(key);
        return found == index.end() ? end() : found->second;
    }
    const_iterator find(const KeyView& key) const { return const_cast<OrderedMap*>(this)->find(key); }

    /// The value under a key, or null.
    Value* TryGet(const KeyView& key) {
        const auto found = find(key);
        return found == end() ? nullptr : &found->second;
    }
    const Value* TryGet(const KeyView& key) const { return const_cast<OrderedMap*>(this)->TryGet(key); }

    Value& at(const KeyView& key) {
        if (Value* value = TryGet(key))
            return *value;
        throw std::out_of_range("the key is not in the map");
    }
    const Value& at(const KeyView& key) const { return const_cast<OrderedMap*>(this)->at(key); }
    // A missing key is added at the end with a value-initialised Value.
    Value& operator[](const KeyView& key) { return try_emplace(key).first->second; }

    template <class... Args>
    std::pair<iterator, bool> try_emplace(const KeyView& key, Args&&... arguments) {
        // A key that is present leaves the arguments untouched, so nothing is moved out of them.
        if (const auto found = find(key); found != end())
            return {found, false};
        const auto entry = entries.emplace(end(), std::piecewise_construct, std::forward_as_tuple(key),
                                           std::forward_as_tuple(std::forward<Args>(arguments)...));
        // Indexes the entry's own key, not the `key` argument, whose text may be gone once the
        // caller returns.
        index.emplace(entry->first, entry);
        return {entry, true};
    }

    /// A key that is present keeps its place.
    void insert_or_assign(const KeyView& key, Value value) {
        if (Value* present = TryGet(key))
            *present = std::move(value);
        else
            try_emplace(key, std::move(value));
    }

    iterator erase(const_iterator entry) {
        // The index goes first, because looking the key up reads text that lives in the entry.
        // `entry` must not be end().
        index.erase(entry->first);
        return entries.erase(entry);
    }
    iterator erase(iterator entry) { return erase(const_iterator(entry)); }
    bool erase(const KeyView& key) {
        const auto found = find(key);
        if (found == end())
            return false;
        erase(found);
        return true;
    }
    void clear() {
        index.clear();
        entries.clear();
    }

    // Order counts: the same pairs inserted in a different order compare unequal.
    bool operator==(const OrderedMap& other) const { return entries == other.entries; }

private:
    // Declared before the index so that it is destroyed after it, as the index refers to its
    // nodes.
    Entries entries;
    std::unordered_map<KeyView, iterator, std::conditional_t<hasTextKeys, std::hash<std::string_view>, Hash>> index;
};

} // namespace engine
