#include "tutorial/tutorial_handler.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"

namespace holdvane {

bool TutorialHandler::TutorialCompleted() {
    // The game has no first-run tutorial yet, so a player who has none to take counts as having completed it.
    if (!Velmoran::Core::Data)
        return true;
    const auto completed = Velmoran::Core::Data->GetProperty<bool>(
        "Val_TutorialCompleted", true,
        Velmoran::IDataService::ContainerKey(Velmoran::Core::Data->DefaultCloudContainerKey()));
    return !completed || completed->Value();
}

} // namespace holdvane
