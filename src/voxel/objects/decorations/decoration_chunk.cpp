/*
 * Scatters instanced meshes over the planes of a voxel chunk and draws them. Init makes one drawer
 * per configured kind, and Rebuild scores the grid points of the planes with noise, offers each to
 * the drawers in config order and has them turn their candidates into per-slot arrays. Update then
 * moves the affector values of those slots, and Draw uploads the arrays marked dirty before the
 * instanced call. One slot index means the same instance in every array, so whatever reorders the
 * slots has to reorder them all.
 */
#include "voxel/objects/decorations/decoration_chunk.h"

#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/open_simplex_noise.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace holdvane {

namespace {

// The smallest positive float, so a test against it asks in effect whether a value is above zero.
constexpr float epsilon = std::numeric_limits<float>::denorm_min();

/// The remainder with the sign of the dividend, which is what the sampling grid tests.
bool OnGrid(int value, int interval) {
    // An interval of 0 accepts every coordinate, and testing it first also keeps the remainder
    // from dividing by zero. With interval 3, the values -3, 0 and 3 pass.
    return interval == 0 || value % interval == 0;
}

// Serves chunks without a controller. The generator is built once, on the first call, and shared
// afterwards.
const OpenSimplexNoise& FallbackNoise() {
    static const OpenSimplexNoise noise(VoxelDecorationController::noiseSeed);
    return noise;
}

const engine::Vector4 emptyColor{0, 0, 0, 0};

/// The face colour as the shader's vector.
engine::Vector4 ToVector(const engine::Color32& color) {
    return engine::Vector4(color.r, color.g, color.b, color.a) / 255.f;
}

} // namespace

std::function<float(float)> VoxelDecorationShaderSettings::GetNoiseRemap() const {
    static const std::function<float(float)> identity = [](float x) { return x; };
    if (!RemapNoise)
        return identity;
    // The bounds are captured by value, so the function does not depend on this object's lifetime.
    // With bounds 0.2 and 0.8, an input of 0.5 gives 0.5 and an input of 0 gives 0.2.
    return [low = minRemapNoise, high = maxRemapNoise](float x) { return low + (high - low) * x; };
}

// Sizes the slot arrays once from the limit, with a negative limit counting as 0. Arrays for
// features that are switched off stay empty, and the other methods use that emptiness as the test
// for the feature.
DecorationDrawer::DecorationDrawer(const VoxelDecorationSettings& source)
    : settings(source), matProps(std::make_shared<engine::MaterialPropertyBlock>()) {
    const auto count = static_cast<std::size_t>(std::max(settings.maxLimit, 0));
    const VoxelDecorationShaderSettings& shader = settings.shaderSettings;
    layer = engine::Layers::Index("Default");
    renderMatrixArray.resize(count);
    if (shader.VoxelColor)
        colors.assign(count, emptyColor);
    if (shader.Noise) {
        noises.assign(count, 0);
        noiseRemap = shader.GetNoiseRemap();
    }
    if (shader.Affector) {
        positions.resize(count);
        affectorsActive.assign(count, 0);
        affectorsInactive.assign(count, 0);
        if (shader.AffectorColor) {
            affectorsColorActive.assign(count, emptyColor);
            affectorsColorInactive.assign(count, emptyColor);
        }
    }
}

// Drops only the candidates. The slot arrays and the key map must survive until RefreshMatrix,
// which carries affector values over from them.
void DecorationDrawer::Clear() {
    candidates.clear();
}

// Both noise thresholds are inclusive. The room arguments are the steps left to the far edge of
// the plane, so a kind of size 2 is refused where only 1 step remains.
bool DecorationDrawer::Accepts(float noise, int roomX, int roomY, int roomZ) const {
    return noise >= settings.minThreshold && noise <= settings.maxThreshold && roomX >= settings.xSize &&
           roomY >= settings.ySize && roomZ >= settings.zSize;
}

