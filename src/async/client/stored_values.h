#pragma once

#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "framework/core/core.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

/// Values of the framework kept as properties of the data service, in the container that the framework's
/// configuration names.
namespace QORVX::stored {

inline Velmoran::IDataService::ContainerKey Container() {
    return Velmoran::IDataService::ContainerKey(Betting::DataContainerKey());
}

/// The property under `key` in that container, made with `defaultValue` when absent; none while no data service
/// runs.
template <class T>
std::shared_ptr<Velmoran::SmartProperty<T>> Property(std::string_view key, T defaultValue = T{}) {
    const auto& data = Velmoran::Core::Data;
    return data ? data->GetProperty<T>(std::string(key), std::move(defaultValue), Container()) : nullptr;
}

/// The stored value, or `defaultValue` while nothing is stored or no data service runs.
template <class T>
T Read(std::string_view key, T defaultValue = T{}) {
    const auto property = Property<T>(key, defaultValue);
    return property ? property->Value() : defaultValue;
}

/// Every change is written back to the property, so that the next read sees it whatever the last one handed out.
template <class T>
void Write(std::string_view key, T value) {
    if (const auto property = Property<T>(key))
        property->SetValue(std::move(value));
}

} // namespace QORVX::stored
