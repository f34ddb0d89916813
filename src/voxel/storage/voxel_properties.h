#pragma once

#include "engine/math/vector.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace holdvane {

class ChunkData;

/// What the type bits of a chunk's brick bytes mean: the per-voxel tests that a voxel manager supplies, or the
/// defaults of a chunk without one. One set is shared by every chunk of a manager configuration and may be called
/// from any thread. Each test gets the chunk's data at the call, so that it reads the arrays the chunk holds now
/// (they are replaced when a chunk stops sharing cached data); the chunk's lock is held during the call, so a test
/// reads through the unlocked accessors (`BrickUnlocked`, `AdditionalUnlocked`) and may lock it again.
struct VoxelProperties {
    using IndexTest = std::function<bool(const ChunkData& chunk, int index)>;
    using IndexByte = std::function<std::uint8_t(const ChunkData& chunk, int index)>;

    /// The brick byte to store when the voxel's solid bit becomes `solid`; the default keeps the type bits.
    std::function<std::uint8_t(std::uint8_t brick, bool solid)> SetEnabled;
    IndexTest Indestructible;
    IndexTest IsDurable;
    IndexTest IsCollapsable;
    IndexTest IsTransparent;
    IndexTest IsSimpleUVs;
    IndexByte MaterialIndex;
    IndexByte MaterialTransparentIndex;
    IndexByte MaterialUVIndex;
    std::function<engine::Vector4(const ChunkData& chunk, int index)> UVSettings;
    /// Tells the voxel's attachments that it became solid or empty; true when one of them reacted.
    std::function<bool(const ChunkData& chunk, int index, bool solid)> UpdateAttachments;
    /// The chunk draws with a material of its own rather than the shared voxel material, so even its voxels of
    /// material slot 0 have texture tiles.
    bool ownMaterial = false;
    /// The chunk's voxel manager decorates its top faces, so the mesher collects them.
    bool decorated = false;

    /// (brick & 0xFE) | solid; every test false; material slots 0; texture settings (0, 0, 1, 1); no attachments.
    static std::shared_ptr<const VoxelProperties> Defaults();
};

} // namespace holdvane
