#include "match/gameplay_settings.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void Describe(engine::TypeBuilder<GameplayType>& type) {
    type.Name("Holdvane.GameplayType");
    type.Value("Singleplayer", GameplayType::Singleplayer).Value("Multiplayer", GameplayType::Multiplayer);
}

} // namespace holdvane
