/*
 * Enters the cloud types in the engine's type registry with a single call; a new reflected type of
 * this group has to join the list.
 */
#include "data/cloud/android_cloud_save_service.h"
#include "data/cloud/cloud_save_data_provider.h"
#include "data/cloud/cloud_save_utility.h"
#include "data/data_types.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Data {

void RegisterCloudTypes() {
    engine::TypeRegistry::Add<CloudSaveConfigNode, ICloudSaveService, AndroidCloudSaveService,
                              CloudDataProviderConfigNode, CloudSaveDataProvider, DummyReadOnlyProvider>();
}

} // namespace Velmoran::Data
