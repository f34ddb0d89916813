/*
 * Checks the helpers for text, locale, ids, sorting, files, reflection and threads. The plain
 * tests call pure functions or state of the whole process, which the locale test saves and puts
 * back. The file tests point the storage roots at temporary folders, and the thread tests run on a
 * started engine because they need its main thread. Work done on other threads is joined or waited
 * for before its results are read.
 */
#include "engine/core/main_thread.h"
#include "engine/core/task.h"
#include "engine/reflect/type_builder.h"
#include "framework/framework_types.h"
#include "framework/util/extension_methods.h"
#include "framework/util/file_utility.h"
#include "framework/util/reflection_utility.h"
#include "framework/util/system_locale_provider.h"
#include "framework/util/text_utility.h"
#include "framework/util/thread_utility.h"
#include "support/engine_test.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

namespace Velmoran {

struct RenamedRecord {
    int value = 0;
    // Describes a single field, which the reflection test counts; a further field here changes
    // that count.
    static void Describe(engine::TypeBuilder<RenamedRecord>& type) { type.Field("value", &RenamedRecord::value); }
};

namespace {

TEST(TextUtility, CasesFollowUnicode) {
    struct Case {
        std::string_view text;
        TextCaseFormat format;
        std::string_view expected;
    };
    // Sentence case works on the pieces between full stops. "one. . two" gives the pieces "one", "
    // " and " two": the middle one is dropped but its full stop stays, and the last keeps its
    // leading space, which makes "One.. Two".
    const Case cases[]{
        {"hello WORLD. foo.", TextCaseFormat::SentenceCase, "Hello world. Foo."},
        {"  ünter straße", TextCaseFormat::UpperCase, "  ÜNTER STRASSE"},
        {"ÉCOLE", TextCaseFormat::LowerCase, "école"},
        {"the gRAND tour", TextCaseFormat::TitleCase, "The Grand Tour"},
        {"Raw text", TextCaseFormat::Raw, "Raw text"},
        {"   ", TextCaseFormat::SentenceCase, "   "},
        // A piece of white space alone gives only its delimiter; leading white space of a real piece stays.
        {"one. . two", TextCaseFormat::SentenceCase, "One.. Two"},
        {"ONE.  ", TextCaseFormat::SentenceCase, "One."},
        {"a..  b.\tc", TextCaseFormat::SentenceCase, "A..  B.\tC"},
    };
    for (const Case& each : cases) {
        const std::string result = TextUtility::ToCase(each.text, each.format);
        // Full case mapping of ß to SS needs more than one code point; a single one is also accepted.
        if (each.text.find("ß") != std::string_view::npos)
            EXPECT_TRUE(result == each.expected || result == "  ÜNTER STRAßE" || result == "  ÜNTER STRAẞE") << result;
        else
            EXPECT_EQ(result, each.expected) << each.text;
    }
    // One right-to-left letter anywhere in the text is enough, even after Latin ones.
    EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("abc שלום"));
    EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("مرحبا"));
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("plain"));
    // Positions count characters: the Hebrew letter after "añ " is the fourth, however many bytes come before it.
    EXPECT_TRUE(TextUtility::IsCharacterRAndAlCat("añ ש", 3));
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("añ ש", 1));
    // The text has four characters, so 4 is out of range. In UTF-8 the Hebrew letter starts at
    // byte 4, as "ñ" takes two bytes, so counting bytes would wrongly find it here.
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("añ ש", 4)) << "past the end";
    // The limit of 2 counts characters as well: the result is three bytes long, and "ñ" is not cut
    // in half.
    EXPECT_EQ(TextUtility::Truncate("añbc", 2), "añ");
    EXPECT_EQ(TextUtility::RemoveWhitespaces(" a b\tc\n"), "abc");
}

