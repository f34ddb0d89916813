/*
 * Translates a voxel editor's file into a shape model and writes it in encoded form. The importer
 * turns the source bytes into a voxel state, whose sizes then fill the volume settings. Input that
 * cannot be translated, or that holds no voxels, ends the job with an exception before anything is
 * written.
 */
#include "bake/bake_step.h"
#include "voxel/io/vox_format_importer.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/storage/volume.h"

#include <fmt/format.h>

#include <span>
#include <stdexcept>

namespace bake {

/// Models drawn in a voxel editor: content/voxels/Props/Barrel.vox becomes the model "Voxels/Props/Barrel", its
/// voxels read as the game's own blocks, in chunks of 16.
BakeStep VoxFileModelStep() {
    return {"voxels", ".vox", [](BakeJob& job) {
                const std::string source = job.ReadSource();
                std::string error;
                // The span only views the bytes of `source`, so that string must stay alive and
                // unchanged during the call.
                auto state = holdvane::VoxFormatImporter::TranslateToState(
                    std::span(reinterpret_cast<const std::uint8_t*>(source.data()), source.size()),
                    job.Source().generic_string(), &error);
                if (!state)
                    throw std::runtime_error(error);
                if (state->VoxelCount() == 0)
                    throw std::runtime_error("the file holds no voxels");
                holdvane::ShapeModel model;
                model.state = std::move(*state);
                holdvane::VolumeConfig& settings = model.settings;
                // Read from the model, since `state` has been moved from by now.
                settings.xSize = model.state.xSize, settings.ySize = model.state.ySize,
                settings.zSize = model.state.zSize;
                settings.chunkSizeX = settings.chunkSizeY = settings.chunkSizeZ = 16;
                // Comes after the sizes, which would otherwise overwrite its result, and before
                // Encode, which stores the settings with the model.
                holdvane::Volume::FixConfigForBitwiseMath(settings);
                const std::vector<std::uint8_t> bytes = model.Encode();
                // VoxelModelStep writes to the same pattern, so a .vox and a .json with one
                // resource path name the same output.
                job.Write(fmt::format("Voxels/{}.voxmodel", job.ResourcePath()),
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }};
}

} // namespace bake
