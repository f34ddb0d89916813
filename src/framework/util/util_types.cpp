#include "engine/reflect/type_builder.h"
#include "framework/framework_types.h"
#include "framework/util/core_module_info.h"
#include "framework/util/engine_host_service.h"

namespace Velmoran {

void RegisterUtilTypes() {
    engine::TypeRegistry::Add<ComponentWatcher, Ombrel::EngineHostComponent, Ombrel::EngineHostService,
                              ModuleInfo::CoreModuleData>();
}

} // namespace Velmoran
