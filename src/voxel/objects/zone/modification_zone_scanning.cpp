/*
 * Fills a volume with coloured voxels in two ways. The mesh scan walks the triangles of the
 * scanned objects, gathers colour samples per cell and writes one averaged palette colour for
 * each. The ray scan visits every cell of the zone, casts short rays from its centre and paints
 * the cells that are hit; for textures, a thin quad carrying the picture is set up first as the
 * target. The ray scan passes its current cell to the per-cell step through `posX`, `posY` and
 * `posZ`, and `colorAlphas` must be sized before those steps run.
 */
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/math_utils.h"
#include "voxel/editing/voxel_mods.h"
#include "voxel/objects/general/voxel_cell.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/zone/model_capturer.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// The factor is not clamped, so a value outside 0 to 1 runs past the end points; the triangle walk
// clamps its factors before calling.
engine::Vector3 Lerp(const engine::Vector3& a, const engine::Vector3& b, float t) {
    return a + (b - a) * t;
}

engine::Vector2 Lerp(const engine::Vector2& a, const engine::Vector2& b, float t) {
    return a + (b - a) * t;
}

engine::Vector3 NormalizedOrZero(const engine::Vector3& v) {
    const float length = Length(v);
    // Very short vectors become zero rather than being divided by a tiny length. The weight test
    // in the mesh scan then sees a dot product of 0 and keeps the sample.
    return length < 0.00001f ? engine::Vector3{} : v / length;
}

// Coordinates outside 0 to 1 stick to the border pixels instead of repeating. On a texture 64
// wide, 0.5 reads column 32, and 1 gives 64, which is held to 63. The texture must be at least one
// pixel in each direction, or the clamp range is invalid; callers check that.
engine::Color PixelAt(const engine::Texture2D& texture, const engine::Vector2& uv) {
    const int x = std::clamp(TruncateToCell(uv.x * static_cast<float>(texture.Width())), 0, texture.Width() - 1);
    const int y = std::clamp(TruncateToCell(uv.y * static_cast<float>(texture.Height())), 0, texture.Height() - 1);
    return texture.GetPixel(x, y);
}

std::shared_ptr<engine::Texture2D> MainTexture(const std::shared_ptr<engine::Material>& material) {
    // The cast gives null for a main texture that is not a `Texture2D`, so callers treat it like
    // having no texture.
    return material ? std::dynamic_pointer_cast<engine::Texture2D>(material->MainTexture()) : nullptr;
}

void SetMeshLayer(Volume* volume, std::string_view layerName) {
    if (!volume)
        return;
    const int layer = engine::Layers::Index(layerName);
    // A layer name that is not known gives a negative index, which is replaced by layer 0.
    ModelCapturer::SetLayerOnChildren(volume->GetTransform(), VolumeSetup::DEFAULT_CHUNK_NAME, layer >= 0 ? layer : 0);
}

} // namespace

int ModificationZoneManager::ColorAlphaIndex(const Int3& cell, const Int3& size) {
    // Cells are numbered with z running fastest, then y, then x. For a size of (2, 3, 4), cell (1,
    // 2, 3) gets 3 + 4 * (2 + 1 * 3) = 23, the last of 24 slots; with x reversed, size (-2, 3, 4)
    // and offset (-1, 2, 3) give the same slot.
    return std::abs(cell[2]) + std::abs(size[2]) * (std::abs(cell[1]) + std::abs(cell[0]) * std::abs(size[1]));
}

int ModificationZoneManager::TranslateColorToIndex(const engine::Color& color, const ColorPalette* palette) {
    return General::TranslateColorToIndex(color, palette);
}

