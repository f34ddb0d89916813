/*
 * Runs the registrations of five framework folders; localization types are added separately, by
 * RegisterLocalizationTypes.
 */
#include "framework/framework_types.h"

namespace Velmoran {

void RegisterFrameworkTypes() {
    RegisterLoggingTypes();
    RegisterUtilTypes();
    RegisterSerializationTypes();
    RegisterConfigTypes();
    RegisterCoreTypes();
}

} // namespace Velmoran
