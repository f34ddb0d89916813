#pragma once

#include "engine/core/ordered_map.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Items {

/// A configured item that others find by id: a car, a level group, a difficulty.
class Item {
public:
    virtual ~Item() = default;
    virtual std::string ID() const = 0;
    virtual std::string DisplayNameKey() const = 0;
};

/// A configuration node that lists items of one kind; each kind's node names its own key.
template <class T>
class ItemsConfigNode : public Config::ConfigNode {
public:
    std::vector<std::shared_ptr<T>> items;
};

/// The registry of the configured items of one kind, by id, in the order they were first registered. It lives
/// for the whole run: loading more items adds to it, and an id loaded again takes the later item.
template <class T>
class ItemsGroup {
public:
    /// Registers the node's items; the first of them becomes the default ("" for an empty list).
    static void LoadItems(const ItemsConfigNode<T>* itemsConfig) {
        if (itemsConfig)
            LoadItems(itemsConfig->items);
    }
    /// The same for a list that another node holds in its own shape.
    static void LoadItems(const std::vector<std::shared_ptr<T>>& list) {
        defaultID = !list.empty() && list.front() ? list.front()->ID() : std::string();
        for (const auto& item : list)
            if (item)
                items.insert_or_assign(item->ID(), item);
    }

    static const std::string& DefaultID() { return defaultID; }
    static void SetDefaultID(std::string id) { defaultID = std::move(id); }
    /// Null when there is no default id or no item of it.
    static std::shared_ptr<T> Default() { return defaultID.empty() ? nullptr : GetItem(defaultID); }

    /// Null for an id that is empty or not registered.
    static std::shared_ptr<T> GetItem(const std::string& id) {
        if (id.empty())
            return nullptr;
        const auto* found = items.TryGet(id);
        return found ? *found : nullptr;
    }
    /// Sets `item` to the registered item of that id, or to null and false when there is none.
    static bool TryGetItem(const std::string& id, std::shared_ptr<T>& item) {
        item = GetItem(id);
        return item != nullptr;
    }
    static bool ContainsItem(const std::string& id) { return !id.empty() && items.contains(id); }

    static std::vector<std::string> GetAllIDs() {
        std::vector<std::string> ids;
        for (const auto& [id, item] : items)
            ids.push_back(id);
        return ids;
    }
    static std::vector<std::shared_ptr<T>> GetAllItems() {
        std::vector<std::shared_ptr<T>> all;
        for (const auto& [id, item] : items)
            all.push_back(item);
        return all;
    }

    /// Forgets every item, for a restart of the framework.
    static void Clear() {
        items.clear();
        defaultID.clear();
    }

private:
    static inline engine::OrderedMap<std::string, std::shared_ptr<T>> items;
    static inline std::string defaultID;
};

} // namespace Velmoran::Items
