/*
 * Keeps one process-wide set of texture templates behind an atomic pointer. Load publishes a
 * completed copy of the asset, or zero tables when there is none, and Current hands out what is
 * published, or zero tables of its own before that. Both ways pass through MakeComplete, which
 * sizes the tables by the triangle rows of MarchingTables. Published tables are const, so workers
 * read them without a lock.
 */
#include "voxel/meshing/marching_cubes_settings.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "voxel/meshing/marching_tables.h"

#include <atomic>

namespace holdvane {

namespace {

/// Zero coordinates and sweep-axis projections of the right lengths: a valid start for every configuration.
void MakeComplete(MarchingCubesSettings& settings) {
    // A coordinate table of any size but 256 is discarded whole, with its axes and ambient values.
    // This also covers the empty table, which CorrectUvs would leave as it is.
    if (settings.uvs.size() != 256) {
        settings.CreateUVsArray();
        settings.AddUVDimentions();
    }
    settings.CorrectUvs();
}

std::shared_ptr<const MarchingCubesSettings> MakeEmpty() {
    auto settings = std::make_shared<MarchingCubesSettings>();
    MakeComplete(*settings);
    return settings;
}

std::atomic<std::shared_ptr<const MarchingCubesSettings>> current;

/// Template vertices of a configuration: three per triangle of its row.
std::size_t TemplateLength(int configuration) {
    const auto& row = MarchingTables::triangleConnectionTable[configuration];
    std::size_t length = 0;
    // Looking at the first entry of each three is enough, since rows hold whole triangles. A row
    // of two triangles has six edges and then -1, so the length goes 0, 3, 6 and stops.
    while (length < 15 && row[length] >= 0)
        length += 3;
    return length;
}

} // namespace

void MarchingCubesSettings::Load() {
    // Zero tables count as loaded too, so a missing asset is looked for and logged once.
    if (current.load())
        return;
    auto loaded = engine::Resources::Load<MarchingCubesSettings>(resourcePath);
    if (!loaded) {
        engine::LogInfo("Marching cubes settings \"{}\" not found; greedy marching lays zero texture coordinates",
                        resourcePath);
        current.store(MakeEmpty());
        return;
    }
    // Completed on a copy before it is published, so no reader of Current meets tables that are
    // still changing.
    auto copy = std::make_shared<MarchingCubesSettings>(*loaded);
    MakeComplete(*copy);
    current.store(std::move(copy));
}

std::shared_ptr<const MarchingCubesSettings> MarchingCubesSettings::Current() {
    if (auto settings = current.load())
        return settings;
    // Not stored in current, so a later Load still takes effect.
    static const std::shared_ptr<const MarchingCubesSettings> empty = MakeEmpty();
    return empty;
}

const std::vector<engine::Vector2>& MarchingCubesSettings::Uvs(int configuration) const {
    // The index is unchecked: configuration must be 0 to 255.
    return uvs[configuration];
}

const std::vector<int>& MarchingCubesSettings::UvDimensions(int configuration) const {
    return uvDimensions[configuration];
}

void MarchingCubesSettings::CreateUVsArray() {
    uvs.assign(256, {});
    ambient.assign(256, {});
    for (int configuration = 0; configuration < 256; ++configuration) {
        const std::size_t length = TemplateLength(configuration);
        uvs[configuration].assign(length, engine::Vector2(0));
        ambient[configuration].assign(length, 0.f);
    }
}

void MarchingCubesSettings::CorrectUvs() {
    if (uvs.empty())
        return;
    // Tables cut short in the asset are padded, so that every configuration has its lists.
    uvs.resize(256);
    uvDimensions.resize(256);
    ambient.resize(256);
    for (int configuration = 0; configuration < 256; ++configuration) {
        const std::size_t length = TemplateLength(configuration);
        if (uvs[configuration].size() == length)
            continue;
        uvs[configuration].assign(length, engine::Vector2(0));
        ambient[configuration].assign(length, 0.f);
        // A template of six vertices gets two axes.
        uvDimensions[configuration].assign(length / 3, -1);
    }
}

void MarchingCubesSettings::AddUVDimentions() {
    uvDimensions.assign(256, {});
    for (std::size_t configuration = 0; configuration < uvs.size() && configuration < 256; ++configuration)
        uvDimensions[configuration].assign(uvs[configuration].size() / 3, -1);
}

void MarchingCubesSettings::Describe(engine::TypeBuilder<MarchingCubesSettings>& type) {
    type.Base<engine::Asset>();
    type.Field("uvs", &MarchingCubesSettings::uvs);
    type.Field("uvDimensions", &MarchingCubesSettings::uvDimensions);
    type.Field("ambient", &MarchingCubesSettings::ambient);
}

} // namespace holdvane
