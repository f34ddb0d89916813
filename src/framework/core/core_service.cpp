/*
 * Runs the hooks that services override only in the right state, and keeps the flag behind
 * IsInitialized. A plain service changes the flag once its hook returns; an asynchronous one
 * changes it when the hook calls back, and then raises the event for the outcome. Calls in the
 * wrong state warn and skip the hook.
 */
#include "framework/core/core_service.h"

#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"

namespace Velmoran {

namespace {

std::string NameOf(const engine::Tracked& service) {
    for (const engine::TypeInfo* type : engine::TypeRegistry::All())
        if (type->native && *type->native == typeid(service))
            return type->name;
    return typeid(service).name();
}

} // namespace

void CoreService::Initialize() {
    if (initialized) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", NameOf(*this));
        return;
    }
    OnInitialize();
    // Set after the hook, so a hook that throws leaves the service uninitialized.
    initialized = true;
}

void CoreService::Deinitialize() {
    if (!initialized) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", NameOf(*this));
        return;
    }
    OnDeinitialize();
    initialized = false;
}

void AsyncCoreService::Initialize() {
    if (initialized) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", NameOf(*this));
        return;
    }
    WillInitialize.Raise();
    engine::Ref<AsyncCoreService> self(this);
    OnInitialize([self](bool success) {
        // The report may come after the service is gone; it is then dropped.
        if (!self)
            return;
        self->initialized = success;
        if (success)
            self->InitializationSucceeded.Raise();
        else
            self->InitializationFailed.Raise();
    });
}

void AsyncCoreService::Deinitialize() {
    if (!initialized) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", NameOf(*this));
        initialized = false;
        // Raised here too, so that whoever waits for the event still hears of the stop. A failed
        // start also ends in this branch, so OnDeinitialize does not run after it.
        Deinitialized.Raise();
        return;
    }
    WillDeinitialize.Raise();
    engine::Ref<AsyncCoreService> self(this);
    OnDeinitialize([self] {
        if (!self)
            return;
        self->initialized = false;
        self->Deinitialized.Raise();
    });
}

} // namespace Velmoran
