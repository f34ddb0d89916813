/*
 * Resolves which container and tag a record counts under, and forwards changes of its value object
 * as `PropertyUpdated`.
 */
#include "data/properties/property_data.h"

namespace Velmoran::Data {

std::string PropertyData::CurrentDataContainerKey() const {
    // An empty request counts as none: request "" with loading key "A" gives "A".
    if (RequestDataContainerKey && !RequestDataContainerKey->empty())
        return *RequestDataContainerKey;
    return LoadingDataContainerKey.value_or("");
}

std::string PropertyData::Tag() const {
    if (RequestTag && !RequestTag->empty())
        return *RequestTag;
    return LoadingTag.value_or("");
}

void PropertyData::SetProperty(std::shared_ptr<ISmartProperty> value) {
    // Other owners may keep the old value object alive, so it must stop reporting here.
    if (property)
        property->SmartPropertyValueChanged.RemoveAll(this);
    property = std::move(value);
    if (property)
        property->SmartPropertyValueChanged.Add(this, [this] { OnValueChanged(); });
}

void PropertyData::OnValueChanged() {
    if (PropertyUpdated.HasHandlers())
        PropertyUpdated.Raise(*this);
}

} // namespace Velmoran::Data
