#pragma once

#include "engine/math/bounds.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Keeps the box of its object's renderer, taken when it starts, for whoever needs the object's size on screen.
class DrawBounds : public engine::Component {
public:
    /// The renderer's box in the world when the component started; empty without a renderer.
    const engine::Bounds& Bounds() const { return bounds; }

    static void Describe(engine::TypeBuilder<DrawBounds>& type);

private:
    void OnStart() override;

    engine::Bounds bounds;
};

} // namespace holdvane
