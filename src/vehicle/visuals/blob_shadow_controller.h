#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// Keeps a downward-facing shadow object 10 m above its parent, turned with the parent's heading, so that a
/// projector pointing down draws the car's blob shadow.
class BlobShadowController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BlobShadowController>& type);

protected:
    void OnLateFrame() override;
};

} // namespace holdvane
