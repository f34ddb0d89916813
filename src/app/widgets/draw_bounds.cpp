#include "app/widgets/draw_bounds.h"

#include "app/app_types.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

void DrawBounds::OnStart() {
    if (const auto renderer = Object().GetComponent<engine::Renderer>())
        bounds = renderer->WorldBounds();
}

void DrawBounds::Describe(engine::TypeBuilder<DrawBounds>& type) {
    type.Base<engine::Component>();
}

void RegisterAppWidgetsTypes() {
    engine::TypeRegistry::Add<DrawBounds>();
}

} // namespace holdvane
