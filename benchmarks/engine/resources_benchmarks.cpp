/*
 * Times turning a JSON template of fifty objects into a scene hierarchy, once with parsing and
 * once from JSON parsed beforehand, so the difference between the two is the cost of the parse.
 * Both loops build a root, stop the clock, destroy it and run a frame before the next build, which
 * keeps objects from piling up. The engine and its types are set up before the first build.
 */
#include "engine/engine.h"
#include "engine/math/color.h"
#include "engine/resources/template_builder.h"
#include "engine/scene/scene_object.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>

namespace engine {
namespace {

class Beacon : public Component {
public:
    float range = 1;
    Color tint;
    Ref<Transform> anchor;
    std::vector<int> channels;

    // Binds the keys that the template's text uses to the members; the names here and in
    // FiftyObjects must agree.
    static void Describe(TypeBuilder<Beacon>& type) {
        type.Base<Component>().Field("range", &Beacon::range).Field("tint", &Beacon::tint);
        type.Field("anchor", &Beacon::anchor).Field("channels", &Beacon::channels);
    }
};

/// A root with 49 children in rows of seven, each with a component whose reference points at its row.
std::string FiftyObjects() {
    std::string rows;
    // Seven rows of one row object and six lamps make 49, and the root makes fifty.
    for (int row = 0; row < 7; ++row) {
        std::string children;
        // Row 1, column 2 gives Lamp2 at [2, 0, 1], turned by 30 and with range 3. Doubled braces
        // come out of the format as single ones.
        for (int column = 0; column < 6; ++column)
            children += fmt::format(R"({}{{"name": "Lamp{}", "position": [{}, 0, {}], "rotation": [0, {}, 0],
                "components": {{"Beacon": {{"range": {}, "tint": "#ffcc00", "anchor": "@..", "channels": [1, 2, 3]}}}}}})",
                                    column ? ", " : "", column, column, row, column * 15, column + row);
        rows += fmt::format(R"({}{{"name": "Row{}", "layer": 2, "children": [{}]}})", row ? ", " : "", row, children);
    }
    return fmt::format(R"({{"name": "Fifty", "tag": "Bench", "children": [{}]}})", rows);
}

/// An engine without video or sound, for as long as a benchmark runs.
class BenchEngine {
public:
    BenchEngine() : engine(Options()) {
        RegisterEngineTypes();
        TypeRegistry::Add<Beacon>();
    }
    ~BenchEngine() {
        // With an error code the removal reports a failure instead of throwing, which would end
        // the program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Options().dataFolder, ignored);
    }

    /// Frees what was destroyed.
    void EndFrame() { engine.RunFrame(); }

private:
    // Static, because the constructor calls it before the engine member exists; the destructor
    // calls it again to find the same folder.
    static EngineOptions Options() {
        EngineOptions options;
        options.video = EngineOptions::Video::None;
        options.sound = EngineOptions::Sound::None;
        options.simulatedTime = true;
        options.dataFolder = std::filesystem::temp_directory_path() / "holdvane-bench-resources";
        return options;
    }

    Engine engine;
};

/// Parsing the text and building the objects, as a load does.
void ReadFiftyObjectTemplate(benchmark::State& state) {
    BenchEngine engine;
    const std::string text = FiftyObjects();
    for (auto _ : state) {
        SceneObject& root = TemplateBuilder("Bench/Fifty.template").Build(JsonValue::Parse(text), "Fifty");
        benchmark::DoNotOptimize(&root);
        state.PauseTiming();
        DestroyImmediately(Ref<SceneObject>(&root));
        engine.EndFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(ReadFiftyObjectTemplate)->Unit(benchmark::kMicrosecond);

/// The building alone, from JSON already parsed.
void BuildFiftyObjectTemplate(benchmark::State& state) {
    BenchEngine engine;
    const JsonValue json = JsonValue::Parse(FiftyObjects());
    for (auto _ : state) {
        SceneObject& root = TemplateBuilder("Bench/Fifty.template").Build(json, "Fifty");
        benchmark::DoNotOptimize(&root);
        state.PauseTiming();
        DestroyImmediately(Ref<SceneObject>(&root));
        engine.EndFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BuildFiftyObjectTemplate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace engine
