/*
 * Turns a manager's configuration into the set of callbacks that a chunk asks about its voxels.
 * `BuildProperties` starts from the shared defaults and replaces entries with lambdas that wrap
 * the chunk in a `ChunkBytes` and pass the question to the `VoxelMeaning`. The lambdas hold shared
 * pointers to the meaning and the attachment list, not to the manager, so they stay valid after it
 * is gone. Bytes are read from the chunk at each call, while the flags are fixed when the
 * properties are built.
 */
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/voxel_properties.h"

namespace holdvane {

namespace {

/// A chunk's data as a voxel byte source. The chunk's lock is held by whoever asks.
struct ChunkBytes {
    const ChunkData& chunk;

    // The layer plays no part in the answer: with 4096 voxels, index 4095 passes and 4096 fails
    // for every layer, and so does any index while the chunk has no brick storage.
    bool Has(int /*layer*/, int index) const {
        return index >= 0 && index < chunk.VoxelCount() && chunk.BricksUnlocked() != nullptr;
    }
    std::uint8_t Read(int layer, int index) const {
        if (!Has(layer, index))
            return 0;
        // A negative layer selects the brick byte; 0 and up select the additional layers.
        return layer < 0 ? chunk.BrickUnlocked(index) : chunk.AdditionalUnlocked(layer, index);
    }
    void Write(int layer, int index, std::uint8_t byte) {
        // The solid bit is unchanged, so the clean write only stores the byte.
        if (layer < 0)
            const_cast<ChunkData&>(chunk).SetBrickClean(index, byte);
        else
            const_cast<ChunkData&>(chunk).SetAdditionalUnlocked(layer, index, byte);
    }
};

} // namespace

std::shared_ptr<const VoxelProperties> VoxelManager::BuildProperties() const {
    const std::shared_ptr<const VoxelMeaning> meaning = BuildMeaning();
    // Permission alone is enough, so a record added later is notified even if the list is empty
    // now.
    const bool attachments = AllowDynamicAttachments || !attachmentsData.empty();
    // This compares pointers, so only the shared default meaning itself takes the shortcut.
    if (meaning == VoxelMeaning::Defaults() && !attachments)
        return VoxelProperties::Defaults();
    // A copy, because the defaults are shared; entries not replaced below keep their default
    // answers.
    auto properties = std::make_shared<VoxelProperties>(*VoxelProperties::Defaults());
    properties->SetEnabled = [meaning](std::uint8_t brick, bool solid) { return meaning->SetEnabled(brick, solid); };
    properties->Indestructible = [meaning](const ChunkData& chunk, int index) {
        return meaning->Indestructible(ChunkBytes{chunk}, index);
    };
    properties->IsDurable = [meaning](const ChunkData& chunk, int index) {
        ChunkBytes bytes{chunk};
        return meaning->IsDurable(bytes, index);
    };
    properties->IsCollapsable = [meaning](const ChunkData& chunk, int index) {
        return meaning->IsCollapsable(ChunkBytes{chunk}, index);
    };
    if (meaning->HasMaterials()) {
        properties->IsTransparent = [meaning](const ChunkData& chunk, int index) {
            return meaning->IsTransparent(ChunkBytes{chunk}, index);
        };
        properties->IsSimpleUVs = [meaning](const ChunkData& chunk, int index) {
            return meaning->IsSimpleUVs(ChunkBytes{chunk}, index);
        };
        properties->MaterialIndex = [meaning](const ChunkData& chunk, int index) {
            return meaning->MaterialIndex(ChunkBytes{chunk}, index);
        };
        properties->MaterialTransparentIndex = [meaning](const ChunkData& chunk, int index) {
            return meaning->MaterialTransparentIndex(ChunkBytes{chunk}, index);
        };
        properties->MaterialUVIndex = [meaning](const ChunkData& chunk, int index) {
            return meaning->MaterialUVIndex(ChunkBytes{chunk}, index);
        };
        properties->UVSettings = [meaning](const ChunkData& chunk, int index) {
            return meaning->UVSettings(ChunkBytes{chunk}, index);
        };
    }
    properties->decorated = decorated;
    // Read from slot 0 now, so the material slots must be filled before this call.
    properties->ownMaterial = config && !mats.empty() && mats.front() && MaterialManager::Exists() &&
                              mats.front() != MaterialManager::Instance().SharedMaterial();
    if (attachments) {
        properties->UpdateAttachments = [list = attachmentList](const ChunkData&, int index, bool solid) {
            std::vector<std::shared_ptr<AttachmentData>> records;
            {
                // The lock covers only the copy. `SetState` runs without it, and the copied
                // pointers keep each record alive if it is removed meanwhile.
                const std::lock_guard lock(list->mutex);
                records = list->records;
            }
            for (const auto& record : records)
                record->SetState(index, solid);
            return false;
        };
    }
    return properties;
}

} // namespace holdvane
