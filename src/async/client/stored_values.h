#pragma once

#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "framework/core/core.h"

#include <string>
#include <utility>

/// Values of the framework kept as properties of the data service, in the container that the framework's
/// configuration names.
namespace QORVX::stored {

inline Velmoran::IDataService::ContainerKey Container() {
    return Velmoran::IDataService::ContainerKey(Betting::DataContainerKey());
}

/// The stored value, or the type's empty value while nothing is stored or no data service runs.
template <class T>
T Read(const std::string& key) {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return T{};
    const auto property = data->GetProperty<T>(key, T{}, Container());
    return property ? property->Value() : T{};
}

/// Every change is written back to the property, so that the next read sees it whatever the last one handed out.
template <class T>
void Write(const std::string& key, T value) {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return;
    if (const auto property = data->GetProperty<T>(key, T{}, Container()))
        property->SetValue(std::move(value));
}

} // namespace QORVX::stored
