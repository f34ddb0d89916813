#pragma once

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Keeps the box of its object's renderer, taken when it starts, for whoever needs the object's size on screen, and
/// with `drawOnPlay` outlines it every frame: around the negated centre in the object's own space, grown by
/// `boundSizeMultiplier`.
class DrawBounds : public engine::Component {
public:
    engine::Color gizmoColorBase{1, 1, 1, 0.5f};
    float boundSizeMultiplier = 1.05f;
    bool drawOnPlay = false;

    /// The renderer's box in the world when the component started; empty without a renderer.
    const engine::Bounds& Bounds() const { return bounds; }

    static void Describe(engine::TypeBuilder<DrawBounds>& type);

private:
    void OnStart() override;
    void OnFrame() override;

    engine::Bounds bounds;
};

} // namespace holdvane
