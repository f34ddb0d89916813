#pragma once

#include "engine/core/event.h"
#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran::Data {

/// One persistent value of the registry: the observable value object, the container it belongs to and the tag
/// group it is stored in. An absent key and an empty one differ: absent means nobody has asked yet.
class PropertyData : public engine::Tracked {
public:
    PropertyData() = default;
    PropertyData(const PropertyData&) = delete;
    PropertyData& operator=(const PropertyData&) = delete;

    /// The requested container when one was asked for, else the one it was created in or loaded from. Empty for a
    /// temporary property, which is never saved.
    std::string CurrentDataContainerKey() const;
    /// The requested tag when set and not empty, else the loading tag.
    std::string Tag() const;
    bool IsTemporary() const { return CurrentDataContainerKey().empty(); }

    /// The value object; its class never changes after creation.
    const std::shared_ptr<ISmartProperty>& Property() const { return property; }
    /// Takes the value object, and listens to it while anybody listens to `PropertyUpdated`.
    void SetProperty(std::shared_ptr<ISmartProperty> value);

    std::string Key;
    /// The format version of the stored value: the number of converters configured for the property.
    std::uint32_t Version = 0;
    std::optional<std::string> RequestDataContainerKey;
    std::optional<std::string> LoadingDataContainerKey;
    std::optional<std::string> RequestTag;
    std::optional<std::string> LoadingTag;
    /// A property holding the default of the first request; none for a record that only loading brought.
    std::shared_ptr<ISmartProperty> DefaultValue;

    /// After every real change of the value.
    engine::Event<PropertyData&> PropertyUpdated;

private:
    void OnValueChanged();

    std::shared_ptr<ISmartProperty> property;
};

using PropertyDataPtr = std::shared_ptr<PropertyData>;

} // namespace Velmoran::Data
