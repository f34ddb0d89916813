#pragma once

namespace holdvane {

/// The player's progress through the first-run tutorial.
class TutorialHandler {
public:
    /// True once the first-run tutorial is done. Menus, pad cancelling and the live operations stay locked before
    /// that. The level sequences own the stored flag; before they start it is read as stored, so that what starts
    /// earlier sees a new player as new and a returning one as done.
    static bool TutorialCompleted();

    /// A finished tutorial is being played again; the menu clears it each time it comes in.
    static inline bool ReplayTutorial = false;
};

} // namespace holdvane
