/*
 * Looks up, adds and merges the leaves and sub-trees of a string tree addressed by "/"-separated
 * paths. Path operations split off one step at a time and descend until the last step, which names
 * the entry. Direct additions and removals raise the change event at once, while a merge holds
 * this level's event back until its maps are settled. Leaves and sub-trees are passed on as shared
 * pointers, so a merged patch and its target can own the same objects.
 */
#include "framework/config/property_tree.h"

#include "engine/core/log.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"

namespace Velmoran {

namespace {

/// The tree is read before the framework's logger exists, so its warnings fall back on the engine's log.
void Warn(const std::string& message) {
    if (Log::IsCreated() && Log::Instance())
        Log::Warning(message);
    else
        engine::LogWarning("{}", message);
}

// "a/b/c" gives "a" and "b/c"; "a" gives "a" and an empty rest. "a/" also has an empty rest, so
// callers compare the length of the first part with the key's to recognise the last step. Skipping
// one character relies on the separator being one character long.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view key) {
    const std::size_t at = key.find(PropertyTree::ConfigTreeSeparatorChar);
    if (at == std::string_view::npos)
        return {key, {}};
    return {key.substr(0, at), key.substr(at + 1)};
}

} // namespace

std::shared_ptr<StringProperty> PropertyTree::GetProperty(std::string_view key) const {
    const auto [first, rest] = SplitFirst(key);
    if (rest.empty() && first.size() == key.size()) {
        const auto* found = properties.TryGet(std::string(key));
        return found ? *found : nullptr;
    }
    const auto* tree = propertyTrees.TryGet(std::string(first));
    return tree ? (*tree)->GetProperty(rest) : nullptr;
}

std::shared_ptr<StringProperty> PropertyTree::GetProperty(std::string_view key, std::string_view defaultValue) {
    const auto [first, rest] = SplitFirst(key);
    if (first.size() == key.size()) {
        if (const auto* found = properties.TryGet(std::string(key)))
            return *found;
        return AddProperty(key, defaultValue);
    }
    const std::string step(first);
    if (!propertyTrees.contains(step))
        AddPropertyTree(step, std::make_shared<PropertyTree>());
    // The step is looked up again because adding it can be refused when a leaf already has that
    // name. If `Exceptions::Throw` returns, there is still no sub-tree and the result is null.
    const auto* tree = propertyTrees.TryGet(step);
    return tree ? (*tree)->GetProperty(rest, defaultValue) : nullptr;
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view key) const {
    const auto [first, rest] = SplitFirst(key);
    const auto* tree = propertyTrees.TryGet(std::string(first));
    if (first.size() == key.size())
        return tree != nullptr;
    return tree && (*tree)->ContainsPropertyTreeKey(rest);
}

// A loop rather than recursion, so the warning can name the whole requested path. Only a missing
// step on the way warns; a missing last step quietly gives null.
std::shared_ptr<PropertyTree> PropertyTree::GetPropertyTree(std::string_view key) const {
    const PropertyTree* level = this;
    std::string_view remaining = key;
    while (true) {
        const auto [first, rest] = SplitFirst(remaining);
        const auto* tree = level->propertyTrees.TryGet(std::string(first));
        if (first.size() == remaining.size())
            return tree ? *tree : nullptr;
        if (!tree) {
            Warn(fmt::format("Requested path {} cannot be resolved in property tree ", key));
            return nullptr;
        }
        level = tree->get();
        remaining = rest;
    }
}

std::shared_ptr<StringProperty> PropertyTree::AddProperty(std::string_view key, std::string_view value) {
    auto property = std::make_shared<StringProperty>(std::string(value));
    AddProperty(key, property);
    const auto* stored = properties.TryGet(std::string(key));
    // The other overload returns nothing, so comparing pointers shows whether this leaf was
    // stored. If the key was taken, the map holds another leaf or none, and the caller gets null.
    return stored && *stored == property ? property : nullptr;
}

