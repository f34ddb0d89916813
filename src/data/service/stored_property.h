#pragma once

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmoran {

/// The player's progress value under `key`, kept where progress lives (`CloudOrDefaultContainer`); null without a
/// data service.
template <class T>
std::shared_ptr<SmartProperty<T>> CloudProperty(std::string_view key, T defaultValue) {
    if (!Core::Data)
        return nullptr;
    return Core::Data->GetProperty<T>(std::string(key), std::move(defaultValue), Core::Data->CloudOrDefaultContainer());
}

/// Like `CloudProperty`, but without a data service, or when it cannot give the property, a free-standing property
/// with the default stands in, so that a caller never holds null; its changes are then not kept.
template <class T>
std::shared_ptr<SmartProperty<T>> StoredProgressProperty(const std::string& key, T defaultValue) {
    if (!Core::Data)
        return std::make_shared<SmartProperty<T>>(std::move(defaultValue));
    auto property = Core::Data->GetProperty<T>(key, defaultValue, Core::Data->CloudOrDefaultContainer());
    return property ? property : std::make_shared<SmartProperty<T>>(std::move(defaultValue));
}

/// Writes the value under `key` to storage now; nothing without a data service.
inline void SaveStoredProperty(std::string_view key) {
    if (Core::Data)
        Core::Data->SaveProperty(std::string(key));
}

} // namespace Velmoran
