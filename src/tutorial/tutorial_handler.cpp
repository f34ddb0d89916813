#include "tutorial/tutorial_handler.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"

namespace holdvane {

bool TutorialHandler::TutorialCompleted() {
    // The game has no first-run tutorial yet, so a player without stored progress has none left to take.
    if (!Velmoran::Core::Data)
        return true;
    const auto completed = Velmoran::Core::Data->GetProperty<bool>("Val_TutorialCompleted", true,
                                                                   Velmoran::Core::Data->CloudOrDefaultContainer());
    return !completed || completed->Value();
}

} // namespace holdvane
