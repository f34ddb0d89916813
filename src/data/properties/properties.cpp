/*
 * Keeps one record per property key and decides which data container and tag each belongs to.
 * `Obtain` and `GetProperty` return the existing record or pick a container through
 * `ChooseContainer` and make one with `Create`. Each record tells the container it was loaded from
 * apart from the one requested in code; where these differ, it goes into `movedProperties`, which
 * `WasPropertyMovedToOrFromContainer` reads. `SetPropertyData` merges loaded records into the same
 * map, before or after code first asks for the key.
 */
#include "data/properties/properties.h"

#include "data/configuration/data_config_node.h"
#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"

namespace Velmoran::Data {
namespace {

// An empty string counts as unset, the same as no value.
bool Set(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string Text(const std::optional<std::string>& text) {
    return text.value_or("");
}

} // namespace

// `make` is called only for a key that has no record yet; an existing record keeps its value and
// its default. `Access` matters in two places: typed access checks container and tag on an
// existing record, and temporary access creates a record that is bound to no container.
PropertyDataPtr Properties::Obtain(const std::string& key, Access access, const ContainerKey& container,
                                   const std::string& tag, const std::function<std::shared_ptr<ISmartProperty>()>& make,
                                   const std::string& defaultText) {
    if (PropertyDataPtr* found = propertyData.TryGet(key)) {
        PropertyDataPtr record = *found;
        if (access == Access::Typed) {
            DetectContainerChange(*record, container.key);
            DetectTagChange(*record, tag);
        }
        return record;
    }
    // A temporary record gets no container, version 0 and no `DefaultValue`. As its container
    // request is unset, a later typed access can still set one.
    if (access == Access::Temporary)
        return Create(key, std::nullopt, "", make(), 0, defaultText);

    const PropertyDefinition* definition = nullptr;
    const DataContainerConfiguration* configured = TryGetPropertyConfig(key, &definition);
    const std::optional<std::string> chosen = ChooseContainer(key, configured, container.key);
    // The version is the number of configured converters: three converters give version 3, and a
    // key with no definition gets 0.
    const auto version = static_cast<std::uint32_t>(definition ? definition->converters.size() : 0);
    PropertyDataPtr record = Create(key, chosen, tag, make(), version, defaultText);
    // Calls `make` again rather than reusing the live value, so that, with a `make` that builds a
    // new object each time, changes to the property do not alter its default. `PropertyCreated`
    // has already been raised by now, so its handlers see the record before this is set.
    record->DefaultValue = make();
    DetectContainerChange(*record, chosen);
    return record;
}

// The variant for a value type known only at run time. For an existing key just the container is
// checked; `valueType`, `defaultValue` and `tag` are not looked at, so the returned property may
// hold another type. Callers must also be ready for null, which follows a missing codec, a default
// of the wrong type or a codec that makes no value.
std::shared_ptr<ISmartProperty> Properties::GetProperty(const std::string& key, const engine::TypeInfo& valueType,
                                                        const engine::Boxed& defaultValue,
                                                        const ContainerKey& container, const std::string& tag) {
    if (PropertyDataPtr* found = propertyData.TryGet(key)) {
        DetectContainerChange(**found, container.key);
        return (*found)->Property();
    }
    const ValueCodec* codec = ValueCodecs::Find(valueType);
    if (!codec) {
        Exceptions::Throw(std::runtime_error(
            fmt::format("Failed to create SmartProperty of type 'SmartProperty<{}>'", valueType.name)));
        return nullptr;
    }
    // Types are compared by the address of their `TypeInfo`, so nothing is converted: an integer
    // default for a float property is refused. An empty default passes this check and goes to the
    // codec as it is.
    if (defaultValue && defaultValue.Type() != &valueType) {
        // The value as the log writes values of its type, where it is one that properties hold.
        std::string value = "?";
        if (const ValueCodec* own = ValueCodecs::Find(*defaultValue.Type()))
            if (const std::shared_ptr<ISmartProperty> held = own->make(&defaultValue))
                value = own->text(*held);
        Exceptions::Throw(std::runtime_error(
            fmt::format("Cannot assign value '{}' of type '{}' to SmartProperty of type 'SmartProperty<{}>'", value,
                        defaultValue.Type()->name, valueType.name)));
        return nullptr;
    }
    const PropertyDefinition* definition = nullptr;
    const DataContainerConfiguration* configured = TryGetPropertyConfig(key, &definition);
    const std::optional<std::string> chosen = ChooseContainer(key, configured, container.key);
    const auto version = static_cast<std::uint32_t>(definition ? definition->converters.size() : 0);
    std::shared_ptr<ISmartProperty> value = codec->make(&defaultValue);
    if (!value)
        return nullptr;
    const std::string text = codec->text(*value);
    PropertyDataPtr record = Create(key, chosen, tag, value, version, text);
    // A second object made from the same box, so that the default and the live value are separate.
    record->DefaultValue = codec->make(&defaultValue);
    DetectContainerChange(*record, chosen);
    return record->Property();
}

// The configuration outranks the caller. For a key configured under "A", a request for "B" logs a
// warning and yields "A", while a request without a container yields "A" silently. A key that is
// not configured gets the requested container only if the configuration knows it; otherwise the
// result is none, and the callers still create the property, but without a container.
std::optional<std::string> Properties::ChooseContainer(const std::string& key,
                                                       const DataContainerConfiguration* configured,
                                                       const std::optional<std::string>& requested) const {
    if (configured) {
        if (requested && *requested != configured->key)
            Log::WarningFormat("Trying to get property '{0}' from container '{1}', but it is configured in Data Config "
                               "with container '{2}'. Container '{2}' will be used for this property.",
                               key, *requested, configured->key);
        return configured->key;
    }
    if (requested && GetDataContainerConfig(*requested))
        return requested;
    Log::ErrorFormat("Attempting to GetProperty '{0}' from data container '{1}', but '{1}' is not valid data "
                     "container. Property will not be saved.",
                     key, Text(requested));
    return std::nullopt;
}

PropertyDataPtr Properties::Create(const std::string& key, const std::optional<std::string>& container,
                                   const std::string& tag, std::shared_ptr<ISmartProperty> value, std::uint32_t version,
                                   const std::string& defaultText) {
    Log::InfoFormat("Create Property data '{0}' with default value '{1}', Data Container '{2}', version '{3}'", key,
                    defaultText, Text(container), version);
    // Request and loading fields start out equal, so a new record does not count as moved.
    auto record = std::make_shared<PropertyData>();
    record->Key = key;
    record->RequestDataContainerKey = container;
    record->LoadingDataContainerKey = container;
    record->RequestTag = tag;
    record->LoadingTag = tag;
    record->Version = version;
    record->SetProperty(std::move(value));
    // The record is complete with its value and in the map before the event, so a handler can look
    // it up by key. `insert_or_assign` would replace a record under the same key, which is why
    // callers search first.
    propertyData.insert_or_assign(key, record);
    PropertyCreated.Raise(record);
    return record;
}

// The first non-empty request binds the record; a later one for another container logs an error
// and changes nothing. If a record was loaded from "A" and the first request names "B", the
// request becomes "B", the loading key stays "A" and the record is listed as moved.
void Properties::DetectContainerChange(PropertyData& record, const std::optional<std::string>& container) {
    if (Set(record.RequestDataContainerKey)) {
        if (record.CurrentDataContainerKey() != Text(container))
            Log::ErrorFormat("You are trying to access property '{0}' from two different data containers: '{1}' and "
                             "'{2}'. This is not supported. Call either GetProperty or GetTemporaryProperty for one "
                             "property key.",
                             record.Key, record.CurrentDataContainerKey(), Text(container));
        return;
    }
    record.RequestDataContainerKey = container;
    if (Set(record.LoadingDataContainerKey) && *record.LoadingDataContainerKey != Text(container)) {
        Log::InfoFormat("Changing container for property '{0}' from '{1}' to '{2}' based on request change.",
                        record.Key, *record.LoadingDataContainerKey, Text(container));
        // `movedProperties` holds shared pointers but only a reference is at hand, so the owning
        // pointer is fetched from the map. The search keeps a record from being listed twice.
        const auto self = propertyData.TryGet(record.Key);
        if (self && std::find(movedProperties.begin(), movedProperties.end(), *self) == movedProperties.end())
            movedProperties.push_back(*self);
    }
}

// Unlike the container, a tag counts as requested as soon as the optional holds a value, even an
// empty string. The first tag stays, and a different one later is only logged.
void Properties::DetectTagChange(PropertyData& record, const std::string& tag) {
    if (record.RequestTag) {
        if (*record.RequestTag != tag)
            Log::ErrorFormat("You are trying to access property '{0}' with two different tags: '{1}' and '{2}'. This "
                             "is not supported. Tag '{1}' will be used. If one of the tags is empty string, it means "
                             "GetProperty was called without tag specified in one of the cases.",
                             record.Key, *record.RequestTag, tag);
        return;
    }
    record.RequestTag = tag;
    if (Set(record.LoadingTag) && *record.LoadingTag != tag)
        Log::InfoFormat("Changing tag for property '{0}' from '{1}' to '{2}' based on request change.", record.Key,
                        *record.LoadingTag, tag);
}

// The type named is that of the value the record holds now. Without a value or a codec for it, the
// message says just "SmartProperty".
void Properties::ReportTypeMismatch(const std::string& key, const PropertyData& record) {
    const ValueCodec* codec = record.Property() ? ValueCodecs::Of(*record.Property()) : nullptr;
    Log::ErrorFormat("Property with Key '{0}' was already created with different type '{1}'.", key,
                     codec ? "SmartProperty<" + codec->type->name + ">" : std::string("SmartProperty"));
}

engine::OrderedMap<std::string, std::shared_ptr<ISmartProperty>>
Properties::GetProperties(const std::string& containerKey) const {
    engine::OrderedMap<std::string, std::shared_ptr<ISmartProperty>> found;
    for (const auto& [key, record] : propertyData)
        if (record->CurrentDataContainerKey() == containerKey)
            found.insert_or_assign(key, record->Property());
    return found;
}

PropertyDataPtr Properties::GetPropertyData(const std::string& key) const {
    const PropertyDataPtr* found = propertyData.TryGet(key);
    return found ? *found : nullptr;
}

// The copied pointer keeps the record alive past the erase, so handlers receive a whole record
// while the key is already gone from the map. False means that the key was unknown and no event
// was raised.
bool Properties::RemoveProperty(const std::string& key) {
    const auto found = propertyData.find(key);
    if (found == propertyData.end())
        return false;
    PropertyDataPtr record = found->second;
    propertyData.erase(found);
    PropertyRemoved.Raise(record);
    return true;
}

// Gives the codec's `propertyType`, where `GetPropertyValueType` gives the type of the value
// inside. Both return null for an unknown key, a record without a value or a value that has no
// codec.
const engine::TypeInfo* Properties::GetPropertyType(const std::string& key) const {
    const PropertyDataPtr record = GetPropertyData(key);
    const ValueCodec* codec = record && record->Property() ? ValueCodecs::Of(*record->Property()) : nullptr;
    return codec ? codec->propertyType : nullptr;
}

const engine::TypeInfo* Properties::GetPropertyValueType(const std::string& key) const {
    const PropertyDataPtr record = GetPropertyData(key);
    const ValueCodec* codec = record && record->Property() ? ValueCodecs::Of(*record->Property()) : nullptr;
    return codec ? codec->type : nullptr;
}

// Matches either end of a move, because the loading key still names the old container after the
// request has changed.
bool Properties::WasPropertyMovedToOrFromContainer(const std::string& containerKey) const {
    return std::any_of(movedProperties.begin(), movedProperties.end(), [&](const PropertyDataPtr& record) {
        return record->CurrentDataContainerKey() == containerKey ||
               Text(record->LoadingDataContainerKey) == containerKey;
    });
}

// Takes in a record read from storage. A new key keeps the loaded record itself, without raising
// `PropertyCreated`. For a known key only the value and the loading container are taken over;
// tags, version and requested container stay as they are.
void Properties::SetPropertyData(const PropertyDataPtr& loaded) {
    PropertyDataPtr* found = propertyData.TryGet(loaded->Key);
    if (!found) {
        propertyData.insert_or_assign(loaded->Key, loaded);
        return;
    }
    PropertyData& existing = **found;
    if (existing.Property() && loaded->Property()) {
        const ValueCodec* have = ValueCodecs::Of(*existing.Property());
        const ValueCodec* got = ValueCodecs::Of(*loaded->Property());
        // Codecs are compared by address, so the types must match exactly. On a mismatch the
        // function leaves before the loading container is touched.
        if (!have || have != got) {
            Log::ErrorFormat("Loaded value of property '{0}' is of type '{1}', but the property holds '{2}'. The "
                             "property keeps its value.",
                             loaded->Key, got ? got->type->name : "unknown", have ? have->type->name : "unknown");
            return;
        }
        // Assigns into the existing property object instead of swapping the pointer, so code that
        // already holds the property sees the loaded value.
        got->assign(*existing.Property(), *loaded->Property());
    }
    existing.LoadingDataContainerKey = loaded->LoadingDataContainerKey;
}

// Rewrites the request directly, so `DetectContainerChange` does not report a conflict. A record
// loaded from "A" and moved to "B" keeps "A" as its loading key. `destination` is not checked
// against the configuration.
void Properties::MoveProperties(const std::string& source, const std::string& destination) {
    for (const auto& [key, record] : propertyData) {
        if (record->CurrentDataContainerKey() != source)
            continue;
        record->RequestDataContainerKey = destination;
        if (std::find(movedProperties.begin(), movedProperties.end(), record) == movedProperties.end())
            movedProperties.push_back(record);
    }
}

// The first match wins: containers in the order of `AllDataContainers`, and within each one its
// own definitions before the generated groups. `definition` may be null and is written only on a
// match, so callers set their pointer to null beforehand.
const DataContainerConfiguration* Properties::TryGetPropertyConfig(const std::string& key,
                                                                   const PropertyDefinition** definition) const {
    if (!dataConfigNode)
        return nullptr;
    for (const DataContainerConfiguration* container : dataConfigNode->AllDataContainers()) {
        for (const PropertyDefinition& property : container->propertiesDefinitions)
            if (property.key == key) {
                if (definition)
                    *definition = &property;
                return container;
            }
        for (const GeneratedPropertiesDefinition& group : container->generatedPropertiesDefinitions)
            for (const GeneratedPropertyDefinition& property : group.propertiesDefinitions)
                if (property.key == key) {
                    if (definition)
                        *definition = &property;
                    return container;
                }
    }
    return nullptr;
}

const DataContainerConfiguration* Properties::GetDataContainerConfig(const std::string& containerKey) const {
    return dataConfigNode ? dataConfigNode->FindContainer(containerKey) : nullptr;
}

std::optional<std::string> Properties::GetDefaultDataContainerKey() const {
    if (!dataConfigNode)
        return std::nullopt;
    return dataConfigNode->defaultDataContainerKey;
}

} // namespace Velmoran::Data
