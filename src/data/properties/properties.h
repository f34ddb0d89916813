#pragma once

#include "data/properties/property_data.h"
#include "engine/core/ordered_map.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Boxed;
struct TypeInfo;
} // namespace engine

namespace Velmoran::Data {

class DataConfigNode;
struct DataContainerConfiguration;
struct PropertyDefinition;

/// A container key where one is asked for; distinct from a text so that `GetProperty(key, "text")` takes the text
/// as the default value. Absent and empty differ: an absent key names no container.
struct ContainerKey {
    ContainerKey() = default;
    explicit ContainerKey(std::optional<std::string> key) : key(std::move(key)) {}
    std::optional<std::string> key;
};

using PropertyMap = engine::OrderedMap<std::string, PropertyDataPtr>;

/// The one registry of every persistent value, whatever container it lives in. A key names one property across
/// all containers; the first request fixes its value type, container and tag. Main thread only.
class Properties : public engine::Tracked {
public:
    /// Keeps the node that names containers and property definitions; none until the data service starts.
    void Initialize(std::shared_ptr<DataConfigNode> node) { dataConfigNode = std::move(node); }

    /// The property of that key, created with `defaultValue` in its configured container (else in `container`)
    /// on first request. Null, with an error, when the key holds another value type.
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key, T defaultValue, const ContainerKey& container,
                                                  const std::string& tag = {}) {
        auto value = std::make_shared<T>(std::move(defaultValue));
        return Typed<T>(key, Obtain(
                                 key, Access::Typed, container, tag,
                                 [&] { return std::make_shared<SmartProperty<T>>(*value); }, detail::TextOf(*value)));
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key, T defaultValue) {
        return GetProperty<T>(key, std::move(defaultValue), ContainerKey(GetDefaultDataContainerKey()));
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key, const ContainerKey& container) {
        return GetProperty<T>(key, T{}, container);
    }
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetProperty(const std::string& key) {
        return GetProperty<T>(key, T{});
    }
    /// A property in no container, never saved; the registered one when the key is already known.
    template <class T>
    std::shared_ptr<SmartProperty<T>> GetTemporaryProperty(const std::string& key, T defaultValue = T{}) {
        auto value = std::make_shared<T>(std::move(defaultValue));
        return Typed<T>(key, Obtain(
                                 key, Access::Temporary, ContainerKey(), {},
                                 [&] { return std::make_shared<SmartProperty<T>>(*value); }, detail::TextOf(*value)));
    }
    /// The value type named at run time; it must be one of the stored value types. The value object is returned
    /// whatever its type when the key is already registered. Null when no property of that type can be made or the
    /// default value is of another type.
    std::shared_ptr<ISmartProperty> GetProperty(const std::string& key, const engine::TypeInfo& valueType,
                                                const engine::Boxed& defaultValue, const ContainerKey& container,
                                                const std::string& tag = {});

    /// Every record whose current container is `containerKey` (empty: the temporary ones), in registry order.
    engine::OrderedMap<std::string, std::shared_ptr<ISmartProperty>>
    GetProperties(const std::string& containerKey) const;
    PropertyDataPtr GetPropertyData(const std::string& key) const;
    /// Drops the record; true when it was there. Raises `PropertyRemoved`.
    bool RemoveProperty(const std::string& key);
    bool ContainsPropertyKey(const std::string& key) const { return propertyData.contains(key); }
    /// The class of the record's property object; null for an unknown key.
    const engine::TypeInfo* GetPropertyType(const std::string& key) const;
    /// The type of the value that the property object holds; null for an unknown key.
    const engine::TypeInfo* GetPropertyValueType(const std::string& key) const;
    bool WasPropertyMovedToOrFromContainer(const std::string& containerKey) const;

    /// Inserts a loaded record: a known key takes only the loaded value and loading container, so that value
    /// objects already handed out stay the live ones. A value of another type is refused with an error, and the
    /// existing value stays.
    void SetPropertyData(const PropertyDataPtr& loaded);
    /// Gives every property of `source` the container `destination`; saving is the caller's.
    void MoveProperties(const std::string& source, const std::string& destination);

    /// The container that configures the key, and the definition there; null when none does.
    const DataContainerConfiguration* TryGetPropertyConfig(const std::string& key,
                                                           const PropertyDefinition** definition) const;
    const DataContainerConfiguration* GetDataContainerConfig(const std::string& containerKey) const;
    /// The node's default container; absent while there is no node.
    std::optional<std::string> GetDefaultDataContainerKey() const;

    const PropertyMap& Records() const { return propertyData; }
    std::vector<PropertyDataPtr>& MovedProperties() { return movedProperties; }

    engine::Event<const PropertyDataPtr&> PropertyCreated;
    engine::Event<const PropertyDataPtr&> PropertyRemoved;

private:
    enum class Access { Typed, TypeNamed, Temporary };

    PropertyDataPtr Obtain(const std::string& key, Access access, const ContainerKey& container, const std::string& tag,
                           const std::function<std::shared_ptr<ISmartProperty>()>& make,
                           const std::string& defaultText);
    std::optional<std::string> ChooseContainer(const std::string& key, const DataContainerConfiguration* configured,
                                               const std::optional<std::string>& requested) const;
    PropertyDataPtr Create(const std::string& key, const std::optional<std::string>& container, const std::string& tag,
                           std::shared_ptr<ISmartProperty> value, std::uint32_t version,
                           const std::string& defaultText);
    void DetectContainerChange(PropertyData& record, const std::optional<std::string>& container);
    void DetectTagChange(PropertyData& record, const std::string& tag);
    template <class T>
    std::shared_ptr<SmartProperty<T>> Typed(const std::string& key, const PropertyDataPtr& record) {
        if (!record)
            return nullptr;
        auto typed = std::dynamic_pointer_cast<SmartProperty<T>>(record->Property());
        if (!typed)
            ReportTypeMismatch(key, *record);
        return typed;
    }
    static void ReportTypeMismatch(const std::string& key, const PropertyData& record);

    std::shared_ptr<DataConfigNode> dataConfigNode;
    PropertyMap propertyData;
    std::vector<PropertyDataPtr> movedProperties;
};

} // namespace Velmoran::Data
