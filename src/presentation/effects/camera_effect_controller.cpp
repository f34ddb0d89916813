#include "presentation/effects/camera_effect_controller.h"

#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/scene/scene_object.h"

namespace holdvane {

namespace {

/// Which effects need the camera's depth picture.
constexpr std::array<bool, CameraEffectController::EffectCount> needsDepth{false, true, true,  false, false,
                                                                           true,  true, false, true};

} // namespace

void Describe(engine::TypeBuilder<CameraEffects>& type) {
    type.Value("AO", CameraEffects::AO)
        .Value("Sun", CameraEffects::Sun)
        .Value("DOF", CameraEffects::DOF)
        .Value("Vortex", CameraEffects::Vortex)
        .Value("Twirl", CameraEffects::Twirl)
        .Value("Blackout", CameraEffects::Blackout)
        .Value("Contouring", CameraEffects::Contouring)
        .Value("Drunk", CameraEffects::Drunk)
        .Value("MotionBlue", CameraEffects::MotionBlue);
}

void CameraEffectController::OnCreate() {
    instance = *this;
    camera = GetComponent<engine::Camera>();
    if (camera)
        baseDepth = camera->depthTextureMode;
    // Every switchable effect starts off.
    for (int i = 0; i < EffectCount; ++i)
        if (i != static_cast<int>(CameraEffects::AO))
            if (const auto effect = EffectOf(static_cast<CameraEffects>(i)))
                effect->SetEnabled(false);
    // TODO(presentation): the stored graphics setting chooses the profile and whether post-processing is on.
}

void CameraEffectController::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

engine::Ref<engine::Component> CameraEffectController::EffectOf(CameraEffects effect) const {
    switch (effect) {
    case CameraEffects::AO: return postProcess;
    case CameraEffects::Sun: return sun;
    case CameraEffects::Vortex: return vortex;
    case CameraEffects::Twirl: return twirl;
    case CameraEffects::Blackout: return blackout;
    case CameraEffects::Contouring: return edge;
    case CameraEffects::Drunk: return drunk;
    case CameraEffects::DOF:
    case CameraEffects::MotionBlue: return {};
    }
    return {};
}

void CameraEffectController::SetEffect(CameraEffects effect, bool state) {
    states[static_cast<std::size_t>(effect)] = state;
    if (const auto component = EffectOf(effect))
        component->SetEnabled(state);
    UpdateDepth();
}

void CameraEffectController::UpdateDepth() {
    if (!camera)
        return;
    bool depth = false;
    for (int i = 0; i < EffectCount; ++i)
        depth = depth || (states[static_cast<std::size_t>(i)] && needsDepth[static_cast<std::size_t>(i)]);
    // What the camera needed before any effect was switched stays.
    camera->depthTextureMode = depth ? engine::DepthTextureMode::Depth : baseDepth;
}

std::shared_ptr<engine::PostProcessProfile> CameraEffectController::GetActivePostProcessProfile() const {
    const auto volume = GetComponent<engine::PostProcessVolume>();
    return volume && volume->Enabled() ? volume->profile : nullptr;
}

void CameraEffectController::Describe(engine::TypeBuilder<CameraEffectController>& type) {
    type.Base<engine::Component>();
    type.Field("postProcess", &CameraEffectController::postProcess);
    type.Field("sun", &CameraEffectController::sun);
    type.Field("vortex", &CameraEffectController::vortex);
    type.Field("twirl", &CameraEffectController::twirl);
    type.Field("blackout", &CameraEffectController::blackout);
    type.Field("edge", &CameraEffectController::edge);
    type.Field("drunk", &CameraEffectController::drunk);
}

} // namespace holdvane
