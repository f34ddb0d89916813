#include "voxel/meshing/marching_cubes_settings.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "voxel/meshing/marching_tables.h"

#include <atomic>

namespace holdvane {

namespace {

std::shared_ptr<const MarchingCubesSettings> MakeEmpty() {
    auto settings = std::make_shared<MarchingCubesSettings>();
    settings->CorrectUvs();
    return settings;
}

std::atomic<std::shared_ptr<const MarchingCubesSettings>> current;

/// Template vertices of a configuration: three per triangle of its row.
std::size_t TemplateLength(int configuration) {
    const auto& row = MarchingTables::triangleConnectionTable[configuration];
    std::size_t length = 0;
    while (length < 15 && row[length] >= 0)
        length += 3;
    return length;
}

} // namespace

void MarchingCubesSettings::Load() {
    if (current.load())
        return;
    auto loaded = engine::Resources::Load<MarchingCubesSettings>(resourcePath);
    if (!loaded) {
        engine::LogInfo("Marching cubes settings \"{}\" not found; greedy marching lays zero texture coordinates",
                        resourcePath);
        current.store(MakeEmpty());
        return;
    }
    auto copy = std::make_shared<MarchingCubesSettings>(*loaded);
    copy->CorrectUvs();
    current.store(std::move(copy));
}

std::shared_ptr<const MarchingCubesSettings> MarchingCubesSettings::Current() {
    if (auto settings = current.load())
        return settings;
    static const std::shared_ptr<const MarchingCubesSettings> empty = MakeEmpty();
    return empty;
}

const std::vector<engine::Vector2>& MarchingCubesSettings::Uvs(int configuration) const {
    return uvs[configuration];
}

const std::vector<int>& MarchingCubesSettings::UvDimensions(int configuration) const {
    return uvDimensions[configuration];
}

void MarchingCubesSettings::CorrectUvs() {
    uvs.resize(256);
    uvDimensions.resize(256);
    ambient.resize(256);
    for (int configuration = 0; configuration < 256; ++configuration) {
        const std::size_t length = TemplateLength(configuration);
        if (uvs[configuration].size() == length && uvDimensions[configuration].size() == length / 3)
            continue;
        uvs[configuration].assign(length, engine::Vector2(0));
        ambient[configuration].assign(length, 0.f);
        uvDimensions[configuration].assign(length / 3, -1);
    }
}

void MarchingCubesSettings::Describe(engine::TypeBuilder<MarchingCubesSettings>& type) {
    type.Base<engine::Asset>();
    type.Field("uvs", &MarchingCubesSettings::uvs);
    type.Field("uvDimensions", &MarchingCubesSettings::uvDimensions);
    type.Field("ambient", &MarchingCubesSettings::ambient);
}

} // namespace holdvane
