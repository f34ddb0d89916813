#include "bake/bake_step.h"
#include "engine/resources/json_value.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/scheduling/volume_cache.h"

#include <fmt/format.h>

#include <stdexcept>

namespace bake {

/// The shared data of a prop that appears many times: content/voxelcaches/Props/Crate.json names the shape program
/// of its voxels ({"model": "Props/Crate"}, a file under content/voxels/) and becomes "VolumeCaches/Props/Crate".
BakeStep VolumeCacheStep() {
    return {"voxelcaches", ".json", [](BakeJob& job) {
                const engine::JsonValue source = engine::JsonValue::Parse(job.ReadSource());
                const engine::JsonValue* model = source.Find("model");
                if (!model || !model->IsText() || model->AsText().empty())
                    throw std::runtime_error("\"model\": the path of a shape program under voxels/ is missing");
                const auto read = [&job](const std::string& path) {
                    return job.Read(fmt::format("voxels/{}.json", path));
                };
                const holdvane::ShapeModel shape = holdvane::ShapeProgram::Evaluate(read(model->AsText()), read);
                const holdvane::VoxelState& state = shape.state;
                const auto data = holdvane::VolumeCacheData::Build(shape.settings, state.xSize, state.ySize,
                                                                   state.zSize, state.copiedStates, state.copiedColors);
                for (const auto& chunk : data->chunks)
                    if (chunk)
                        chunk->configReference = shape.voxelConfig;
                const std::vector<std::uint8_t> bytes = data->Serialize();
                job.Write(fmt::format("VolumeCaches/{}.voxcache", job.ResourcePath()),
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }};
}

} // namespace bake
