#pragma once

namespace holdvane {

/// Remembers whether the match being loaded was picked from the scenery and level lists. Those matches end on the
/// older result window, with its count-up and follow-up popups, instead of the battle or challenge screens; any other
/// level load, and the way back to the menu, clear the mark.
class LevelListFlow {
public:
    /// Loads the gameplay settings' level and marks it as picked from the lists.
    static void LoadLevel();
    /// The level being played, or last loaded, was picked from the lists.
    static bool Active() { return active; }
    /// For tests and for a level that another screen loads in the lists' name.
    static void SetActive(bool value) { active = value; }

private:
    static inline bool active = false;
};

} // namespace holdvane
