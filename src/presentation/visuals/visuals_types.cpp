#include "engine/reflect/type_builder.h"
#include "presentation/presentation_types.h"
#include "presentation/visuals/gameplay_visual_settings.h"

namespace holdvane {

void RegisterVisualsTypes() {
    engine::TypeRegistry::Add<GameplayVisualsConfigNode, GameplayVisualSettings>();
}

} // namespace holdvane
