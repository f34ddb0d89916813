#include "tutorial/tutorial_handler.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "progression/live/level_sequences_handler.h"

#include <string>

namespace holdvane {

bool TutorialHandler::TutorialCompleted() {
    if (const LevelSequencesHandler* sequences = LevelSequencesHandler::Instance())
        return sequences->MenuTutorialCompleted();
    // Without player data (tools, and tests of single parts) there is no player to lead through a tutorial.
    if (!Velmoran::Core::Data)
        return true;
    const auto completed =
        Velmoran::Core::Data->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey), false,
                                                Velmoran::Core::Data->CloudOrDefaultContainer());
    return completed && completed->Value();
}

} // namespace holdvane
