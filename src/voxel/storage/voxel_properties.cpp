/*
 * Builds one immutable set of fallback voxel tests on the first call to `Defaults` and hands the
 * same shared pointer to later callers.
 */
#include "voxel/storage/voxel_properties.h"

namespace holdvane {

std::shared_ptr<const VoxelProperties> VoxelProperties::Defaults() {
    // A function-local static is initialised once even when several threads make the first call
    // together, and it is const afterwards, so the set needs no lock.
    static const std::shared_ptr<const VoxelProperties> defaults = [] {
        auto made = std::make_shared<VoxelProperties>();
        const auto no = [](const ChunkData&, int) { return false; };
        const auto zero = [](const ChunkData&, int) { return std::uint8_t{0}; };
        made->SetEnabled = [](std::uint8_t brick, bool solid) {
            // Only bit 0 changes: brick 0x07 becomes 0x06 when emptied and 0x07 again when made
            // solid.
            return static_cast<std::uint8_t>((brick & 0xFE) | (solid ? 1 : 0));
        };
        made->Indestructible = no;
        made->IsDurable = no;
        made->IsCollapsable = no;
        made->IsTransparent = no;
        made->IsSimpleUVs = no;
        made->MaterialIndex = zero;
        made->MaterialTransparentIndex = zero;
        made->MaterialUVIndex = zero;
        made->UVSettings = [](const ChunkData&, int) { return engine::Vector4(0, 0, 1, 1); };
        made->UpdateAttachments = [](const ChunkData&, int, bool) { return false; };
        return made;
    }();
    return defaults;
}

} // namespace holdvane
