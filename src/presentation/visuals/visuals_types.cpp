#include "engine/reflect/type_builder.h"
#include "presentation/presentation_types.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "presentation/visuals/physics_cast_processors.h"

namespace holdvane {

void RegisterVisualsTypes() {
    engine::TypeRegistry::Add<GameplayVisualsConfigNode, GameplayVisualSettings, SpherecastProcessor,
                              RaycastProcessor>();
}

} // namespace holdvane
