#include "bake/bake_step.h"
#include "engine/resources/json_value.h"
#include "foundation/util/object_serializer.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/storage/chunk_data.h"

#include <fmt/format.h>

#include <stdexcept>

namespace bake {

/// The shared data of a prop that appears many times: content/voxelcaches/Props/Crate.json names the shape program
/// of its voxels ({"model": "Props/Crate"}, a file under content/voxels/) and becomes "VolumeCaches/Props/Crate".
BakeStep VolumeCacheStep() {
    return {
        "voxelcaches", ".json",
        [](BakeJob& job) {
            const engine::JsonValue source = engine::JsonValue::Parse(job.ReadSource());
            const engine::JsonValue* model = source.Find("model");
            if (!model || !model->IsText() || model->AsText().empty())
                throw std::runtime_error("\"model\": the path of a shape program under voxels/ is missing");
            const auto read = [&job](const std::string& path) { return job.Read(fmt::format("voxels/{}.json", path)); };
            const holdvane::ShapeModel shape = holdvane::ShapeProgram::Evaluate(read(model->AsText()), read);
            const holdvane::VoxelState& state = shape.state;
            const auto data = holdvane::VolumeCacheData::Build(shape.settings, state.xSize, state.ySize, state.zSize,
                                                               state.copiedStates, state.copiedColors);
            // Each chunk keeps what its voxel manager would be given when the prop is built from its model.
            const holdvane::VolumeConfig& config = data->config;
            for (int cx = 0; cx < data->xChunks; ++cx)
                for (int cy = 0; cy < data->yChunks; ++cy)
                    for (int cz = 0; cz < data->zChunks; ++cz) {
                        const auto& chunk = data->chunks[data->Flatted3DIndex(cx, cy, cz)];
                        if (!chunk || shape.voxelConfig.empty())
                            continue;
                        chunk->configReference = shape.voxelConfig;
                        holdvane::ChunkData geometry;
                        geometry.SetGeometry(config.chunkSizeX, config.chunkSizeY, config.chunkSizeZ);
                        geometry.xOffset = cx * config.chunkSizeX;
                        geometry.yOffset = cy * config.chunkSizeY;
                        geometry.zOffset = cz * config.chunkSizeZ;
                        if (const auto records = holdvane::RecordsOf(shape, geometry); !records.empty())
                            chunk->attachmentData =
                                Velmoran::ObjectSerializer::SerializeBinary(records).value_or(engine::Bytes{});
                        if (shape.collapse && shape.collapse->IsSet())
                            chunk->collapseData =
                                Velmoran::ObjectSerializer::SerializeBinary(shape.collapse).value_or(engine::Bytes{});
                    }
            const std::vector<std::uint8_t> bytes = data->Serialize();
            job.Write(fmt::format("VolumeCaches/{}.voxcache", job.ResourcePath()),
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        },
        // 2: the chunks keep their voxel managers' data, attachments and collapse settings in their stored forms.
        2, true};
}

} // namespace bake
