#pragma once

#include "engine/resources/asset.h"
#include "progression/items/item_data.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class ItemDataConfigBase;

/// One item model: the names of its mesh, sprite and material, and its weight in random picks. The mesh, sprite and
/// material are loaded on first use from the folder of the configuration that holds the entry, and kept.
class ItemResourceData : public ItemData {
public:
    static constexpr char IDSeparator = '_';

    std::string GetID() const override { return ID; }
    /// The configuration's id, '_' and the entry's.
    std::string GetFullID() const;
    std::shared_ptr<engine::Mesh> GetMesh() override;
    /// From the sprite atlases by name first, else from the configuration's folder.
    std::shared_ptr<engine::Sprite> GetSprite() override;
    /// Its own material, else the configuration's; the fallback is not kept, so a later change shows through.
    std::shared_ptr<engine::Material> GetMaterial() override;

    std::string ID;
    std::string mName;  ///< mesh resource name
    std::string sName;  ///< sprite name
    std::string mtName; ///< material resource name; empty for the configuration's
    float chance = 1;
    /// The configuration that holds the entry; set when the configuration is read.
    const ItemDataConfigBase* parent = nullptr;

    static void Describe(engine::TypeBuilder<ItemResourceData>& type);

private:
    std::string Folder() const;

    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::Material> material;
};

/// A configuration of item models of one kind under an id, with the resource folder of their files.
class ItemDataConfigBase : public engine::Asset {
public:
    /// `defaultMaterial`, else the default material of the gameplay visuals.
    std::shared_ptr<engine::Material> GetMaterial() const;

    std::string ID;
    std::string resourcePath; ///< prefixed to every name of its entries
    std::shared_ptr<engine::Material> defaultMaterial;

    static void Describe(engine::TypeBuilder<ItemDataConfigBase>& type);
};

/// The configuration of one kind of entry.
template <class T>
class ItemDataConfig : public ItemDataConfigBase {
public:
    /// The first entry of that id, or null; nothing is logged.
    std::shared_ptr<T> GetItem(const std::string& id) const {
        for (const auto& item : itemResourceData)
            if (item && item->ID == id)
                return item;
        return nullptr;
    }

    /// An entry picked by the entries' chances; null when there are none.
    std::shared_ptr<T> GetRandomItem() const {
        if (itemResourceData.empty())
            return nullptr;
        std::vector<float> weights;
        weights.reserve(itemResourceData.size());
        for (const auto& item : itemResourceData)
            weights.push_back(item ? item->chance : 0.f);
        const int last = static_cast<int>(itemResourceData.size()) - 1;
        return itemResourceData[static_cast<std::size_t>(std::clamp(CustomRandom::IndexWithWeights(weights), 0, last))];
    }

    std::vector<std::shared_ptr<T>> itemResourceData;

    /// Entries learn which configuration holds them; run after reading.
    void AdoptEntries() {
        for (const auto& item : itemResourceData)
            if (item)
                item->parent = this;
    }
};

} // namespace holdvane
