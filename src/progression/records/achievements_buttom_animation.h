#pragma once

#include "engine/math/curve.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Image;
}

namespace holdvane {

/// A glow pulse: while enabled its glow images take their alpha from a curve over a looping time; disabled, they are
/// fully opaque again.
class AchievementsButtomAnimation : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> glowImages;
    /// Alpha over the loop, in s.
    engine::Curve alphaCurve{{{0, 0.35f, 0, 0}, {0.5f, 1, 0, 0}, {1, 0.35f, 0, 0}}};
    float loopTime = 1; ///< s

    static void Describe(engine::TypeBuilder<AchievementsButtomAnimation>& type);

protected:
    void OnEnable() override { time = 0; }
    void OnDisable() override;
    void OnFrame() override;

private:
    void SetAlpha(float alpha);

    float time = 0;
};

} // namespace holdvane
