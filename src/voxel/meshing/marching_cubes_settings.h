#pragma once

#include "engine/math/vector.h"
#include "engine/resources/asset.h"

#include <memory>
#include <vector>

namespace holdvane {

/// The texture templates of greedy marching: per corner configuration, a texture coordinate for each template vertex
/// and the axis each template triangle is projected along (0, 1, 2, or -1 for the axis of the sweep that merges it).
/// Loaded once on the main thread before any chunk of that kind is meshed, then read by every worker.
class MarchingCubesSettings : public engine::Asset {
public:
    /// "MarchingCubesSettings/MarchingCubesSettings"
    static constexpr const char* resourcePath = "MarchingCubesSettings/MarchingCubesSettings";

    /// Loads the shipped settings, once; without the asset every template gets zero coordinates. Main thread.
    static void Load();
    /// The loaded settings, or zero coordinates before `Load`. Any thread.
    static std::shared_ptr<const MarchingCubesSettings> Current();

    const std::vector<engine::Vector2>& Uvs(int configuration) const;
    const std::vector<int>& UvDimensions(int configuration) const;

    /// Replaces every configuration whose coordinates do not match its template (one per vertex) with zero
    /// coordinates and sweep-axis projections.
    void CorrectUvs();

    std::vector<std::vector<engine::Vector2>> uvs;
    std::vector<std::vector<int>> uvDimensions;
    /// Per vertex; authored with the coordinates, not used for meshing.
    std::vector<std::vector<float>> ambient;

    static void Describe(engine::TypeBuilder<MarchingCubesSettings>& type);
};

} // namespace holdvane
