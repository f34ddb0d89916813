/*
 * Reads the adapter list from the game's resources and writes it, sorted, to a JSON file under the
 * data folder. Reading goes through the resource path and writing through the file path, so the
 * two constants have to name the same asset.
 */
#include "ads/mediation/level_play_adapter_version_info.h"

#include "engine/engine.h"
#include "engine/io/files.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"

#include <algorithm>

namespace Velmoran::Advertisements {

std::filesystem::path LevelPlayAdapterVersionInfo::FullFilePath() {
    return engine::Engine::Options().dataFolder / RelativeFilePath;
}

std::vector<LevelPlayAdapterVersionInfo> LevelPlayAdapterVersionInfo::AdapterList() {
    const auto asset = engine::Resources::Load<engine::TextAsset>(ResourceLoadPath);
    if (!asset || asset->contents.empty())
        return {};
    try {
        // A null result is not logged and falls through to the empty list, as a parse error does
        // after its log.
        if (const auto list = Json::DeserializeFromString<std::vector<LevelPlayAdapterVersionInfo>>(asset->contents))
            return *list;
    } catch (const std::exception& error) {
        Log::ErrorFormat("[LevelPlayAdapterVersionInfo] {0} cannot be read: {1}", ResourceLoadPath, error.what());
    }
    return {};
}

bool LevelPlayAdapterVersionInfo::SetAdapterList(std::vector<LevelPlayAdapterVersionInfo> list) {
    // Names compare by character code, so "Zeta" comes before "alpha"; equal names keep their
    // given order.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::filesystem::path file = FullFilePath();
    std::error_code error;
    // Taking the error code keeps this from throwing. The write's result then replaces it, so the
    // write alone decides success.
    std::filesystem::create_directories(file.parent_path(), error);
    error = engine::WriteFileAtomically(file, Json::SerializeToString(list, true));
    if (error) {
        Log::ErrorFormat("[LevelPlayAdapterVersionInfo] {0} cannot be written: {1}", file.string(), error.message());
        return false;
    }
    return true;
}

void LevelPlayAdapterVersionInfo::Describe(engine::TypeBuilder<LevelPlayAdapterVersionInfo>& type) {
    type.Field("name", &LevelPlayAdapterVersionInfo::name);
    type.Field("version", &LevelPlayAdapterVersionInfo::version);
}

} // namespace Velmoran::Advertisements
