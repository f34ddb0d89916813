#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

enum class AnimationType : std::int32_t { Step = 0, Smooth = 1 };

/// Scrolls a material's textures, smoothly or in jumps from lists of step sizes, wrapping round; every object that
/// shares the material scrolls with it. The offset goes to "<texture>_ST" as (1, 1, x, y).
class UVOffsetAnimation : public engine::Component {
public:
    /// min <= value < max.
    static bool Between(float value, float min, float max) { return min <= value && value < max; }
    void ApplyOffset();

    std::shared_ptr<engine::Material> mat;
    engine::Vector3 vOffset{0};
    float xVal = 0, yVal = 0; ///< where each axis of the smooth mode restarts
    bool IsStartFromBottam = false;
    AnimationType animationType = AnimationType::Smooth;
    float SmoothVerticleUVSpeed = 0, SmoothHorizontalUVSpeed = 0; ///< per second
    /// Always 1 once started: the step mode takes one step a second.
    float UVStepPerSecond = 5;
    std::vector<float> VerticleUV, HorizontalUV;
    std::vector<std::string> TextureToChange{"_MainTex"};
    int nextVUVStep = 0, nextHUVStep = 0;
    float animationFlicker = 0;

    static void Describe(engine::TypeBuilder<UVOffsetAnimation>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void SmoothStep(float dt);
    void StepStep(float dt);
};

} // namespace holdvane
