#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Material;
class RawImage;
class RenderTexture;
class Flare;
class Light;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

/// A lens flare that dims with its distance from the car camera (full within 25 m, gone from 150 m) and with how
/// far it turns away from the view.
class LensFlareController : public engine::Component {
public:
    engine::Ref<engine::Flare> flare;
    float strength = 1;
    /// Brightness over (c + 1) / 2 of the facing c; without one, c itself from 0.
    std::optional<engine::Curve> distribution;

    static float DistanceFactor(float distance);
    float AngleFactor(float facing) const;

    /// The car camera, shared by every flare.
    static inline engine::Ref<engine::Transform> cameraTransform;

    static void Describe(engine::TypeBuilder<LensFlareController>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();
    float baseValue = 1;
};

/// Replays its tween effects in a loop on real time, so that it goes on while the game is paused.
class LoopEffect : public engine::Component {
public:
    std::vector<engine::Ref<Velmoran::Effects::Effect>> effects;
    float delay = 1;    ///< s of real time before the first play
    float interval = 2; ///< s of real time between plays

    static void Describe(engine::TypeBuilder<LoopEffect>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Loop();
    engine::Routine LoopInstance;
};

/// Faces the same way as the camera of the object tagged `cameraTag`.
class Billboard : public engine::Component {
public:
    std::string cameraTag = "MainCamera";

    static void Describe(engine::TypeBuilder<Billboard>& type);

protected:
    void OnLateFrame() override;

private:
    engine::Ref<engine::Camera> carCamera;
};

/// Feeds the music's loudness in one band of frequencies to a material, so that scenery can pulse with it.
class Visualizer : public engine::Component {
public:
    struct SpectrumData {
        int index = 0;
        float data = 0;               ///< sum of the band's spectrum values
        float dataNormalized = 0.01f; ///< 0.01 to 1 against the quietest and loudest band

        static void Describe(engine::TypeBuilder<SpectrumData>& type);
    };
    struct Band {
        int lower, upper; ///< Hz, both inclusive
    };

    static engine::Ref<Visualizer> Instance() { return instance; }
    /// The 31 bands, from 40 Hz up to 2500 Hz.
    static const std::vector<Band>& Bands();
    /// Sums each band of `spectrum` (bins of `binWidth` Hz) and scales the sums between the quietest and loudest.
    static std::vector<SpectrumData> Measure(std::span<const float> spectrum, float binWidth);

    std::shared_ptr<engine::Material> material;
    int SetRange = 0; ///< the band whose level goes to the material's "_Music"
    std::vector<SpectrumData> spectrumDataList;

    static void Describe(engine::TypeBuilder<Visualizer>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Compute();

    static inline engine::Ref<Visualizer> instance;
    std::vector<float> spectrum;
};

/// Shows what a camera sees on a canvas image while it is switched on, through a picture made for it.
class VoxelUIButton : public engine::Component {
public:
    void EnableCamera();
    void DisableCamera();

    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::RawImage> target;
    engine::Vector2 resolution{256, 256}; ///< px

    static void Describe(engine::TypeBuilder<VoxelUIButton>& type);

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<engine::RenderTexture> canvas;
};

/// Whether some camera sees the object's renderer.
class RendererVisibility : public engine::Component {
public:
    bool IsVisible = false;

    static void Describe(engine::TypeBuilder<RendererVisibility>& type);

protected:
    void OnBecameVisible() override { IsVisible = true; }
    void OnBecameInvisible() override { IsVisible = false; }
};

/// A light pulsing between 0 and 3, swapping between two colours while it is dark.
class FlareBrightnessAnimation : public engine::Component {
public:
    engine::Ref<engine::Light> light;
    float duration = 1; ///< s up, and as long down
    float max = 0;      ///< s of phase
    engine::Color ColorA{1, 1, 1, 1};
    engine::Color ColorB{1, 1, 1, 1};

    static void Describe(engine::TypeBuilder<FlareBrightnessAnimation>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    bool colorSwitch = false;
    float nextCheck = 0;
};

/// A light pulsing smoothly between two intensities every 2 s.
class LightIntensityAnimation : public engine::Component {
public:
    float min = 0;
    float max = 1;

    static void Describe(engine::TypeBuilder<LightIntensityAnimation>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    engine::Ref<engine::Light> light;
};

} // namespace holdvane
