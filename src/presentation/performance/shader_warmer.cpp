#include "presentation/performance/shader_warmer.h"

#include "app/states/init_state.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "framework/logging/log.h"

#include <set>

namespace holdvane {

using Velmoran::Log;

void ShaderWarmer::OnCreate() {
    instance = this;
}

void ShaderWarmer::OnStart() {
    if (!initialized)
        StartRoutine(Initialize());
}

engine::Routine ShaderWarmer::Initialize() {
    while (!InitState::BenchmarkingFinished())
        co_await engine::NextFrame();
    for (int frame = 0; frame < 10; ++frame)
        co_await engine::NextFrame();
    Log::Info(fmt::format("shaders {}", engine::Time::FrameCount()));
    const double started = engine::Time::Realtime();
    static std::set<std::string> warmed;
    for (const std::string& name : collections) {
        if (warmed.contains(name))
            continue;
        if (!engine::Resources::FindFile("Shaders/" + name, ".shader")) {
            Log::Warning("There is no shader \"" + name + "\" to warm up");
            continue;
        }
        engine::Shader::Find(name);
        warmed.insert(name);
    }
    Log::Info(fmt::format("Shader warming took: {:.3f} s", engine::Time::Realtime() - started));
    initialized = true;
}

void ShaderWarmer::Describe(engine::TypeBuilder<ShaderWarmer>& type) {
    type.Base<engine::Component>();
    type.Field("collections", &ShaderWarmer::collections);
}

} // namespace holdvane