TEST(SystemLocaleProvider, TheRegionIsTheFirstSetLocalesOwn) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        std::string_view region;
    };
    // The variables are asked in the order LC_ALL, LC_MESSAGES, LANG. In the second row LC_ALL is
    // empty and is passed over, so "pt_br" decides and gives BR, not the DE of LANG. In the third,
    // "C" is set and decides, but has no region, which leaves the default US.
    const Case cases[]{
        {nullptr, nullptr, "es_ES.UTF-8", "ES"},
        {"", "pt_br", "de_DE.UTF-8", "BR"},      // an empty variable is not set; case is the system's
        {"C", nullptr, "fr_FR.UTF-8", "US"},     // the first set one decides, even without a region
        {nullptr, nullptr, "sr_1X@latin", "US"}, // no two letters after the language
        {nullptr, nullptr, nullptr, "US"},
    };
    const std::string_view names[]{"LC_ALL", "LC_MESSAGES", "LANG"};
    // Holds copies, because the pointer from getenv may no longer be valid once the environment is
    // changed. An empty optional stands for a variable that was not set.
    std::vector<std::optional<std::string>> saved;
    for (const std::string_view name : names) {
        const char* value = std::getenv(std::string(name).c_str());
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    // A null value removes the variable, which is different from setting it to an empty string.
    auto set = [](std::string_view name, const char* value) {
        if (value)
            setenv(std::string(name).c_str(), value, 1);
        else
            unsetenv(std::string(name).c_str());
    };
    for (const Case& each : cases) {
        set(names[0], each.all);
        set(names[1], each.messages);
        set(names[2], each.lang);
        // An EXPECT, not an ASSERT: a failing row must not end the test before the environment is
        // restored below.
        EXPECT_EQ(SystemLocaleProvider::RegionInfo().TwoLetterISORegionName, each.region) << each.lang;
    }
    // The environment belongs to the whole process, so without this the later tests would run with
    // the locale of the last row.
    for (std::size_t i = 0; i < saved.size(); ++i)
        set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

TEST(SimpleGuid, CountsUpInOrdinalOrder) {
    // The digits of an id run from 0-9 through A-Z to a-z, in the order of their character codes.
    // "09" is therefore followed by "0A", and "0z" carries over to "10".
    EXPECT_EQ(SimpleGuid::NextGuid(""), "0");
    EXPECT_EQ(SimpleGuid::NextGuid("09"), "0A");
    EXPECT_EQ(SimpleGuid::NextGuid("0z"), "10");
    // When all places are at their highest the id grows by one and starts again from zeros.
    EXPECT_EQ(SimpleGuid::NextGuid("zz"), "000");
    // Asking for a longer id does not extend "ab" but starts the new length at its lowest value.
    EXPECT_EQ(SimpleGuid::NextGuidOfLength("ab", 4), "0000");
    // The second argument limits the length: the id after "zz" needs three places, so it is
    // refused.
    EXPECT_THROW(SimpleGuid::NextGuid("zz", 2), std::length_error);
    const std::string fresh = SimpleGuid::NewGuid(8);
    EXPECT_EQ(fresh.size(), 8u);
    // A new id can't be foreseen, so its length and its characters are checked and not its value.
    EXPECT_EQ(fresh.find_first_not_of(SimpleGuid::Chars), std::string::npos);
}

TEST(TopologicalSort, PutsDependenciesFirstAndFindsCycles) {
    const std::map<char, std::vector<char>> needs{{'a', {'c'}}, {'b', {}}, {'c', {'b'}}, {'d', {}}};
    const std::vector<char> items{'a', 'b', 'c', 'd'};
    const auto dependencies = [&](char item) { return needs.at(item); };
    const auto name = [](char item) { return std::string(1, item); };
    // From a the sort follows c and then b, and puts an item out after what it needs: b, c, a.
    // Item d needs nothing and keeps its place at the end.
    EXPECT_EQ(TopologicalSort<char>(items, dependencies, true, name), (std::vector<char>{'b', 'c', 'a', 'd'}));

    const std::map<char, std::vector<char>> cycle{{'a', {'b'}}, {'b', {'a'}}};
    const std::vector<char> both{'a', 'b'};
    const auto cyclic = [&](char item) { return cycle.at(item); };
    EXPECT_THROW(
        {
            try {
                TopologicalSort<char>(both, cyclic, true, name);
            } catch (const CyclicDependencyError& error) {
                // The error names the item at which the circle closed: a leads to b, and b back to
                // a. It is thrown on so that the outer check still sees its type.
                EXPECT_STREQ(error.what(), "Cyclic dependency found on item 'a'");
                throw;
            }
        },
        CyclicDependencyError);
    // With false the closing step back to a is ignored, so b is put out first and a after it.
    EXPECT_EQ(TopologicalSort<char>(both, cyclic, false, name), (std::vector<char>{'b', 'a'}));
}

class FileUtilityTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so both folders exist when their paths are taken.
    // The roots are static and are set anew for each test.
    FileUtilityTest() {
        RegisterFrameworkTypes();
        Application::PersistentDataPath = data.Path().string();
        Application::StreamingAssetsPath = assets.Path().string();
    }
    engine::LogRecorder log;
    engine::TemporaryFolder data;
    engine::TemporaryFolder assets;
};

