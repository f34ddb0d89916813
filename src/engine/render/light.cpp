/*
 * Keeps one program-wide list of enabled lights, which the enable and disable hooks edit and the
 * two static queries read.
 */
#include "engine/render/light.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/render_system.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Light*>& EnabledLights() {
    // Built on the first call, so it is ready whichever code asks first.
    static std::vector<Light*> lights;
    return lights;
}

} // namespace

const std::vector<Light*>& Light::All() {
    return EnabledLights();
}

Light* Light::Sun() {
    Light* sun = nullptr;
    // The comparison is strict, so on a tie the light enabled earlier stays: intensities 1, 2, 2
    // pick the second.
    for (Light* light : EnabledLights())
        if (light->type == LightType::Directional && (!sun || light->intensity > sun->intensity))
            sun = light;
    return sun;
}

void Light::OnEnable() {
    EnabledLights().push_back(this);
    Engine::System<RenderSystem>();
}

void Light::OnDisable() {
    auto& lights = EnabledLights();
    // Closes the gap without reordering the rest, and does nothing when the light is not listed.
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

void Light::Describe(TypeBuilder<Light>& type) {
    type.Base<Component>();
    type.Field("type", &Light::type);
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
    type.Field("range", &Light::range);
    type.Field("spotAngle", &Light::spotAngle);
    type.Field("shadows", &Light::shadows);
    type.Field("shadowStrength", &Light::shadowStrength);
    type.Field("cullingMask", &Light::cullingMask);
}

} // namespace engine
