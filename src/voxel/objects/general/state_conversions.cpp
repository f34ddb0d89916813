/*
 * Converts between stored voxel states, volumes, meshes and textures. States become scene volumes
 * through InstantiateState or VoxelState::Instantiate, or a mesh through a scratch volume that is
 * destroyed again. Textures become flat states one voxel high, and a volume can be projected back
 * to a texture from six sides. Much of this reads or changes the single ModificationZoneManager,
 * so zone size, flips and stretching influence results and some calls leave the zone altered.
 */
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/iterator.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

// Builds a temporary one-chunk volume, copies the state into it cell by cell, takes the chunk's
// mesh and destroys the volume. With modZoneSize the state is repeated or stretched over the
// current zone, otherwise it keeps its own size. A missing state or an empty side returns null; a
// volume without chunks gives an empty mesh.
std::shared_ptr<engine::Mesh> General::BakeMeshFromCachedState(const VoxelState* state, bool modZoneSize) {
    if (!state) {
        engine::LogInfo("State missing, returning null");
        return nullptr;
    }
    const ModificationZoneManager& zone = ModificationZoneManager::Instance();
    const Int3 stateSize{state->xSize, state->ySize, state->zSize};
    const Int3 block = modZoneSize ? zone.zoneSize : stateSize;
    const Int3 limits = modZoneSize ? zone.zoneSizeRotated : stateSize;
    const bool stretch = modZoneSize && zone.stretchOut;
    // An empty side has nothing to repeat or stretch; checked before the scratch volume exists, so none is left over.
    for (std::size_t a = 0; a < 3; ++a)
        if (stateSize[a] == 0 || (stretch && zone.zoneSize[a] == 0))
            return nullptr;
    VolumeConfig config;
    // Chunk and volume sizes are equal so that the front chunk alone holds the whole block and one
    // GetMesh call is enough. Sizes may be negative, so their magnitude is used.
    config.xSize = config.chunkSizeX = std::max(std::abs(block[0]), 1);
    config.ySize = config.chunkSizeY = std::max(std::abs(block[1]), 1);
    config.zSize = config.chunkSizeZ = std::max(std::abs(block[2]), 1);
    config.showBot0 = true;
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    const engine::Ref<Chunk> chunk = volume.Chunks().empty() ? engine::Ref<Chunk>() : volume.Chunks().front();
    if (chunk)
        chunk->Initiate();
    const Int3 turns{std::abs(state->xRotation), std::abs(state->yRotation), std::abs(state->zRotation)};
    // The zone's flips apply even when modZoneSize is false.
    const bool flips[3]{zone.flipX, zone.flipY, zone.flipZ};
    Velmoran::Iterator offsets(limits[0], limits[1], limits[2]);
    std::array<int, 3> o;
    while (offsets.Iterate(o)) {
        const Int3 r = RotateStates({o[0], o[1], o[2]}, turns, false);
        Int3 source{};
        for (std::size_t a = 0; a < 3; ++a) {
            // Stretching scales the offset: zone 8 over state 4 maps offset 5 to 5 / 8 * 4 = 2.5,
            // so cell 2. Repeating wraps it: 5 % 4 = 1. The division is done in double, as
            // integers would give 0 for offsets below the zone size.
            source[a] = stretch
                            ? static_cast<int>(std::trunc(static_cast<double>(o[a]) / zone.zoneSize[a] * stateSize[a]))
                            : o[a] % stateSize[a];
        }
        const auto i = static_cast<std::size_t>(state->Index(source[0], source[1], source[2]));
        Int3 d{};
        // A flip mirrors within the limit: with limit 4, position 1 goes to 4 - 1 - 1 = 2.
        for (std::size_t a = 0; a < 3; ++a)
            d[a] = flips[a] ? limits[a] - 1 - r[a] : r[a];
        // Values and colours are separate, optional arrays, so each is checked for presence and
        // length before it is read.
        if (state->containsStates && i < state->copiedStates.size())
            volume.SetValueClean(d[0], d[1], d[2], state->copiedStates[i]);
        if (state->containsColors && i < state->copiedColors.size())
            volume.SetColorClean(d[0], d[1], d[2], state->copiedColors[i]);
    }
    auto mesh = std::make_shared<engine::Mesh>();
    if (chunk)
        chunk->GetMesh(mesh);
    // Comes after GetMesh because the chunk belongs to this scratch volume; without it, each bake
    // would leave an object in the scene.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume.Object()));
    return mesh;
}

