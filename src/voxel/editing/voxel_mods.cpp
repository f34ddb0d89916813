/*
 * Edits the voxels of a zone in bulk: it scans object and texture colours into voxels by
 * raycasting, cuts tile sets into states, recolours, and raises columns from colours. Most of this
 * works on the box from Zone() in the volume from volume(). Scans and direct edits write voxels at
 * once while a ChunkProcessingPause is held, whereas the queued edits fill in an operation and
 * pass it to the collector. The list of used colours in `colors` is handed to those operations too
 * and is guarded by its mutex; some of the edits rebuild it when they end.
 */
#include "voxel/editing/voxel_mods.h"

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/debug_draw.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/general/voxel_cell.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holdvane {

namespace {

constexpr int ignoreRaycastLayer = 1;

// Squared and without a root, so a limit compared with it must be squared too: the 1e-10 used by
// the scan stands for a distance of 0.00001. Alpha counts as a fourth channel.
float SquaredDistance(const engine::Color& a, const engine::Color& b) {
    const engine::Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a;
}

// The weights add up to 1, so a grey comes out at its own level: 0.5 in all three channels gives
// 0.5. Alpha has no part in it.
float Luminance(const engine::Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

int AxisOf(ScanAxis axis) {
    switch (axis) {
    case ScanAxis::xAxis: return 0;
    case ScanAxis::yAxis: return 1;
    case ScanAxis::zAxis: return 2;
    }
    return 1;
}

void SetMeshChildrenLayer(Volume* volume, int layer) {
    if (volume)
        ModelCapturer::SetLayerOnChildren(volume->GetTransform(), VolumeSetup::DEFAULT_CHUNK_NAME, layer);
}

} // namespace

// An own volume, set from the capturer or by a tile set scan, wins over the zone's. The zone's
// volume is returned without being stored, so the result follows the zone when that is given
// another one. It can be null, which the callers here test before use.
Volume* VoxelMods::volume() {
    if (_volume)
        return _volume.Get();
    return modZone().GetVolume();
}

ModificationZoneManager& VoxelMods::modZone() {
    if (!_modZone)
        _modZone = &ModificationZoneManager::Instance();
    return *_modZone;
}

void VoxelMods::OnEnable() {
    if (modelCapturer && modelCapturer->volume)
        _volume = modelCapturer->volume;
}

void VoxelMods::OnStart() {
    OnEnable();
}

void VoxelMods::OnFrame() {
    if (!drawBounds)
        return;
    if (Volume* target = volume())
        for (const engine::Ref<Chunk>& chunk : target->Chunks())
            if (chunk) {
                const engine::Bounds bounds = chunk->GetComponent<engine::MeshRenderer>()
                                                  ? chunk->GetComponent<engine::MeshRenderer>()->WorldBounds()
                                                  : engine::Bounds{};
                engine::DebugDraw::Box(bounds.center, bounds.extents, engine::Color(0, 1, 0, 1));
            }
}

ZoneBox VoxelMods::Zone() {
    ModificationZoneManager& zone = modZone();
    return {zone.zoneStartRotated, zone.zoneSizeRotated};
}

// These three give the unrotated size without its sign, while the rotScale methods below give the
// rotated size as it is stored, sign included.
int VoxelMods::zoneSizeX() {
    return std::abs(modZone().zoneSize[0]);
}
int VoxelMods::zoneSizeY() {
    return std::abs(modZone().zoneSize[1]);
}
int VoxelMods::zoneSizeZ() {
    return std::abs(modZone().zoneSize[2]);
}
int VoxelMods::rotScaleX() {
    return modZone().zoneSizeRotated[0];
}
int VoxelMods::rotScaleY() {
    return modZone().zoneSizeRotated[1];
}
int VoxelMods::rotScaleZ() {
    return modZone().zoneSizeRotated[2];
}

int VoxelMods::AlphaIndex() const {
    const Int3& size = _modZone ? _modZone->zoneSizeRotated : ModificationZoneManager::Instance().zoneSizeRotated;
    const int sy = std::abs(size[1]), sz = std::abs(size[2]);
    // Flattens the offset of the cell being scanned, with z running fastest. For a rotated size of
    // 4 x 3 x 2 and the offset (1, 2, 1) this is 1*3*2 + 2*2 + 1 = 11, in a list of 24.
    // BuildWithColorHeight computes the same index when it reads the alphas back, so the two
    // formulas have to change together.
    return std::abs(posX) * sy * sz + std::abs(posY) * sz + std::abs(posZ);
}

// Scanning.

void VoxelMods::Iterate() {
    Volume* target = volume();
    if (!target)
        return;
    ModificationZoneManager& zone = modZone();
    const ChunkProcessingPause pause;
    // The volume's own chunk meshes sit on the ignore-raycast layer while the rays are cast, apart
    // from the object being scanned. The layer is put back after the loop, so a return added in
    // between would leave the chunks on the wrong one.
    SetMeshChildrenLayer(target, ignoreRaycastLayer);
    const ZoneBox box = Zone();
    zone.colorAlphas.assign(static_cast<std::size_t>(box.CellCount()), 0.f);
    const Int3 start = modelCapturer ? Int3{modelCapturer->startX(), modelCapturer->startY(), modelCapturer->startZ()}
                                     : zone.zoneStartRotated;
    // Half a voxel is added to aim at voxel centres: with a start of 3 the first probe is at 3.5
    // and the one at offset 2 is at 5.5.
    startPos = {start[0] + 0.5f, start[1] + 0.5f, start[2] + 0.5f};
    box.ForEachOffset([&](int i, int j, int k) {
        posX = i, posY = j, posZ = k;
        const engine::Vector3 local =
            startPos + engine::Vector3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
        // The component's own transform is the probe: RaycastForColorsAndSetToVoxel takes its ray
        // origin from it, so the move must come before that call. posX to posZ have to be set by
        // then too, as AlphaIndex reads them.
        GetTransform().SetPosition(target->GetTransform().TransformPoint(local));
        if (probeColors)
            RaycastForColorsAndSetToVoxel(false, useAlpha);
        else
            target->SetValue(box.start[0] + i, box.start[1] + j, box.start[2] + k, 1);
    });
    // Back to the layer the volume gave its chunk meshes when it made them, not the default one.
    const int destructible = engine::Layers::Index("Destructible");
    SetMeshChildrenLayer(target, destructible >= 0 ? destructible : 0);
}

void VoxelMods::RaycastForColorsAndSetToVoxel(bool heavyRaycasting, bool alpha) {
    Volume* target = volume();
    if (!target)
        return;
    // The light scan casts directions 0 to 6 and the heavy one 0 to 17. The loop does not stop at
    // the first hit, so a later direction may write over the colour of an earlier one.
    int first = 0, last = heavyRaycasting ? 17 : 6;
    if (scanType == ScanType::TextureScan || scanType == ScanType::TileSetScan) {
        centricRaycast = false;
        if (scanAxis == ScanAxis::yAxis)
            first = last = 5;
        else if (scanAxis == ScanAxis::xAxis)
            first = last = 2;
    } else {
        centricRaycast = scanType == ScanType::ObjectScan;
    }
    engine::Transform& space = target->GetTransform();
    const engine::Vector3 origin = GetTransform().Position();
    for (int index = first; index <= last; ++index) {
        const engine::Vector3 direction = space.TransformDirection(GetDirectionByIndex(index));
        const std::optional<engine::RaycastHit> hit = GetHitsWithRaycasts(origin, direction, 2.2f, "");
        if (!hit)
            continue;
        const engine::Color color = ExtractColorFromRaycast(hit);
        // DebugColor is what ExtractColorFromRaycast returns when there is no colour to read, so
        // such a hit writes nothing. With generatePallete on, the rays are cast and drawn but no
        // voxel is written.
        if (SquaredDistance(color, DebugColor) < 1e-10f || generatePallete)
            continue;
        ModificationZoneManager::WriteScannedColor(*target, ModificationZoneManager::ScannedCell(space, *hit, scanType),
                                                   color, TranslateColorToIndex(color), alpha, modZone().colorAlphas,
                                                   static_cast<std::size_t>(AlphaIndex()));
    }
}

// Index 6 is not in the table but is computed from the probe and the middle voxel of the volume.
// It takes one place in the numbering, so the entries after it are read one lower: index 7 gives
// table entry 6 and index 17 entry 16.
engine::Vector3 VoxelMods::GetDirectionByIndex(int index) {
    if (index == 6) {
        Volume* target = volume();
        if (!target)
            return {};
        const VolumeConfig& config = target->Config();
        // The middle voxel, halved as whole numbers.
        const int midX = config.xSize / 2, midY = config.ySize / 2, midZ = config.zSize / 2;
        const engine::Vector3 centre =
            target->GetTransform().Position() +
            engine::Vector3(static_cast<float>(midX), static_cast<float>(midY), static_cast<float>(midZ));
        return centre - GetTransform().Position();
    }
    if (index == 18)
        return {-1, 0, 1};
    if (index >= 7 && index <= 17) {
        // The scans' table runs as the fill's from its seventh entry on, one place later.
        return General::GetLookAroundDirections(index - 1);
    }
    return General::GetLookAroundDirections(index);
}

std::optional<engine::RaycastHit> VoxelMods::GetHitsWithRaycasts(const engine::Vector3& origin,
                                                                 const engine::Vector3& direction, float distance,
                                                                 const std::string&) {
    std::optional<engine::RaycastHit> hit = engine::Physics::Instance().Raycast(origin, direction, distance);
    engine::DebugDraw::Ray(origin, engine::Normalized(direction) * distance,
                           hit ? engine::Color(0, 1, 0, 1) : engine::Color(0, 1, 1, 1));
    return hit;
}

engine::Color VoxelMods::ExtractColorFromRaycast(const std::optional<engine::RaycastHit>& hit) {
    if (!hit || !hit->collider || hit->distance > 2000.f)
        return DebugColor;
    const engine::Ref<engine::Renderer> renderer = hit->collider->GetComponent<engine::Renderer>();
    if (!renderer || !renderer->SharedMaterial())
        return DebugColor;
    const auto texture = std::dynamic_pointer_cast<engine::Texture2D>(renderer->SharedMaterial()->MainTexture());
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
        return DebugColor;
    // Texture coordinates are scaled to pixels and clamped, so 1.0 on a texture 64 wide gives 64
    // and ends at pixel 63. Coordinates outside 0 to 1 stay on the border and do not repeat the
    // texture.
    const int x =
        std::clamp(TruncateToCell(hit->textureCoord.x * static_cast<float>(texture->Width())), 0, texture->Width() - 1);
    const int y = std::clamp(TruncateToCell(hit->textureCoord.y * static_cast<float>(texture->Height())), 0,
                             texture->Height() - 1);
    return texture->GetPixel(x, y);
}

// The second vector is a direction, not an end point: the ray is cast along it from a, and the
// line drawn ends at a + b.
void VoxelMods::SetRayLine(const engine::Vector3& a, const engine::Vector3& b) {
    const std::optional<engine::RaycastHit> hit = engine::Physics::Instance().Raycast(a, b, 10000.f);
    engine::Color color(1, 0, 0, 1);
    if (hit && hit->collider) {
        const std::string& name = hit->collider->Object().Name();
        engine::LogInfo("ray {}", name);
        if (name == "hit name")
            color = engine::Color(0, 1, 0, 1);
    }
    engine::DebugDraw::Line(a, a + b, color);
}

// Lays a textured quad across the zone for the probe rays to hit. The capturer's range on scanAxis
// becomes one layer, and the zone's other two sizes become the quad's scale. Scanning a zone of 10
// x 1 x 6 along y turns the quad 90 degrees about x, scales it by 10 and 6 and shifts it by 5 and
// 3 from startPos.
void VoxelMods::SetupScanningQuad() {
    ModificationZoneManager& zone = modZone();
    const int mx = modelCapturer ? modelCapturer->maxX : zoneSizeX();
    const int my = modelCapturer ? modelCapturer->maxY : zoneSizeY();
    const int mz = modelCapturer ? modelCapturer->maxZ : zoneSizeZ();
    Int3 end{mx, my, mz};
    engine::Vector3 rotation, position, scale;
    // Halved as whole numbers.
    const int halfX = zoneSizeX() / 2, halfY = zoneSizeY() / 2, halfZ = zoneSizeZ() / 2;
    const float sx = static_cast<float>(halfX), sy = static_cast<float>(halfY), sz = static_cast<float>(halfZ);
    switch (scanAxis) {
    case ScanAxis::zAxis:
        end = {mx, my, 1};
        rotation = {0, 180, 0};
        position = {startPos.x + sx, startPos.y + sy, 0.25f};
        scale = {static_cast<float>(zoneSizeX()), static_cast<float>(zoneSizeY()), 1};
        break;
    case ScanAxis::xAxis:
        end = {1, my, mz};
        rotation = {0, 270, 0};
        position = {0.25f, startPos.y + sy, startPos.z + sz};
        scale = {static_cast<float>(zoneSizeZ()), static_cast<float>(zoneSizeY()), 1};
        break;
    case ScanAxis::yAxis:
        end = {mx, 1, mz};
        rotation = {90, 0, 0};
        position = {startPos.x + sx, 0.25f, startPos.z + sz};
        scale = {static_cast<float>(zoneSizeX()), static_cast<float>(zoneSizeZ()), 1};
        break;
    }
    if (modelCapturer) {
        modelCapturer->SetStartX(0), modelCapturer->SetStartY(0), modelCapturer->SetStartZ(0);
        modelCapturer->SetEndX(end[0]), modelCapturer->SetEndY(end[1]), modelCapturer->SetEndZ(end[2]);
    }
    if (!scanningQuad) {
        engine::SceneObject& quad = engine::SceneObject::Create("Scanning Quad");
        quad.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Quad());
        auto& collider = quad.AddComponent<engine::MeshCollider>();
        collider.SetMesh(*engine::Mesh::Quad());
        collider.SetTrigger(true);
        scanningQuad = &quad;
    }
    // The quad is made once and reused, while the material is new on each call and so takes the
    // current scannedTexture.
    tempMaterial = std::make_shared<engine::Material>("Standard");
    tempMaterial->SetMainTexture(scannedTexture);
    scanningQuad->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(tempMaterial);
    engine::Transform& quad = scanningQuad->GetTransform();
    quad.SetLocalEulerAngles(rotation);
    quad.SetPosition(position);
    quad.SetLocalScale(scale);
    (void)zone;
}

void VoxelMods::SetupObjectForScanning() {
    if (!tempGO)
        return;
    // Readies one object for the rays and tells whether it had a mesh; without a renderer and mesh
    // the object is left as it is. Colliders of other kinds are removed so that rays meet the mesh
    // and not, say, a box around it. An existing mesh collider keeps its mesh.
    auto prepare = [](engine::SceneObject& object) {
        const engine::Ref<engine::MeshRenderer> renderer = object.GetComponent<engine::MeshRenderer>();
        if (!renderer || !renderer->GetMesh())
            return false;
        for (const engine::Ref<engine::Collider>& collider : object.GetComponents<engine::Collider>())
            if (!dynamic_cast<engine::MeshCollider*>(collider.Get()))
                engine::DestroyImmediately(*collider);
        engine::Ref<engine::MeshCollider> mesh = object.GetComponent<engine::MeshCollider>();
        if (!mesh) {
            mesh = &object.AddComponent<engine::MeshCollider>();
            mesh->SetMesh(*renderer->GetMesh());
        }
        mesh->SetTrigger(false);
        engine::Ref<engine::Rigidbody> body = object.GetComponent<engine::Rigidbody>();
        if (!body)
            body = &object.AddComponent<engine::Rigidbody>();
        body->SetKinematic(true);
        object.SetLayer(0);
        return true;
    };
    if (prepare(*tempGO))
        engine::LogInfo("Znalazlem filter na parencie");
    for (const engine::Ref<engine::Transform>& child : tempGO->GetTransform().Children())
        if (child && prepare(child->Object()))
            engine::LogInfo("Znalazlem filter w dziecku");
    if (placeInZone)
        tempGO->GetTransform().SetPosition(modZone().GetZoneCenterPosition());
}

void VoxelMods::ScanTileSet() {
    scanAxis = ScanAxis::yAxis;
    // Spacing lies only between tiles, hence one less than the tile count. With margins of 1, four
    // tiles of 16 and a spacing of 2 the width is 1 + 64 + 6 + 1 = 72. The check below comes
    // before the volumes are swapped, so a refused tile set leaves the scene as it was.
    const int width = leftMargin + xTileSize * xTilesAmount + xSpacing * (xTilesAmount - 1) + rightMargin;
    const int depth = bottomMargin + yTileSize * yTilesAmount + ySpacing * (yTilesAmount - 1) + topMargin;
    if (width <= 0 || depth <= 0 || xTileSize <= 0 || yTileSize <= 0) {
        engine::LogError("A tile set of {} x {} voxels cannot be scanned", width, depth);
        return;
    }
    ModificationZoneManager& zone = modZone();
    // The current volume is hidden and a temporary one, one voxel high, takes its place both here
    // and in the zone. The cache is empty when there was no volume, so its object is only touched
    // after a test.
    volumeCache = volume();
    if (volumeCache)
        volumeCache->Object().SetActive(false);
    VolumeConfig config;
    config.xSize = width, config.ySize = 1, config.zSize = depth;
    Volume& scanned = Volume::Setup(config, {}, {}, false, false);
    for (const engine::Ref<Chunk>& chunk : scanned.Chunks())
        chunk->Initiate();
    _volume = &scanned;
    zone.SetVolume(&scanned);
    engine::SceneObject& holder = engine::SceneObject::Create("Tileset " + tilesetName);
    tilesetCache = &holder.AddComponent<StateCache>();

    const bool snap = zone.snapPosition;
    zone.snapPosition = false;
    zone.GetTransform().SetLocalRotation({});
    zone.SetSize(width, 1, depth);
    zone.SetZoneStart(0, 0, 0);
    zone.UpdateValuesFromTransform();
    scanType = ScanType::TileSetScan;
    SetupScanningQuad();
    Iterate();

    zone.SetSize(xTileSize, 1, yTileSize);
    // The steps land on the first voxel of each tile: with a left margin of 1, tiles of 16, a
    // spacing of 2 and a width of 72, x takes 1, 19, 37 and 55, and 73 ends the loop.
    for (int x = leftMargin; x < width; x += xTileSize + xSpacing)
        for (int z = bottomMargin; z < depth; z += yTileSize + ySpacing) {
            zone.SetZoneStart(x, 0, z);
            zone.UpdateValuesFromTransform();
            if (const std::shared_ptr<VoxelState> tile = General::CopyZone(scanned))
                tilesetCache->AddState(tile.get());
        }
    tilesetTemplatePath = tilesetPath + tilesetName + "_" + tilesetCategory;
    // The tiles stay on the tile set's own object, so that they can be stored from there.
    engine::DestroyImmediately(scanned.Object());
    // This component and the zone both still refer to the destroyed volume, so both are set back.
    // Should the cache be empty, volume() asks the zone again.
    _volume = volumeCache;
    zone.SetVolume(volumeCache);
    if (volumeCache)
        volumeCache->Object().SetActive(true);
    zone.snapPosition = snap;
}

// Samples a cube of twice the radius at whole offsets from -radius to radius - 1, the last axis
// running fastest. With radius 2 the cube has 4 x 4 x 4 cells: (-2, 0, 0) has the squared distance
// 4 and is filled, (-2, -1, 0) has 5 and stays empty. A radius of zero or less gives a state of
// size 0 without cells.
std::shared_ptr<VoxelState> VoxelMods::GenerateSphere(int radius) {
    auto state = std::make_shared<VoxelState>();
    const int size = std::max(radius, 0) * 2;
    state->xSize = state->ySize = state->zSize = size;
    state->copiedStates.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) *
                                static_cast<std::size_t>(size));
    for (int i = -radius; i < radius; ++i)
        for (int j = -radius; j < radius; ++j)
            for (int k = -radius; k < radius; ++k)
                state->copiedStates.push_back(i * i + j * j + k * k <= radius * radius ? 1 : 0);
    state->containsStates = true;
    state->containsColors = false;
    if (modelCapturer) {
        modelCapturer->SetEndX(modelCapturer->startX() + size);
        modelCapturer->SetEndY(modelCapturer->startY() + size);
        modelCapturer->SetEndZ(modelCapturer->startZ() + size);
    }
    return state;
}