void ModificationZoneManager::ScanObjectMeshes() {
    const engine::Ref<ModelCapturer> capturer = ModelCapturer::Instance;
    const VoxelMods* tool = capturer ? capturer->scanScript.Get() : nullptr;
    // Without a capturer, its scan tool and an object to scan, the call ends quietly and leaves
    // the volume as it was.
    if (!tool || !tool->tempGO)
        return;
    Volume* target = GetVolume();
    if (!target)
        return;
    // This object lives until the function returns, so it spans both the sampling and the writes
    // to the volume.
    const ChunkProcessingPause pause;
    // All meshes add to the same map, so where two of them touch one cell their colours are
    // averaged together.
    CellSamples samples;
    for (const engine::Ref<engine::MeshRenderer>& holder :
         tool->tempGO->GetComponentsInChildren<engine::MeshRenderer>())
        if (holder && holder->Object().ActiveInHierarchy())
            IterateOverMesh(*holder, tool->objectScanPrecision, samples, *tool);
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    // Cells are in the volume's own voxel space.
    for (const auto& [cell, list] : samples) {
        engine::Color sum(0, 0, 0, 0);
        // The samples' own alpha is dropped and the result is opaque. Dividing by the count cannot
        // fail, since a cell enters the map only together with a sample. Two samples with red 0.8
        // and 0.4, the second with weight 0, give 0.8 / 2 = 0.4.
        for (const ColorWithWeigth& sample : list)
            sum = sum + engine::Color(sample.color.r, sample.color.g, sample.color.b, 0) * sample.weigth;
        const float count = static_cast<float>(list.size());
        const engine::Color color(sum.r / count, sum.g / count, sum.b / count, 1);
        target->SetValueAndColor(cell[0], cell[1], cell[2], 1,
                                 static_cast<std::uint8_t>(TranslateColorToIndex(color, palette.get())));
    }
}

void ModificationZoneManager::IterateOverMesh(const engine::MeshRenderer& holder, float precision, CellSamples& colors,
                                              const VoxelMods& tool) {
    const std::shared_ptr<engine::Mesh>& mesh = holder.GetMesh();
    if (!mesh)
        return;
    Volume* target = GetVolume();
    const std::span<const engine::Vector3> vertices = mesh->Vertices();
    const std::span<const engine::Vector2> uvs = mesh->Uvs();
    const std::span<const std::shared_ptr<engine::Material>> materials = holder.SharedMaterials();
    const engine::Transform& space = holder.GetTransform();
    for (int submesh = 0; submesh < mesh->SubmeshCount(); ++submesh) {
        // A submesh beyond the material list is still scanned, as plain white without a texture.
        const std::shared_ptr<engine::Material> material =
            submesh < static_cast<int>(materials.size()) ? materials[std::size_t(submesh)] : nullptr;
        const engine::Color base = material ? material->GetColor() : engine::Color::white;
        const std::shared_ptr<engine::Texture2D> texture = MainTexture(material);
        const std::span<const std::uint32_t> triangles = mesh->Triangles(submesh);
        // The bound also skips an incomplete group of indices at the end of the list.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const std::uint32_t i1 = triangles[t], i2 = triangles[t + 1], i3 = triangles[t + 2];
            // A triangle that names a vertex outside the mesh is left out instead of being read
            // out of range.
            if (i1 >= vertices.size() || i2 >= vertices.size() || i3 >= vertices.size())
                continue;
            const engine::Vector3 &p1 = vertices[i1], &p2 = vertices[i2], &p3 = vertices[i3];
            for (auto [u, v] : Velmoran::MathUtils::IterateOverTriangle(p1, p2, p3, precision)) {
                // The pair is a nested blend: `u` goes from the first corner to the second, then
                // `v` from there to the third. With both at 0.5 the corners weigh 0.25, 0.25 and
                // 0.5. Clamping keeps the point on the triangle, and colour and position must use
                // the same nesting to match.
                u = std::clamp(u, 0.f, 1.f);
                v = std::clamp(v, 0.f, 1.f);
                engine::Color sample = base;
                // The texture replaces the material colour only when all three corners have
                // texture coordinates; otherwise the sample stays the plain material colour.
                if (texture && texture->Width() > 0 && texture->Height() > 0 && i1 < uvs.size() && i2 < uvs.size() &&
                    i3 < uvs.size())
                    sample = PixelAt(*texture, Lerp(Lerp(uvs[i1], uvs[i2], u), uvs[i3], v));
                if (tool.blendMaterialColor) {
                    // The factor is the sample's brightness from the usual red, green and blue
                    // weights. Bright texels take on the material colour and dark ones keep their
                    // own: pure white becomes exactly `base`, black is unchanged.
                    const float l = std::clamp(0.299f * sample.r + 0.587f * sample.g + 0.114f * sample.b, 0.f, 1.f);
                    sample = sample + (base - sample) * l;
                }
                const engine::Vector3 local = Lerp(Lerp(p1, p2, u), p3, v);
                engine::Vector3 world = space.TransformPoint(local);
                // From here on `world` holds a point in the volume's space, which the cell is cut
                // from. Without a volume it stays in world space.
                if (target)
                    world = target->GetTransform().InverseTransformPoint(world);
                const Int3 cell{TruncateToCell(world.x), TruncateToCell(world.y), TruncateToCell(world.z)};
                float weight = 1;
                // Compares the direction from the mesh origin to the sample with the direction
                // from `colorNormalVector` to the cell. A cosine below -0.25, an angle of more
                // than about 104 degrees, sets the weight to 0.
                if (tool.colorNormalPrioritizing) {
                    const engine::Vector3 d1 = NormalizedOrZero(local);
                    const engine::Vector3 d2 =
                        NormalizedOrZero(engine::Vector3(static_cast<float>(cell[0]), static_cast<float>(cell[1]),
                                                         static_cast<float>(cell[2])) -
                                         tool.colorNormalVector);
                    weight = Dot(d1, d2) >= -0.25f ? 1.f : 0.f;
                }
                colors[cell].push_back({sample, weight});
            }
        }
    }
}

