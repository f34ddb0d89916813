#pragma once

#include "engine/core/function_ref.h"
#include "engine/core/log.h"
#include "engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

namespace engine {

/// A folder that is removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    /// Creates the folders on the way, and gives the file's whole path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view contents) const;

private:
    std::filesystem::path path;
};

/// Records the log. The test fails if a fault is logged that it does not take out again.
class LogRecorder {
public:
    ~LogRecorder();

    bool Contains(std::string_view part) const;
    /// The lines of that level so far, which are then forgotten.
    std::vector<std::string> Take(LogLevel level);
    /// Forgets the lines that are exactly `line`: for notices that the game writes at error severity on purpose.
    void Forget(std::string_view line);

private:
    void Record(LogLevel level, std::string_view line);

    mutable std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;
    LogListener listener{[this](LogLevel level, std::string_view line) { Record(level, line); }};
};

/// An engine on simulated time, without video or sound, with an empty data folder. Resources come from what the test
/// writes, and then from the baked content. A derived fixture changes `options` in its constructor.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    void SetUp() override { StartEngine(); }
    void TearDown() override { running.reset(); }

    /// Stops the running engine first, so this is also a restart on the same data folder.
    void StartEngine();

    /// `file` is a resource path with its baked extension: "Prefabs/Crate.template".
    void WriteContent(std::string_view file, std::string_view contents) const { contentFolder.Write(file, contents); }

    void RunFrames(int count = 1);
    void RunSeconds(float seconds);
    /// False when the condition still does not hold after that much simulated time.
    [[nodiscard]] bool RunUntil(FunctionRef<bool()> condition, float seconds = 30);
    /// For what takes real time, such as sockets: sleeps a millisecond per frame, and gives up after real seconds.
    [[nodiscard]] bool RunUntilReally(FunctionRef<bool()> condition, float seconds = 30);

    LogRecorder log;
    TemporaryFolder contentFolder;
    TemporaryFolder dataFolder;
    EngineOptions options;
    std::unique_ptr<Engine> running;
};

} // namespace engine
