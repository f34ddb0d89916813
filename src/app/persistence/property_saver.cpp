/*
 * Ties the saving of the player's data to the pause and quit events of the engine host.
 */
#include "app/persistence/property_saver.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace holdvane {

void PropertySaver::Initialize() {
    // A delayed start leaves before the events are joined and the module is marked as initialized.
    if (DelayInit())
        return;
    if (Velmoran::Core::EngineHost) {
        // Both ways: a return to the foreground saves as well.
        Velmoran::Core::EngineHost->ApplicationPause.Add(this, &PropertySaver::SaveAll);
        Velmoran::Core::EngineHost->ApplicationQuit.Add(this, &PropertySaver::SaveAll);
    }
    SetIsInitialized(true);
}

void PropertySaver::SaveAll() {
    // The events can arrive while no data service exists, and then there is nothing to save.
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SaveAll();
}

void PropertySaver::Describe(engine::TypeBuilder<PropertySaver>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
