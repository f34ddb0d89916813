#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/image_effect.h"

#include <memory>
#include <optional>

namespace engine {
class Transform;
}

namespace holdvane {

// The camera's own image effects that the power-up transitions fade in and out, and the kinds of post-processing
// settings that they override in the active profile. Each draws with one shader of "Hidden/Effects/".

/// Swirls the picture about a centre, most at the centre.
class VortexEffect : public engine::ImageEffect {
public:
    void RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override;

    float angle = 0;                    ///< degrees at the centre
    engine::Vector2 center{0.5f, 0.5f}; ///< of the picture, 0 to 1
    engine::Vector2 radius{0.6f, 0.6f}; ///< of the picture, 0 to 1

    static void Describe(engine::TypeBuilder<VortexEffect>& type);
};

/// Twists the whole picture, most at its edges.
class TwirlEffect : public engine::ImageEffect {
public:
    void RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override;

    float angle = 0; ///< degrees at the edges
    engine::Vector2 center{0.5f, 0.5f};

    static void Describe(engine::TypeBuilder<TwirlEffect>& type);
};

/// Darkness closing in from the edges, driven by its material's "_Transition" (1.3 clear, -0.1 black).
class BlackoutEffect : public engine::ImageEffect {
public:
    void SetTransition(float value);
    void RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override;
    static void Describe(engine::TypeBuilder<BlackoutEffect>& type);
};

/// Outlines where the colour changes; at `edgesOnly` 1 nothing but the outlines shows.
class EdgeDetectionEffect : public engine::ImageEffect {
public:
    void RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override;

    float edgesOnly = 0;      ///< 0 to 1
    float sampleDistance = 0; ///< pixels beyond one between the compared neighbours

    static void Describe(engine::TypeBuilder<EdgeDetectionEffect>& type);
};

/// A reeling, doubled view, driven by its material's "_Intensity" (0 to 1).
class DrunkEffect : public engine::ImageEffect {
public:
    void SetIntensity(float value);
    void RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override;
    static void Describe(engine::TypeBuilder<DrunkEffect>& type);
};

/// Rays of light from the sun across the picture, while the sun stands in front of the camera. Made without a sun, it
/// starts switched off, costing no pass, until something switches it on.
class SunShaftsEffect : public engine::ImageEffect {
public:
    void RenderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override;
    /// Where the sun stands on the picture, 0 to 1, seen by `camera`; none while it is behind it.
    std::optional<engine::Vector2> SunOnScreen(const engine::Camera& camera) const;

    /// The rays come from its position, or from the sky against its forward axis when it holds a directional light;
    /// none draws no rays.
    engine::Ref<engine::Transform> sunTransform;
    engine::Color sunColor{1, 0.92f, 0.75f, 1};
    float intensity = 1.5f;
    float threshold = 0.6f; ///< brightness, 0 to 1, under which a pixel gives no light

    static void Describe(engine::TypeBuilder<SunShaftsEffect>& type);

protected:
    void OnCreate() override;
};

/// Hue shift and saturation of the picture.
class ColorGradingSettings : public engine::PostEffectSettings {
public:
    engine::Overridable<float> hueShift{0};   ///< degrees, -180 to 180
    engine::Overridable<float> saturation{0}; ///< -100 grey to 100

    bool ChangesPicture() const override { return hueShift.Or(0) != 0 || saturation.Or(0) != 0; }
    void Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                const engine::Camera& camera) override;
    static void Describe(engine::TypeBuilder<ColorGradingSettings>& type);
};

/// Streaks rushing out of the middle of the picture.
class SpeedLinesSettings : public engine::PostEffectSettings {
public:
    engine::Overridable<float> strength{0}; ///< 0 to 1

    bool ChangesPicture() const override { return strength.Or(0) != 0; }
    void Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                const engine::Camera& camera) override;
    static void Describe(engine::TypeBuilder<SpeedLinesSettings>& type);
};

/// Barrel or pincushion distortion of the lens.
class LensDistortionSettings : public engine::PostEffectSettings {
public:
    engine::Overridable<float> intensity{0}; ///< -100 to 100; negative bulges

    bool ChangesPicture() const override { return intensity.Or(0) != 0; }
    void Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                const engine::Camera& camera) override;
    static void Describe(engine::TypeBuilder<LensDistortionSettings>& type);
};

/// Rings spreading from the middle, as on water.
class RipplesSettings : public engine::PostEffectSettings {
public:
    engine::Overridable<float> strength{0}; ///< 0 to 10

    bool ChangesPicture() const override { return strength.Or(0) != 0; }
    void Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                const engine::Camera& camera) override;
    static void Describe(engine::TypeBuilder<RipplesSettings>& type);
};

/// Black bars at the top and bottom, as in a film.
class BlackBarsSettings : public engine::PostEffectSettings {
public:
    engine::Overridable<float> size{0}; ///< 1 covers an eighth of the picture at each side

    bool ChangesPicture() const override { return size.Or(0) != 0; }
    void Render(const engine::RenderTexture& source, engine::RenderTexture& destination,
                const engine::Camera& camera) override;
    static void Describe(engine::TypeBuilder<BlackBarsSettings>& type);
};

} // namespace holdvane