bool DecorationDrawer::AddAndCheckBlocked(float noise, const engine::Vector3& position) {
    const float window = settings.maxThreshold - settings.minThreshold;
    // The key is the noise's place within the threshold window: thresholds 0.2 and 0.6 with noise
    // 0.3 give 0.25. A window of zero width would divide by zero, so all its points get key 0.
    const float key = window != 0 ? (noise - settings.minThreshold) / window : 0.f;
    const float offset = settings.minOffset + key * (settings.maxOffset - settings.minOffset);
    // Candidates with the same key replace one another, so the last point offered wins. For a
    // plane facing (0, 1, 0) the offset shifts x and z but not y.
    candidates[key] = {position + nInverted * offset, color};
    // True tells the caller to offer this point to no later drawer.
    return settings.blockPosition;
}

// Gives each candidate a slot and fills every array for it, stopping at the capacity set by the
// limit. The affector values are read through the previous refresh's key map, so that map may be
// replaced only after the loop.
void DecorationDrawer::RefreshMatrix() {
    int c = 0;
    std::map<float, int> drawnAt;
    for (const auto& [key, candidate] : candidates) {
        if (c >= static_cast<int>(renderMatrixArray.size()))
            break;
        // The clamped key blends rotation and scale between their bounds: 0.25 between scales 1
        // and 3 gives 1.5. The noise value below uses the key unclamped.
        const float t = std::clamp(key, 0.f, 1.f);
        const engine::Vector3 euler = settings.minRotation + (settings.maxRotation - settings.minRotation) * t;
        const engine::Vector3 scale = settings.minScale + (settings.maxScale - settings.minScale) * t;
        const auto slot = static_cast<std::size_t>(c);
        renderMatrixArray[slot] = engine::TranslationMatrix(candidate.position) *
                                  engine::RotationMatrix(engine::FromEuler(euler)) * engine::ScaleMatrix(scale);
        if (!colors.empty())
            colors[slot] = ToVector(candidate.color);
        if (!noises.empty())
            noises[slot] = noiseRemap(key);
        if (settings.shaderSettings.Affector) {
            // An instance keeps the value it had under the same key in the last refresh.
            if (const auto before = affectorsIndexMap.find(key); before != affectorsIndexMap.end()) {
                const auto from = static_cast<std::size_t>(before->second);
                // Reads the old slot from the active array and writes the new slot in the inactive
                // one. Working within a single array could overwrite a value that a later
                // candidate still needs, as slots shift when keys appear or vanish.
                affectorsInactive[slot] = affectorsActive[from];
                if (!affectorsColorActive.empty())
                    affectorsColorInactive[slot] = affectorsColorActive[from];
            }
            positions[slot] = candidate.position;
            drawnAt[key] = c;
        }
        ++c;
    }
    noisesDirty = !noises.empty();
    colorsDirty = !colors.empty();
    if (settings.shaderSettings.Affector) {
        affectorsIndexMap = std::move(drawnAt);
        // Makes the freshly filled arrays current without copying. The colour arrays must swap
        // along with the values, or tint and strength would belong to different instances.
        std::swap(affectorsActive, affectorsInactive);
        std::swap(affectorsColorActive, affectorsColorInactive);
        affectorsDirty = true;
    }
    instancesCount = c;
}

