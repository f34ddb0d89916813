/*
 * Holds the one set of render settings in force, lets a scene's environment component replace it,
 * and names the fields of both types for reflection.
 */
#include "engine/render/render_settings.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"

namespace engine {

RenderSettings& RenderSettings::Current() {
    // Built on the first call, with the defaults declared in the struct.
    static RenderSettings settings;
    return settings;
}

void RenderEnvironment::OnEnable() {
    // The whole struct is copied, the `skybox` pointer included, so a later edit to the
    // component's `settings` reaches `Current()` only when it is enabled again. With several
    // environments, the last one enabled wins.
    RenderSettings::Current() = settings;
}

void RenderEnvironment::Describe(TypeBuilder<RenderEnvironment>& type) {
    type.Base<Component>();
    type.Field("settings", &RenderEnvironment::settings);
}

void RenderSettings::Describe(TypeBuilder<RenderSettings>& type) {
    type.Field("ambientColor", &RenderSettings::ambientColor);
    type.Field("ambientSkyColor", &RenderSettings::ambientSkyColor);
    type.Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
    type.Field("ambientIntensity", &RenderSettings::ambientIntensity);
    type.Field("fog", &RenderSettings::fog);
    type.Field("fogMode", &RenderSettings::fogMode);
    type.Field("fogColor", &RenderSettings::fogColor);
    type.Field("fogDensity", &RenderSettings::fogDensity);
    type.Field("fogStartDistance", &RenderSettings::fogStartDistance);
    type.Field("fogEndDistance", &RenderSettings::fogEndDistance);
    type.Field("skyTopColor", &RenderSettings::skyTopColor);
    type.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    type.Field("skyBottomColor", &RenderSettings::skyBottomColor);
    type.Field("skyExponent", &RenderSettings::skyExponent);
    type.Field("skybox", &RenderSettings::skybox);
}

} // namespace engine
