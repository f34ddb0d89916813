#pragma once

#include "engine/core/ordered_map.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmoran {

using StringProperty = SmartProperty<std::string>;

/// The framework's string tree: the shape of the configuration, of parsed JSON, of patches and of texts. Leaves are
/// observable strings, so whoever holds one learns when a patch changes it; trees and leaves are shared, never copied.
/// At one level a key names a leaf or a sub-tree, never both. A leaf "null" stands for a JSON null.
///
/// The path-aware operations take keys joined by "/" and walk down the sub-trees.
class PropertyTree : public engine::Tracked {
public:
    static constexpr std::string_view ConfigTreeSeparatorChar = "/";

    using Properties = engine::OrderedMap<std::string, std::shared_ptr<StringProperty>>;
    using Trees = engine::OrderedMap<std::string, std::shared_ptr<PropertyTree>>;

    PropertyTree() = default;
    PropertyTree(const PropertyTree&) = delete;
    PropertyTree& operator=(const PropertyTree&) = delete;
    ~PropertyTree() override = default;

    const Properties& GetProperties() const { return properties; }
    const Trees& GetPropertyTrees() const { return propertyTrees; }

    bool ContainsKey(std::string_view key) const { return ContainsPropertyKey(key) || ContainsPropertyTreeKey(key); }
    bool ContainsPropertyKey(std::string_view key) const { return GetProperty(key) != nullptr; }
    bool ContainsPropertyTreeKey(std::string_view key) const;

    /// Null when there is no leaf at the path.
    std::shared_ptr<StringProperty> GetProperty(std::string_view key) const;
    /// Makes the missing sub-trees and the leaf, holding `defaultValue`, first.
    std::shared_ptr<StringProperty> GetProperty(std::string_view key, std::string_view defaultValue);
    /// Null, with a warning when a step on the way is missing, when there is no sub-tree at the path.
    std::shared_ptr<PropertyTree> GetPropertyTree(std::string_view key) const;

    /// At this level. A key that is taken goes to `Exceptions::Throw`, and nothing is added.
    std::shared_ptr<StringProperty> AddProperty(std::string_view key, std::string_view value);
    void AddProperty(std::string_view key, std::shared_ptr<StringProperty> property);
    /// Sets the leaf at the path, or adds one at this level.
    std::shared_ptr<StringProperty> AddOrUpdateProperty(std::string_view key, std::string_view value);
    bool RemoveProperty(std::string_view key);
    void AddPropertyTree(std::string_view key, std::shared_ptr<PropertyTree> tree);
    bool RemovePropertyTree(std::string_view key);

    /// Merges a patch in: adds and changes keys, never removes one; a leaf "null" may replace a sub-tree. Changed
    /// leaves announce their change after the whole merge, then `ObjectChanged` is raised once.
    void Update(const PropertyTree& patch);

    /// Set by the JSON reader for a level read from an array, whose keys are the indices "0", "1" and so on.
    bool HasSequentialLayout = false;

    /// After a change of this level.
    engine::Event<> ObjectChanged;

protected:
    virtual void OnObjectChanged();
    /// Takes over the leaves and sub-trees of `other`, which is left empty.
    void TakeOver(PropertyTree& other) {
        properties = std::move(other.properties);
        propertyTrees = std::move(other.propertyTrees);
        HasSequentialLayout = other.HasSequentialLayout;
        other.properties.clear();
        other.propertyTrees.clear();
    }

private:
    void Merge(const PropertyTree& patch,
               std::vector<std::pair<std::shared_ptr<StringProperty>, std::string>>& changed);

    Properties properties;
    Trees propertyTrees;
    bool disableEvents = false;
};

} // namespace Velmoran
