#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {

template <class T>
class TypeBuilder;

class Material;

enum class FogMode { Linear, Exponential, ExponentialSquared };

/// The look of the whole world: ambient light, fog and sky. One set for the running game, which the scene's own
/// settings and the game's visual settings change.
struct RenderSettings {
    /// Light that reaches every surface, added to what the lights give.
    Color ambientColor{0.45f, 0.5f, 0.6f, 1};
    /// How much the sky colour above and the ground colour below tint the ambient light by a surface's facing.
    Color ambientSkyColor{0.55f, 0.65f, 0.8f, 1};
    Color ambientGroundColor{0.35f, 0.3f, 0.25f, 1};
    float ambientIntensity = 1;

    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;   ///< Per metre, for the exponential modes.
    float fogStartDistance = 0; ///< m, for linear fog.
    float fogEndDistance = 300; ///< m

    /// The sky behind everything: from the horizon up to the zenith, and below the horizon to the nadir.
    Color skyTopColor{0.25f, 0.5f, 0.95f, 1};
    Color skyHorizonColor{0.75f, 0.85f, 0.95f, 1};
    Color skyBottomColor{0.45f, 0.5f, 0.55f, 1};
    /// Higher makes the horizon band narrower.
    float skyExponent = 1.5f;
    /// A sky drawn with this material instead of the gradient. Its shader gets one triangle over the picture, with
    /// `in_Position.xy` in clip space; `hv_ClipToWorld` turns that into a direction, as in Hidden/Sky.
    std::shared_ptr<Material> skybox;

    /// The settings in force.
    static RenderSettings& Current();

    static void Describe(TypeBuilder<RenderSettings>& type);
};

/// A scene's own look: its settings become the current ones when it is enabled.
class RenderEnvironment : public Component {
public:
    RenderSettings settings;

    static void Describe(TypeBuilder<RenderEnvironment>& type);

protected:
    void OnEnable() override;
};

} // namespace engine
