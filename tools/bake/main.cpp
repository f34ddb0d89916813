// holdvane-bake: turns content/ into the files that the game loads, then loads them all to check them.

#include "bake/baker.h"
#include "bake/checks.h"
#include "bake/forms_stamp.h"
#include "bake/names_check.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "game_types.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path source = "content";
    fs::path output;
    /// The game's source folder, whose text lookups by key are checked too; empty for none.
    fs::path code;
    bool checks = true;
    bool verbose = false;
};

/// Changes whenever the baker is rebuilt, since new code may find fault with content that passed before. None when
/// the program cannot see itself, and then the checks always run.
std::optional<std::uint64_t> OwnStamp() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const auto size = error ? 0 : fs::file_size(self, error);
    const auto modified = error ? fs::file_time_type() : fs::last_write_time(self, error);
    if (error)
        return std::nullopt;
    return bake::HashBytes(fmt::format("{} {} {}", self.generic_string(), size, modified.time_since_epoch().count()));
}

/// The steps and checks run inside an engine without video or sound, with every type registered.
std::unique_ptr<engine::Engine> StartEngine(const Options& options) {
    holdvane::RegisterGameTypes();
    engine::EngineOptions engineOptions;
    engineOptions.contentFolders = {options.output};
    engineOptions.dataFolder = fs::absolute(options.output).parent_path() / "bake-data";
    engineOptions.title = "holdvane-bake";
    engineOptions.video = engine::EngineOptions::Video::None;
    engineOptions.sound = engine::EngineOptions::Sound::None;
    engineOptions.simulatedTime = true;
    auto running = std::make_unique<engine::Engine>(std::move(engineOptions));
    engine::Resources::EnableFieldChecks();
    return running;
}

int Bake(const Options& options) {
    const auto running = StartEngine(options);
    bake::Baker baker(options.source, options.output, bake::AllSteps(), bake::FormsStamp());
    const bake::BakeResult result = baker.Run();
    if (options.verbose || result.Changed())
        fmt::print("Baked: {}, kept: {}, removed: {}\n", result.baked, result.kept, result.removed);
    std::vector<std::string> failures = result.errors;

    const std::optional<std::uint64_t> stamp = OwnStamp();
    if (failures.empty() && options.checks && !(stamp && baker.CheckedBy(*stamp))) {
        // What was loaded while baking may be older than what was baked.
        engine::Resources::UnloadUnused();
        failures = bake::RunChecks(baker, bake::AllChecks());
        const std::vector<std::string> names = bake::CheckNames(
            options.source, options.code, [&](std::string_view source) { return baker.DescribeSource(source); });
        failures.insert(failures.end(), names.begin(), names.end());
        if (failures.empty() && stamp)
            baker.MarkChecked(*stamp);
    }
    for (const std::string& failure : failures)
        fmt::print(stderr, "{}\n", failure);
    if (!failures.empty())
        fmt::print(stderr, "Faults in the content: {}\n", failures.size());
    return failures.empty() ? 0 : 1;
}

int Run(int argc, char** argv) {
    Options options;
    CLI::App app("Bakes the content into the files that the game loads, and checks them.", "holdvane-bake");
    app.add_option("--source", options.source, "The content folder; a missing one is empty");
    app.add_option("--output", options.output, "Where the baked files go: build/PRESET/content")->required();
    app.add_option("--code", options.code, "The game's source folder, whose text keys are checked too");
    app.add_flag("!--no-checks", options.checks, "Bakes without loading what was baked");
    app.add_flag("--verbose", options.verbose, "Also says when nothing changed");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        fmt::print(stderr, "holdvane-bake: {}\nRun with --help for the options.\n", error.what());
        return 2;
    }
    // The faults that the checks find are printed once, with their files, at the end.
    engine::SetTerminalLogLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Fault);
    return Bake(options);
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails on the way, even while the options are being set up, ends the bake with its reason.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "holdvane-bake: %s\n", error.what());
        return 1;
    }
}
