/*
 * Checks how grouped texts are cut into pieces, stored under numbered chunk keys with a list of
 * those keys, and joined again on reading. The first test exercises the cut alone; the others push
 * groups through a formatter into a preferences provider, save, and look both at the raw keys and
 * at what a second provider reads back. They cover growing, shrinking and emptying a group,
 * profile prefixes, an entry of the wrong kind and a disk that takes no more bytes. The providers
 * share one preferences store, so each step builds on what the step before it left there.
 */
#include "data/data_test.h"
#include "data/storage/dictionary_data_provider.h"
#include "data/storage/formatters.h"

#include <sys/resource.h>

#include <csignal>

namespace Velmoran::Data {
namespace {

using Formatter = StringContainerToDictionaryProviderFormatter;
using ::testing::ElementsAre;

/// UTF-16 units of a UTF-8 text.
std::size_t Units(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the sequence, so the text must be valid UTF-8;
        // continuation bytes are skipped, not checked. Only a four-byte character lies beyond the
        // 16-bit range and takes a surrogate pair, hence two units for four bytes and one for
        // anything shorter. The umlaut below has lead 0xC3, so it advances 2 bytes and adds 1
        // unit.
        const std::size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        units += bytes == 4 ? 2 : 1;
        at += bytes;
    }
    return units;
}

TEST(ChunkCut, PiecesHoldAtMostTheLimitInUtf16UnitsAndNeverSplitACharacter) {
    const std::size_t limit = Formatter::MaxStringLength;
    struct Case {
        std::string text;
        std::vector<std::size_t> units;
    };
    const std::string emoji = "\xF0\x9F\x9A\x97"; // two UTF-16 units
    const std::string umlaut = "\xC3\xA4";        // one unit, two bytes
    const Case cases[]{
        {"", {}},
        {std::string(limit, 'a'), {limit}},
        {std::string(limit + 1, 'a'), {limit, 1}},
        // The pair would straddle the limit, so it starts the next piece.
        {std::string(limit - 1, 'a') + emoji, {limit - 1, 2}},
        {std::string(limit - 1, 'a') + umlaut + umlaut, {limit, 1}},
    };
    for (const Case& test : cases) {
        const auto pieces = Formatter::Cut(test.text);
        std::vector<std::size_t> units;
        std::string joined;
        for (const auto& piece : pieces) {
            units.push_back(Units(piece));
            joined += piece;
        }
        // The unit counts show where the cuts fall, and the joined text shows that no byte was
        // lost or moved by them.
        EXPECT_EQ(units, test.units);
        EXPECT_EQ(joined, test.text);
    }
}

/// A provider over the engine's preferences with its formatter, as a container sets it up.
class ChunkedStoreTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Make(provider, "");
    }
    // Builds a provider with a formatter of its own on the same identifier, so what a reader
    // returns cannot come from groups still held by the writer's formatter.
    void Make(std::shared_ptr<PreferencesDataProvider>& made, const std::string& profile) {
        made = std::make_shared<PreferencesDataProvider>();
        made->DataIdentifier = "0";
        made->ProfileIdentifier = profile;
        made->SetFormatterObject(std::make_shared<Formatter>());
        made->Initialize({});
    }
    Formatter& FormatterOf(PreferencesDataProvider& of) { return dynamic_cast<Formatter&>(*of.FormatterObject()); }
    // Pushes the groups into the formatter first, because SaveAll takes no data itself, then runs
    // frames until the callback has answered. A save that never answers fails the expectation and
    // is returned as a failed result.
    DataOperationResult Write(PreferencesDataProvider& to, const TextMap& groups) {
        FormatterOf(to).PushData(groups, "0");
        std::optional<DataOperationResult> result;
        to.SaveAll([&](const DataOperationResult& r) { result = r; });
        // The disk is written off the frame, and the save reports on a later one.
        EXPECT_TRUE(RunUntilReally([&] { return result.has_value(); }, 5));
        return result.value_or(DataOperationResult(false));
    }
    TextMap Read(PreferencesDataProvider& from) {
        from.LoadAll();
        return FormatterOf(from).PullData();
    }
    engine::Preferences& Store() { return engine::Preferences::Shared(); }

    std::shared_ptr<PreferencesDataProvider> provider;
};

