/*
 * Puts together the list of steps that the baker runs, and defines the plain ones: scenes, and
 * files copied with at most their JSON rewritten. The other steps are only declared here and
 * called by AllSteps. A new step needs both a declaration and a place in that list, or it does not
 * run.
 */
#include "bake/bake_step.h"
#include "engine/resources/json_value.h"

#include <fmt/format.h>

namespace bake {

namespace {

/// Parsing also refuses a broken file here, with its line and column, before anything tries to load it.
std::string Compact(std::string_view json) {
    // A parse error is thrown before the callers reach job.Write, so they write nothing for a
    // broken file.
    return engine::JsonValue::Parse(json).ToText();
}

BakeStep SceneStep() {
    return {"scenes", ".json", [](BakeJob& job) {
                job.Write(fmt::format("Scenes/{}.scene", job.ResourcePath()), Compact(job.ReadSource()));
            }};
}

} // namespace

// The extension is appended as it is, so it must bring its dot. The folder does not become part of
// the output name: data/a/b.txt is written as "a/b.txt".
BakeStep CopyStep(std::string folder, std::string suffix, std::string extension) {
    // Worked out here because `suffix` is moved from in the next statement.
    const bool json = suffix.ends_with(".json");
    return {std::move(folder), std::move(suffix), [json, extension = std::move(extension)](BakeJob& job) {
                const std::string contents = job.ReadSource();
                job.Write(job.ResourcePath() + extension, json ? Compact(contents) : contents);
            }};
}

// A folder that bakes content of its own adds its step here, defined in tools/bake/FOLDER_step.cpp.

BakeStep AudioStep();
BakeStep DividedCarsStep();
BakeStep GhostCarsStep();
BakeStep ConfigStep();
BakeStep ShaderStep();
BakeStep ShaderIncludeStep();
BakeStep SpriteAtlasStep();
BakeStep SpriteSourceStep();
BakeStep TextureStep();
BakeStep VoxelModelStep();
BakeStep VoxFileModelStep();
BakeStep VolumeCacheStep();
BakeStep MatchStep();
BakeStep TemplateStep();

std::vector<BakeStep> AllSteps() {
    return {
        TemplateStep(),
        SceneStep(),
        DividedCarsStep(),
        GhostCarsStep(),
        CopyStep("assets", ".json", ".asset"),
        CopyStep("data", ".json", ".json"),
        CopyStep("data", ".txt", ".txt"),
        CopyStep("data", ".xml", ".xml"),
        CopyStep("data", ".csv", ".csv"),
        CopyStep("data", ".bytes", ".bytes"),
        AudioStep(),
        ConfigStep(),
        ShaderStep(),
        ShaderIncludeStep(),
        SpriteAtlasStep(),
        SpriteSourceStep(),
        TextureStep(),
        VoxelModelStep(),
        VoxFileModelStep(),
        VolumeCacheStep(),
        MatchStep(),
    };
}

} // namespace bake