// Runs one step per call, with no time factor, so the speeds are amounts per call. An instance in
// range of an affector rises towards 1, and the others fall towards 0.
void DecorationDrawer::UpdateAffectors(std::span<const AffectorInRange> affectors) {
    const VoxelDecorationShaderSettings& shader = settings.shaderSettings;
    if (affectors.empty()) {
        // With no affectors there are no distances to test, so the cheaper fading pass is enough.
        if (shader.AffectorRegenSpeed > epsilon)
            RegenAffectors();
        return;
    }
    const bool tint = !affectorsColorActive.empty();
    for (int i = 0; i < instancesCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        float& value = affectorsActive[slot];
        bool near = false;
        for (const AffectorInRange& affector : affectors)
            if (engine::Distance(positions[slot], affector.position) < affector.range * shader.AffectorRangeModifier) {
                // Each affector in range adds its own step: two of them at speed 0.1 take 0.5 to
                // 0.7 in one call. NaN needs its own case because std::min would hand it back and
                // the slot would never recover.
                value = std::isnan(value) ? 1.f : std::min(value + shader.AffectorSpeed, 1.f);
                if (tint)
                    affectorsColorActive[slot] += (affector.color - affectorsColorActive[slot]) * 0.1f;
                near = true;
            }
        if (!near && shader.AffectorRegenSpeed > epsilon) {
            value = std::isnan(value) ? 0.f : std::max(value - shader.AffectorRegenSpeed, 0.f);
            if (tint)
                affectorsColorActive[slot] += (emptyColor - affectorsColorActive[slot]) * 0.1f;
        }
    }
    affectorsDirty = true;
}

// Fades every slot, including those past the drawn count.
void DecorationDrawer::RegenAffectors() {
    for (std::size_t i = 0; i < affectorsActive.size(); ++i) {
        float& value = affectorsActive[i];
        // Slots already at zero are skipped, so once all have settled nothing is marked dirty and
        // Draw uploads nothing more for them. Their tint stops changing at the same moment.
        if (value <= epsilon)
            continue;
        value = std::max(value - settings.shaderSettings.AffectorRegenSpeed, 0.f);
        if (!affectorsColorActive.empty())
            affectorsColorActive[i] += (emptyColor - affectorsColorActive[i]) * 0.1f;
        affectorsDirty = true;
    }
}

// The curve's result is a share of the instances, rounded down: 0.5 of 41 draws 20. A share that
// is not finite gives 0, since converting it to int would be undefined, and a curve above 1 is
// held to the instance count.
int DecorationDrawer::DrawCount(float visibility) const {
    const float share = settings.visibilityMod.Evaluate(visibility) * static_cast<float>(instancesCount);
    return std::isfinite(share) ? std::clamp(static_cast<int>(share), 0, instancesCount) : 0;
}

void DecorationDrawer::Draw(float visibility) {
    const int count = DrawCount(visibility);
    // Leaves before the uploads, so the dirty flags stay set and the changes go out with the next
    // call that draws.
    if (count < 1)
        return;
    if (colorsDirty) {
        matProps->SetVectorArray("_Color", colors);
        colorsDirty = false;
    }
    if (noisesDirty) {
        matProps->SetFloatArray("_Noise", noises);
        noisesDirty = false;
    }
    if (affectorsDirty) {
        matProps->SetFloatArray("_Affector", affectorsActive);
        if (!affectorsColorActive.empty())
            matProps->SetVectorArray("_AffectorColor", affectorsColorActive);
        affectorsDirty = false;
    }
    // Passes only the first matrices, so falling visibility removes instances from the end of the
    // slot order while the rest keep their slots and properties.
    engine::Graphics::DrawMeshInstanced(settings.mesh, settings.material,
                                        std::span<const engine::Matrix4>(renderMatrixArray.data(), count),
                                        {.layer = layer,
                                         .camera = MultiplayerInitVoxel::GameplayCamera,
                                         .properties = matProps.get(),
                                         .shadowCasting = engine::ShadowCasting::Off,
                                         .receiveShadows = true});
}

// Starts from nothing each time, so calling it again discards the drawers with their instances and
// affector values. Without a config the chunk has no drawers, and the other methods loop over
// nothing.
void DecorationChunk::Init() {
    drawers.clear();
    affectorMaxRangeMod = 0;
    if (!config)
        return;
    for (const VoxelDecorationSettings& kind : config->decorations) {
        drawers.emplace_back(kind);
        if (kind.shaderSettings.Affector)
            affectorMaxRangeMod = std::max(affectorMaxRangeMod, kind.shaderSettings.AffectorRangeModifier);
    }
}

