// The game's web server for leagues, rooms, high scores, rewards and the daily challenge: see docs/async-server.md.

#include "async_server.h"
#include "log_file.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

/// The settings beside the baked content of the build that this program belongs to.
std::string BakedSettings() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "content/Core/async_server.json";
    return (self.parent_path().parent_path() / "content" / "Core" / "async_server.json").string();
}

/// A text as the value of a URL-encoded form.
std::string FormValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&' || c == '=' || c == '%' || c == '+' || static_cast<unsigned char>(c) < 32)
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

int Run(int argc, char** argv) {
    asyncserver::ServerOptions options;
    std::string settings = BakedSettings();
    bool quiet = false;
    int fill = 0;
    std::int64_t fillSeed = 1;
    std::string fillScores = "open";
    CLI::App app("Holdvane's web server for leagues, rooms, high scores and the daily challenge.",
                 "holdvane-async-server");
    app.add_option("--db", options.database, "The database file; in memory when none is named");
    app.add_option("--bind", options.bind, "The address to listen on; loopback unless you mean to serve others")
        ->capture_default_str();
    app.add_option("--port", options.port, "TCP port; 0 takes a free one")->capture_default_str();
    app.add_option("--settings", settings, "The settings file shared with the game's configuration")
        ->capture_default_str();
    std::int64_t largestDatabase = 0;
    app.add_option("--db-limit", largestDatabase,
                   "The database file's size in MB, at most; past it the data of the network with the most accounts "
                   "gives way, and when nothing does, only reading calls are answered")
        ->check(CLI::Range(1, 1 << 20));
    app.add_option("--request-seconds", options.requestSeconds,
                   "Seconds that a whole request may take to come, however steadily it trickles")
        ->check(CLI::Range(1, 600))
        ->capture_default_str();
    std::string logPath;
    double logLimit = 64;
    app.add_option("--log", logPath,
                   "The file that the log goes into, moved aside to FILE.1 past --log-limit; the standard output "
                   "when none is named");
    app.add_option("--log-limit", logLimit,
                   "MB of log at most: past it the log file is begun anew, or the standard output stops")
        ->check(CLI::Range(0.01, 1e6))
        ->capture_default_str();
    app.add_flag("--quiet", quiet,
                 "No line for each week, day, new player and refused call; the lines about bounds reached stay");
    app.add_option("--fill", fill, "Fills this week's first league and the score tables with this many made-up players")
        ->check(CLI::Range(1, 1000));
    app.add_option("--fill-seed", fillSeed, "The seed of the made-up players: the same seed gives the same players")
        ->capture_default_str();
    app.add_option("--fill-scores", fillScores, "The score categories that the made-up players score in, by commas")
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        fmt::print(stderr, "holdvane-async-server: {}\nRun with --help for the options.\n", error.what());
        return 2;
    }

    options.settings = asyncserver::ServerSettings::Load(settings);
    options.largestDatabase = largestDatabase * 1024 * 1024;
    // The log stays bounded on disk, and a disk that is full costs it lines, never the server.
    auto logFile = std::make_shared<asyncserver::LogFile>(
        logPath, static_cast<std::int64_t>(logLimit * 1024 * 1024), [](std::string_view line) {
            std::fprintf(stderr, "holdvane-async-server: %.*s\n", int(line.size()), line.data());
        });
    if (!logFile->Opened()) {
        fmt::print(stderr, "holdvane-async-server: --log: {} cannot be written\n", logPath);
        return 1;
    }
    const auto print = [logFile](std::string_view line) { logFile->Write(line); };
    if (!quiet)
        options.log = print;
    // That a bound was reached is said even without the lines of the calls: once a stretch, never once a call.
    options.limits = print;
    // The server's own loop takes these signals and stops, which a handler of the signal could not do safely.
    options.stopSignals = {SIGTERM, SIGINT};
    asyncserver::AsyncServer server(std::move(options));
    std::string whyNot;
    if (!server.Open(&whyNot)) {
        fmt::print(stderr, "holdvane-async-server: {}\n", whyNot);
        return 1;
    }
    if (fill > 0) {
        const std::string answer =
            server.Admin("Fill", fmt::format("count={}&seed={}&scores={}", fill, fillSeed, FormValue(fillScores)));
        if (answer.find("\"Ss\":true") == std::string::npos) {
            fmt::print(stderr, "holdvane-async-server: --fill: the players cannot be made up ({})\n", answer);
            return 2;
        }
    }
    fmt::print("holdvane-async-server: listening on {}:{}\n", app.get_option("--bind")->as<std::string>(),
               server.Port());
    std::fflush(stdout);
    server.Serve();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails, even while the options are being set up, ends the server with its reason.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "holdvane-async-server: %s\n", error.what());
        return 1;
    }
}
