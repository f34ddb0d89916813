#include "framework/framework_types.h"

namespace Velmoran {

void RegisterFrameworkTypes() {
    RegisterLoggingTypes();
    RegisterUtilTypes();
    RegisterSerializationTypes();
    RegisterConfigTypes();
    RegisterCoreTypes();
    RegisterEventsTypes();
    RegisterLocalizationTypes();
}

} // namespace Velmoran