// The colour cache.

int VoxelMods::TranslateColorToIndex(const engine::Color& color) {
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    return General::TranslateColorToIndex(color, palette.get());
}

// Fills both lists with palette colours by growing difference, passing over indexes already taken.
// addSelf puts the colour's own index first and `length` more follow, so a length of 3 gives 4
// entries. When no unused palette colour is left, or there is no palette, index 0 is added
// instead; LerpColorThroughZone relies on getting an entry in any case when it takes the front.
void VoxelMods::FindClosestColorList(const engine::Color& color, int length, float, bool addSelf) {
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    closestColorsIndexes.emplace();
    closestColors.clear();
    std::vector<int>& indexes = *closestColorsIndexes;
    auto add = [&](int index) {
        indexes.push_back(index);
        closestColors.push_back(palette ? palette->At(static_cast<std::uint8_t>(index)) : engine::Color::white);
    };
    if (addSelf)
        add(TranslateColorToIndex(color));
    const int count = palette ? static_cast<int>(palette->colors.size()) : 0;
    for (int n = 0; n < length; ++n) {
        int best = 0;
        float bestDifference = 10000;
        for (int i = 0; i < count; ++i) {
            if (std::find(indexes.begin(), indexes.end(), i) != indexes.end())
                continue;
            const float difference = std::abs(General::CompareTwoColors(color, palette->colors[std::size_t(i)]));
            if (difference < bestDifference)
                best = i, bestDifference = difference;
        }
        add(best);
    }
}

