#pragma once

#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

namespace holdvane {

/// What the tutorial points the player at in the menus: while it leads, the UI answers the player only through the
/// control it has picked, which keys and pads select first.
class TutorialWindow {
public:
    /// The control the tutorial last picked for the player; none once the UI is free again.
    static inline engine::Ref<engine::SceneObject> TutorialSelection;

    /// Picks the control that keys and pads select, and holds the rest of the UI.
    static void Lead(engine::Ref<engine::SceneObject> selection);
    /// Frees the UI again (`enabled`) and forgets the pick, or holds it.
    static void SetUIEnabled(bool enabled);
};

} // namespace holdvane
