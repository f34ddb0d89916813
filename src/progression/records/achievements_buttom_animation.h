#pragma once

#include "engine/math/curve.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Image;
}

namespace holdvane {

/// A glow pulse: while enabled its glow images keep their colour and take their alpha from a curve over a time that
/// runs from 0 to 1 and starts again; disabled, they are fully opaque again.
class AchievementsButtomAnimation : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> glows;
    /// Alpha over the loop's time, 0 to 1.
    engine::Curve curve{{{0, 0.35f, 0, 0}, {0.5f, 1, 0, 0}, {1, 0.35f, 0, 0}}};
    float speed = 1; ///< loops per second
    /// The position on the curve.
    float time = 0;
    /// Steps by a fixed 1/60 s per frame, so that the pulse runs on while the game is slowed or paused.
    bool ignoreTimeScale = false;

    static void Describe(engine::TypeBuilder<AchievementsButtomAnimation>& type);

protected:
    void OnDisable() override;
    void OnFrame() override;

private:
    void SetAlpha(float alpha);
};

} // namespace holdvane