void VoxelMods::PrepareColorArrays() {
    const std::lock_guard lock(colors->mutex);
    colors->cachedColorIndexes.clear();
    colors->cachedColorIndexesCount.clear();
    colors->cachedColors.clear();
}

void VoxelMods::BuildAListOfUsedColors(bool onlyVisible) {
    // This takes the mutex itself, so it has to run before the lock below. As it also comes before
    // the volume test, the list ends up empty when there is no volume.
    PrepareColorArrays();
    Volume* target = volume();
    if (!target)
        return;
    const std::lock_guard lock(colors->mutex);
    colors->onlyVisible = onlyVisible;
    colors->Rebuild(*target->Data(), Zone());
}

void VoxelMods::PrintColorCache() {
    const std::lock_guard lock(colors->mutex);
    for (std::size_t i = 0; i < colors->cachedColorIndexes.size(); ++i)
        engine::LogInfo("Color index: {} Count: {}", colors->cachedColorIndexes[i], colors->cachedColorIndexesCount[i]);
}

int VoxelMods::PrintTotalColors() {
    return colors->Total();
}

// Merges one colour of the zone into the closest other one. `index` is a place in the cache, not a
// palette index: with the cache holding palette colours 12, 40 and 41, index 1 turns every 40 in
// the zone into 41 if that is the closest. An index outside the cache is ignored. The lock ends
// with the inner block because SwapColorsInZone and the rebuild take the same mutex, which is why
// `removed` and `kept` are copied out.
void VoxelMods::TrimColorFromCache(int index, bool) {
    int removed = 0, kept = 0, chosen = 0;
    {
        const std::lock_guard lock(colors->mutex);
        const int count = static_cast<int>(colors->cachedColorIndexes.size());
        if (index < 0 || index >= count)
            return;
        float bestDifference = 10000;
        for (int i = 0; i < count; ++i) {
            if (i == index)
                continue;
            const float difference = std::abs(General::CompareTwoColors(colors->cachedColors[std::size_t(index)],
                                                                        colors->cachedColors[std::size_t(i)]));
            if (difference < bestDifference)
                chosen = i, bestDifference = difference;
        }
        engine::LogInfo("Closest cache entry: {}", chosen);
        colors->cachedColorIndexesCount[std::size_t(chosen)] += colors->cachedColorIndexesCount[std::size_t(index)];
        removed = colors->cachedColorIndexes[std::size_t(index)];
        kept = colors->cachedColorIndexes[std::size_t(chosen)];
    }
    SwapColorsInZone(true, false, removed, kept, true);
    engine::LogInfo("Removing:{}, Adding to: {}", index, chosen);
    BuildAListOfUsedColors(getColorsOnlyIfVisible);
}

