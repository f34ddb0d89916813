#include "framework/framework_types.h"
#include "framework/logging/logger_configurator.h"

namespace Velmoran {

void RegisterServicesTypes() {
    FilteredLoggerConfigurator::RegisterLoggerConfiguratorTypes();
}

} // namespace Velmoran