void ModificationZoneManager::PrepareScanningQuad() {
    // The quad is built once and reused by later scans, while the material is made anew each time
    // to carry the current texture. An object put into `scanningQuad` from elsewhere needs a
    // `MeshRenderer`, because it is used below without a check.
    if (!scanningQuad) {
        engine::SceneObject& quad = engine::SceneObject::Create("Scanning Quad");
        quad.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Quad());
        auto& collider = quad.AddComponent<engine::MeshCollider>();
        collider.SetMesh(*engine::Mesh::Quad());
        collider.SetTrigger(true);
        scanningQuad = &quad;
    }
    tempMaterial = std::make_shared<engine::Material>("Standard");
    tempMaterial->SetMainTexture(scannedTexture);
    scanningQuad->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(tempMaterial);
}

void ModificationZoneManager::SetupScanningQuad() {
    // The scan reads single pixels later, so the texture has to be readable by then.
    if (scannedTexture)
        General::MakeTextureReadable(*scannedTexture);
    // This resets the zone to the full, unturned volume, so it must come before one axis is
    // thinned to a single voxel; the other way round the thinning would be lost.
    MatchZoneSizeToVolume();
    PrepareScanningQuad();
    engine::Vector3 scale = GetTransform().LocalScale();
    engine::Vector3 rotation, position, quadScale;
    switch (scanAxis) {
    case ScanAxis::yAxis: scale.y = 1; break;
    case ScanAxis::xAxis: scale.x = 1; break;
    case ScanAxis::zAxis: scale.z = 1; break;
    }
    GetTransform().SetLocalScale(scale);
    UpdateValuesFromTransform();
    // Taken after the update, so these are the final whole sizes; the absolute value guards
    // against a negative scale.
    const int sx = std::abs(zoneSize[0]), sy = std::abs(zoneSize[1]), sz = std::abs(zoneSize[2]);
    switch (scanAxis) {
    case ScanAxis::yAxis:
        rotation = {90, 0, 0};
        // For a zone of 16 x 1 x 32 the quad lies at (8, 0.25, 16), scaled to 16 by 32 and tipped
        // flat. The offset of 0.25 puts it inside the first layer of cells, between the layer's
        // border at 0 and the cell centres at 0.5.
        position = {static_cast<float>(sx / 2), 0.25f, static_cast<float>(sz / 2)};
        quadScale = {static_cast<float>(sx), static_cast<float>(sz), 1};
        break;
    case ScanAxis::xAxis:
        rotation = {0, 270, 0};
        position = {0.25f, static_cast<float>(sy / 2), static_cast<float>(sz / 2)};
        // Turned this way, the quad's width runs along z and its height along y, hence the order
        // of the sizes.
        quadScale = {static_cast<float>(sz), static_cast<float>(sy), 1};
        break;
    case ScanAxis::zAxis:
        rotation = {0, 180, 0};
        position = {static_cast<float>(sx / 2), static_cast<float>(sy / 2), 0.25f};
        quadScale = {static_cast<float>(sx), static_cast<float>(sy), 1};
        break;
    }
    engine::Transform& quad = scanningQuad->GetTransform();
    quad.SetLocalEulerAngles(rotation);
    quad.SetPosition(position);
    quad.SetLocalScale(quadScale);
    // A moved collider without a body is seen by casts only after a step; the scan casts at once.
    if (const engine::Ref<engine::MeshCollider> collider = scanningQuad->GetComponent<engine::MeshCollider>()) {
        collider->SetEnabled(false);
        collider->SetEnabled(true);
    }
}

