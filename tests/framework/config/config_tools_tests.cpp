/*
 * Follows the game's configuration from the shipped files through patches kept on disk and across
 * restarts. Each test writes content files, starts the engine on them and reads values back from
 * the loaded tree. A permanent patch is stored with a counter-patch that holds the values it
 * replaced, which lets the next patch begin from the shipped state. The remaining tests break one
 * piece at a time, such as the text, its hash, the stored patch or its counterpart, and check the
 * value, the log and the files left behind.
 */
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"
#include "framework/util/file_utility.h"
#include "support/engine_test.h"

namespace Velmoran::Config {
namespace {

constexpr std::string_view Shipped = R"({"game":{"x":"1","y":"2"},"other":{"z":3}})";

class ConfigToolsTest : public engine::EngineTest {
protected:
    // The content has to be written before `Restart`, which already loads it.
    void SetUp() override {
        RegisterFrameworkTypes();
        Exceptions::Initialize(nullptr);
        Ship(Shipped);
        Restart();
    }
    // The cached configuration is static state and would leak into the next test; the engine's own
    // teardown comes last.
    void TearDown() override {
        ConfigTools::ResetConfigCache();
        Exceptions::Deinitialize();
        EngineTest::TearDown();
    }

    // Without an explicit hash the matching MD5 is written; passing another one simulates content
    // that does not fit its hash.
    void Ship(std::string_view text, std::optional<std::string> hash = {}) {
        WriteContent("Core/config.json", text);
        WriteContent("Core/ConfigHash.txt", hash.value_or(engine::Md5Hex(text)));
    }
    /// As a new start of the game on the same data.
    void Restart() {
        // The cache is dropped first so that `LoadConfig` reads the files again. Files and
        // preferences written earlier in the test remain, as they would between two starts.
        ConfigTools::ResetConfigCache();
        StartEngine();
        Application::CacheRuntimeValues();
        ConfigTools::LoadConfig();
    }
    // The path must exist in the tree. Numbers come back as text too, so {"z":3} reads as "3".
    std::string Value(std::string_view path) { return ConfigTools::LoadConfig()->GetProperty(path)->Value(); }
    std::string Stored(std::string_view file) {
        // "(none)" stands for a file that is missing, which keeps it apart from one that exists
        // but is empty.
        return FileUtility::ReadTextFile(file, TargetDirectory::PersistentDataPath).value_or("(none)");
    }
};

TEST_F(ConfigToolsTest, LoadsTheShippedTextAndChecksItsHash) {
    EXPECT_EQ(Value("game/x"), "1");
    EXPECT_TRUE(ConfigTools::IsConfigFileUnchanged());
    // New text with the hash of the old one: it is still loaded, and the mismatch shows up just in
    // `IsConfigFileUnchanged`.
    Ship(R"({"game":{"x":"9"}})", engine::Md5Hex(Shipped));
    Restart();
    EXPECT_EQ(Value("game/x"), "9");
    EXPECT_FALSE(ConfigTools::IsConfigFileUnchanged());
}

TEST_F(ConfigToolsTest, FallsBackOnTheCompressedText) {
    // An empty plain file counts as missing and sends the loader on to the packed one.
    WriteContent("Core/config.json", "");
    const engine::Bytes packed = engine::GZip(engine::AsBytes(Shipped));
    WriteContent("Core/compressed_config.bytes",
                 std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    Restart();
    EXPECT_EQ(Value("other/z"), "3");
    EXPECT_TRUE(log.Contains("Loaded local config from compressed file."));
    log.Take(engine::LogLevel::Warning);
}

TEST_F(ConfigToolsTest, ABrokenShippedTextFailsTheLoad) {
    Ship(R"({"game": 1"x"})");
    // Caught by hand instead of through `EXPECT_THROW` because the message is checked as well.
    // Column 11 is the quote straight after the 1, the first character that cannot belong there.
    try {
        Restart();
        ADD_FAILURE() << "a broken configuration loaded";
    } catch (const InvalidJsonFormatException& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("in Core/config.json at line 1, column 11"));
    }
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Corrupted config file. Check config.json."));
}

// Content with neither the plain nor the packed configuration: both steps say what they missed, and the game gets
// an empty tree.
TEST_F(ConfigToolsTest, NoConfigurationAtAllIsAnEmptyTree) {
    WriteContent("Core/config.json", "");
    Restart();
    EXPECT_TRUE(ConfigTools::LoadConfig()->GetPropertyTrees().empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::ElementsAre("Could not load local Config", "Local config not found"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(ConfigToolsTest, APermanentPatchSurvivesARestartAndTheNextPatchRestoresWhatItOmits) {
    // `true` makes the patch permanent, so it is applied again after the restart below.
    ConfigTools::ApplyPatch(R"({"game":{"x":"10","y":"20"}})", true);
    EXPECT_EQ(Value("game/x"), "10");
    Restart();
    EXPECT_EQ(Value("game/x"), "10");
    EXPECT_EQ(Value("game/y"), "20");

    // This patch leaves out `y`. The first patch is undone before the new one is applied, so `y`
    // returns to the shipped "2" and does not stay at "20".
    ConfigTools::ApplyPatch(R"({"game":{"x":"11"}})", true);
    EXPECT_EQ(Value("game/x"), "11");
    EXPECT_EQ(Value("game/y"), "2");
    // Holds the shipped "1" and not the "10" of the first patch, since it was worked out after
    // that patch had been taken back.
    EXPECT_EQ(Stored(ConfigTools::LastCounterPatchFilename), R"({"game":{"x":"1"}})");
    Restart();
    EXPECT_EQ(Value("game/x"), "11");
    EXPECT_EQ(Value("game/y"), "2");
}

TEST_F(ConfigToolsTest, TheSamePatchIsAppliedOnce) {
    const std::string_view patch = R"({"game":{"x":"5"}})";
    ConfigTools::ApplyPatch(patch, true);
    ConfigTools::ApplyPatch(patch, true);
    Restart();
    ConfigTools::ApplyPatch(patch, true);
    EXPECT_TRUE(log.Contains("New patch is identical to currently applied one"));
    EXPECT_EQ(Value("game/x"), "5");
}

TEST_F(ConfigToolsTest, ANewKeyIsNullInTheCounterPatch) {
    ConfigTools::ApplyPatch(R"({"game":{"w":"7"},"fresh":{"a":1}})", true);
    EXPECT_EQ(Value("game/w"), "7");
    // Null marks a key that did not exist before the patch. `fresh` is new as a whole and gets a
    // single null, while in `game`, which existed, just `w` is marked.
    EXPECT_EQ(Stored(ConfigTools::LastCounterPatchFilename), R"({"fresh":null,"game":{"w":null}})");
}

TEST_F(ConfigToolsTest, ANewBuildDropsThePatchOfTheOldOne) {
    ConfigTools::ApplyPatch(R"({"game":{"x":"10"}})", true);
    // Differs from the shipped text and from the patch, so the 100 read below can come from
    // neither of them.
    const std::string newText = R"({"game":{"x":"100","y":"2"}})";
    Ship(newText);
    Restart();
    EXPECT_EQ(Value("game/x"), "100");
    EXPECT_EQ(engine::Preferences::Shared().GetString(ConfigTools::PatchedConfigHashKey), "");
    EXPECT_EQ(Stored(ConfigTools::LastCounterPatchFilename), "(none)");
}

TEST_F(ConfigToolsTest, APatchWithoutItsCounterPatchOrThatIsNoJsonIsRefused) {
    // The first text breaks off as JSON, the second is valid JSON but has a list at the root where
    // an object is needed. Each logs one error and nothing is stored.
    ConfigTools::ApplyPatch("{\"game\": 1\"x\"}", true);
    ConfigTools::ApplyPatch("[1]", true);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 2u);
    EXPECT_EQ(Stored(ConfigTools::LastPatchFilename), "(none)");

    ConfigTools::ApplyPatch(R"({"game":{"x":"10"}})", true);
    // Without the counter-patch the current patch cannot be undone, so the next one is refused and
    // the value stays at "10".
    FileUtility::DeleteFile(ConfigTools::LastCounterPatchFilename, TargetDirectory::PersistentDataPath);
    ConfigTools::ApplyPatch(R"({"game":{"x":"11"}})", true);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre(
                    "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!"));
    EXPECT_EQ(Value("game/x"), "10");
}

TEST_F(ConfigToolsTest, AFailedSaveStillPatchesTheLiveTree) {
    // A folder where the counter-patch belongs makes its write fail.
    std::filesystem::create_directories(std::filesystem::path(Application::PersistentDataPath) /
                                        ConfigTools::LastCounterPatchFilename / "x");
    ConfigTools::ApplyPatch(R"({"game":{"x":"12"}})", true);
    EXPECT_EQ(Value("game/x"), "12");
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_THAT(errors, ::testing::Contains("Could not save patch on the disk because of I/O Exception"));
    // The patch file is not written either. On its own it would be a patch that cannot be taken
    // back, which a later merge refuses.
    EXPECT_EQ(Stored(ConfigTools::LastPatchFilename), "(none)");
}

TEST_F(ConfigToolsTest, HostileAStoredPatchThatCannotBeReadIsKeptAsideOnce) {
    // Covers both ways a stored patch can be unreadable: text that is no JSON, and JSON whose root
    // is not an object.
    for (const std::string_view broken : {std::string_view(R"({"game": 1"x"})"), std::string_view("[1]")}) {
        SCOPED_TRACE(broken);
        // A valid patch is stored first, so that everything else about it is in place when the
        // file alone is overwritten with broken text.
        ConfigTools::ApplyPatch(R"({"game":{"x":"10"}})", true);
        ASSERT_EQ(
            FileUtility::WriteTextFile(ConfigTools::LastPatchFilename, broken, TargetDirectory::PersistentDataPath),
            WriteResult::Success);
        Restart();
        const std::string stored =
            FileUtility::GetGlobalPathToFile(ConfigTools::LastPatchFilename, TargetDirectory::PersistentDataPath);
        EXPECT_THAT(
            log.Take(engine::LogLevel::Error),
            ::testing::ElementsAre(::testing::AllOf(::testing::HasSubstr("'" + stored + "' cannot be read"),
                                                    ::testing::HasSubstr("kept aside in '" + stored + ".broken-"))));
        // Back to the shipped value: the patch's 10 is lost together with the unreadable file.
        EXPECT_EQ(Value("game/x"), "1");
        EXPECT_EQ(Stored(ConfigTools::LastPatchFilename), "(none)");
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(Application::PersistentDataPath))
            if (entry.path().filename().string().starts_with("lastPatch.json.broken-"))
                aside.push_back(
                    FileUtility::ReadTextFile(entry.path().filename().string(), TargetDirectory::PersistentDataPath)
                        .value_or(""));
        // Exactly one file was set aside, and it still holds the broken text unchanged.
        EXPECT_THAT(aside, ::testing::ElementsAre(broken));

        // Once: the next start says nothing, and a new patch is stored as the first one.
        Restart();
        EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::IsEmpty());
        ConfigTools::ApplyPatch(R"({"game":{"y":"20"}})", true);
        Restart();
        EXPECT_EQ(Value("game/y"), "20");
        EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::IsEmpty());
        // Clears the stored patch and the file set aside. The second round expects to find a
        // single such file with its own text, so one left from the first would fail it.
        ConfigTools::DeleteLastConfigPatch();
        for (const auto& entry : std::filesystem::directory_iterator(Application::PersistentDataPath))
            if (entry.path().filename().string().starts_with("lastPatch.json.broken-"))
                std::filesystem::remove(entry.path());
        Restart();
    }
}

} // namespace
} // namespace Velmoran::Config