void VoxelMods::TrimAllBelowValue(int value) {
    for (std::size_t i = 0;; ++i) {
        int count = 0;
        {
            const std::lock_guard lock(colors->mutex);
            // The size is read anew on each pass, as a merge rebuilds the list and can shorten it.
            // The lock is released before TrimColorFromCache, which takes it too. The limit is
            // exclusive: with a value of 5, a count of 5 stays.
            if (i >= colors->cachedColorIndexesCount.size())
                break;
            count = colors->cachedColorIndexesCount[i];
        }
        // A lone colour has nothing to merge into.
        if (count < value && colors->cachedColorIndexes.size() > 1)
            TrimColorFromCache(static_cast<int>(i), true);
    }
    BuildAListOfUsedColors(getColorsOnlyIfVisible);
}

// With compare off, every cell of the zone is recoloured whatever its colour. With randomize on,
// each cell draws its own entry from the list of FindClosestColorList, so one call gives a
// mixture; `replacement` then serves only when that list is empty. The last parameter is ignored.
void VoxelMods::SwapColorsInZone(bool compare, bool randomize, int toRemove, int replacement, bool) {
    Volume* target = volume();
    if (!target)
        return;
    {
        const ChunkProcessingPause pause;
        if (randomize && (!closestColorsIndexes || closestColorsIndexes->empty())) {
            engine::LogInfo("Random Color list was not set up, using default replacement");
            randomize = false;
        }
        Zone().ForEachCell([&](int x, int y, int z) {
            int value = replacement;
            if (randomize)
                value = (*closestColorsIndexes)[std::size_t(
                    engine::Random::Shared().Range(0, static_cast<int>(closestColorsIndexes->size())))];
            if (!compare || target->GetColor(x, y, z) == toRemove)
                target->SetColor(x, y, z, static_cast<std::uint8_t>(value));
        });
    }
    BuildAListOfUsedColors(getColorsOnlyIfVisible);
}

