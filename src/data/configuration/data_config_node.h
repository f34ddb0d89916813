#pragma once

#include "framework/config/config_node.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// When a container is saved without being asked.
enum class SavingMode : std::int32_t {
    Minimal = 0,   ///< on pause and on quit
    Aggresive = 1, ///< also every property when it is created and whenever it changes
    ManualOnly = 2,
};

/// The serializer of nodes written before serializers were named by type; read only when upgrading.
enum class SerializationFormat : std::int32_t { Binary = 0, Json = 1 };

/// One way of storing a container: its provider, formatter and serializer, by stored type name.
struct DataContainerDefinition {
    std::string providerTypeName;
    /// Also decides the kind of container: string-grouped or one entry per property.
    std::string formatterTypeName;
    SerializationFormat serializationFormat = SerializationFormat::Binary;
    std::string dataSerializerTypeName = "Velmoran.Data.Serialization.BinaryDataSerializer";
    /// Stored keys carry the current profile's identifier and "#".
    bool enableProfileSupport = true;
    /// A one-entry-per-property container skips empty stored values when loading.
    bool ignoreEmptyPropertiesWhenLoading = false;

    static void Describe(engine::TypeBuilder<DataContainerDefinition>& type);
};

/// A property that lives in a container; its converters (by type name) bring older stored values up to date, and
/// their number is the property's current version.
struct PropertyDefinition {
    std::string key;
    std::vector<std::string> converters;

    static void Describe(engine::TypeBuilder<PropertyDefinition>& type);
};

struct GeneratedPropertyDefinition : PropertyDefinition {
    static void Describe(engine::TypeBuilder<GeneratedPropertyDefinition>& type);
};

struct GeneratedPropertiesDefinition {
    std::string generatorId;
    std::vector<GeneratedPropertyDefinition> propertiesDefinitions;

    static void Describe(engine::TypeBuilder<GeneratedPropertiesDefinition>& type);
};

/// One configured container.
struct DataContainerConfiguration {
    std::string key;
    bool initializeAutomatically = true;
    /// Part of every stored key of the container.
    std::string uniqueDataIdentifier;
    SavingMode savingMode = SavingMode::Minimal;
    bool enableSaveBatching = false;
    float saveBatchingDuration = 0.0333f; ///< s
    bool serializeOnThread = true;
    /// The containers of a pending conflict of this container are loaded too.
    bool initializeConflictingContainers = false;
    std::vector<PropertyDefinition> propertiesDefinitions;
    std::vector<GeneratedPropertiesDefinition> generatedPropertiesDefinitions;
    /// Every way the container has been stored, oldest first; the last one is the current one.
    std::vector<DataContainerDefinition> dataContainerDefinitionHistory;

    /// Null when the history is empty.
    const DataContainerDefinition* CurrentDataContainerDefinition() const {
        return dataContainerDefinitionHistory.empty() ? nullptr : &dataContainerDefinitionHistory.back();
    }

    static void Describe(engine::TypeBuilder<DataContainerConfiguration>& type);
};

struct GeneratedDataContainerConfiguration : DataContainerConfiguration {
    std::string generatorId;

    static void Describe(engine::TypeBuilder<GeneratedDataContainerConfiguration>& type);
};

/// A former name under which stored data or configuration may still name a type.
struct FormerTypeNameDefinition {
    std::string typeName;
    std::string formerTypeName;

    static void Describe(engine::TypeBuilder<FormerTypeNameDefinition>& type);
};

/// A configured player profile: its key for callers and the identifier that prefixes its stored keys.
struct ProfileDefinition {
    std::string key;
    std::string uniqueIdentifier;

    const std::string& Key() const { return key; }
    const std::string& UniqueIdentifier() const { return uniqueIdentifier; }

    static void Describe(engine::TypeBuilder<ProfileDefinition>& type);
};

/// A change of a running container's settings.
struct DataContainerConfigurationChange {
    float SaveBatchingDuration = 0.0333f; ///< s
};

/// The node "data": the containers, how each is stored and saved, the profiles and the service's switches.
class DataConfigNode : public Config::ConfigNode, public Config::IVersionedConfigNode {
public:
    static constexpr const char* ConfigKey = "data";
    static constexpr int CurrentVersion = 2;

    DataConfigNode();

    std::string Key() const override { return ConfigKey; }
    /// Reports repeated container keys; never changes the node.
    bool Validate() override;
    int Version() const override { return version; }
    /// Brings a node of an older version to the current one; true when it changed the node.
    bool UpgradeVersion() override;

    /// Internal container first (when present), then the configured ones, then the generated ones.
    std::vector<const DataContainerConfiguration*> AllDataContainers() const;
    /// The first container of `AllDataContainers` with that key; null when none has it.
    const DataContainerConfiguration* FindContainer(const std::string& key) const;

    static DataContainerConfiguration DefaultLocalContainer();
    static DataContainerConfiguration DefaultInternalContainer();

    int version = CurrentVersion;
    bool allowClear = true;
    std::string defaultDataContainerKey;
    std::string defaultLocalDataContainerKey;
    /// No default: a node that names no cloud container has none.
    std::string defaultCloudDataContainerKey;
    std::vector<DataContainerConfiguration> dataContainers;
    std::vector<GeneratedDataContainerConfiguration> generatedDataContainers;
    std::optional<DataContainerConfiguration> internalDataContainer;
    /// A profile switch restarts the whole framework.
    bool reinitializeCoreOnProfileSwitch = true;
    std::vector<ProfileDefinition> profiles;
    bool saveAllDataOnDeinitialization = false;
    std::vector<FormerTypeNameDefinition> formerTypeNameDefinitions;
    std::string saveRequestBatcherTypeName = "TaskSaveRequestBatcher";

    static void Describe(engine::TypeBuilder<DataConfigNode>& type);
};

} // namespace Velmoran::Data