// Leaves the new volume in the scene and returns a reference to it. The state's rotation and the
// modification zone play no part, unlike in BakeMeshFromCachedState, and no Rebuild is requested
// here.
Volume& General::InstantiateState(const VoxelState& state) {
    VolumeConfig config;
    config.xSize = config.chunkSizeX = std::max(std::abs(state.xSize), 1);
    config.ySize = config.chunkSizeY = std::max(std::abs(state.ySize), 1);
    config.zSize = config.chunkSizeZ = std::max(std::abs(state.zSize), 1);
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    for (const engine::Ref<Chunk>& chunk : volume.Chunks())
        chunk->Initiate();
    // Loops run over magnitudes because a state's sizes may be negative. Cells past the end of a
    // copied array are skipped.
    for (int x = 0; x < std::abs(state.xSize); ++x)
        for (int y = 0; y < std::abs(state.ySize); ++y)
            for (int z = 0; z < std::abs(state.zSize); ++z) {
                const auto i = static_cast<std::size_t>(state.Index(x, y, z));
                if (state.containsStates && i < state.copiedStates.size())
                    volume.SetValue(x, y, z, state.copiedStates[i]);
                if (state.containsColors && i < state.copiedColors.size())
                    volume.SetColor(x, y, z, state.copiedColors[i]);
            }
    return volume;
}

// Samples colorAt on a grid and stores each colour as its nearest palette index. Besides returning
// the state, it overwrites the zone manager's colorAlphas, which uses the same cell index as the
// copied arrays. A size of zero or less on either side samples nothing.
std::shared_ptr<VoxelState> General::GetStateFromTexture(const std::function<engine::Color(float u, float v)>& colorAt,
                                                         int outputX, int outputZ, bool transparentAlpha) {
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    auto state = std::make_shared<VoxelState>();
    state->name = zone.stateName;
    state->listingCategory = zone.stateCategory;
    state->xSize = outputX, state->ySize = 1, state->zSize = outputZ;
    const auto count = static_cast<std::size_t>(std::abs(outputX * outputZ));
    state->copiedStates.assign(count, 0);
    state->copiedColors.assign(count, 0);
    state->containsStates = state->containsColors = true;
    zone.colorAlphas.assign(count, 0.f);
    for (int x = 0; x < outputX; ++x)
        for (int z = 0; z < outputZ; ++z) {
            // Samples start at 0 and stop short of 1: with outputX 4, u takes 0, 0.25, 0.5 and
            // 0.75.
            const engine::Color c = colorAt(static_cast<float>(x) / static_cast<float>(outputX),
                                            static_cast<float>(z) / static_cast<float>(outputZ));
            // Cells run along z first: with outputZ 5, x 2 and z 3 land at 5 * 2 + 3 = 13. The
            // arrays above were sized for exactly this layout.
            const auto i = static_cast<std::size_t>(std::abs(outputZ * x)) + static_cast<std::size_t>(std::abs(z));
            zone.colorAlphas[i] = c.a;
            // With transparentAlpha, a fully transparent pixel leaves an empty voxel, though its
            // colour index is still stored.
            state->copiedStates[i] = transparentAlpha && c.a <= 0 ? 0 : 1;
            state->copiedColors[i] = static_cast<std::uint8_t>(TranslateColorToIndex(c));
        }
    return state;
}

std::shared_ptr<VoxelState> General::GetStateFromTexture(const std::function<engine::Color(float u, float v)>& colorAt,
                                                         bool transparentAlpha) {
    // Uses the zone's x and z sizes; its height is ignored because the state is one voxel high.
    const Int3 size = ModificationZoneManager::Instance().zoneSize;
    return GetStateFromTexture(colorAt, size[0], size[2], transparentAlpha);
}

void General::GetCopyFromTexture(const std::function<engine::Color(float u, float v)>& colorAt, bool transparentAlpha) {
    ModificationZoneManager::Instance().LoadState(GetStateFromTexture(colorAt, transparentAlpha));
}

