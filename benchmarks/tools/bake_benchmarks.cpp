#include "bake/baker.h"
#include "support/engine_test.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace bake {
namespace {

/// The baker runs on every build, so what it costs when nothing changed is what everyone pays.
void BakeUnchangedContent(benchmark::State& state) {
    const engine::TemporaryFolder content;
    const engine::TemporaryFolder build;
    for (int file = 0; file < state.range(0); ++file)
        content.Write(fmt::format("templates/Group{}/Prop{}.json", file % 20, file),
                      fmt::format(R"({{"name": "Prop{}", "position": [0, {}, 0]}})", file, file));
    const std::vector<BakeStep> steps{
        {"templates", ".json", [](BakeJob& job) { job.Write(job.ResourcePath() + ".template", job.ReadSource()); }}};
    Baker(content.Path(), build.Path() / "content", steps).Run();
    // Files changed a moment ago are compared by contents; content under work is older than that.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto* folder : {&content, &build})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->Path()))
            if (entry.is_regular_file())
                std::filesystem::last_write_time(entry.path(), anHourAgo);
    Baker(content.Path(), build.Path() / "content", steps).Run();

    for (auto _ : state) {
        const BakeResult result = Baker(content.Path(), build.Path() / "content", steps).Run();
        if (result.kept != state.range(0))
            state.SkipWithError("something was baked again");
    }
}
BENCHMARK(BakeUnchangedContent)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bake
