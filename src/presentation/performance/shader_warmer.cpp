/*
 * Warms a list of shaders in a coroutine that starts with the component and waits for the start-up
 * to finish. The finished flag and the set of warmed names are both static, so they outlive a
 * single component and a later one does not repeat the work.
 */
#include "presentation/performance/shader_warmer.h"

#include "app/states/init_state.h"
#include "engine/core/time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace holdvane {

using Velmoran::Log;

// 3661.25 seconds become 36612500000 ticks and read "01:01:01.2500000". Negative times count as
// zero, and hours run on past 24.
std::string ShaderWarmer::ElapsedText(double seconds) {
    // Hours, minutes and seconds with seven places of the second: "00:00:01.2500000".
    const auto ticks = static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * 1e7));
    const std::int64_t whole = ticks / 10'000'000;
    return engine::FormatPadded(whole / 3600) + ":" + engine::FormatPadded(whole / 60 % 60) + ":" +
           engine::FormatPadded(whole % 60) + "." + engine::FormatPadded(ticks % 10'000'000, 7);
}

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
    Log::Error(fmt::format("shaders {}", engine::Time::FrameCount()));
    const double started = engine::Time::Realtime();
    static std::set<std::string> warmed;
    // Nothing in this loop yields, so the whole list is handled within one frame.
    for (const std::string& name : collections) {
        if (warmed.contains(name))
            continue;
        if (!engine::Resources::FindFile("Shaders/" + name, ".shader")) {
            Log::Warning("There is no shader \"" + name + "\" to warm up");
            // The name stays out of the set, so a later pass looks for it again.
            continue;
        }
        engine::Shader::Find(name);
        warmed.insert(name);
    }
    Log::Error("Shader warming took: " + ElapsedText(engine::Time::Realtime() - started));
    // Set even when shaders were not found: it means the pass has ended.
    initialized = true;
}

void ShaderWarmer::Describe(engine::TypeBuilder<ShaderWarmer>& type) {
    type.Base<engine::Component>();
    type.Field("collections", &ShaderWarmer::collections);
}

} // namespace holdvane
