#include "bake_step.h"
#include "engine/render/shader.h"

namespace bake {

namespace {

/// Shaders keep their text; "Voxel/Lit.shader" is loaded as the shader "Voxel/Lit" from "Shaders/Voxel/Lit".
void BakeShader(BakeJob& job) {
    const std::string text = job.ReadSource();
    // Throws, naming the line, on a bad directive or a missing section.
    engine::Shader::FromSource(job.ResourcePath(), text);
    job.Write("Shaders/" + job.ResourcePath() + ".shader", text);
}

void BakeShaderInclude(BakeJob& job) {
    job.Write("Shaders/" + job.ResourcePath() + ".glsl", job.ReadSource());
}

} // namespace

std::vector<BakeStep> RenderSteps() {
    return {
        {"shaders", ".shader", BakeShader},
        {"shaders", ".glsl", BakeShaderInclude},
    };
}

} // namespace bake