void VoxelMods::SwitchColorOff(int toCompare, std::uint8_t setTo) {
    Volume* target = volume();
    if (!target)
        return;
    const ChunkProcessingPause pause;
    Zone().ForEachCell([&](int x, int y, int z) {
        // The colour only selects the voxels; what is written is their value, so a setTo of 0
        // empties the voxels of that colour.
        if (target->GetColor(x, y, z) == toCompare)
            target->SetValue(x, y, z, setTo);
    });
}

// Queued edits.

void VoxelMods::Queue(std::shared_ptr<VolumeOperation> operation, Volume* target) {
    if (!target)
        return;
    // The data has to be set before the operation is handed over, as a worker may start on it from
    // then on. Without a volume the operation is dropped. Callers must not expect the voxels to be
    // changed when this returns.
    operation->SetVolume(target->Data());
    VoxelCollector::AddMultithreadOperation(std::move(operation), 0);
}

void VoxelMods::SetColorsInZone(const engine::Color& color) {
    auto operation = std::make_shared<SetColorZoneOperation>();
    operation->mods = colors;
    operation->value = static_cast<std::uint8_t>(TranslateColorToIndex(color));
    operation->zone = Zone();
    Queue(operation, volume());
}

void VoxelMods::SwapStatesInZone() {
    auto operation = std::make_shared<SwapValueZoneOperation>();
    operation->mods = colors;
    operation->zone = Zone();
    Queue(operation, volume());
}

