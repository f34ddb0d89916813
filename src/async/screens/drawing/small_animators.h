#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace QORVX {

/// Reveals a panel by growing a mask over it from nothing to the panel's full height in half a second.
class AnimatedMask : public engine::Component {
public:
    /// Takes its own rectangle, and its height as the full one, when none is set.
    void Init();
    void Show();
    void Hide();
    void SetHeight(float height);
    /// The mask and the image on the same object together.
    void ActivateMask(bool active);
    bool Revealing() const { return revealing; }

    engine::Ref<engine::RectTransform> t;
    float height = 0; ///< the full height, canvas units

    static void Describe(engine::TypeBuilder<AnimatedMask>& type);

protected:
    void OnEnable() override;

private:
    engine::Routine Reveal();

    bool revealing = false;
};

/// Flies a picture, such as a coin, from one place of the screen to another along a curve, fading it in and out,
/// and then removes its object.
class CashAnimator : public engine::Component {
public:
    /// Ends at the world positions (and, with `animateSize`, the sizes) of the two rectangles; `time` seconds long.
    void Init(const engine::RectTransform& start, const engine::RectTransform& finish, float time);
    /// 0 at the start, 1 at the finish.
    void SetProgress(float progress);

    engine::Curve speedCurve = engine::Curve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    engine::Curve alphaCurve = engine::Curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    engine::Vector3 startPosition{0}, finishPosition{0};
    engine::Vector2 startSize{0}, finishSize{0};
    float time = 0;     ///< s elapsed
    float timeAnim = 1; ///< s of the flight
    engine::Ref<engine::RectTransform> targetRect;
    engine::Ref<engine::Image> image;
    bool animateSize = false;
    engine::Color color;

    static void Describe(engine::TypeBuilder<CashAnimator>& type);

protected:
    void OnFrame() override;
    void OnDisable() override;
};

} // namespace QORVX
