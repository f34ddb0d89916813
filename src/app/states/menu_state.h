#pragma once

#include "framework/states/state.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The app state "menu": the garage with the main menu over it. The state service loads the scenes of its
/// configuration record.
class MenuState : public Velmoran::States::State {
public:
    // TODO(app): the garage scene, the main menu windows, the popups and the menu music, when the menus exist.
    static void Describe(engine::TypeBuilder<MenuState>& type);
};

} // namespace holdvane
