#pragma once

#include "engine/reflect/type_builder.h"
#include "framework/config/property_tree.h"

namespace Velmoran::Config {

/// The tree of every setting of the game, which hands out typed configuration nodes. Each node is made once per
/// sub-tree and kept; a patch merged through `Update` writes its values into the living nodes and tells them.
class Config : public PropertyTree {
public:
    Config() = default;
    /// Takes over the leaves and sub-trees of `tree`.
    explicit Config(PropertyTree& tree) { TakeOver(tree); }

    /// The node under the key (a "/" path), made on first request. Without data, or with data that cannot be read,
    /// a default node, which is also kept for the key.
    template <class T>
    std::shared_ptr<T> GetConfigNode(std::string_view key) {
        return GetDeserializedPropertyTree(engine::TypeOf<T>(), key).template ShareAs<T>();
    }
    /// Under the name of a `JsonConfigNode` type; an error and null for any other type.
    template <class T>
    std::shared_ptr<T> GetConfigNode() {
        const std::string key = GetConfigNodeKey(engine::TypeOf<T>());
        return key.empty() ? nullptr : GetConfigNode<T>(key);
    }
    /// The same as `GetConfigNode`, under the name that older callers use.
    template <class T>
    std::shared_ptr<T> GetDeserializedContainer(std::string_view key) {
        return GetConfigNode<T>(key);
    }
    engine::Boxed GetDeserializedContainer(const engine::TypeInfo& type, std::string_view key) {
        return GetDeserializedPropertyTree(type, key);
    }
    /// The type's name for a `JsonConfigNode`, else empty with an error.
    static std::string GetConfigNodeKey(const engine::TypeInfo& type);
    engine::Boxed GetDeserializedPropertyTree(const engine::TypeInfo& type, std::string_view key);

    /// Merges the patch, then updates the living nodes of its top-level sub-trees in place. A value that cannot
    /// stand in its field of the node that reads it (a null or a text where an object or a number belongs, an
    /// object where a number does) is refused with an error naming `source` and the field, and the field keeps the
    /// value it had; the rest of the patch applies.
    void Update(const PropertyTree& patch, std::string_view source = "The config patch");
    /// Forgets the nodes handed out: they stay valid but are no longer patched.
    void ClearWeakReferences();

    /// Writes the values of a patch sub-tree into a living object of `type`; false when it was refused.
    static bool UpdateContents(const PropertyTree& patch, const engine::TypeInfo& type, void* object);

protected:
    void OnObjectChanged() override;

private:
    struct Cached {
        std::weak_ptr<PropertyTree> tree; ///< To tell a replaced sub-tree from the one cached.
        engine::Boxed object;
    };
    engine::Boxed Deserialize(const std::shared_ptr<PropertyTree>& tree, const engine::TypeInfo& type,
                              std::string_view key);
    engine::Boxed Default(const engine::TypeInfo& type, std::string_view key);
    /// The patch without the values that do not fit their fields, each refused with an error.
    std::shared_ptr<PropertyTree> Fitting(const PropertyTree& patch, std::string_view source) const;

    std::unordered_map<const PropertyTree*, Cached> deserializedObjectsReferences;
    engine::OrderedMap<std::string, engine::Boxed> defaultObjectsReferences;
};

void Describe(engine::TypeBuilder<Config>& type);

} // namespace Velmoran::Config
