/*
 * Registers a light component as the scene's sun when it is created, so that other code reaches
 * the light through a static getter.
 */
#include "presentation/visuals/game_light.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

engine::Ref<engine::Light> GameLight::GetLight() {
    return instance ? instance->directionalLight : engine::Ref<engine::Light>{};
}

void GameLight::OnCreate() {
    if (!directionalLight)
        directionalLight = GetComponent<engine::Light>();
    instance = this;
}

void GameLight::OnDestroy() {
    // A newer sun may have registered by now, so an older one must not clear its entry.
    if (instance.Get() == this)
        instance = {};
}

void GameLight::Describe(engine::TypeBuilder<GameLight>& type) {
    type.Base<engine::Component>();
    type.Field("directionalLight", &GameLight::directionalLight);
}

} // namespace holdvane
