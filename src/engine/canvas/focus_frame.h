#pragma once

#include "engine/canvas/graphic.h"

namespace engine {

/// An outline around its rectangle: the ring that the event system lays around the control with the keys' focus,
/// the same on every screen whatever the control's own colours.
class FocusFrame final : public Graphic {
public:
    float width = 3; ///< canvas units of the ring, drawn outside the rectangle

    static void Describe(TypeBuilder<FocusFrame>& type);

protected:
    void Populate(GraphicMesh& mesh, const MeshContext& context) override;
};

} // namespace engine
