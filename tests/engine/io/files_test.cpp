#include "engine/io/files.h"
#include "support/engine_test.h"

namespace engine {
namespace {

TEST(Files, AtomicWriteReplacesTheWholeFile) {
    const TemporaryFolder folder;
    const auto file = folder.Path() / "deep" / "er" / "save.bin";
    ASSERT_FALSE(WriteFileAtomically(file, "first version, rather long"));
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
    EXPECT_TRUE(WriteFileAtomically(blocker / "save.bin", "data"));
    EXPECT_EQ(ReadFile(blocker), "a file, not a folder");

    // A folder in the way of the new file.
    std::filesystem::create_directories(folder.Path() / "taken" / "inside");
    EXPECT_TRUE(WriteFileAtomically(folder.Path() / "taken", "data"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "taken" / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);

    std::error_code error;
    EXPECT_EQ(ReadFile(folder.Path() / "missing", &error), std::nullopt);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadFile(folder.Path(), &error), std::nullopt);
    EXPECT_TRUE(error);
}

} // namespace
} // namespace engine
