#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {
class Light;
class Material;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class BrakeLightController;
class CarController;
class CarLights;

/// The glow of a car's brakes: it rises within a tenth of a second of the brake pedal and falls as fast when the
/// pedal is let go, in real time, so that a paused car keeps its glow. It drives the brake material of the body, the
/// car's brake light and, while a chase camera films the match, the flares under the car.
class BrakeLights : public engine::Component {
public:
    /// Only listed flares are removed.
    void AddFlare(BrakeLightController& flare);
    void RemoveFlare(BrakeLightController& flare);

    float Intensity() const { return intensityValue; }

    engine::Ref<CarController> carController;
    /// Glow with the pedal up, 0 to 1; a held pedal adds 1.
    float startValue = 0.01f;
    /// An optional light of its own, tinted by the glow at rest.
    engine::Ref<engine::Light> brakeLight;
    /// The body's own copy of its brake material, set by the car's collision component.
    std::shared_ptr<engine::Material> lightsMaterial;
    static constexpr engine::Color off{0.2f, 0, 0, 1};
    static constexpr engine::Color on{1.2f, 0, 0, 1};

    static void Describe(engine::TypeBuilder<BrakeLights>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    float intensityValue = 0;
    double lastRealTime = 0;
    std::vector<engine::Ref<BrakeLightController>> flares;
};

/// A flare under a car that swells with its brake lights: its particle is scaled by the brightness.
class BrakeLightController : public engine::Component {
public:
    void SetBrightness(float value);

    engine::Ref<engine::Transform> particle;

    static void Describe(engine::TypeBuilder<BrakeLightController>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<BrakeLights> lights;
};

} // namespace holdvane
