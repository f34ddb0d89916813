#pragma once

#include "engine/core/event.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
struct TypeInfo;
} // namespace engine

namespace Velmoran {
class PropertyTree;
}

namespace Velmoran::Config {

/// An object deserialized from the whole configuration, told when the tree changed.
class IContainerUpdateWatcher {
public:
    virtual ~IContainerUpdateWatcher() = default;
    virtual void OwnerContainerUpdated() = 0;
};
class IPropertyTreeUpdateWatcher {
public:
    virtual ~IPropertyTreeUpdateWatcher() = default;
    virtual void OwnerPropertyTreeUpdated() = 0;
};

/// The authoring link of a node to a spreadsheet; not used while the game runs.
struct GoogleSheetsCache {
    std::string url;
    std::vector<std::string> sheetsNames;
    std::vector<std::string> sheetsGuids;
    std::string preferredSheet;

    /// The id beside the first sheet name that equals `preferredSheet`; empty when none does.
    std::string PreferredSheetGuid() const {
        for (std::size_t i = 0; i < sheetsNames.size() && i < sheetsGuids.size(); ++i)
            if (sheetsNames[i] == preferredSheet)
                return sheetsGuids[i];
        return {};
    }

    static void Describe(engine::TypeBuilder<GoogleSheetsCache>& type);
};

/// A typed record of settings, read from the configuration tree under its key. The tree hands out one object per
/// key and patches it in place, so holders keep it and never copy it.
class ConfigNode : public engine::Tracked, public IExternalUpdateController, public IExternalUpdateNotifier {
public:
    /// Its key in the configuration tree.
    virtual std::string Key() const = 0;
    virtual bool SupportsCache() const { return true; }
    /// Whether the configuration tools may fill it from a spreadsheet export; the running game does not ask.
    virtual bool SupportsGoogleSheets() const { return false; }
    virtual bool IsValid() const { return true; }
    virtual bool Validate() { return false; }
    virtual void OnOwnerContainerUpdated() {}

    bool WantsExternalUpdates() const override { return true; }
    /// After a patch changed the node: `OnContentExternallyUpdated`, then the event.
    void UpdatedExternally() final {
        OnContentExternallyUpdated();
        UpdatedExternallyEvent.Raise();
    }

    /// Raised after a patch changed the node.
    engine::Event<> UpdatedExternallyEvent;

    bool useThisConfig = true;
    bool isUpToDateWithConfig = true;
    GoogleSheetsCache googleSheetsCache;

    static void Describe(engine::TypeBuilder<ConfigNode>& type);

protected:
    virtual void OnContentExternallyUpdated() {}
};

/// Entries for the node of another class, kept apart in the authoring data. The tools that produce the configuration
/// merge them into that node; the running game never does.
class ConfigNodeExtension {
public:
    virtual ~ConfigNodeExtension() = default;
    /// The class of the node it extends.
    virtual const engine::TypeInfo& ExtendedType() const = 0;
    /// Adds its entries to `node`. A node of another class than `ExtendedType` is left as it is, with an error.
    virtual void MergeTo(ConfigNode& node) const = 0;

protected:
    /// `node` as the extended class, or null after the error.
    template <class Node>
    Node* Extended(ConfigNode& node) const {
        if (auto* extended = dynamic_cast<Node*>(&node))
            return extended;
        RefuseNode(node);
        return nullptr;
    }

private:
    void RefuseNode(const ConfigNode& node) const;
};

/// A node whose stored layout carries a version, brought up to date by the authoring tools; the running game does not
/// call it.
class IVersionedConfigNode {
public:
    virtual ~IVersionedConfigNode() = default;
    virtual int Version() const = 0;
    /// True when it changed the node.
    virtual bool UpgradeVersion() = 0;
};

/// A node with free-form data beside its fields, kept as JSON text.
class SerializedConfigNode : public ConfigNode {
public:
    /// Parsed from `serializedGenericData` on first use.
    PropertyTree& GenericData();
    /// Null when a step of the "/"-separated path is missing.
    std::shared_ptr<PropertyTree> GetGenericData(std::string_view path);
    std::shared_ptr<PropertyTree> GetOrCreateGenericData(std::string_view path);
    void MarkDirty();
    /// Writes the data back to its text when it changed.
    void UpdateIfDirty();

    std::string serializedGenericData;

    static void Describe(engine::TypeBuilder<SerializedConfigNode>& type);

private:
    std::shared_ptr<PropertyTree> genericData;
    bool isDirty = false;
};

/// A node that is only ever read from JSON, with its type's name as key.
class JsonConfigNode : public engine::Tracked, public IExternalUpdateController, public IExternalUpdateNotifier {
public:
    bool WantsExternalUpdates() const override { return true; }
    void UpdatedExternally() final {
        OnContentExternallyUpdated();
        UpdatedExternallyEvent.Raise();
    }
    engine::Event<> UpdatedExternallyEvent;

    static void Describe(engine::TypeBuilder<JsonConfigNode>& type);

protected:
    virtual void OnContentExternallyUpdated() {}
};

} // namespace Velmoran::Config