void VoxelMods::FixLegacyIndestructibility() {
    // The namespace is needed: inside this method the bare name means the method itself, not the
    // operation class.
    auto operation = std::make_shared<holdvane::FixLegacyIndestructibility>();
    operation->mods = colors;
    operation->zone = Zone();
    Queue(operation, volume());
}

void VoxelMods::SetZone(int value) {
    auto operation = std::make_shared<SetValueZoneOperation>();
    operation->mods = colors;
    operation->value = value;
    operation->zone = Zone();
    {
        const std::lock_guard lock(colors->mutex);
        // Taken under the lock because the colour lists are shared; the operation then filters by
        // the indexes as they were at this call.
        operation->filter = colors->filteredColorIndexes;
    }
    Queue(operation, modZone().GetVolume());
}

void VoxelMods::BlendAllColorsWith(const engine::Color& color) {
    auto operation = std::make_shared<BlendColorsOperation>();
    operation->mods = colors;
    operation->color = color;
    operation->zone = Zone();
    Queue(operation, modZone().GetVolume());
}

void VoxelMods::PrepareColorLerpedIndexes(const engine::Color& color) {
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    colors->PrepareLerpedIndexes(color, palette.get());
}

namespace {

/// How far along the flagged axes a zone offset lies between the capture bounds: 0 at the start, 1 at the end.
float GradientAt(const Int3& offset, const Int3& start, const Int3& end, const bool flags[3]) {
    // Both sums become lengths over the flagged axes: from the start to the cell, and from the
    // cell to the end. On one axis from 10 to 20, an offset of 4 gives 4 and 6, so the result is
    // 0.4. Without a flagged axis both are 0, and the test at the end returns 0 where the division
    // would fail.
    float along = 0, remaining = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!flags[axis])
            continue;
        const float p = static_cast<float>(offset[axis]);
        const float rest = static_cast<float>(end[axis] - (start[axis] + offset[axis]));
        along += p * p;
        remaining += rest * rest;
    }
    along = std::sqrt(along);
    remaining = std::sqrt(remaining);
    return along + remaining > 0 ? std::min(1.f, along / (along + remaining)) : 0.f;
}

} // namespace

// Each voxel gets the palette colour nearest to the mix of the two colours at its place. The
// search goes through FindClosestColorList and so overwrites closestColorsIndexes and
// closestColors; a list set up for a random SwapColorsInZone has to be built again afterwards.
// With no axis flagged, the whole zone gets color1.
void VoxelMods::LerpColorThroughZone(const engine::Color& color1, const engine::Color& color2, bool xLerp, bool yLerp,
                                     bool zLerp) {
    Volume* target = volume();
    if (!target)
        return;
    const bool flags[3]{xLerp, yLerp, zLerp};
    ModificationZoneManager& zone = modZone();
    Int3 a{}, b{};
    for (int axis = 0; axis < 3; ++axis)
        if (flags[axis])
            a[axis] = zone.zoneStart[axis], b[axis] = zone.zoneEnd[axis];
    const ChunkProcessingPause pause;
    const ZoneBox box = Zone();
    box.ForEachOffset([&](int i, int j, int k) {
        Int3 p{i, j, k};
        for (int axis = 0; axis < 3; ++axis)
            if (!flags[axis])
                p[axis] = 0;
        const float t = GradientAt(p, a, b, flags);
        FindClosestColorList(color1 + (color2 - color1) * t, 1, 0, false);
        target->SetColor(box.start[0] + i, box.start[1] + j, box.start[2] + k,
                         static_cast<std::uint8_t>(closestColorsIndexes->front()));
    });
}

