#include "app/states/gameplay_state.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void GameplayState::Describe(engine::TypeBuilder<GameplayState>& type) {
    type.Base<Velmoran::States::State>();
}

void EmptyState::Describe(engine::TypeBuilder<EmptyState>& type) {
    type.Base<Velmoran::States::State>();
}

} // namespace holdvane
