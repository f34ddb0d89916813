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
    /// Where the settings are authored, and the resource path that this gives once the part up to the resources
    /// folder and the extension are cut: "MarchingCubesSettings/MarchingCubesSettings".
    static constexpr const char* defaultPath = "Assets/VoxelEngine/Resources/MarchingCubesSettings/";
    static constexpr const char* defaultName = "MarchingCubesSettings";
    static constexpr const char* resourcePath = "MarchingCubesSettings/MarchingCubesSettings";

    /// Loads the shipped settings, once; without the asset every template gets zero coordinates. Main thread.
    static void Load();
    /// The loaded settings, or zero coordinates before `Load`. Any thread.
    static std::shared_ptr<const MarchingCubesSettings> Current();

    const std::vector<engine::Vector2>& Uvs(int configuration) const;
    const std::vector<int>& UvDimensions(int configuration) const;

    // Authoring operations on the tables.
    /// New coordinates and ambient values, all zero, one per template vertex of each configuration; the projection
    /// axes stay as they were.
    void CreateUVsArray();
    /// Keeps each configuration whose coordinates match its template (one per vertex) and replaces the others with
    /// zero coordinates, zero ambient values and one sweep-axis projection (-1) per template triangle. Nothing
    /// happens while there are no coordinates at all.
    void CorrectUvs();
    /// New projection axes: one -1 (the axis of the sweep) per three coordinates of each configuration.
    void AddUVDimentions();

    std::vector<std::vector<engine::Vector2>> uvs;
    std::vector<std::vector<int>> uvDimensions;
    /// Per vertex; authored with the coordinates, not used for meshing.
    std::vector<std::vector<float>> ambient;

    static void Describe(engine::TypeBuilder<MarchingCubesSettings>& type);
};

} // namespace holdvane