TEST_F(FileUtilityTest, WritesReadsAndMovesUnderTheStorageRoots) {
    // The folder "a" does not exist yet and is made by the write.
    EXPECT_EQ(FileUtility::WriteTextFile("a/b.txt", "hello", TargetDirectory::PersistentDataPath),
              WriteResult::Success);
    EXPECT_EQ(FileUtility::ReadTextFile("a/b.txt", TargetDirectory::PersistentDataPath), "hello");
    // A missing file gives no value, which keeps it apart from a file that is empty.
    EXPECT_EQ(FileUtility::ReadTextFile("missing", TargetDirectory::PersistentDataPath), std::nullopt);

    FileUtility::WriteTextFile("c.txt", "other", TargetDirectory::PersistentDataPath);
    // An occupied target is never overwritten: the move logs an error and the source stays
    // readable at its old place.
    FileUtility::MoveFile("a/b.txt", "c.txt", TargetDirectory::PersistentDataPath);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Cannot move file to the occupied path."));
    EXPECT_EQ(FileUtility::ReadTextFile("a/b.txt", TargetDirectory::PersistentDataPath), "hello");
    FileUtility::MoveFile("a/b.txt", "d/e.txt", TargetDirectory::PersistentDataPath);
    EXPECT_EQ(FileUtility::ReadTextFile("d/e.txt", TargetDirectory::PersistentDataPath), "hello");
    // The folder still holds e.txt, so deleting it has to include its contents.
    FileUtility::DeleteDirectory("d", TargetDirectory::PersistentDataPath);
    EXPECT_FALSE(FileUtility::DirectoryExists("d", TargetDirectory::PersistentDataPath));
}

TEST_F(FileUtilityTest, WritesInTheBackgroundLandInOrderAndReportOnTheWriter) {
    std::promise<std::vector<WriteResult>> done;
    // Filled by the callbacks without a lock. This relies on them running one after another, and
    // on the test reading the list through the future that the last one completes.
    std::vector<WriteResult> results;
    const std::thread::id caller = std::this_thread::get_id();
    bool offTheCaller = true;
    FileUtility::WriteTextFileAsync("q/f.txt", "first", TargetDirectory::PersistentDataPath,
                                    [&](WriteResult result) { results.push_back(result); });
    // Goes to the same file as the write before it. "second" can be the final content only if the
    // two are carried out in the order of the calls.
    FileUtility::WriteBinaryFileAsync("q/f.txt", {'s', 'e', 'c', 'o', 'n', 'd'}, TargetDirectory::PersistentDataPath,
                                      [&](WriteResult result) {
                                          offTheCaller = std::this_thread::get_id() != caller;
                                          results.push_back(result);
                                      });
    // This write is refused, yet its result arrives through the callback and in its turn, which
    // lets it serve as the end mark.
    FileUtility::WriteTextFileAsync("x.txt", "new", TargetDirectory::StreamingAssets, [&](WriteResult result) {
        results.push_back(result);
        done.set_value(results);
    });
    auto finished = done.get_future();
    // The limit turns a callback that never comes into a failure instead of a test that hangs.
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THAT(finished.get(),
                ::testing::ElementsAre(WriteResult::Success, WriteResult::Success, WriteResult::Failed));
    EXPECT_TRUE(offTheCaller);
    EXPECT_EQ(FileUtility::ReadTextFile("q/f.txt", TargetDirectory::PersistentDataPath), "second");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("You can't write to Streaming assets in runtime!"));
}

TEST_F(FileUtilityTest, PackedAssetsAreOnlyRead) {
    // Written through the temporary folder itself, since FileUtility refuses to write to this
    // root.
    assets.Write("x.txt", "packed");
    EXPECT_EQ(FileUtility::ReadTextFile("x.txt", TargetDirectory::StreamingAssets), "packed");
    EXPECT_EQ(FileUtility::WriteTextFile("x.txt", "new", TargetDirectory::StreamingAssets), WriteResult::Failed);
    FileUtility::DeleteFile("x.txt", TargetDirectory::StreamingAssets);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("You can't write to Streaming assets in runtime!",
                                       "You can't modify Streaming Assets in runtime!"));
    EXPECT_EQ(FileUtility::ReadTextFile("x.txt", TargetDirectory::StreamingAssets), "packed");
}

TEST_F(FileUtilityTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    FileUtility::WriteTextFile("blocker", "old", TargetDirectory::PersistentDataPath);
    // "blocker" is a file, so no folder of that name can be made to hold f.txt, and the write
    // fails before it touches anything.
    EXPECT_EQ(FileUtility::WriteTextFile("blocker/f.txt", "new", TargetDirectory::PersistentDataPath),
              WriteResult::Failed);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(FileUtility::ReadTextFile("blocker", TargetDirectory::PersistentDataPath), "old");
}

