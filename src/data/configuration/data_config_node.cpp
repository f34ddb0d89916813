/*
 * Supplies the defaults of the "data" node, describes its types to reflection, looks containers up
 * by key and brings older nodes up to date. A new node starts with a local and an internal
 * container at the current version. A node with a lower version is rewritten in place by
 * `UpgradeVersion`, which replaces outdated type names and derives the serializer's name from the
 * older format field. `AllDataContainers` fixes the order of search, and `FindContainer` relies on
 * it. Both return pointers into the node itself, so its container lists must not change while they
 * are in use.
 */
#include "data/configuration/data_config_node.h"

#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"

namespace Velmoran::Data {
namespace {

// The names go into definitions as plain text, so the compiler does not notice when one of these
// types is renamed; the text has to be kept in step by hand.
constexpr const char* PreferencesProvider = "Velmoran.Data.PreferencesDataProvider";
constexpr const char* StringFormatter = "Velmoran.Data.StringContainerToDictionaryProviderFormatter";
constexpr const char* DictionaryFormatter = "Velmoran.Data.DictionaryContainerFormatter";
constexpr const char* BinarySerializer = "Velmoran.Data.Serialization.BinaryDataSerializer";
constexpr const char* JsonSerializer = "Velmoran.Data.Serialization.JsonDataSerializer";

} // namespace

// Reflection knows a field by the quoted name given here. A member added to the struct needs its
// own line, and a changed name no longer matches nodes stored under the old one.
void DataContainerDefinition::Describe(engine::TypeBuilder<DataContainerDefinition>& type) {
    type.Field("providerTypeName", &DataContainerDefinition::providerTypeName);
    type.Field("formatterTypeName", &DataContainerDefinition::formatterTypeName);
    type.Field("serializationFormat", &DataContainerDefinition::serializationFormat);
    type.Field("dataSerializerTypeName", &DataContainerDefinition::dataSerializerTypeName);
    type.Field("enableProfileSupport", &DataContainerDefinition::enableProfileSupport);
    type.Field("ignoreEmptyPropertiesWhenLoading", &DataContainerDefinition::ignoreEmptyPropertiesWhenLoading);
}

void PropertyDefinition::Describe(engine::TypeBuilder<PropertyDefinition>& type) {
    type.Field("key", &PropertyDefinition::key);
    type.Field("converters", &PropertyDefinition::converters);
}

void GeneratedPropertyDefinition::Describe(engine::TypeBuilder<GeneratedPropertyDefinition>& type) {
    // Adds no fields of its own; key and converters come in through the base.
    type.Base<PropertyDefinition>();
}

void GeneratedPropertiesDefinition::Describe(engine::TypeBuilder<GeneratedPropertiesDefinition>& type) {
    type.Field("generatorId", &GeneratedPropertiesDefinition::generatorId);
    type.Field("propertiesDefinitions", &GeneratedPropertiesDefinition::propertiesDefinitions);
}

void DataContainerConfiguration::Describe(engine::TypeBuilder<DataContainerConfiguration>& type) {
    type.Field("key", &DataContainerConfiguration::key);
    type.Field("initializeAutomatically", &DataContainerConfiguration::initializeAutomatically);
    type.Field("uniqueDataIdentifier", &DataContainerConfiguration::uniqueDataIdentifier);
    type.Field("savingMode", &DataContainerConfiguration::savingMode);
    type.Field("enableSaveBatching", &DataContainerConfiguration::enableSaveBatching);
    type.Field("saveBatchingDuration", &DataContainerConfiguration::saveBatchingDuration);
    type.Field("serializeOnThread", &DataContainerConfiguration::serializeOnThread);
    type.Field("initializeConflictingContainers", &DataContainerConfiguration::initializeConflictingContainers);
    type.Field("propertiesDefinitions", &DataContainerConfiguration::propertiesDefinitions);
    type.Field("generatedPropertiesDefinitions", &DataContainerConfiguration::generatedPropertiesDefinitions);
    type.Field("dataContainerDefinitionHistory", &DataContainerConfiguration::dataContainerDefinitionHistory);
}

void GeneratedDataContainerConfiguration::Describe(engine::TypeBuilder<GeneratedDataContainerConfiguration>& type) {
    // Without the base, reflection would see only the generator's identifier and none of the
    // container's settings.
    type.Base<DataContainerConfiguration>();
    type.Field("generatorId", &GeneratedDataContainerConfiguration::generatorId);
}

void FormerTypeNameDefinition::Describe(engine::TypeBuilder<FormerTypeNameDefinition>& type) {
    type.Field("typeName", &FormerTypeNameDefinition::typeName);
    type.Field("formerTypeName", &FormerTypeNameDefinition::formerTypeName);
}

void ProfileDefinition::Describe(engine::TypeBuilder<ProfileDefinition>& type) {
    type.Field("key", &ProfileDefinition::key);
    type.Field("uniqueIdentifier", &ProfileDefinition::uniqueIdentifier);
}

// What is not set here keeps the struct's defaults: saving on pause and quit, serializing on a
// thread, and stored keys that carry the profile.
DataContainerConfiguration DataConfigNode::DefaultLocalContainer() {
    DataContainerConfiguration local;
    local.key = "Local";
    // Goes into the stored keys, and both default containers use the same provider, so "0" here
    // and "-1" for the internal one keep their entries apart. Values stored under one identifier
    // are not found under another.
    local.uniqueDataIdentifier = "0";
    DataContainerDefinition definition;
    definition.providerTypeName = PreferencesProvider;
    definition.formatterTypeName = StringFormatter;
    definition.dataSerializerTypeName = BinarySerializer;
    // The last entry of the history is the current definition; with a single entry it is also the
    // oldest.
    local.dataContainerDefinitionHistory.push_back(definition);
    return local;
}

DataContainerConfiguration DataConfigNode::DefaultInternalContainer() {
    DataContainerConfiguration internal;
    internal.key = "Internal";
    internal.uniqueDataIdentifier = "-1";
    // Neither pausing nor a changed property saves this container by itself; it has to be asked.
    internal.savingMode = SavingMode::ManualOnly;
    internal.serializeOnThread = false;
    DataContainerDefinition definition;
    definition.providerTypeName = PreferencesProvider;
    definition.formatterTypeName = DictionaryFormatter;
    definition.dataSerializerTypeName = JsonSerializer;
    // Its stored keys carry no profile identifier, so the same entries are found whichever profile
    // is current.
    definition.enableProfileSupport = false;
    internal.dataContainerDefinitionHistory.push_back(definition);
    return internal;
}

DataConfigNode::DataConfigNode()
    : dataContainers{DefaultLocalContainer()}, internalDataContainer(DefaultInternalContainer()) {
    // The initializer list has already put the local container in, so the first element exists.
    // Both default keys become "Local", while the cloud key stays empty.
    defaultDataContainerKey = dataContainers.front().key;
    defaultLocalDataContainerKey = dataContainers.front().key;
}

// Gives addresses, not copies. They hold until a container list is resized or replaced, or the
// node is gone.
std::vector<const DataContainerConfiguration*> DataConfigNode::AllDataContainers() const {
    std::vector<const DataContainerConfiguration*> all;
    if (internalDataContainer)
        all.push_back(&*internalDataContainer);
    for (const auto& container : dataContainers)
        all.push_back(&container);
    // Generated containers are listed as pointers to their base; storing them by value would cut
    // off the generator's identifier.
    for (const auto& container : generatedDataContainers)
        all.push_back(&container);
    return all;
}

const DataContainerConfiguration* DataConfigNode::FindContainer(const std::string& key) const {
    // The first match wins, so a configured container that shares the internal one's key can't be
    // reached by this search.
    for (const DataContainerConfiguration* container : AllDataContainers())
        if (container->key == key)
            return container;
    return nullptr;
}

bool DataConfigNode::Validate() {
    std::vector<std::string> seen;
    std::vector<std::string> repeated;
    for (const auto& container : dataContainers) {
        // The second list keeps the message short: keys A, B, A, A report A once, although it is
        // met again twice. Only the configured containers are compared, not the internal or
        // generated ones.
        if (std::find(seen.begin(), seen.end(), container.key) == seen.end())
            seen.push_back(container.key);
        else if (std::find(repeated.begin(), repeated.end(), container.key) == repeated.end())
            repeated.push_back(container.key);
    }
    if (!repeated.empty())
        Log::Error("DataConfigNode: Data Container keys must be unique. Found duplicated Data Container keys: " +
                   fmt::format("{}", fmt::join(repeated, ", ")));
    // The same result with or without repeats, since the node is left as it was; repeats show up
    // only in the log.
    return false;
}

bool DataConfigNode::UpgradeVersion() {
    // A node with a higher version than this code knows is left alone too.
    if (version >= CurrentVersion)
        return false;
    // Pointers, because the steps below edit the containers in place. Nothing is added to the
    // lists while they are held.
    std::vector<DataContainerConfiguration*> containers;
    for (auto& container : dataContainers)
        containers.push_back(&container);
    if (internalDataContainer)
        containers.push_back(&*internalDataContainer);
    // For version 0 only. A provider name that still resolves is kept; otherwise the former names
    // are searched and the type's present name is written. A name found in neither stays as it is.
    if (version < 1)
        for (DataContainerConfiguration* container : containers)
            for (DataContainerDefinition& definition : container->dataContainerDefinitionHistory)
                if (!ReflectionUtility::GetType(definition.providerTypeName))
                    if (const auto* type = ReflectionUtility::GetTypeIncludingFormerNames(definition.providerTypeName))
                        definition.providerTypeName = type->name;
    // Runs for versions 0 and 1 and covers the whole history, not just the current definition,
    // since the older entries describe how earlier data was stored.
    for (DataContainerConfiguration* container : containers)
        for (DataContainerDefinition& definition : container->dataContainerDefinitionHistory) {
            Log::InfoFormat("Changing serialization format for Data Container '{0}'", container->key);
            // The older format field decides, and whatever serializer name the definition held is
            // overwritten. A definition with format 1 ends up with the JSON serializer, one with
            // format 0 with the binary one.
            if (definition.serializationFormat == SerializationFormat::Binary) {
                definition.dataSerializerTypeName = BinarySerializer;
                Log::InfoFormat("Found current format to be Binary. Changing serializer type to '{0}'",
                                definition.dataSerializerTypeName);
            } else {
                definition.dataSerializerTypeName = JsonSerializer;
                Log::InfoFormat("Found current format to be JSON. Changing serializer type to '{0}'",
                                definition.dataSerializerTypeName);
            }
        }
    // Raised once all steps are done, so a second call returns at the top. The result is true even
    // for a node without containers, because the version itself has changed.
    version = CurrentVersion;
    return true;
}

void DataConfigNode::Describe(engine::TypeBuilder<DataConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    // A stored node can thus bring its own, lower number in place of the default `CurrentVersion`,
    // and that number is what `UpgradeVersion` goes by.
    type.Field("version", &DataConfigNode::version);
    type.Field("allowClear", &DataConfigNode::allowClear);
    type.Field("defaultDataContainerKey", &DataConfigNode::defaultDataContainerKey);
    type.Field("defaultLocalDataContainerKey", &DataConfigNode::defaultLocalDataContainerKey);
    type.Field("defaultCloudDataContainerKey", &DataConfigNode::defaultCloudDataContainerKey);
    type.Field("dataContainers", &DataConfigNode::dataContainers);
    type.Field("generatedDataContainers", &DataConfigNode::generatedDataContainers);
    type.Field("internalDataContainer", &DataConfigNode::internalDataContainer);
    type.Field("reinitializeCoreOnProfileSwitch", &DataConfigNode::reinitializeCoreOnProfileSwitch);
    type.Field("profiles", &DataConfigNode::profiles);
    type.Field("saveAllDataOnDeinitialization", &DataConfigNode::saveAllDataOnDeinitialization);
    type.Field("formerTypeNameDefinitions", &DataConfigNode::formerTypeNameDefinitions);
    type.Field("saveRequestBatcherTypeName", &DataConfigNode::saveRequestBatcherTypeName);
}

// Registers the node together with the structs its fields and lists are made of; a new struct
// nested in the node belongs in this list as well.
void RegisterConfigurationTypes() {
    engine::TypeRegistry::Add<DataContainerDefinition, PropertyDefinition, GeneratedPropertyDefinition,
                              GeneratedPropertiesDefinition, DataContainerConfiguration,
                              GeneratedDataContainerConfiguration, FormerTypeNameDefinition, ProfileDefinition,
                              DataConfigNode>();
}

} // namespace Velmoran::Data
