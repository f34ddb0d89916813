#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// Makes the voxel volume on its object a car's body: it is drawn and loses voxels to hits, but the car's own
/// colliders stand in for it, so its chunks collide with nothing and are not taken for the arena. Put it after the
/// component that makes the volume; once the volume exists the car's collision handling takes it as its body.
class VoxelCarBody : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VoxelCarBody>& type);

protected:
    void OnStart() override;
};

} // namespace holdvane
