#include "async/modes/levelling_manager.h"

#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "engine/math/random.h"
#include "framework/core/core.h"

#include <limits>

namespace QORVX {

int LevellingManager::Xor() {
    constexpr std::string_view key = "qorvx_xor";
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return 0;
    const std::string container = Betting::DataContainerKey();
    if (!data->ContainsPropertyKey(std::string(key))) {
        const int value =
            engine::Random::Shared().Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        data->GetProperty<int>(std::string(key), value, Velmoran::IDataService::ContainerKey(container));
        data->Save(container);
    }
    const auto property = data->GetProperty<int>(std::string(key), 0, Velmoran::IDataService::ContainerKey(container));
    return property ? property->Value() : 0;
}

} // namespace QORVX
