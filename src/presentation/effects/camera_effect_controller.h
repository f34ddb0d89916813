#pragma once

#include "engine/core/ref.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"

#include <array>
#include <memory>

namespace engine {
class PostProcessProfile;
} // namespace engine

namespace holdvane {

/// The camera effects that can be switched one by one.
enum class CameraEffects {
    AO = 0,
    Sun = 1,
    DOF = 2,
    Vortex = 3,
    Twirl = 4,
    Blackout = 5,
    Contouring = 6,
    Drunk = 7,
    MotionBlue = 8
};
void Describe(engine::TypeBuilder<CameraEffects>& type);

/// The match camera's switchboard of effects: each entry is on or off, switches its effect component with it, and
/// the camera renders the depth picture while an effect that needs it is on. It also gives the active
/// post-processing profile, which the power-up transitions change parameter by parameter.
class CameraEffectController : public engine::Component {
public:
    static constexpr int EffectCount = 9;

    static engine::Ref<CameraEffectController> Instance() { return instance; }

    void SetEffect(CameraEffects effect, bool state);
    bool GetEffect(CameraEffects effect) const { return states[static_cast<std::size_t>(effect)]; }
    /// The profile of the camera's post-processing volume while it is on; null without post-processing.
    std::shared_ptr<engine::PostProcessProfile> GetActivePostProcessProfile() const;

    /// The effect component of each entry; empty where an entry has none.
    engine::Ref<engine::Component> postProcess, sun, vortex, twirl, blackout, edge, drunk;

    static void Describe(engine::TypeBuilder<CameraEffectController>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Component> EffectOf(CameraEffects effect) const;
    void UpdateDepth();

    std::array<bool, EffectCount> states{};
    engine::Ref<engine::Camera> camera;
    engine::DepthTextureMode baseDepth{};
    static inline engine::Ref<CameraEffectController> instance;
};

} // namespace holdvane
