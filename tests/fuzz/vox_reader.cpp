// Reads arbitrary bytes as a VOX file: whatever is cut short or lies about its sizes must be refused with a reason,
// and whatever is read must be a block whose arrays fit its sizes.

#include "voxel/io/vox_format_importer.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto state = holdvane::VoxFormatImporter::TranslateToState(std::span(data, size), "fuzz.vox", &error);
    if (!state) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::size_t cells = static_cast<std::size_t>(state->VoxelCount());
    if (state->copiedStates.size() != cells || state->copiedColors.size() != cells)
        std::abort();
    if (state->xSize > holdvane::VoxFormatImporter::maxEdge || state->ySize > holdvane::VoxFormatImporter::maxEdge ||
        state->zSize > holdvane::VoxFormatImporter::maxEdge)
        std::abort();
    return 0;
}
