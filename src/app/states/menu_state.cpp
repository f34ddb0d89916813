#include "app/states/menu_state.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void MenuState::Describe(engine::TypeBuilder<MenuState>& type) {
    type.Base<Velmoran::States::State>();
}

} // namespace holdvane
