#include "foundation/modules/delayed_core_module.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

#include <utility>

namespace Velmoran {

namespace {

std::string NameOf(const DelayedCoreModule& module) {
    for (const engine::TypeInfo* type : engine::TypeRegistry::All())
        if (type->native && *type->native == typeid(module))
            return type->name;
    return typeid(module).name();
}

/// The queue shares the modules that `Core` made, so a module that `Core` drops meanwhile is still released. One
/// that nobody shares (made on the stack) is only pointed at.
std::shared_ptr<DelayedCoreModule> Hold(DelayedCoreModule& module) {
    if (auto shared = module.weak_from_this().lock())
        return shared;
    return std::shared_ptr<DelayedCoreModule>(std::shared_ptr<void>(), &module);
}

} // namespace

void DelayedCoreModule::Describe(engine::TypeBuilder<DelayedCoreModule>& type) {
    type.Base<ICoreService>();
}

void DelayedCoreModule::Initialize() {
    engine::LogError("base {}", NameOf(*this));
}

bool DelayedCoreModule::DelayInit() {
    if (!delay)
        return false;
    // The queue belongs to the services that made it: once they stop, their modules must not start with the next
    // services' release.
    static bool watching = false;
    if (!std::exchange(watching, true))
        Core::WillDeinitialize.AddStatic(+[] { delayedModules.clear(); });
    delayedModules.push_back(Hold(*this));
    return true;
}

void DelayedCoreModule::InitializeNow() {
    if (!delay || initCalled)
        return;
    delay = false;
    initCalled = true;
    engine::LogError("##### Delayed Init on {} modules", delayedModules.size());
    for (std::size_t i = 0; i < delayedModules.size(); ++i)
        delayedModules[i]->Initialize();
    delayedModules.clear();
}

void DelayedCoreModule::ResetForRestart() {
    delayedModules.clear();
    delay = true;
    initCalled = false;
}

} // namespace Velmoran
