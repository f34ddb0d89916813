/*
 * Runs the registration step of each data folder, one after another, in fixed order.
 */
#include "data/data_types.h"

namespace Velmoran {

void RegisterDataTypes() {
    Data::RegisterConfigurationTypes();
    Data::RegisterPropertiesTypes();
    Data::RegisterStorageTypes();
    Data::RegisterServiceTypes();
    Data::RegisterCloudTypes();
    Data::RegisterPlatformsTypes();
}

} // namespace Velmoran