void VoxelMods::FlatLerpColorThroughZone(const engine::Color& color1, const engine::Color& color2, bool xLerp,
                                         bool yLerp, bool zLerp) {
    Volume* target = volume();
    if (!target)
        return;
    const bool flags[3]{xLerp, yLerp, zLerp};
    ModificationZoneManager& zone = modZone();
    Int3 a{}, b{};
    for (int axis = 0; axis < 3; ++axis)
        if (flags[axis])
            a[axis] = zone.zoneStart[axis], b[axis] = zone.zoneEnd[axis];
    const std::uint8_t i1 = static_cast<std::uint8_t>(TranslateColorToIndex(color1));
    const std::uint8_t i2 = static_cast<std::uint8_t>(TranslateColorToIndex(color2));
    const ChunkProcessingPause pause;
    const ZoneBox box = Zone();
    box.ForEachOffset([&](int i, int j, int k) {
        Int3 p{i, j, k};
        for (int axis = 0; axis < 3; ++axis)
            if (!flags[axis])
                p[axis] = 0;
        const float t = GradientAt(p, a, b, flags);
        // Only the two given colours are used, mixed by a random threshold for each voxel.
        // lerpSqueeze narrows the threshold's range from both sides: at 0.2, with random values
        // from 0 to 1, it lies between 0.2 and 0.8, so cells with t below or above that range come
        // out in one colour and only those between are mixed.
        const float s = lerpSqueeze + engine::Random::Shared().Value() * (1 - 2 * lerpSqueeze);
        target->SetColor(box.start[0] + i, box.start[1] + j, box.start[2] + k, s > t ? i2 : i1);
    });
}

// Heights.

void VoxelMods::SetHeightOfAllColors(int value) {
    std::fill(cachedColorHeightValue.begin(), cachedColorHeightValue.end(), value);
}

void VoxelMods::ReverseAllHeights() {
    int most = 0;
    if (modelCapturer)
        most = volumeAxis == ScanAxis::yAxis   ? modelCapturer->maxY
               : volumeAxis == ScanAxis::zAxis ? modelCapturer->maxZ
                                               : modelCapturer->maxX;
    // Mirrors the heights within the capturer's extent along volumeAxis: with 32, a height of 5
    // becomes 27, and a second call brings back 5.
    for (int& height : cachedColorHeightValue)
        height = most - height;
}

void VoxelMods::SetHeightWithGrayscale() {
    if (modelCapturer && modelCapturer->volume)
        _volume = modelCapturer->volume;
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    for (std::size_t i = 0; i < cachedColorHeightValue.size(); ++i) {
        const engine::Color c = palette ? palette->At(static_cast<std::uint8_t>(i)) : engine::Color::white;
        // With minHeight 2 and maxHeight 10, a luminance of 0.55 gives 2 + 4 = 6, as 4.4 loses its
        // fraction. Without a palette each entry counts as white, so all get the same height.
        cachedColorHeightValue[i] =
            minHeight + TruncateToCell(Luminance(c) * static_cast<float>(maxHeight - minHeight));
    }
}