// Projects the volume along one axis: sides 0 and 1 look along y, 2 and 3 along x, 4 and 5 along
// z. The picture is cropped to the enabled voxels. An unknown side or a volume with none enabled
// gives a 0 by 0 texture, not null.
std::shared_ptr<engine::Texture2D> General::VolumeToTexture(const Volume& volume, int side) {
    const VolumeConfig& config = volume.Config();
    const int sx = config.xSize, sy = config.ySize, sz = config.zSize;
    int width = 0, height = 0, depth = 0;
    switch (side) {
    case 0:
    case 1: width = sx, height = sz, depth = sy; break;
    case 2:
    case 3: width = sz, height = sy, depth = sx; break;
    case 4:
    case 5: width = sx, height = sy, depth = sz; break;
    default: return std::make_shared<engine::Texture2D>(0, 0);
    }
    const auto voxelAt = [&](int i, int j, int d) -> Int3 {
        switch (side) {
        case 0:
        case 1: return {i, d, j};
        case 2:
        case 3: return {d, j, i};
        default: return {i, j, d};
        }
    };
    // Sets which end of the depth axis is seen. Later voxels overwrite earlier ones, so the last
    // enabled one wins: with voxels at depths 0 and 3, side 0 shows depth 3 and side 1 shows depth
    // 0. Stopping at the first enabled voxel would show the wrong end.
    const bool upward = side % 2 == 0;
    std::vector<engine::Color> pixels(static_cast<std::size_t>(width * height), engine::Color(0, 0, 0, 0));
    // Starts as an inverted box that the first enabled voxel corrects; maxI still at -1 afterwards
    // means none was found.
    int minI = width, minJ = height, maxI = -1, maxJ = -1;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            for (int step = 0; step < depth; ++step) {
                const int d = upward ? step : depth - 1 - step;
                const Int3 v = voxelAt(i, j, d);
                if (!volume.IsEnabled(v[0], v[1], v[2]))
                    continue;
                pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)] =
                    volume.GetColorRGB(v[0], v[1], v[2]);
                minI = std::min(minI, i), maxI = std::max(maxI, i);
                minJ = std::min(minJ, j), maxJ = std::max(maxJ, j);
            }
    if (maxI < 0)
        return std::make_shared<engine::Texture2D>(0, 0);
    // Both bounds are inclusive, hence the + 1: columns 2 to 5 give a width of 4.
    auto texture = std::make_shared<engine::Texture2D>(maxI - minI + 1, maxJ - minJ + 1);
    for (int i = minI; i <= maxI; ++i)
        for (int j = minJ; j <= maxJ; ++j)
            texture->SetPixel(
                i - minI, j - minJ,
                pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)]);
    // Point filtering keeps voxel borders sharp when the small picture is enlarged.
    texture->filterMode = engine::FilterMode::Point;
    texture->Apply();
    return texture;
}

// Covers the configured size of the whole volume, whatever the modification zone is.
void General::SetVolume(Volume& volume, std::uint8_t value, std::uint8_t color) {
    const VolumeConfig& config = volume.Config();
    for (int x = 0; x < config.xSize; ++x)
        for (int y = 0; y < config.ySize; ++y)
            for (int z = 0; z < config.zSize; ++z) {
                volume.SetValueClean(x, y, z, value);
                volume.SetColorClean(x, y, z, color);
            }
}

// Pastes the state into a new volume by way of the shared modification zone, whose size, rotation
// and start are overwritten and not put back. Returns null before touching the zone if a side is
// 0.
Volume* VoxelState::Instantiate(int chunkSize) {
    if (xSize == 0 || ySize == 0 || zSize == 0) {
        engine::LogError("State was empty, Instantiate cancelled.");
        return nullptr;
    }
    ModificationZoneManager& zone = ModificationZoneManager::Instance();
    zone.SetSize(xSize, ySize, zSize);
    zone.SetRotation(0, 0, 0);
    zone.SetZoneStart(0, 0, 0);
    // Follows the three setters so that the zone's derived values match the new placement before
    // PasteZone runs.
    zone.UpdateValuesFromTransform();
    VolumeConfig config;
    config.xSize = std::abs(xSize), config.ySize = std::abs(ySize), config.zSize = std::abs(zSize);
    // Unlike InstantiateState, chunks are cubes of the caller's size, with at least 1 per edge, so
    // chunkSize 0 or less becomes 1.
    config.chunkSizeX = config.chunkSizeY = config.chunkSizeZ = std::max(chunkSize, 1);
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    for (const engine::Ref<Chunk>& chunk : volume.Chunks())
        chunk->Initiate();
    General::PasteZone(volume, this, false, false, false, false);
    // Requested after the paste so that the meshes are built from the pasted voxels.
    volume.Rebuild();
    return &volume;
}

} // namespace holdvane
