/*
 * Checks atomic writes, reads and the removal of leftover partial files, on real files in a
 * temporary folder for each test. WriteFileAtomically returns a value that is true on failure,
 * hence the ASSERT_FALSE around writes that must succeed.
 */
#include "engine/io/files.h"
#include "support/engine_test.h"

#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

TEST(Files, AtomicWriteReplacesTheWholeFile) {
    const TemporaryFolder folder;
    const auto file = folder.Path() / "deep" / "er" / "save.bin";
    // Neither "deep" nor "er" exists yet, so the write has to make its parent folders.
    ASSERT_FALSE(WriteFileAtomically(file, "first version, rather long"));
    // The shorter text would leave a tail of the first if the file were overwritten without being
    // cut.
    ASSERT_FALSE(WriteFileAtomically(file, "second"));
    EXPECT_EQ(ReadFile(file), "second");
    ASSERT_FALSE(WriteFileAtomically(file, std::string_view()));
    EXPECT_EQ(ReadFile(file), "");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(Files, FailuresGiveTheReasonAndTouchNothing) {
    const TemporaryFolder folder;
    const auto blocker = folder.Write("blocker", "a file, not a folder");
    // The path leads through a regular file, so its parent folder cannot be made.
    EXPECT_TRUE(WriteFileAtomically(blocker / "save.bin", "data"));
    EXPECT_EQ(ReadFile(blocker), "a file, not a folder");

    // A folder in the way of the new file.
    std::filesystem::create_directories(folder.Path() / "taken" / "inside");
    EXPECT_TRUE(WriteFileAtomically(folder.Path() / "taken", "data"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "taken" / "inside"));
    // Just "blocker" and "taken": the failed writes left no partial file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);

    std::error_code error;
    EXPECT_EQ(ReadFile(folder.Path() / "missing", &error), std::nullopt);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadFile(folder.Path(), &error), std::nullopt);
    EXPECT_TRUE(error);
}

TEST(FilesHostile, LeftoversOfDeadWritersAreRemoved) {
    const TemporaryFolder folder;
    // A process that has ended, as one killed in the middle of a write has.
    const pid_t gone = ::fork();
    // The child leaves by _exit, skipping the exit handlers and stdio buffers it shares with the
    // test. The waitpid after it reaps the child, since an unreaped process still holds its id and
    // could pass for a running one.
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto dead = folder.Write(fmt::format("SavedGames/slot.{}-3.partial", gone), "half");
    // A database made under such a name leaves its journal too.
    const auto journal = folder.Write(fmt::format("preferences.last.db.{}-1.partial-journal", gone), "half");
    const auto nameless = folder.Write("player.txt.partial", "half");
    // This test's own id stands for a writer still at work, whose file must stay.
    const auto running = folder.Write(fmt::format("player.txt.{}-0.partial", ::getpid()), "being written");
    const auto save = folder.Write("SavedGames/slot", "whole");

    // The three are the dead writer's file in a subfolder, the journal, and the partial file
    // without a process id.
    EXPECT_EQ(RemoveStalePartialFiles(folder.Path()), 3);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_FALSE(std::filesystem::exists(nameless));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_EQ(ReadFile(save), "whole");
    EXPECT_EQ(RemoveStalePartialFiles(folder.Path() / "missing"), 0);
}

} // namespace
} // namespace engine