// Turns the coloured first slice of the zone, taken across volumeAxis, into columns whose height
// depends on the colour. Each column reads its cell's colour before it writes, and no two columns
// share a cell, so overwriting the slice on the way does not affect the others. The optional
// clearing writes values only, and the build relies on the slice's colours outlasting it.
void VoxelMods::BuildWithColorHeight(bool blackIsTransparent) {
    if (ModelCapturer::Instance)
        modelCapturer = ModelCapturer::Instance;
    if (modelCapturer && modelCapturer->volume)
        _volume = modelCapturer->volume;
    Volume* target = volume();
    if (!target)
        return;
    ModificationZoneManager& zone = modZone();
    // -1 is no palette index, so without blackIsTransparent no colour is skipped.
    const int skipped = blackIsTransparent ? TranslateColorToIndex(engine::Color(0, 0, 0, 1)) : -1;
    const int axis = AxisOf(volumeAxis);
    const int top = modelCapturer ? modelCapturer->maxY : zone.zoneEnd[1];
    if (clearZoneBeforeBuilding) {
        // Emptying first is done at once, so that the columns below are not wiped by a later worker pass.
        const ChunkProcessingPause pause;
        Zone().ForEachCell([&](int x, int y, int z) { target->SetValue(x, y, z, 0); });
    }
    const Int3 start = zone.zoneStart;
    const Int3 size = zone.zoneSizeRotated;
    const int slice = start[axis];
    // The two axes walked over the slice, in the order the tool walks them.
    const int first = axis == 0 ? 1 : 0;
    // The result is y and z for the x axis, x and z for the y axis, and x and y for the z axis.
    const int second = axis == 2 ? 1 : 2;
    const ChunkProcessingPause pause;
    std::vector<float>& alphas = zone.colorAlphas;
    for (int a = 0; a < std::abs(size[first]); ++a)
        for (int b = 0; b < std::abs(size[second]); ++b) {
            Int3 cell = start;
            cell[axis] = slice;
            cell[first] += a;
            cell[second] += b;
            const int c = target->GetColor(cell[0], cell[1], cell[2]);
            if (c == skipped)
                continue;
            const auto colorIndex = static_cast<std::uint8_t>(c);
            if (axis != 1) {
                const int h = cachedColorHeightValue[std::size_t(c)];
                // With a height of 3 and a top of 8, Single fills layer 3, AllBelow layers 0 to 3
                // and AllAbove layers 3 to 7, counted from the start of the zone.
                const int from = volumeType == ColorVolumeType::AllBelow ? 0 : h;
                const int to = volumeType == ColorVolumeType::AllAbove ? top : h + 1;
                for (int n = from; n < to; ++n) {
                    Int3 voxel = cell;
                    voxel[axis] = start[axis] + n;
                    target->SetValueAndColor(voxel[0], voxel[1], voxel[2], 1, colorIndex);
                }
                continue;
            }
            int h = cachedColorHeightValue[std::size_t(c)];
            if (heightBuildType == HeightBuildType::UseAlpha) {
                // The same index as in AlphaIndex with a y offset of 0: for sizes 4 x 1 x 6, a = 2
                // and b = 3 give 2*1*6 + 3 = 15. A cell beyond the list, as when no scan has
                // filled it, counts as alpha 1 and so reaches maxHeight.
                const std::size_t at = static_cast<std::size_t>(a) * static_cast<std::size_t>(std::abs(size[1])) *
                                           static_cast<std::size_t>(std::abs(size[2])) +
                                       static_cast<std::size_t>(b);
                const float alpha = at < alphas.size() ? alphas[at] : 1.f;
                h = minHeight + TruncateToCell(alpha * static_cast<float>(maxHeight - minHeight));
            }
            const int from = volumeType == ColorVolumeType::AllBelow ? 0 : h;
            const int solidTop = volumeType == ColorVolumeType::AllAbove ? top : h + 1;
            // Colour goes on up to the top, while the value is set only below solidTop. With a
            // height of 3, a top of 8 and Single, layers 3 to 7 are coloured but only layer 3 is
            // filled.
            for (int y = from; y < top; ++y) {
                target->SetColor(cell[0], start[1] + y, cell[2], colorIndex);
                if (y < solidTop)
                    target->SetValue(cell[0], start[1] + y, cell[2], 1);
            }
        }
    BuildAListOfUsedColors(getColorsOnlyIfVisible);
}

// Logs a falling half cosine wave as 128 whole numbers from 64 down to 0: i = 0 gives 64 and i =
// 64 gives 32.
void VoxelMods::PrintSin() {
    for (int i = 0; i < 128; ++i)
        engine::LogError("{}", static_cast<int>(std::trunc((std::cos(i / 128.0 * std::numbers::pi) + 1) / 2 * 64)));
}

void VoxelMods::Describe(engine::TypeBuilder<VoxelMods>& type) {
    type.Base<engine::Component>();
    type.Field("probeColors", &VoxelMods::probeColors);
    type.Field("useAlpha", &VoxelMods::useAlpha);
    type.Field("placeInZone", &VoxelMods::placeInZone);
    type.Field("generatePallete", &VoxelMods::generatePallete);
    type.Field("xTilesAmount", &VoxelMods::xTilesAmount);
    type.Field("yTilesAmount", &VoxelMods::yTilesAmount);
    type.Field("xTileSize", &VoxelMods::xTileSize);
    type.Field("yTileSize", &VoxelMods::yTileSize);
    type.Field("tilesetName", &VoxelMods::tilesetName);
    type.Field("tilesetCategory", &VoxelMods::tilesetCategory);
    type.Field("lerpSqueeze", &VoxelMods::lerpSqueeze);
    type.Field("getColorsOnlyIfVisible", &VoxelMods::getColorsOnlyIfVisible);
    type.Field("heightBuildType", &VoxelMods::heightBuildType);
    type.Field("minHeight", &VoxelMods::minHeight);
    type.Field("maxHeight", &VoxelMods::maxHeight);
    type.Field("volumeType", &VoxelMods::volumeType);
    type.Field("clearZoneBeforeBuilding", &VoxelMods::clearZoneBeforeBuilding);
    type.Field("drawBounds", &VoxelMods::drawBounds);
    type.Field("objectScanPrecision", &VoxelMods::objectScanPrecision);
    type.Field("blendMaterialColor", &VoxelMods::blendMaterialColor);
    type.Field("colorNormalPrioritizing", &VoxelMods::colorNormalPrioritizing);
    type.Field("brickValue", &VoxelMods::brickValue);
    type.Command("PrintTotalColors", &VoxelMods::PrintTotalColors);
    type.Command("SwapStatesInZone", &VoxelMods::SwapStatesInZone);
}

} // namespace holdvane
