#include "bake/bake_step.h"
#include "engine/render/shader.h"

#include <fmt/format.h>

namespace bake {

namespace {

/// The shader with each `#include "NAME"` replaced by that file, from beside it or from shaders/Include.
std::string WithIncludes(BakeJob& job, std::string_view source) {
    const std::filesystem::path beside = std::filesystem::path("shaders") / job.ResourcePath();
    return engine::Shader::ExpandIncludes(source, [&](const std::string& name) {
        const auto nearby = beside.parent_path() / name;
        const auto shared = std::filesystem::path("shaders") / "Include" / name;
        const bool isNearby = std::filesystem::exists(job.SourceRoot() / nearby);
        if (!isNearby && !std::filesystem::exists(job.SourceRoot() / shared))
            throw std::runtime_error(
                fmt::format("the include \"{}\" is neither beside it nor in shaders/Include", name));
        return job.Read(isNearby ? nearby : shared);
    });
}

} // namespace

/// A shader keeps its text, with its includes put in; "Voxel/Lit.shader" becomes "Shaders/Voxel/Lit".
BakeStep ShaderStep() {
    return {"shaders", ".shader", [](BakeJob& job) {
                const std::string text = WithIncludes(job, job.ReadSource());
                // Throws, naming the line, on a bad directive or a missing section.
                engine::Shader::FromSource(job.ResourcePath(), text);
                job.Write(fmt::format("Shaders/{}.shader", job.ResourcePath()), text);
            }};
}

/// Included files are read by the shaders that include them.
BakeStep ShaderIncludeStep() {
    return {"shaders", ".glsl", {}};
}

} // namespace bake
