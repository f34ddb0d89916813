#include "tutorial/tutorial_handler.h"

namespace holdvane {

bool TutorialHandler::TutorialCompleted() {
    // TODO(data): read the stored flag "Val_TutorialCompleted" of the default cloud container. The game has no
    // first-run tutorial yet, so a player who has none to take counts as having completed it.
    return true;
}

} // namespace holdvane