void PropertyTree::AddProperty(std::string_view key, std::shared_ptr<StringProperty> property) {
    const std::string name(key);
    if (properties.contains(name) || propertyTrees.contains(name)) {
        Exceptions::Throw(ArgumentError(
            fmt::format("A property with the same key '{}' already exists in the property tree. Consider using "
                        "AddOrUpdateProperty method if you want different behaviour.",
                        key)));
        return;
    }
    properties.try_emplace(name, std::move(property));
    OnObjectChanged();
}

std::shared_ptr<StringProperty> PropertyTree::AddOrUpdateProperty(std::string_view key, std::string_view value) {
    if (auto existing = GetProperty(key)) {
        // The value is set on the existing leaf instead of storing a new one, so whoever holds the
        // leaf stays connected to it.
        existing->SetValue(std::string(value));
        OnObjectChanged();
        return existing;
    }
    return AddProperty(key, value);
}

bool PropertyTree::RemoveProperty(std::string_view key) {
    const bool removed = properties.erase(std::string(key));
    OnObjectChanged();
    return removed;
}

void PropertyTree::AddPropertyTree(std::string_view key, std::shared_ptr<PropertyTree> tree) {
    const std::string name(key);
    if (properties.contains(name) || propertyTrees.contains(name)) {
        Exceptions::Throw(ArgumentError(
            fmt::format("A property tree with the same key '{}' already exists in the property tree.", key)));
        return;
    }
    propertyTrees.try_emplace(name, std::move(tree));
    OnObjectChanged();
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
    const bool removed = propertyTrees.erase(std::string(key));
    OnObjectChanged();
    return removed;
}

void PropertyTree::Update(const PropertyTree& patch) {
    // Holds this level's changed leaves with their old values, as the events need both. Sub-trees
    // announce their own during the merge: with a patch of a/x=2 and y=3, listeners of x are
    // called while y still has its old value.
    std::vector<std::pair<std::shared_ptr<StringProperty>, std::string>> changed;
    Merge(patch, changed);
    for (const auto& [leaf, previous] : changed)
        leaf->SendUpdateEvent(previous);
    OnObjectChanged();
}

void PropertyTree::Merge(const PropertyTree& patch,
                         std::vector<std::pair<std::shared_ptr<StringProperty>, std::string>>& changed) {
    // Listeners of a sub-tree run during this merge and may change this level; the flag keeps such
    // a change from raising `ObjectChanged` early. Each sub-tree has its own flag, so its event
    // still goes out.
    disableEvents = true;
    for (const auto& [key, tree] : patch.propertyTrees) {
        if (const auto* mine = propertyTrees.TryGet(key)) {
            // A sub-tree merges as a patch of its own: its changed leaves and its own change are told when it is
            // done, so whoever watches a sub-tree hears of a patch that reached it.
            (*mine)->Update(*tree);
        } else {
            // A leaf with this name has to go first, since a key may name only one of the two. The
            // sub-tree is then shared with the patch, so changing the patch afterwards would
            // change this tree too.
            properties.erase(key);
            propertyTrees.try_emplace(key, tree);
        }
    }
    for (const auto& [key, leaf] : patch.properties) {
        if (propertyTrees.contains(key)) {
            // Only null may take the place of a sub-tree; with another value the sub-tree stays
            // and the patch's leaf is dropped with a warning.
            if (leaf->Value() == "null") {
                propertyTrees.erase(key);
                properties.try_emplace(key, leaf);
            } else {
                Warn("The change from PropertyTree to Property is not supported for values other than 'null'!");
            }
        } else if (const auto* mine = properties.TryGet(key)) {
            // The old value is copied before `Update` overwrites it, and a leaf is announced only
            // if `Update` reports a change.
            std::string previous = (*mine)->Value();
            if ((*mine)->Update(leaf->Value()))
                changed.emplace_back(*mine, std::move(previous));
        } else {
            properties.try_emplace(key, leaf);
        }
    }
    disableEvents = false;
}

void PropertyTree::OnObjectChanged() {
    if (!disableEvents)
        ObjectChanged.Raise();
}

} // namespace Velmoran
