#include "app/persistence/resources_data_manager.h"
#include "bake/bake_step.h"
#include "engine/reflect/type_of.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/json_value.h"
#include "framework/serialization/binary_serializer.h"
#include "match/game_config.h"
#include "match/level_data.h"
#include "match/level_data_manager.h"

#include <fmt/format.h>

#include <filesystem>

namespace bake {

namespace {

/// Every placed element must name a template that exists, so that a typo fails the bake and not the match. The
/// vehicle placement is made from the vehicle and difficulty of the match, so it names none of its own.
void CheckTemplates(BakeJob& job, const holdvane::LevelElementsMap& elements) {
    for (const auto& [path, placed] : elements) {
        if (path.ends_with(holdvane::LevelDataManager::VehiclePlacementID))
            continue;
        const std::string source =
            fmt::format("templates/{}{}.json", holdvane::LevelDataManager::TemplatesFolder, path);
        if (!std::filesystem::exists(job.SourceRoot() / source))
            throw engine::ContentError(fmt::format("Elements: no template {}", source));
        job.Read(source);
        for (std::size_t index = 0; index < placed.size(); ++index)
            if (!placed[index])
                throw engine::ContentError(fmt::format("Elements.{}[{}]: null", path, index));
    }
}

template <class Root>
engine::Bytes Compile(BakeJob& job, const engine::JsonValue& json) {
    Root root;
    engine::ContentReader(job.Source().string()).Read(json, root);
    if constexpr (!std::is_same_v<Root, holdvane::GameConfig>)
        CheckTemplates(job, root.Elements);
    return Velmoran::BinarySerializer::Serialize(root);
}

} // namespace

/// Text levels, sceneries and the game configuration under content/levels/ become the binary data files that the
/// match reads: levels/Levels/Single_DeathMatch/level10.json is "Levels/Single_DeathMatch/level10".
BakeStep MatchStep() {
    return {"levels", ".json",
            [](BakeJob& job) {
                const engine::JsonValue json = engine::JsonValue::Parse(job.ReadSource());
                const std::string& path = job.ResourcePath();
                const std::string folder = path.substr(0, path.find('/'));
                engine::Bytes bytes;
                if (folder == "Levels")
                    bytes = Compile<holdvane::LevelData>(job, json);
                else if (folder == "Sceneries")
                    bytes = Compile<holdvane::SceneryData>(job, json);
                else if (folder == "GameConfig")
                    bytes = Compile<holdvane::GameConfig>(job, json);
                else
                    throw engine::ContentError("levels/ holds only Levels/, Sceneries/ and GameConfig/");
                job.Write(fmt::format("{}{}", path, holdvane::BinaryDataObject::DataExtension),
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            },
            1};
}

} // namespace bake
