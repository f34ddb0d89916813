#pragma once

#include "engine/core/log.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

/// The configurations of one item kind, with a default configuration and a default entry in it. The configurations
/// are assets named by path in the configuration tree; they are shared, never copied.
template <class Config, class Entry>
class ItemDataConfigContainer : public Velmoran::Config::ConfigNode {
public:
    /// The configuration whose id is `configID`; null after logging.
    std::shared_ptr<Config> GetConfig(const std::string& configID) const {
        for (const auto& config : references)
            if (config && config->ID == configID)
                return config;
        engine::LogError("ITEM DATA ERROR: Config not found: {}", configID);
        return nullptr;
    }
    std::shared_ptr<Config> GetDefaultConfig() const {
        for (const auto& config : references)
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
        for (const auto& config : references)
            if (config)
                if (auto item = config->GetItem(itemID))
                    return item;
        engine::LogError("ITEM DATA ERROR: Item not found in any container, itemID: {}", itemID);
        return nullptr;
    }
    std::vector<std::string> GetAllContainerIDs() const {
        std::vector<std::string> ids;
        for (const auto& config : references)
            if (config)
                ids.push_back(config->ID);
        return ids;
    }

    std::string DefaultConfig;
    std::string DefaultItem;
    std::vector<std::shared_ptr<Config>> references;
};

} // namespace holdvane
