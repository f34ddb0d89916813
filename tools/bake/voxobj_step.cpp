#include "bake/bake_step.h"
#include "voxel/objects/shapes/shape_model.h"

#include <fmt/format.h>

namespace bake {

/// Shape programs become voxel models: content/voxels/Arenas/First.json is the model "Voxels/Arenas/First".
BakeStep VoxelModelStep() {
    return {"voxels", ".json",
            [](BakeJob& job) {
                // A program that extends another is baked again when that one changes, as the job reads it.
                const holdvane::ShapeModel model =
                    holdvane::ShapeProgram::Evaluate(job.ReadSource(), [&job](const std::string& path) {
                        return job.Read(fmt::format("voxels/{}.json", path));
                    });
                const std::vector<std::uint8_t> bytes = model.Encode();
                job.Write(fmt::format("Voxels/{}.voxmodel", job.ResourcePath()),
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            },
            2};
}

} // namespace bake
