#pragma once

namespace holdvane {

/// The player's progress through the first-run tutorial.
class TutorialHandler {
public:
    /// True once the first-run tutorial is done. Menus and pad cancelling stay locked before that.
    static bool TutorialCompleted();
};

} // namespace holdvane
