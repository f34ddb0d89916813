#include "bake/bake_step.h"
#include "engine/render/shader.h"

#include <fmt/format.h>

namespace bake {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

/// The shader with each `#include "NAME"` replaced by that file, from beside it or from shaders/Include.
std::string WithIncludes(BakeJob& job, std::string_view source) {
    const std::filesystem::path beside = std::filesystem::path("shaders") / job.ResourcePath();
    std::string result;
    std::size_t start = 0;
    while (start < source.size()) {
        const std::size_t end = std::min(source.find('\n', start), source.size());
        const std::string_view line = source.substr(start, end - start);
        start = end + 1;
        const std::string_view trimmed = Trimmed(line);
        if (!trimmed.starts_with("#include")) {
            result.append(line).append("\n");
            continue;
        }
        const auto open = trimmed.find('"'), close = trimmed.rfind('"');
        if (open == std::string_view::npos || close <= open)
            throw std::runtime_error(fmt::format("an include names its file in quotes: \"{}\"", trimmed));
        const std::string name(trimmed.substr(open + 1, close - open - 1));
        const auto nearby = beside.parent_path() / name;
        const auto shared = std::filesystem::path("shaders") / "Include" / name;
        const bool isNearby = std::filesystem::exists(job.SourceRoot() / nearby);
        if (!isNearby && !std::filesystem::exists(job.SourceRoot() / shared))
            throw std::runtime_error(
                fmt::format("the include \"{}\" is neither beside it nor in shaders/Include", name));
        result.append(job.Read(isNearby ? nearby : shared)).append("\n");
    }
    return result;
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