// Collects candidates from all planes before any slot is assigned, so a kind's limit covers the
// whole chunk and not each plane. The result depends on the given position and rotation, as the
// noise is sampled in world space.
void DecorationChunk::Rebuild(const engine::Vector3& position, const engine::Quaternion& rotation) {
    for (DecorationDrawer& drawer : drawers)
        drawer.Clear();
    // The parent's planes are used only when the chunk has none of its own.
    const std::vector<DecorationPlane>& source = planes.empty() && parentPlanes ? *parentPlanes : planes;
    const VoxelDecorationDensitySettings density = config ? config->densitySettings : VoxelDecorationDensitySettings{};
    const OpenSimplexNoise& noise = controller ? controller->noise : FallbackNoise();
    const auto palette = VoxelCollector::Colors();
    for (const DecorationPlane& plane : source) {
        const engine::Vector3 nInv = engine::Vector3(1) - plane.n;
        const engine::Color32 colour =
            palette && plane.color < palette->size() ? engine::Color32((*palette)[plane.color]) : engine::Color32();
        // Set for each plane before its points are visited, because AddAndCheckBlocked reads both
        // to place and colour a candidate.
        for (DecorationDrawer& drawer : drawers) {
            drawer.nInverted = nInv;
            drawer.color = colour;
        }
        // These are the last steps, included in the loops below. A plane with n (0, 1, 0) and d
        // (4, 0, 3) gives 3, 0 and 2, which makes 4 by 1 by 3 points.
        const int ex = engine::RoundToInt(plane.d.x - nInv.x), ey = engine::RoundToInt(plane.d.y - nInv.y),
                  ez = engine::RoundToInt(plane.d.z - nInv.z);
        for (int o = 0; o <= ex; ++o)
            for (int i = 0; i <= ey; ++i)
                for (int k = 0; k <= ez; ++k) {
                    const int x = engine::RoundToInt(plane.p.x + o), y = engine::RoundToInt(plane.p.y + i),
                              z = engine::RoundToInt(plane.p.z + k);
                    // The grid is tested in the chunk's own coordinates, so moving or turning the
                    // chunk does not change which points are considered.
                    if (!OnGrid(x, density.xInterval) || !OnGrid(y, density.yInterval) || !OnGrid(z, density.zInterval))
                        continue;
                    const engine::Vector3 world = position + rotation * engine::Vector3(x, y, z);
                    const auto score = static_cast<float>(noise.Evaluate(
                        density.xNoiseScale * world.x, density.yNoiseScale * world.y, density.zNoiseScale * world.z));
                    // Earlier drawers have priority: one that accepts the point and blocks it ends
                    // the search, while one that does not block lets later kinds share it.
                    for (DecorationDrawer& drawer : drawers)
                        if (drawer.Accepts(score, ex - o, ey - i, ez - k) && drawer.AddAndCheckBlocked(score, world))
                            break;
                }
    }
    for (DecorationDrawer& drawer : drawers)
        drawer.RefreshMatrix();
}

void DecorationChunk::Draw() {
    // A chunk component that is not set counts as invisible.
    _visibility = chunk ? chunk->Visibility() : 0.f;
    if (_visibility <= epsilon)
        return;
    // The try surrounds the whole loop, so an exception in one drawer is logged and skips the
    // drawers after it for this call.
    try {
        for (DecorationDrawer& drawer : drawers)
            drawer.Draw(_visibility);
    } catch (const std::exception& error) {
        engine::LogError("Decoration Draw failed: {}", error.what());
    }
}

// Drawers that do not use affectors are passed over, as their affector arrays were never
// allocated.
void DecorationChunk::Update(std::span<const AffectorInRange> affectors) {
    for (DecorationDrawer& drawer : drawers)
        if (drawer.UsesAffector())
            drawer.UpdateAffectors(affectors);
}

