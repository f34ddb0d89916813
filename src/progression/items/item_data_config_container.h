#pragma once

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "framework/config/config_node.h"
#include "progression/loot/custom_random.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

/// The configurations of one item kind, with a default configuration and a default entry in it. The configurations
/// are assets named by their resource paths; each is loaded the first time it is looked at, and shared, never
/// copied. One that does not load is passed over.
template <class Config, class Entry>
class ItemDataConfigContainer : public Velmoran::Config::ConfigNode {
public:
    /// The configuration whose id is `configID`; null after logging.
    std::shared_ptr<Config> GetConfig(const std::string& configID) const {
        for (const auto& config : Configs())
            if (config && config->ID == configID)
                return config;
        engine::LogError("ITEM DATA ERROR: Config not found: {}", configID);
        return nullptr;
    }
    std::shared_ptr<Config> GetDefaultConfig() const {
        for (const auto& config : Configs())
            if (config && config->ID == DefaultConfig)
                return config;
        engine::LogError("ITEM DATA ERROR: Default Config not found: {}", DefaultConfig);
        return nullptr;
    }
    /// Entry `DefaultItem` of the default configuration; null after logging.
    std::shared_ptr<Entry> GetDefaultItem() const {
        const auto config = GetDefaultConfig();
        auto item = config ? config->GetItem(DefaultItem) : nullptr;
        if (!item)
            engine::LogError("ITEM DATA ERROR: Default Item not found: {}", DefaultItem);
        return item;
    }
    /// The first entry of that id, searching the configurations in order; null after logging.
    std::shared_ptr<Entry> GetFirstItemWithIDFromAnyContainer(const std::string& itemID) const {
        for (const auto& config : Configs())
            if (config)
                if (auto item = config->GetItem(itemID))
                    return item;
        engine::LogError("ITEM DATA ERROR: Item not found in any container, itemID: {}", itemID);
        return nullptr;
    }
    /// One entry drawn by weight from every entry of the listed configurations; null after logging when they hold
    /// none.
    std::shared_ptr<Entry> GetRandomFromConfigs(const std::vector<std::string>& configsIDs) const {
        std::vector<std::shared_ptr<Entry>> pool;
        for (const std::string& id : configsIDs)
            if (const auto config = GetConfig(id))
                for (const auto& item : config->itemResourceData)
                    if (item)
                        pool.push_back(item);
        std::vector<float> weights;
        weights.reserve(pool.size());
        for (const auto& item : pool)
            weights.push_back(item->chance);
        const int index = CustomRandom::IndexWithWeights(weights);
        if (index >= 0 && index < static_cast<int>(pool.size()))
            return pool[static_cast<std::size_t>(index)];
        std::string ids;
        for (const std::string& id : configsIDs)
            ids += id + " / ";
        engine::LogError("ItemDataConfigContainer Error: Couldn't get random Wheel from configs: {}", ids);
        return nullptr;
    }
    /// The entry of a full id, the configuration's id and the entry's joined by '_'; null after logging when the
    /// text is not two such parts (so neither id may hold a '_').
    std::shared_ptr<Entry> GetItem(const std::string& fullID) const {
        const std::size_t split = fullID.find('_');
        if (split == std::string::npos || fullID.find('_', split + 1) != std::string::npos) {
            engine::LogError("ITEM DATA ERROR: FullID provided wasn't in correct format: {}", fullID);
            return nullptr;
        }
        return GetItem(fullID.substr(0, split), fullID.substr(split + 1));
    }
    /// Entry `itemID` of the configuration whose own id is `containerID`: null when that configuration lacks it,
    /// and null after logging when no configuration has that id.
    std::shared_ptr<Entry> GetItem(const std::string& containerID, const std::string& itemID) const {
        for (const auto& config : Configs())
            if (config && config->ID == containerID)
                return config->GetItem(itemID);
        engine::LogError("ITEM DATA ERROR: Item not found, containerID: {0} / itemID: {1}", containerID, itemID);
        return nullptr;
    }
    /// The full ids of every entry, configurations in reference order and entries in list order.
    std::vector<std::string> GetAllItemIDs() const {
        std::vector<std::string> ids;
        for (const auto& config : Configs())
            if (config)
                for (const auto& item : config->itemResourceData)
                    if (item)
                        ids.push_back(config->ID + "_" + item->ID);
        return ids;
    }
    std::vector<std::string> GetAllContainerIDs() const {
        std::vector<std::string> ids;
        for (const auto& config : Configs())
            if (config)
                ids.push_back(config->ID);
        return ids;
    }

    std::string DefaultConfig;
    std::string DefaultItem;
    /// Resource paths of the configurations.
    std::vector<std::string> references;

private:
    const std::vector<std::shared_ptr<Config>>& Configs() const {
        if (loaded.size() != references.size()) {
            loaded.clear();
            for (const std::string& path : references)
                loaded.push_back(path.empty() ? nullptr : engine::Resources::Load<Config>(path));
        }
        return loaded;
    }

    mutable std::vector<std::shared_ptr<Config>> loaded;
};

} // namespace holdvane
