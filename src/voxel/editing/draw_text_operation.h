#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/scheduling/operation.h"

#include <string>

namespace holdvane {

/// Shows a text label at a point of one chunk, for looking at voxel data in the tools; main thread.
class DrawTextOperation : public ChunkOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "DrawTextOperation"; }

    std::string text;
    engine::Vector3 position{}; ///< in the chunk's own space
    engine::Color color{1, 1, 1, 1};
};

/// Marks an object as a text of the voxel tools.
class VoxelText : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VoxelText>& type);
};

} // namespace holdvane
