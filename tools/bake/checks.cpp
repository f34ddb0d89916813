/*
 * Proves baked files usable by loading them through the engine. AllChecks pairs extensions with
 * loading functions, and RunChecks applies them to the baker's outputs, taking both exceptions and
 * logged errors as failures. These are gathered, not thrown, so one run reports them all, under
 * the names of the sources.
 */
#include "bake/checks.h"

#include "engine/core/log.h"
#include "engine/resources/json_value.h"
#include "engine/resources/resources.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/scheduling/volume_cache.h"

#include <fmt/format.h>

#include <mutex>
#include <optional>

namespace bake {

std::vector<CheckStep> AllChecks() {
    return {
        {".template", [](const std::string& path) { engine::Resources::RequireTemplate(path); }},
        {".asset", [](const std::string& path) { engine::Resources::Require(path, engine::TypeOf<engine::Asset>()); }},
        // Read as a template, so that no component of the scene comes to life while baking.
        {".scene",
         [](const std::string& path) {
             // Scenes are loaded by name, without the folder: "Scenes/Main" gives "Main". A path
             // without a slash stays whole, as npos + 1 is 0.
             const std::string name = path.substr(path.find('/') + 1);
             if (!engine::Resources::LoadSceneTemplate(name))
                 throw engine::ContentError(fmt::format("the scene \"{}\" does not load", name));
         }},
        // The objects bound to a model's voxels are templates that must load.
        {".voxmodel",
         [](const std::string& path) {
             const auto model = engine::Resources::Load<holdvane::ShapeModel>(path);
             if (!model)
                 throw engine::ContentError(fmt::format("the voxel model \"{}\" does not load", path));
             for (std::size_t i = 0; i < model->attachments.size(); ++i) {
                 const auto& record = model->attachments[i].record;
                 // A voxel entry without a record counts as having no objects; the empty list
                 // gives both branches the same type.
                 for (const auto& object : record ? record->attachments : decltype(record->attachments){})
                     if (object && !engine::Resources::LoadTemplate(object->reference.path))
                         throw engine::ContentError(fmt::format("attachments[{}]: the template \"{}\" does not load", i,
                                                                object->reference.path));
             }
         }},
        {".voxcache",
         [](const std::string& path) {
             engine::Resources::Require(path, engine::TypeOf<holdvane::VolumeCacheData>());
         }},
    };
}

std::vector<std::string> RunChecks(const Baker& baker, std::span<const CheckStep> checks) {
    std::vector<std::string> failures;
    std::mutex mutex;
    std::vector<std::string> logged;
    // Lines may come from other threads, hence the lock. The listener is declared after `mutex`
    // and `logged`, so it is gone before they are.
    const engine::LogListener listener([&](engine::LogLevel level, std::string_view line) {
        if (level >= engine::LogLevel::Error) {
            const std::scoped_lock lock(mutex);
            logged.emplace_back(line);
        }
    });

    for (const std::string& output : baker.Outputs())
        for (const CheckStep& check : checks) {
            // An output that no extension fits is not checked at all.
            if (!output.ends_with(check.extension))
                continue;
            // Resources are named without their extension: "Sprites/Ui.asset" becomes
            // "Sprites/Ui".
            const std::string resourcePath = output.substr(0, output.size() - check.extension.size());
            std::optional<std::string> thrown;
            try {
                check.check(resourcePath);
            } catch (const std::exception& error) {
                thrown = error.what();
            }
            // What was logged says why a load failed; the exception adds something only when nothing was.
            const std::scoped_lock lock(mutex);
            if (logged.empty() && thrown)
                logged.push_back(*thrown);
            // Each logged line is a failure of its own, even if the check did not throw.
            for (const std::string& line : logged)
                failures.push_back(fmt::format("{}: {}", baker.DescribeOutput(output), line));
            // Lines left here would be blamed on the next check.
            logged.clear();
        }
    return failures;
}

} // namespace bake
