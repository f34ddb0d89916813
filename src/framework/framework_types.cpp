#include "framework/framework_types.h"

namespace Velmoran {

void RegisterFrameworkTypes() {
    RegisterLoggingTypes();
    RegisterUtilTypes();
    RegisterSerializationTypes();
    RegisterConfigTypes();
    RegisterCoreTypes();
    RegisterStatesTypes();
    RegisterServicesTypes();
    RegisterEventsTypes();
    RegisterLocalizationTypes();
    RegisterEffectsTypes();
}

} // namespace Velmoran