TEST_F(ChunkedStoreTest, ALongGroupIsStoredInTwoChunksAndShrinkingDeletesTheSecond) {
    // One unit more than a chunk holds: 262140 = 262139 + 1, so the second chunk is the single "x"
    // checked below.
    const std::string big(262140, 'x');
    ASSERT_TRUE(Write(*provider, {{"", big}, {"car", "short"}}).IsSuccess);
    EXPECT_EQ(Store().GetString("dict_formatter_meta_0"), "chunk_0_0;chunk_0_1;chunk_0_0__car");
    EXPECT_EQ(Store().GetString("chunk_0_0").size(), 262139u);
    EXPECT_EQ(Store().GetString("chunk_0_1"), "x");

    std::shared_ptr<PreferencesDataProvider> reader;
    Make(reader, "");
    EXPECT_EQ(Read(*reader), (TextMap{{"", big}, {"car", "short"}}));

    ASSERT_TRUE(Write(*provider, {{"", "small"}, {"car", "short"}}).IsSuccess);
    EXPECT_FALSE(Store().Has("chunk_0_1"));
    EXPECT_EQ(Store().GetString("dict_formatter_meta_0"), "chunk_0_0;chunk_0_0__car");

    // Growing again appends the new chunk at the end of the list, and the join still restores the text.
    ASSERT_TRUE(Write(*provider, {{"", big}, {"car", "short"}}).IsSuccess);
    EXPECT_EQ(Store().GetString("dict_formatter_meta_0"), "chunk_0_0;chunk_0_0__car;chunk_0_1");
    Make(reader, "");
    EXPECT_EQ(Read(*reader), (TextMap{{"", big}, {"car", "short"}}));

    // An empty group leaves no entry; with none left the key list goes too.
    ASSERT_TRUE(Write(*provider, {{"", ""}}).IsSuccess);
    EXPECT_FALSE(Store().Has("chunk_0_0"));
    EXPECT_FALSE(Store().Has("dict_formatter_meta_0"));
}

TEST_F(ChunkedStoreTest, AProfilesEntriesCarryItsPrefixAndDeletingItsDataRewritesTheListOnTheNextSave) {
    std::shared_ptr<PreferencesDataProvider> profiled;
    Make(profiled, "p7");
    ASSERT_TRUE(Write(*profiled, {{"", "one"}}).IsSuccess);
    EXPECT_EQ(Store().GetString("p7#dict_formatter_meta_0"), "chunk_0_0");
    EXPECT_EQ(Store().GetString("p7#chunk_0_0"), "one");
    EXPECT_FALSE(Store().Has("chunk_0_0"));

    // Starts without a value, so a callback that never ran cannot pass for the answer false. No
    // frame runs in between: the answer has to be there when the call returns.
    std::optional<bool> empty;
    provider->IsProfileEmpty("p7", [&](bool, bool isEmpty) { empty = isEmpty; });
    EXPECT_EQ(empty, false);
    provider->IsProfileEmpty("p8", [&](bool, bool isEmpty) { empty = isEmpty; });
    EXPECT_EQ(empty, true);

    profiled->DeleteProfileData("p7", {});
    EXPECT_FALSE(Store().Has("p7#chunk_0_0"));
    ASSERT_TRUE(Write(*profiled, {{"", "two"}}).IsSuccess);
    EXPECT_EQ(Store().GetString("p7#dict_formatter_meta_0"), "chunk_0_0");
    std::shared_ptr<PreferencesDataProvider> reader;
    Make(reader, "p7");
    EXPECT_EQ(Read(*reader), (TextMap{{"", "two"}}));
}

using ChunkedStoreHostileTest = ChunkedStoreTest;

TEST_F(ChunkedStoreHostileTest, AnEntryOfTheWrongKindIsReportedOnceAndTheFileKept) {
    ASSERT_TRUE(Write(*provider, {{"", "coins"}, {"car", "red"}}).IsSuccess);
    // As a file that something else wrote gives it: a number where the text of a group belongs.
    Store().SetInt("chunk_0_0", 12);
    ASSERT_TRUE(Store().Flush());
    // Two separate readers meet the same bad entry, yet one error is expected. The unreadable
    // group comes back as empty text and its neighbour "car" is still read.
    for (int read = 0; read < 2; ++read) {
        std::shared_ptr<PreferencesDataProvider> reader;
        Make(reader, "");
        EXPECT_EQ(Read(*reader), (TextMap{{"", ""}, {"car", "red"}}));
    }
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"chunk_0_0\" holds a number"), std::string::npos) << errors[0];
    ASSERT_FALSE(Store().MovedAside().empty());
    // The file moved aside is opened on its own to show that the foreign number survived there.
    EXPECT_EQ(engine::Preferences(Store().MovedAside()).GetInt("chunk_0_0"), 12);
}

TEST_F(ChunkedStoreTest, AFailedWriteToDiskReportsFailureAndKeepsTheOldFileWhole) {
    ASSERT_TRUE(Write(*provider, {{"", "old"}}).IsSuccess);
    const auto file = Store().File();

    // A full disk: no file may grow.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and the save can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = previous;
    // Only the soft limit drops to zero. The hard limit keeps its value, so the process may raise
    // the soft one again afterwards.
    full.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &full);
    const DataOperationResult result = Write(*provider, {{"", std::string(5000, 'n')}});
    // The limit holds for the whole process, so it is lifted before the checks, and before the old
    // signal handler returns.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.IsSuccess);
    EXPECT_EQ(result.ErrorCode, DataErrorCodes::CannotSaveData);
    log.Take(engine::LogLevel::Error);
    // Opened anew from the path, so the check sees what lies on the disk and not what the shared
    // store holds in memory.
    const engine::Preferences reader(file);
    EXPECT_EQ(reader.GetString("chunk_0_0"), "old");
}

} // namespace
} // namespace Velmoran::Data
