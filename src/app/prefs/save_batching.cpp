/*
 * Registers a save command by name and forwards accepted calls to the data service, dropping those
 * too close together.
 */
#include "app/prefs/save_batching.h"

#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace holdvane {

void SaveBatching::SaveAllImmediately() {
    const float now = engine::Time::Now();
    // After a call accepted at 12 s, one at 16.9 is dropped, not deferred; one at 17 passes.
    if (now < lastSave + MinimumInterval)
        return;
    lastSave = now;
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SaveImmediately(std::string(Container));
}

void SaveBatching::Describe(engine::TypeBuilder<SaveBatching>& type) {
    type.Base<engine::Component>();
    type.Command("SaveAllImmediately", &SaveBatching::SaveAllImmediately);
}

} // namespace holdvane