void ModificationZoneManager::IterateWithRaycasting() {
    Volume* target = GetVolume();
    if (!target)
        return;
    const ChunkProcessingPause pause;
    // The volume's own chunks are moved out of the way of the rays, so that the scan hits the
    // object or quad and not voxels already there. The last line of the method puts them on
    // "Destructible", whichever layer they had before.
    SetMeshLayer(target, "Ignore Raycast");
    // One slot per zone cell, all reset to 0. The product is negative when an odd number of axes
    // is reversed, hence the absolute value.
    colorAlphas.assign(static_cast<std::size_t>(std::abs(zoneSizeRotated[0] * zoneSizeRotated[1] * zoneSizeRotated[2])),
                       0.f);
    // The half steps move from the cell's corner to its centre. `zoneStartRotated` is used so that
    // reversed axes begin at their first real cell. The point is in the volume's space and becomes
    // a world point only in the per-cell step.
    startPos = {zoneStartRotated[0] + 0.5f, zoneStartRotated[1] + 0.5f, zoneStartRotated[2] + 0.5f};
    const ZoneBox box{zoneStartRotated, zoneSizeRotated};
    box.ForEachOffset([&](int x, int y, int z) {
        // The per-cell step reads these members to find its alpha slot, so they must be set before
        // the call.
        posX = x, posY = y, posZ = z;
        // With probing off, the whole box is filled without casting a ray or touching a colour.
        if (probeColors)
            RaycastForColorsAndSetToVoxel(
                startPos + engine::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), false,
                useAlpha);
        else
            target->SetValue(zoneStartRotated[0] + x, zoneStartRotated[1] + y, zoneStartRotated[2] + z, 1);
    });
    SetMeshLayer(target, "Destructible");
}

void ModificationZoneManager::RaycastForColorsAndSetToVoxel(const engine::Vector3& position, bool heavyRaycasting,
                                                            bool alpha) {
    Volume* target = GetVolume();
    if (!target)
        return;
    // The last index is included, so this is 7 directions, or 19 for a heavy scan. Texture scans
    // along y or x need just one direction, while one along z keeps the full range.
    int first = 0, last = heavyRaycasting ? 18 : 6;
    if (scanType == ScanType::TextureScan || scanType == ScanType::TileSetScan) {
        if (scanAxis == ScanAxis::yAxis)
            first = last = 5;
        else if (scanAxis == ScanAxis::xAxis)
            first = last = 2;
    }
    engine::Transform& space = target->GetTransform();
    // Physics works in world space, so both origin and direction are converted from the volume's
    // space.
    const engine::Vector3 origin = space.TransformPoint(position);
    const std::shared_ptr<ColorPalette> palette = VolumeConfig::GetPalette();
    for (int index = first; index <= last; ++index) {
        // The range of 2.2 reaches beyond the starting cell, so one surface may be found from
        // several cells. When hits land in the same cell, the later one overwrites the earlier.
        const std::optional<engine::RaycastHit> hit =
            GetHitsWithRaycasts(origin, space.TransformDirection(GetDirectionByIndex(index)), 2.2f, "");
        if (!hit)
            continue;
        engine::Color color = ExtractColorFromRaycast(hit);
        // `DebugColor` stands for a hit whose colour could not be read, and such a voxel is
        // painted white. The small tolerance on the squared distance replaces an exact comparison
        // of floats.
        const engine::Color d = color - DebugColor;
        if (d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f)
            color = engine::Color::white;
        if (generatePallete)
            continue;
        // The voxel painted is the one that was hit, but the alpha slot is that of the zone cell
        // the ray started from.
        WriteScannedColor(*target, ScannedCell(space, *hit, scanType), color,
                          TranslateColorToIndex(color, palette.get()), alpha, colorAlphas,
                          static_cast<std::size_t>(ColorAlphaIndex({posX, posY, posZ}, zoneSizeRotated)));
    }
}

Int3 ModificationZoneManager::ScannedCell(const engine::Transform& space, const engine::RaycastHit& hit,
                                          ScanType scanType) {
    const engine::Vector3 point = space.InverseTransformPoint(hit.point);
    Int3 cell{TruncateToCell(point.x), TruncateToCell(point.y), TruncateToCell(point.z)};
    if (scanType == ScanType::ObjectScan) {
        const engine::Vector3 normal = space.InverseTransformDirection(hit.normal);
        const float n[3]{normal.x, normal.y, normal.z};
        // A face looking along +x at x = 5 closes the cell from 4 to 5, yet its hit point falls
        // into cell 5, so one is taken off. A face looking along -x at x = 4 already gives cell 4.
        // Only a normal component of exactly 1 counts, so slanted faces are not shifted.
        for (int axis = 0; axis < 3; ++axis)
            if (n[axis] == 1.f)
                --cell[axis];
    }
    return cell;
}

