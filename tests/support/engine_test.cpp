/*
 * Supplies the scratch folders, the log check and the frame loops that engine tests are built on.
 * EngineTest's constructor only fills in the options and StartEngine builds the engine from them,
 * so a derived constructor can still change them. The Run functions step that engine frame by
 * frame, and so need StartEngine to have run. LogRecorder keeps the log lines under a mutex and
 * turns the faults still held at its destruction into test failures.
 */
#include "support/engine_test.h"

#include "engine/core/time.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace engine {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "holdvane-test-XXXXXX").string();
    // mkdtemp writes the chosen letters over the X's in place, so `pattern` holds the real path
    // only once it has succeeded.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error(fmt::format("could not make a temporary folder from {}", pattern));
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code, remove_all reports a failure instead of throwing, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path TemporaryFolder::Write(const std::filesystem::path& relative, std::string_view contents) const {
    const std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!stream.flush())
        throw std::runtime_error(fmt::format("could not write {}", file.string()));
    return file;
}

LogRecorder::~LogRecorder() {
    for (const std::string& fault : Take(LogLevel::Fault))
        ADD_FAILURE() << "a fault was logged: " << fault;
}

bool LogRecorder::Contains(std::string_view part) const {
    std::scoped_lock lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& line) { return line.second.find(part) != std::string::npos; });
}

std::vector<std::string> LogRecorder::Take(LogLevel level) {
    std::scoped_lock lock(mutex);
    std::vector<std::string> taken;
    std::erase_if(lines, [&](auto& line) {
        if (line.first != level)
            return false;
        taken.push_back(std::move(line.second));
        return true;
    });
    return taken;
}

void LogRecorder::Forget(std::string_view line) {
    std::scoped_lock lock(mutex);
    std::erase_if(lines, [&](const auto& recorded) { return recorded.second == line; });
}

void LogRecorder::Record(LogLevel level, std::string_view line) {
    std::scoped_lock lock(mutex);
    lines.emplace_back(level, std::string(line));
}

EngineTest::EngineTest() {
    options.title = "Holdvane tests";
    options.version = "test";
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::None;
    options.simulatedTime = true;
    options.contentFolders = {contentFolder.Path(), DefaultContentFolder()};
    options.dataFolder = dataFolder.Path();
}

void EngineTest::StartEngine() {
    // Without this, make_unique would build the new engine while the old one still lives on the
    // same data folder.
    running.reset();
    running = std::make_unique<Engine>(options);
}

void EngineTest::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        running->RunFrame();
}

void EngineTest::RunSeconds(float seconds) {
    const double until = Time::Realtime() + seconds;
    // The small tolerance keeps rounding in the clock from costing an extra frame at the end.
    while (Time::Realtime() + 1e-9 < until)
        running->RunFrame();
}

bool EngineTest::RunUntil(FunctionRef<bool()> condition, float seconds) {
    const double until = Time::Realtime() + seconds;
    while (!condition()) {
        // The deadline is looked at after the condition, so a condition that comes true in the
        // last frame still counts, and one that holds at once runs no frame.
        if (Time::Realtime() >= until)
            return false;
        running->RunFrame();
    }
    return true;
}

bool EngineTest::RunUntilReally(FunctionRef<bool()> condition, float seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        running->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace engine