TEST(FileUtility, CombinesPaths) {
    // Empty parts are left out, and the slash that ends "a/" is not doubled.
    EXPECT_EQ(FileUtility::CombinePath({"a/", "", "b", "c"}), "a/b/c");
    // The path brings its own leading slash, which makes three after the scheme; an address that
    // already has a scheme is returned as it is.
    EXPECT_EQ(FileUtility::FixPathFileProtocol("/x/y"), "file:///x/y");
    EXPECT_EQ(FileUtility::FixPathFileProtocol("http://h/y"), "http://h/y");
}

TEST(ReflectionUtility, FindsTypesByFormerNamesAlsoInsideContainers) {
    // The vector is registered along with its element, because the lookup of a container by name
    // below must end at a known type.
    engine::TypeRegistry::Add<RenamedRecord, std::vector<RenamedRecord>>();
    const auto& type = engine::TypeOf<RenamedRecord>();
    ReflectionUtility::AddFormerTypeName(type, "Velmoran.OldRecord");
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Velmoran.OldRecord"), &type);
    // The former name is replaced inside the brackets too, so a stored list of the old record
    // finds the vector of the new one.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("List<Velmoran.OldRecord>"),
              &engine::TypeOf<std::vector<RenamedRecord>>());
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Velmoran.Unknown"), nullptr);
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames(""), nullptr);

    const auto made =
        std::static_pointer_cast<RenamedRecord>(ReflectionUtility::CreateInstance("Velmoran.OldRecord", type));
    ASSERT_TRUE(made);
    EXPECT_EQ(ReflectionUtility::GetAllFieldsForType(type).size(), 1u);
}

class ThreadUtilityTest : public engine::EngineTest {};

TEST_F(ThreadUtilityTest, WorkersQueueForTheMainThreadInOrder) {
    std::vector<int> ran;
    std::thread worker([&] {
        // The index is captured by value, as the loop is long over when the callbacks run.
        for (int i = 0; i < 3; ++i)
            ThreadUtility::ExecuteOnMainThread([&ran, i] { ran.push_back(i); });
    });
    worker.join();
    // The queued calls wait for InvokeAwaitingCallbacks. After the join nothing else touches the
    // list, so it can be read without a lock.
    EXPECT_TRUE(ran.empty());
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    // Called on the main thread itself, the work runs at once and is not queued.
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(9); });
    EXPECT_EQ(ran.back(), 9);
}

TEST_F(ThreadUtilityTest, NamedThreadsReportTheirResult) {
    std::atomic<bool> calledBack = false;
    // An exception that left a thread function would end the process. The wrapper catches it, logs
    // it, and still runs the callback.
    std::thread thread = ThreadUtility::RunMethodInThread(
        "Worker", [] { throw std::runtime_error("boom"); }, [&] { calledBack = true; });
    thread.join();
    EXPECT_TRUE(calledBack);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Exception while executing thread:\nboom"));
    EXPECT_TRUE(log.Contains("[Thread / Worker] Result: Unexpected error"));
}

TEST_F(ThreadUtilityTest, AThreadWaitsForTheWorkItStartedAndTellsWorkCalledOffApart) {
    struct Case {
        const char* name;
        std::function<std::future<void>()> start;
        const char* result;
    };
    std::atomic<int> finished = 0;
    const Case cases[] = {
        {"Waits",
         [&] {
             return std::async(std::launch::async, [&] {
                 // Keeps the work unfinished when start returns its future, so that there is
                 // something to wait for.
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 ++finished;
             });
         },
         "Success"},
        {"CalledOff", [] { return std::async(std::launch::async, [] { throw engine::TaskCancelled(); }); },
         "Async task cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> calledBack = false;
        // Joined within the loop because the callback refers to calledBack, which ends with each
        // round.
        ThreadUtility::RunMethodInThreadAsync(c.name, c.start, [&] { calledBack = true; }).join();
        EXPECT_TRUE(calledBack);
        EXPECT_TRUE(log.Contains(fmt::format("[Thread / {}] Result: {}", c.name, c.result)));
    }
    EXPECT_EQ(finished, 1) << "the thread's result came after the work it waited for";
    // Work that was called off is reported as a result and not as an error, unlike the exception
    // in the test before.
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

} // namespace
} // namespace Velmoran