void ModificationZoneManager::WriteScannedColor(Volume& target, const Int3& cell, const engine::Color& color,
                                                int colorIndex, bool alpha, std::vector<float>& alphas,
                                                std::size_t alphaSlot) {
    // Only an alpha of exactly 0 empties the cell, and only when `alpha` is set; a faint colour
    // still fills it. The palette index is written in both cases.
    target.SetValue(cell[0], cell[1], cell[2], alpha && color.a == 0 ? 0 : 1);
    if (alphaSlot < alphas.size())
        alphas[alphaSlot] = color.a;
    target.SetColor(cell[0], cell[1], cell[2], static_cast<std::uint8_t>(colorIndex));
}

engine::Vector3 ModificationZoneManager::GetDirectionByIndex(int index) {
    // Index 6 is no fixed direction but the vector from the zone's position to the middle of the
    // volume. It is the same for every cell and is not normalised, and the halves are whole
    // numbers, so a size of 15 counts as 7.
    if (index == 6) {
        Volume* target = GetVolume();
        if (!target)
            return {};
        const VolumeConfig& config = target->Config();
        return target->GetTransform().Position() +
               engine::Vector3(static_cast<float>(config.xSize / 2), static_cast<float>(config.ySize / 2),
                               static_cast<float>(config.zSize / 2)) -
               GetTransform().Position();
    }
    // Index 6 is taken by the case above, so the later ones move down by one to use the shared
    // table without a gap: 7 reads entry 6 and 18 reads entry 17.
    if (index >= 7 && index <= 18)
        return General::GetLookAroundDirections(index - 1);
    return General::GetLookAroundDirections(index);
}

std::optional<engine::RaycastHit> ModificationZoneManager::GetHitsWithRaycasts(const engine::Vector3& a,
                                                                               const engine::Vector3& b, float distance,
                                                                               const std::string&) {
    // The default layer mask is what makes moving the chunks to "Ignore Raycast" take effect.
    return engine::Physics::Instance().Raycast(a, b, distance, engine::defaultQueryLayers);
}

engine::Color ModificationZoneManager::ExtractColorFromRaycast(const std::optional<engine::RaycastHit>& hit) {
    // Each way of failing in this method returns `DebugColor`, which the ray scan recognises and
    // replaces, so the two must stay in step.
    if (!hit || !hit->collider)
        return DebugColor;
    if (Length(hit->point - GetTransform().Position()) >= 2000.f)
        return DebugColor;
    const engine::Ref<engine::MeshRenderer> renderer = hit->collider->GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->GetMesh())
        return DebugColor;
    const engine::Mesh& targetMesh = *renderer->GetMesh();
    if (colorSource == ColorSource::Mesh) {
        const std::span<const engine::Color32> vertexColors = targetMesh.Colors();
        const std::vector<std::uint32_t> all = targetMesh.AllTriangles();
        // Three indices make a triangle, so triangle 7 starts at entry 21. Its first corner's
        // colour stands for the whole face, without blending, and a negative triangle index is
        // read as 0.
        const std::size_t corner = static_cast<std::size_t>(std::max(hit->triangleIndex, 0)) * 3;
        if (vertexColors.empty() || corner >= all.size() || all[corner] >= vertexColors.size())
            return DebugColor;
        return static_cast<engine::Color>(vertexColors[all[corner]]);
    }
    int hitSubMeshNumber = 0;
    int maxVal = 0;
    for (int submesh = 0; submesh < targetMesh.SubmeshCount(); ++submesh) {
        // The hit's triangle index counts through all submeshes, so triangles are added up until
        // the total passes it. With submeshes of 10 and 6 triangles, index 12 is not below 10 but
        // is below 16, which selects submesh 1. If no total passes it, submesh 0 is kept.
        maxVal += static_cast<int>(targetMesh.Triangles(submesh).size() / 3);
        if (maxVal > hit->triangleIndex) {
            hitSubMeshNumber = submesh;
            break;
        }
    }
    const std::span<const std::shared_ptr<engine::Material>> materials = renderer->SharedMaterials();
    const std::shared_ptr<engine::Texture2D> texture = hitSubMeshNumber < static_cast<int>(materials.size())
                                                           ? MainTexture(materials[std::size_t(hitSubMeshNumber)])
                                                           : nullptr;
    // The size test also protects `PixelAt`, which cannot work on an empty texture.
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0)
        return DebugColor;
    return PixelAt(*texture, hit->textureCoord);
}

} // namespace holdvane
