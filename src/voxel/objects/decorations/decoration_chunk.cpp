#include "voxel/objects/decorations/decoration_chunk.h"

#include "engine/math/scalar.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/objects/palette/open_simplex_noise.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

constexpr float epsilon = std::numeric_limits<float>::denorm_min();

/// The remainder with the sign of the dividend, which is what the sampling grid tests.
bool OnGrid(int value, int interval) {
    return interval == 0 || value % interval == 0;
}

const OpenSimplexNoise& FallbackNoise() {
    static const OpenSimplexNoise noise(VoxelDecorationController::noiseSeed);
    return noise;
}

} // namespace

DecorationDrawer::DecorationDrawer(const VoxelDecorationSettings& source) : settings(source) {
    renderMatrixArray.resize(static_cast<std::size_t>(std::max(settings.maxLimit, 0)));
    if (settings.shaderSettings.Affector) {
        positions.resize(renderMatrixArray.size());
        affectorsActive.assign(renderMatrixArray.size(), 0);
        affectorsInactive.assign(renderMatrixArray.size(), 0);
    }
}

void DecorationDrawer::Clear() {
    candidates.clear();
}

bool DecorationDrawer::Accepts(float noise, int roomX, int roomY, int roomZ) const {
    return noise >= settings.minThreshold && noise <= settings.maxThreshold && roomX >= settings.xSize &&
           roomY >= settings.ySize && roomZ >= settings.zSize;
}

bool DecorationDrawer::AddAndCheckBlocked(float noise, const engine::Vector3& position) {
    const float window = settings.maxThreshold - settings.minThreshold;
    const float key = window != 0 ? (noise - settings.minThreshold) / window : 0.f;
    const float offset = settings.minOffset + key * (settings.maxOffset - settings.minOffset);
    candidates[key] = {position + nInverted * offset, color};
    return settings.blockPosition;
}

void DecorationDrawer::RefreshMatrix() {
    int c = 0;
    std::map<float, int> drawnAt;
    for (const auto& [key, candidate] : candidates) {
        if (c >= static_cast<int>(renderMatrixArray.size()))
            break;
        const float t = std::clamp(key, 0.f, 1.f);
        const engine::Vector3 euler = settings.minRotation + (settings.maxRotation - settings.minRotation) * t;
        const engine::Vector3 scale = settings.minScale + (settings.maxScale - settings.minScale) * t;
        renderMatrixArray[static_cast<std::size_t>(c)] = engine::TranslationMatrix(candidate.position) *
                                                         engine::RotationMatrix(engine::FromEuler(euler)) *
                                                         engine::ScaleMatrix(scale);
        if (settings.shaderSettings.Affector) {
            // An instance keeps the value it had under the same key in the last refresh.
            if (const auto before = affectorsIndexMap.find(key); before != affectorsIndexMap.end())
                affectorsInactive[static_cast<std::size_t>(c)] =
                    affectorsActive[static_cast<std::size_t>(before->second)];
            positions[static_cast<std::size_t>(c)] = candidate.position;
            drawnAt[key] = c;
        }
        ++c;
    }
    if (settings.shaderSettings.Affector) {
        affectorsIndexMap = std::move(drawnAt);
        std::swap(affectorsActive, affectorsInactive);
    }
    instancesCount = c;
}

void DecorationDrawer::UpdateAffectors(std::span<const AffectorInRange> affectors) {
    const VoxelDecorationShaderSettings& shader = settings.shaderSettings;
    if (affectors.empty()) {
        if (shader.AffectorRegenSpeed > epsilon)
            RegenAffectors();
        return;
    }
    for (int i = 0; i < instancesCount; ++i) {
        float& value = affectorsActive[static_cast<std::size_t>(i)];
        bool near = false;
        for (const AffectorInRange& affector : affectors)
            if (engine::Distance(positions[static_cast<std::size_t>(i)], affector.position) <
                affector.range * shader.AffectorRangeModifier) {
                value = std::isnan(value) ? 1.f : std::min(value + shader.AffectorSpeed, 1.f);
                near = true;
            }
        if (!near && shader.AffectorRegenSpeed > epsilon)
            value = std::isnan(value) ? 0.f : std::max(value - shader.AffectorRegenSpeed, 0.f);
    }
}

void DecorationDrawer::RegenAffectors() {
    for (float& value : affectorsActive)
        if (value > epsilon)
            value = std::max(value - settings.shaderSettings.AffectorRegenSpeed, 0.f);
}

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

void DecorationChunk::Rebuild(const engine::Vector3& position, const engine::Quaternion& rotation) {
    for (DecorationDrawer& drawer : drawers)
        drawer.Clear();
    const std::vector<DecorationPlane>& source = planes.empty() && parentPlanes ? *parentPlanes : planes;
    const VoxelDecorationDensitySettings density = config ? config->densitySettings : VoxelDecorationDensitySettings{};
    const OpenSimplexNoise& noise = controller ? controller->noise : FallbackNoise();
    const auto palette = VoxelCollector::Colors();
    for (const DecorationPlane& plane : source) {
        const engine::Vector3 nInv = engine::Vector3(1) - plane.n;
        const engine::Color32 colour =
            palette && plane.color < palette->size() ? engine::Color32((*palette)[plane.color]) : engine::Color32();
        for (DecorationDrawer& drawer : drawers) {
            drawer.nInverted = nInv;
            drawer.color = colour;
        }
        const int ex = engine::RoundToInt(plane.d.x - nInv.x), ey = engine::RoundToInt(plane.d.y - nInv.y),
                  ez = engine::RoundToInt(plane.d.z - nInv.z);
        for (int o = 0; o <= ex; ++o)
            for (int i = 0; i <= ey; ++i)
                for (int k = 0; k <= ez; ++k) {
                    const int x = engine::RoundToInt(plane.p.x + o), y = engine::RoundToInt(plane.p.y + i),
                              z = engine::RoundToInt(plane.p.z + k);
                    if (!OnGrid(x, density.xInterval) || !OnGrid(y, density.yInterval) || !OnGrid(z, density.zInterval))
                        continue;
                    const engine::Vector3 world = position + rotation * engine::Vector3(x, y, z);
                    const auto score = static_cast<float>(noise.Evaluate(
                        density.xNoiseScale * world.x, density.yNoiseScale * world.y, density.zNoiseScale * world.z));
                    for (DecorationDrawer& drawer : drawers)
                        if (drawer.Accepts(score, ex - o, ey - i, ez - k) && drawer.AddAndCheckBlocked(score, world))
                            break;
                }
    }
    for (DecorationDrawer& drawer : drawers)
        drawer.RefreshMatrix();
}

void DecorationChunk::Update(std::span<const AffectorInRange> affectors) {
    for (DecorationDrawer& drawer : drawers)
        if (drawer.UsesAffector())
            drawer.UpdateAffectors(affectors);
}

} // namespace holdvane