// Each Describe pairs a field's name with its member pointer, so a renamed field has to be changed
// in both places.
void VoxelDecorationShaderSettings::Describe(engine::TypeBuilder<VoxelDecorationShaderSettings>& type) {
    type.Field("VoxelColor", &VoxelDecorationShaderSettings::VoxelColor);
    type.Field("Noise", &VoxelDecorationShaderSettings::Noise);
    type.Field("RemapNoise", &VoxelDecorationShaderSettings::RemapNoise);
    type.Field("minRemapNoise", &VoxelDecorationShaderSettings::minRemapNoise);
    type.Field("maxRemapNoise", &VoxelDecorationShaderSettings::maxRemapNoise);
    type.Field("Affector", &VoxelDecorationShaderSettings::Affector);
    type.Field("AffectorColor", &VoxelDecorationShaderSettings::AffectorColor);
    type.Field("AffectorRangeModifier", &VoxelDecorationShaderSettings::AffectorRangeModifier);
    type.Field("AffectorSpeed", &VoxelDecorationShaderSettings::AffectorSpeed);
    type.Field("AffectorRegenSpeed", &VoxelDecorationShaderSettings::AffectorRegenSpeed);
}

void VoxelDecorationSettings::Describe(engine::TypeBuilder<VoxelDecorationSettings>& type) {
    type.Field("mesh", &VoxelDecorationSettings::mesh);
    type.Field("material", &VoxelDecorationSettings::material);
    type.Field("xSize", &VoxelDecorationSettings::xSize);
    type.Field("ySize", &VoxelDecorationSettings::ySize);
    type.Field("zSize", &VoxelDecorationSettings::zSize);
    type.Field("blockPosition", &VoxelDecorationSettings::blockPosition);
    type.Field("maxLimit", &VoxelDecorationSettings::maxLimit);
    type.Field("minThreshold", &VoxelDecorationSettings::minThreshold);
    type.Field("maxThreshold", &VoxelDecorationSettings::maxThreshold);
    type.Field("minOffset", &VoxelDecorationSettings::minOffset);
    type.Field("maxOffset", &VoxelDecorationSettings::maxOffset);
    type.Field("minScale", &VoxelDecorationSettings::minScale);
    type.Field("maxScale", &VoxelDecorationSettings::maxScale);
    type.Field("minRotation", &VoxelDecorationSettings::minRotation);
    type.Field("maxRotation", &VoxelDecorationSettings::maxRotation);
    type.Field("visibilityMod", &VoxelDecorationSettings::visibilityMod);
    type.Field("shaderSettings", &VoxelDecorationSettings::shaderSettings);
    type.Field("id", &VoxelDecorationSettings::id);
}

void VoxelDecorationDensitySettings::Describe(engine::TypeBuilder<VoxelDecorationDensitySettings>& type) {
    type.Field("xInterval", &VoxelDecorationDensitySettings::xInterval);
    type.Field("yInterval", &VoxelDecorationDensitySettings::yInterval);
    type.Field("zInterval", &VoxelDecorationDensitySettings::zInterval);
    type.Field("xNoiseScale", &VoxelDecorationDensitySettings::xNoiseScale);
    type.Field("yNoiseScale", &VoxelDecorationDensitySettings::yNoiseScale);
    type.Field("zNoiseScale", &VoxelDecorationDensitySettings::zNoiseScale);
}

// Only the config names the asset base; the density settings and the decoration kinds are
// described as its fields.
void VoxelDecorationConfig::Describe(engine::TypeBuilder<VoxelDecorationConfig>& type) {
    type.Base<engine::Asset>();
    type.Field("densitySettings", &VoxelDecorationConfig::densitySettings);
    type.Field("decorations", &VoxelDecorationConfig::decorations);
}

} // namespace holdvane
