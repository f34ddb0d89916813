#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <tuple>

namespace engine {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.Path() / "prefs" / "preferences.db"; }

    TemporaryFolder folder;
};

TEST_F(PreferencesTest, KeepsEachKindOfValue) {
    const std::string longText(300'000, 'x');
    {
        Preferences preferences(File());
        preferences.SetInt("coins", -42);
        preferences.SetFloat("volume", 0.1f);
        preferences.SetString("save", longText);
        preferences.SetString("name", std::string("nul\0inside", 10));
        preferences.SetString("", "empty key");
        EXPECT_EQ(preferences.GetInt("coins"), -42);
        ASSERT_TRUE(preferences.Flush());
        EXPECT_FALSE(preferences.HasUnflushedChanges());
    }
    Preferences reopened(File());
    EXPECT_EQ(reopened.GetInt("coins"), -42);
    EXPECT_EQ(reopened.GetFloat("volume"), 0.1f);
    EXPECT_EQ(reopened.GetString("save"), longText);
    EXPECT_EQ(reopened.GetString("name"), std::string("nul\0inside", 10));
    EXPECT_EQ(reopened.GetString(""), "empty key");

    // Another kind, or no value, gives the fallback.
    EXPECT_EQ(reopened.GetInt("volume", 7), 7);
    EXPECT_EQ(reopened.GetFloat("coins", 2.5f), 2.5f);
    EXPECT_EQ(reopened.GetString("missing", "none"), "none");
    EXPECT_FALSE(reopened.Has("missing"));
}

TEST_F(PreferencesTest, DeletionsReachTheFileAtTheFlush) {
    {
        Preferences preferences(File());
        for (const char* key : {"a", "b", "c"})
            preferences.SetInt(key, 1);
        ASSERT_TRUE(preferences.Flush());
        preferences.Delete("a");
        EXPECT_FALSE(preferences.Has("a"));
        ASSERT_TRUE(preferences.Flush());
        preferences.DeleteAll();
        preferences.SetInt("d", 4);
        EXPECT_FALSE(preferences.Has("b"));
        ASSERT_TRUE(preferences.Flush());
        preferences.SetInt("unflushed", 1);
        // Closing flushes as well.
    }
    Preferences reopened(File());
    EXPECT_FALSE(reopened.Has("a"));
    EXPECT_FALSE(reopened.Has("c"));
    EXPECT_EQ(reopened.GetInt("d"), 4);
    EXPECT_EQ(reopened.GetInt("unflushed"), 1);
}

TEST_F(PreferencesTest, FailedFlushSaysSoAndKeepsTheChanges) {
    std::vector<std::string> errors;
    const LogListener listener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    Preferences preferences(File());
    preferences.SetInt("coins", 1);
    ASSERT_TRUE(preferences.Flush());

    // Another program holds the database.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    preferences.SetInt("coins", 2);
    EXPECT_FALSE(preferences.Flush());
    EXPECT_TRUE(preferences.HasUnflushedChanges());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("preferences.db"), std::string::npos) << errors[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(preferences.Flush());
    EXPECT_EQ(Preferences(File()).GetInt("coins"), 2);

    // A store that could not be opened keeps values in memory, and every flush fails.
    Preferences nowhere(folder.Path());
    nowhere.SetInt("coins", 3);
    EXPECT_EQ(nowhere.GetInt("coins"), 3);
    EXPECT_FALSE(nowhere.Flush());
    nowhere.DeleteAll();
}

TEST_F(PreferencesTest, BrokenFileIsMovedAsideAndKept) {
    std::vector<std::string> errors;
    const LogListener listener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error)
            errors.emplace_back(line);
    });
    const std::string garbage(5000, '\x7f');
    folder.Write("prefs/preferences.db", garbage);
    {
        Preferences preferences(File());
        EXPECT_FALSE(preferences.Has("anything"));
        EXPECT_TRUE(preferences.StartedAfresh());
        preferences.SetInt("fresh", 1);
        EXPECT_TRUE(preferences.Flush());
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken"), std::string::npos) << errors[0];
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(File().parent_path()))
        if (entry.path().filename().string().starts_with("preferences.db.broken-")) {
            std::ifstream in(entry.path(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
            ++kept;
        }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(Preferences(File()).GetInt("fresh"), 1);
}

TEST_F(PreferencesTest, ThreadsMaySetWhileAnotherFlushes) {
    {
        Preferences preferences(File());
        std::vector<std::thread> writers;
        for (int writer = 0; writer < 4; ++writer)
            writers.emplace_back([&, writer] {
                for (int i = 0; i < 200; ++i)
                    preferences.SetInt(fmt::format("w{}-{}", writer, i), i);
            });
        for (int flush = 0; flush < 20; ++flush)
            EXPECT_TRUE(preferences.Flush());
        for (auto& writer : writers)
            writer.join();
        EXPECT_TRUE(preferences.Flush());
    }
    const Preferences reopened(File());
    for (int writer = 0; writer < 4; ++writer)
        EXPECT_EQ(reopened.GetInt(fmt::format("w{}-199", writer), -1), 199);
}

TEST_F(PreferencesTest, AFlushInTheBackgroundReportsOnTheMainThreadInOrderAndFlushWaitsForIt) {
    std::vector<std::pair<int, bool>> reports;
    {
        Preferences preferences(File());
        preferences.SetInt("coins", 1);
        preferences.SetString("name", "Ann");
        preferences.FlushInBackground([&](bool written) { reports.emplace_back(1, written); });
        preferences.SetInt("coins", 2);
        preferences.Delete("name");
        preferences.FlushInBackground([&](bool written) { reports.emplace_back(2, written); });
        preferences.AwaitWrites();
        EXPECT_FALSE(preferences.HasUnflushedChanges());
        EXPECT_TRUE(reports.empty()) << "reports wait for the main thread's queue";
        {
            const Preferences reader(File());
            EXPECT_EQ(reader.GetInt("coins"), 2);
            EXPECT_FALSE(reader.Has("name"));
        }

        // A flush takes in what the writer still holds, and a clear of everything is written in its place.
        preferences.DeleteAll();
        preferences.SetInt("level", 3);
        preferences.FlushInBackground([&](bool written) { reports.emplace_back(3, written); });
        preferences.SetInt("level", 4);
        EXPECT_TRUE(preferences.Flush());
        EXPECT_FALSE(preferences.HasUnflushedChanges());
        const Preferences reader(File());
        EXPECT_FALSE(reader.Has("coins"));
        EXPECT_EQ(reader.GetInt("level"), 4);
    }
    MainThread::RunPosted();
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}));
}

TEST_F(PreferencesTest, FlushesAskedForUnderAHoldReachTheFileTogetherWhenTheLastHoldGoes) {
    std::vector<int> reports;
    {
        Preferences preferences(File());
        {
            const Preferences::FlushHold outer = preferences.HoldFlushes();
            preferences.SetInt("coins", 10);
            preferences.FlushInBackground([&](bool written) { reports.push_back(written ? 1 : -1); });
            {
                const Preferences::FlushHold inner = preferences.HoldFlushes();
                preferences.SetInt("claimed", 1);
                preferences.FlushInBackground([&](bool written) { reports.push_back(written ? 2 : -2); });
            }
            preferences.AwaitWrites();
            const Preferences reader(File());
            EXPECT_FALSE(reader.Has("coins")) << "nothing is written while a hold lives";
            EXPECT_TRUE(preferences.HasUnflushedChanges());
        }
        preferences.AwaitWrites();
        EXPECT_FALSE(preferences.HasUnflushedChanges());
        const Preferences reader(File());
        EXPECT_EQ(reader.GetInt("coins"), 10);
        EXPECT_EQ(reader.GetInt("claimed"), 1);
        // A hold under which nothing asked for a flush writes nothing when it goes.
        preferences.SetInt("coins", 20);
        { const Preferences::FlushHold idle = preferences.HoldFlushes(); }
        EXPECT_TRUE(preferences.HasUnflushedChanges());
    }
    MainThread::RunPosted();
    EXPECT_EQ(reports, (std::vector<int>{1, 2}));
}

TEST_F(PreferencesTest, AFailedFlushInTheBackgroundKeepsItsChangesAndThoseAfterIt) {
    LogRecorder log;
    const auto elsewhere = folder.Path() / "blocked" / "preferences.db";
    folder.Write("blocked", "a file, not a folder");
    std::vector<bool> reports;
    {
        Preferences preferences(elsewhere);
        preferences.SetInt("coins", 3);
        preferences.FlushInBackground([&](bool written) { reports.push_back(written); });
        preferences.SetString("name", "Ann");
        preferences.FlushInBackground([&](bool written) { reports.push_back(written); });
        preferences.AwaitWrites();
        EXPECT_TRUE(preferences.HasUnflushedChanges());
        EXPECT_TRUE(preferences.SavingFails());
        MainThread::RunPosted();
        EXPECT_EQ(reports, (std::vector<bool>{false, false}));

        std::filesystem::remove(folder.Path() / "blocked");
        preferences.FlushInBackground([&](bool written) { reports.push_back(written); });
        preferences.AwaitWrites();
        EXPECT_FALSE(preferences.HasUnflushedChanges());
        EXPECT_FALSE(preferences.SavingFails());
    }
    MainThread::RunPosted();
    EXPECT_EQ(reports, (std::vector<bool>{false, false, true}));
    const Preferences reopened(elsewhere);
    EXPECT_EQ(reopened.GetInt("coins"), 3);
    EXPECT_EQ(reopened.GetString("name"), "Ann");
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u) << "cannot be opened, then a failing save once";
}

/// A child process flushes generation after generation, each a few values that must agree, and reports through a
/// pipe each flush as it starts (a negative number) and once it succeeded. It is killed at a random moment. In the
/// background, it goes on to the next generations while up to three flushes are being written.
void FlushUntilKilled(const std::filesystem::path& file, int report, bool inTheBackground) {
    Preferences preferences(file);
    int waiting = 0;
    for (int generation = preferences.GetInt("generation") + 1;; ++generation) {
        preferences.SetInt("generation", generation);
        preferences.SetFloat("half", generation * 0.5f);
        preferences.SetString("text", std::string(1000 + generation % 5000, static_cast<char>('a' + generation % 26)));
        preferences.Delete(fmt::format("key{}", generation - 1));
        preferences.SetInt(fmt::format("key{}", generation), generation);
        // Every third flush refreshes the copy of the last save too, so that kills strike its writes as well.
        if (generation % 3 == 0)
            preferences.CopyNextWrite();
        const int starting = -generation;
        if (::write(report, &starting, sizeof starting) != sizeof starting)
            ::_exit(3);
        if (inTheBackground) {
            ++waiting;
            preferences.FlushInBackground([&, generation](bool written) {
                --waiting;
                if (!written)
                    ::_exit(2);
                if (::write(report, &generation, sizeof generation) != sizeof generation)
                    ::_exit(3);
            });
            // The reports run among the posted tasks, and each lowers the count of writes under way.
            MainThread::RunPosted();
            while (waiting >= 3) {
                std::this_thread::yield();
                MainThread::RunPosted();
            }
            continue;
        }
        if (!preferences.Flush())
            ::_exit(2);
        if (::write(report, &generation, sizeof generation) != sizeof generation)
            ::_exit(3);
    }
}

/// What the copy of the last save holds under the key, or -1.
int CopiedInt(const std::filesystem::path& copy, const char* key) {
    sqlite3* database = nullptr;
    int value = -1;
    const std::string uri = "file:" + copy.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &database, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(database, "SELECT value FROM preferences WHERE key = ?1", -1, &select, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(select, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(select) == SQLITE_ROW)
                value = sqlite3_column_int(select, 0);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(database);
    return value;
}

/// What SQLite finds wrong with the file, or "ok".
std::string IntegrityOf(const std::filesystem::path& file) {
    sqlite3* database = nullptr;
    std::string result = "cannot be opened";
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sqlite3_finalize(check);
    }
    sqlite3_close(database);
    return result;
}

/// `scripts/kill-saves` runs this with HOLDVANE_SAVE_KILLS=1000 and a seed of its choosing.
int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

using PreferencesHostileTest = PreferencesTest;

/// While it lives, no file of the process may grow, as on a full disk; a write fails with EFBIG.
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &previous);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = previous;
        full.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous{};
    void (*oldHandler)(int) = nullptr;
};

class PreferencesKillHostileTest : public PreferencesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PreferencesKillHostileTest, KillingTheProcessDuringFlushesLosesNothing) {
    const int kills = FromEnvironment("HOLDVANE_SAVE_KILLS", 200);
    std::mt19937 random(static_cast<std::mt19937::result_type>(FromEnvironment("HOLDVANE_SAVE_KILLS_SEED", 12345)));
    int lastReported = 0;
    int duringFlush = 0;
    int copiedRounds = 0;
    for (int round = 0; round < kills; ++round) {
        int pipes[2];
        ASSERT_EQ(::pipe(pipes), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipes[0]);
            FlushUntilKilled(File(), pipes[1], GetParam());
        }
        ::close(pipes[1]);
        ::usleep(std::uniform_int_distribution<useconds_t>(500, 15'000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        int report = 0;
        int last = 0;
        while (::read(pipes[0], &report, sizeof report) == sizeof report) {
            last = report;
            lastReported = std::max(lastReported, report);
        }
        ::close(pipes[0]);
        duringFlush += last < 0;

        // The store puts a file in place only once it is whole, so a kill before that leaves none.
        if (lastReported == 0 && !std::filesystem::exists(File()))
            continue;
        ASSERT_EQ(IntegrityOf(File()), "ok") << "round " << round;
        // The copy is put in place whole or not at all, and never holds a generation that the file lost.
        const auto copy = File().parent_path() / "preferences.last.db";
        int copied = -1;
        if (std::filesystem::exists(copy)) {
            ASSERT_EQ(IntegrityOf(copy), "ok") << "the copy, in round " << round;
            // A copy made before the first flush holds no generation yet.
            copied = CopiedInt(copy, "generation");
            if (copied > 0) {
                ASSERT_EQ(CopiedInt(copy, fmt::format("key{}", copied).c_str()), copied) << "round " << round;
            }
        }
        const Preferences preferences(File());
        const int stored = preferences.GetInt("generation");
        ASSERT_GE(stored, lastReported) << "a flush that reported success was lost, in round " << round;
        ASSERT_LE(copied, stored) << "the copy is ahead of the file, in round " << round;
        copiedRounds += copied > 0;
        if (stored == 0)
            continue;
        ASSERT_EQ(preferences.GetFloat("half"), stored * 0.5f) << "round " << round;
        ASSERT_EQ(preferences.GetString("text"),
                  std::string(1000 + stored % 5000, static_cast<char>('a' + stored % 26)));
        ASSERT_EQ(preferences.GetInt(fmt::format("key{}", stored)), stored);
        ASSERT_FALSE(preferences.Has(fmt::format("key{}", stored - 1)));
        lastReported = stored;
    }
    std::printf("%d kills, %d of them during a flush, %d rounds ending with a copy of a saved generation; the last "
                "generation saved was %d\n",
                kills, duringFlush, copiedRounds, lastReported);
    // Most rounds get some flushes done before the kill, and most kills strike a flush.
    EXPECT_GT(lastReported, kills / 4);
    EXPECT_GT(duringFlush, kills / 2);
    EXPECT_GT(copiedRounds, kills / 4);
}

INSTANTIATE_TEST_SUITE_P(, PreferencesKillHostileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InTheBackground" : "Waiting"; });

TEST_F(PreferencesHostileTest, AStoreThatCouldNotBeWrittenSavesTheSessionOnceItCan) {
    {
        Preferences preferences(File());
        preferences.SetInt("coins", 5);
        preferences.SetString("name", "Ann");
        preferences.SetInt("gone", 1);
        ASSERT_TRUE(preferences.Flush());
    }
    LogRecorder log;
    // Its write-ahead log cannot be made, as on a full disk: the file can only be read.
    std::filesystem::path blocker = File();
    blocker += "-wal";
    std::filesystem::create_directories(blocker / "in the way");
    {
        Preferences preferences(File());
        EXPECT_EQ(preferences.GetInt("coins"), 5);
        EXPECT_TRUE(preferences.SavingFails());
        preferences.SetInt("coins", 9);
        preferences.Delete("gone");
        EXPECT_FALSE(preferences.Flush());
        EXPECT_FALSE(preferences.Flush());
        std::filesystem::remove_all(blocker);
        EXPECT_TRUE(preferences.Flush());
        EXPECT_FALSE(preferences.SavingFails());
    }
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << "read-only once, a failing save once";
    EXPECT_NE(errors[1].find("kept until a later save succeeds"), std::string::npos) << errors[1];
    EXPECT_THAT(log.Take(LogLevel::Info), ::testing::Contains(::testing::HasSubstr("saved to")));
    {
        const Preferences reopened(File());
        EXPECT_EQ(reopened.GetInt("coins"), 9);
        EXPECT_EQ(reopened.GetString("name"), "Ann");
        EXPECT_FALSE(reopened.Has("gone"));
    }

    // A full disk at the start, where no file may grow, freed later.
    {
        std::optional<FullDisk> full;
        full.emplace();
        Preferences preferences(File());
        preferences.SetInt("coins", 12);
        const bool flushedWhileFull = preferences.Flush();
        full.reset();
        EXPECT_FALSE(flushedWhileFull);
        EXPECT_EQ(preferences.GetString("name"), "Ann");
        EXPECT_TRUE(preferences.Flush());
    }
    // The system's reason is said, not only that the file could not be written.
    EXPECT_THAT(log.Take(LogLevel::Error), ::testing::Contains(::testing::HasSubstr(std::strerror(EFBIG))));
    log.Take(LogLevel::Info);
    EXPECT_EQ(Preferences(File()).GetInt("coins"), 12);

    // A file in the way of the folder: nothing can be opened, until it goes.
    const auto elsewhere = folder.Path() / "blocked" / "preferences.db";
    folder.Write("blocked", "a file, not a folder");
    {
        Preferences preferences(elsewhere);
        preferences.SetInt("coins", 3);
        EXPECT_FALSE(preferences.Flush());
        std::filesystem::remove(folder.Path() / "blocked");
        EXPECT_TRUE(preferences.Flush());
    }
    log.Take(LogLevel::Error);
    log.Take(LogLevel::Info);
    EXPECT_EQ(Preferences(elsewhere).GetInt("coins"), 3);
}

// An empty data folder on a full disk: the store makes no file that it cannot fill, so nothing is taken for a broken
// one, and once there is room the session's changes are saved. A quit before that says what is lost.
TEST_F(PreferencesHostileTest, AStoreStartedOnAFullDiskLeavesNoEmptyFileAndSaysWhatTheQuitLoses) {
    const auto left = [&] {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(File().parent_path(), error))
            names.push_back(entry.path().filename().string());
        return names;
    };
    LogRecorder log;
    {
        std::optional<FullDisk> full;
        full.emplace();
        Preferences preferences(File());
        EXPECT_TRUE(preferences.SavingFails());
        preferences.SetInt("coins", 400);
        EXPECT_FALSE(preferences.Flush());
        EXPECT_THAT(left(), ::testing::IsEmpty());
        full.reset();
        EXPECT_TRUE(preferences.Flush());
        EXPECT_FALSE(preferences.SavingFails());
        EXPECT_TRUE(preferences.MovedAside().empty());
    }
    auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << "the file cannot be made, and cannot be saved, each said once";
    EXPECT_THAT(errors[0], ::testing::HasSubstr("cannot be made in " + File().string()));
    EXPECT_THAT(left(), ::testing::UnorderedElementsAre("preferences.db", "preferences.last.db"));
    EXPECT_EQ(Preferences(File()).GetInt("coins"), 400);
    EXPECT_THAT(log.Take(LogLevel::Error), ::testing::IsEmpty());

    // The game quits while the disk is still full.
    std::filesystem::remove_all(File().parent_path());
    {
        const FullDisk full;
        Preferences preferences(File());
        preferences.SetInt("coins", 500);
        preferences.SetString("name", "Ann");
        preferences.FlushInBackground();
    }
    errors = log.Take(LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back(), ::testing::HasSubstr("quits without saving what changed in its preferences (2 changed "
                                                    "entries), which is lost"));
    EXPECT_THAT(errors.back(), ::testing::HasSubstr(File().string() + " cannot be opened for writing"));
    EXPECT_THAT(left(), ::testing::IsEmpty());
    {
        Preferences next(File());
        EXPECT_FALSE(next.Has("coins"));
        EXPECT_TRUE(next.MovedAside().empty());
    }
    EXPECT_THAT(log.Take(LogLevel::Error), ::testing::IsEmpty()) << "nothing is said to be broken";
    log.Take(LogLevel::Info);
}

/// The bytes of the store's write-ahead log; none when it has none.
std::uintmax_t LogSizeOf(const std::filesystem::path& file) {
    std::filesystem::path log = file;
    log += "-wal";
    std::error_code error;
    const auto size = std::filesystem::file_size(log, error);
    return error ? 0 : size;
}

// A session of saves, each rewriting a few of some forty records of a few kilobytes (as the game's containers are),
// and a log that a session which was stopped left behind: the write-ahead log stays far below the size of a small
// disk, instead of growing to 4 MB beside a file of a tenth of that.
TEST_F(PreferencesTest, TheWriteAheadLogStaysSmallThroughASession) {
    constexpr std::uintmax_t Bound = 512 * 1024;
    const auto record = [](int key, int round) {
        return std::string(2500 + key * 40, static_cast<char>('a' + (key + round) % 26));
    };
    {
        // Left by a process that stopped without folding its log into the file.
        sqlite3* database = nullptr;
        std::filesystem::create_directories(File().parent_path());
        ASSERT_EQ(sqlite3_open(File().c_str(), &database), SQLITE_OK);
        sqlite3_db_config(database, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const auto run = [&](const std::string& sql) {
            ASSERT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        };
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA wal_autocheckpoint=0");
        run("CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        for (int round = 0; round < 40; ++round)
            run(fmt::format("INSERT OR REPLACE INTO preferences VALUES ('record{}', '{}')", round % 4,
                            std::string(30'000, 'z')));
        sqlite3_close(database);
    }
    ASSERT_GT(LogSizeOf(File()), Bound);
    Preferences preferences(File());
    EXPECT_LE(LogSizeOf(File()), Bound) << "the log of the stopped session is folded in at the start";
    std::uintmax_t largest = 0;
    for (int round = 0; round < 60; ++round) {
        for (int key = round % 5; key < 40; key += 5)
            preferences.SetString(fmt::format("record{}", key), record(key, round));
        preferences.SetInt("coins", round * 100);
        ASSERT_TRUE(preferences.Flush()) << "round " << round;
        largest = std::max(largest, LogSizeOf(File()));
    }
    std::printf("the largest write-ahead log was %ju kB\n", largest / 1024);
    EXPECT_LE(largest, Bound);
    const Preferences reopened(File());
    EXPECT_EQ(reopened.GetInt("coins"), 5900);
    EXPECT_EQ(reopened.GetString("record7"), record(7, 57));
}

TEST_F(PreferencesHostileTest, AnEmptyFileOrADamagedValueIsKeptAsideAndSaidOnce) {
    const auto kept = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(File().parent_path()))
            if (entry.path().filename().string().starts_with("preferences.db.broken-"))
                found.push_back(entry.path());
        return found;
    };
    LogRecorder log;
    folder.Write("prefs/preferences.db", "");
    {
        Preferences preferences(File());
        EXPECT_FALSE(preferences.MovedAside().empty());
        preferences.SetInt("coins", 4);
        ASSERT_TRUE(preferences.Flush());
    }
    auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("empty"), std::string::npos) << errors[0];
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(kept()[0]), 0u);

    // A reader that finds a value it cannot use has the file copied once, with what it holds.
    Preferences preferences(File());
    preferences.KeepDamagedCopy("a number where a text belongs");
    preferences.KeepDamagedCopy("again");
    errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("a number where a text belongs"), std::string::npos) << errors[0];
    ASSERT_EQ(kept().size(), 2u);
    EXPECT_EQ(Preferences(preferences.MovedAside()).GetInt("coins"), 4);
    EXPECT_EQ(preferences.GetInt("coins"), 4);
}

// A file that starts as a store but says it is of a format that no store writes: it is kept aside as a broken one,
// rather than refusing every save.
TEST_F(PreferencesHostileTest, AFileOfAFormatThatNoStoreWritesIsMovedAsideAndTheSessionIsSaved) {
    // The header of a store of 4,096-byte pages, but of schema format 5, which no version of the store writes.
    std::string damaged("SQLite format 3\0\x10\0\1\1\0\x40\x20\x20", 24);
    damaged.resize(100, '\0');
    damaged[47] = 5;
    folder.Write("prefs/preferences.db", damaged);
    LogRecorder log;
    std::filesystem::path aside;
    {
        Preferences preferences(File());
        aside = preferences.MovedAside();
        preferences.SetInt("coins", 12345);
        EXPECT_TRUE(preferences.Flush());
    }
    EXPECT_EQ(Preferences(File()).GetInt("coins"), 12345);
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("unsupported file format"));
    ASSERT_FALSE(aside.empty());
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

// A file that reads whole but is damaged where a write goes: its list of free pages leads past its end.
TEST_F(PreferencesHostileTest, AFileThatReadsButCannotBeWrittenIsKeptAsideAndWrittenAnew) {
    {
        Preferences preferences(File());
        for (int i = 0; i < 40; ++i)
            preferences.SetString("filler" + std::to_string(i), std::string(2000, 'x'));
        preferences.SetInt("coins", 7);
        ASSERT_TRUE(preferences.Flush());
        for (int i = 0; i < 40; ++i)
            preferences.Delete("filler" + std::to_string(i));
        ASSERT_TRUE(preferences.Flush());
    }
    {
        std::fstream database(File(), std::ios::in | std::ios::out | std::ios::binary);
        database.seekp(32); // the first page of the free list, big-endian
        database.write("\0\0\xff\xff", 4);
    }
    LogRecorder log;
    {
        Preferences preferences(File());
        ASSERT_EQ(preferences.GetInt("coins"), 7);
        preferences.SetString("save", std::string(3000, 'y')); // takes pages from the free list
        EXPECT_TRUE(preferences.Flush());
        EXPECT_FALSE(preferences.MovedAside().empty());
    }
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("saved anew"));
    Preferences reopened(File());
    EXPECT_EQ(reopened.GetInt("coins"), 7);
    EXPECT_EQ(reopened.GetString("save"), std::string(3000, 'y'));
    EXPECT_FALSE(reopened.Has("filler0"));
}

// A file that reads whole, but one entry of its table's page points into the page's header: a save into that page
// may leave the file unreadable, and all of it would go aside at the next start.
TEST_F(PreferencesHostileTest, AFileWithDamagedPagesIsSavedAnewAtTheStart) {
    {
        Preferences preferences(File());
        for (int i = 0; i < 20; ++i)
            preferences.SetInt(fmt::format("key{:02}", i), i);
        ASSERT_TRUE(preferences.Flush());
    }
    {
        std::fstream database(File(), std::ios::in | std::ios::out | std::ios::binary);
        unsigned char header[2];
        database.seekg(16); // the page size, big-endian
        database.read(reinterpret_cast<char*>(header), 2);
        const int pageSize = header[0] << 8 | header[1];
        ASSERT_GE(pageSize, 512);
        database.seekg(pageSize + 3); // the table's page: its number of entries, then after its header where each is
        database.read(reinterpret_cast<char*>(header), 2);
        const int entries = header[0] << 8 | header[1];
        ASSERT_EQ(entries, 20);
        database.seekp(pageSize + 8 + 2 * (entries - 1));
        database.write("\0\x39", 2);
    }
    LogRecorder log;
    {
        Preferences preferences(File());
        EXPECT_EQ(preferences.GetInt("key00"), 0);
        EXPECT_EQ(preferences.GetInt("key18"), 18);
        // The damaged entry's pointer hid it; the copy of the last save still has it.
        EXPECT_EQ(preferences.GetInt("key19", -1), 19);
        EXPECT_TRUE(preferences.RestoredFromLastGood());
        EXPECT_FALSE(preferences.MovedAside().empty());
        EXPECT_FALSE(preferences.StartedAfresh());
        preferences.SetInt("coins", 7);
        EXPECT_TRUE(preferences.Flush());
    }
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("taken from the copy of the last save"));
    EXPECT_THAT(errors[1], ::testing::HasSubstr("saved anew"));
    // The new file is sound, and holds what the damaged one gave and what the session saved.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string check;
    sqlite3_exec(
        database, "PRAGMA quick_check",
        [](void* into, int, char** columns, char**) {
            *static_cast<std::string*>(into) += columns[0];
            return 0;
        },
        &check, nullptr);
    sqlite3_close(database);
    EXPECT_EQ(check, "ok");
    Preferences reopened(File());
    EXPECT_EQ(reopened.GetInt("key00"), 0);
    EXPECT_EQ(reopened.GetInt("key18"), 18);
    EXPECT_EQ(reopened.GetInt("coins"), 7);
}

// Whatever spoils the file itself, the copy of the last save beside it gives back what the player had, and the
// file is written anew from it; the broken file is kept aside.
TEST_F(PreferencesHostileTest, AFileSpoiledWholeIsReplacedByTheCopyOfTheLastSave) {
    const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
        {"emptied", [](std::string) { return std::string(); }},
        {"cut in half", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"its header garbled", [](std::string bytes) { return bytes.replace(0, 16, 16, '\x5a'); }},
        {"40 bytes garbled at its start",
         [](std::string bytes) {
             for (std::size_t at = 0; at < 40; ++at)
                 bytes[at] = static_cast<char>(~bytes[at]);
             return bytes;
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(File().parent_path());
        {
            Preferences preferences(File());
            preferences.SetInt("coins", 1500);
            ASSERT_TRUE(preferences.Flush());
            preferences.SetInt("coins", 17500);
            preferences.SetString("garage", std::string(5000, 'g'));
            ASSERT_TRUE(preferences.Flush());
        }
        ASSERT_TRUE(std::filesystem::exists(File().parent_path() / "preferences.last.db"));
        folder.Write("prefs/preferences.db", damage(engine::ReadFile(File()).value_or("")));
        LogRecorder log;
        {
            Preferences preferences(File());
            EXPECT_EQ(preferences.GetInt("coins"), 17500);
            EXPECT_EQ(preferences.GetString("garage"), std::string(5000, 'g'));
            EXPECT_TRUE(preferences.RestoredFromLastGood());
            EXPECT_FALSE(preferences.StartedAfresh());
            EXPECT_FALSE(preferences.MovedAside().empty());
        }
        EXPECT_THAT(log.Take(LogLevel::Error), ::testing::Contains(::testing::HasSubstr("copy of the last save")));
        // The file itself holds them again, so a second start needs no copy.
        std::filesystem::remove(File().parent_path() / "preferences.last.db");
        EXPECT_EQ(Preferences(File()).GetInt("coins"), 17500);
        log.Take(LogLevel::Warning);
    }
}

// However the file went, while the copy of the last save is whole the game goes on from it, keeps a notice of it in
// the file until the player was told, and the first save puts neither the lost state nor an empty one in the copy.
TEST_F(PreferencesHostileTest, AFileLostInAnyWayGoesOnFromTheCopyAndTheNoticeStaysUntilShown) {
    const auto copy = [&] { return File().parent_path() / "preferences.last.db"; };
    const auto asStored = [](const std::filesystem::path& file) {
        std::map<std::string, std::string, std::less<>> found;
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(
                database, "SELECT key, value FROM preferences",
                [](void* into, int, char** columns, char**) {
                    (*static_cast<std::map<std::string, std::string, std::less<>>*>(into))[columns[0]] =
                        columns[1] ? columns[1] : "";
                    return 0;
                },
                &found, nullptr);
        sqlite3_close(database);
        return found;
    };
    // Each loss, and the notice that tells of it: a file that is there but holds nothing was emptied, not lost.
    const std::string restored(Preferences::NoticeRestored), emptied(Preferences::NoticeEmptied);
    const std::vector<std::tuple<const char*, std::string, std::function<void()>>> losses = {
        {"deleted", restored, [&] { std::filesystem::remove(File()); }},
        {"a store with nothing in it", emptied,
         [&] {
             sqlite3* database = nullptr;
             ASSERT_EQ(sqlite3_open(File().c_str(), &database), SQLITE_OK);
             sqlite3_exec(database, "DELETE FROM preferences", nullptr, nullptr, nullptr);
             sqlite3_close(database);
         }},
        {"an empty folder in its place", restored,
         [&] {
             std::filesystem::remove(File());
             std::filesystem::create_directory(File());
         }},
        // Nothing can be saved there, so every start goes on from the copy, and says so.
        {"a folder of somebody's in its place", restored,
         [&] {
             std::filesystem::remove(File());
             folder.Write("prefs/preferences.db/somebody's", "x");
         }},
        {"cut in half", restored,
         [&] { std::filesystem::resize_file(File(), std::filesystem::file_size(File()) / 2); }},
    };
    for (const auto& [name, notice, lose] : losses) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(File().parent_path());
        {
            Preferences preferences(File());
            preferences.SetInt("coins", 17500);
            preferences.SetString("garage", std::string(5000, 'g'));
            ASSERT_TRUE(preferences.Flush());
        }
        const auto saved = asStored(copy());
        ASSERT_EQ(saved.at("coins"), "17500");
        for (const char* companion : {"-wal", "-shm"})
            std::filesystem::remove(File().string() + companion);
        lose();
        LogRecorder log;
        {
            Preferences preferences(File());
            EXPECT_EQ(preferences.GetInt("coins"), 17500);
            EXPECT_EQ(preferences.GetString("garage"), std::string(5000, 'g'));
            EXPECT_TRUE(preferences.RestoredFromLastGood());
            EXPECT_THAT(preferences.Notices(), ::testing::Contains(notice));
        }
        // Not yet told: the next start tells again, from the file now.
        {
            Preferences preferences(File());
            EXPECT_EQ(preferences.GetInt("coins"), 17500);
            EXPECT_THAT(preferences.Notices(), ::testing::Contains(notice));
            preferences.NoticesShown(preferences.Notices());
            preferences.SetInt("coins", 17600);
            EXPECT_EQ(preferences.Flush(), std::filesystem::is_regular_file(File()));
        }
        if (std::filesystem::is_regular_file(File())) {
            EXPECT_THAT(Preferences(File()).Notices(), ::testing::IsEmpty());
        }
        // An empty folder held nothing to keep, so none is kept aside.
        for (const auto& entry : std::filesystem::directory_iterator(File().parent_path()))
            EXPECT_FALSE(entry.is_directory() && std::filesystem::is_empty(entry.path())) << entry.path();
        EXPECT_THAT(asStored(copy()).at("coins"), ::testing::AnyOf("17500", "17600"));
        log.Take(LogLevel::Error);
        log.Take(LogLevel::Warning);
    }
}

// A copy that cannot be read is kept aside like the file, and the notice says that both were damaged.
TEST_F(PreferencesHostileTest, ACopyThatCannotBeReadIsKeptAsideAndSaidSo) {
    {
        Preferences preferences(File());
        preferences.SetInt("coins", 17500);
        ASSERT_TRUE(preferences.Flush());
    }
    const std::filesystem::path copy = File().parent_path() / "preferences.last.db";
    folder.Write("prefs/preferences.last.db", std::string(4096, '\x5a'));
    folder.Write("prefs/preferences.db", std::string(4096, '\x5a'));
    LogRecorder log;
    {
        Preferences preferences(File());
        EXPECT_TRUE(preferences.LastGoodDamaged());
        EXPECT_TRUE(preferences.StartedAfresh());
        EXPECT_THAT(preferences.Notices(), ::testing::IsSupersetOf({std::string(Preferences::NoticeAfresh),
                                                                    std::string(Preferences::NoticeCopyDamaged)}));
        preferences.SetInt("coins", 1500);
        ASSERT_TRUE(preferences.Flush());
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(File().parent_path()))
        kept.push_back(entry.path().filename().string());
    EXPECT_THAT(kept, ::testing::Contains(::testing::StartsWith("preferences.last.db.broken-")));
    EXPECT_THAT(kept, ::testing::Contains(::testing::StartsWith("preferences.db.broken-")));
    log.Take(LogLevel::Error);
    log.Take(LogLevel::Warning);
}

// A copy that is there but cannot be opened now (not damaged: the disk or the folder refuses it) is no missing copy:
// the session that finds the file lost beside it starts afresh and says why, the copy stays as it is, and the first
// start that can read it takes the player's data back from it, over what the new player's session saved.
TEST_F(PreferencesHostileTest, ACopyThatCannotBeOpenedNowIsNeitherAbsentNorReplaced) {
    const std::filesystem::path copy = File().parent_path() / "preferences.last.db";
    {
        Preferences preferences(File());
        preferences.SetInt("coins", 17500);
        ASSERT_TRUE(preferences.Flush());
    }
    std::filesystem::remove(File());
    // Its log's name taken by a folder: the copy cannot be opened with it, though nothing in it is damaged.
    std::filesystem::create_directory(copy.string() + "-wal");
    const auto copied = [&] { return engine::ReadFile(copy).value_or(""); };
    const std::string before = copied();
    LogRecorder log;
    {
        Preferences preferences(File());
        EXPECT_TRUE(preferences.LastGoodUnopened());
        EXPECT_FALSE(preferences.LastGoodDamaged());
        EXPECT_EQ(preferences.GetInt("coins"), 0);
        EXPECT_THAT(preferences.Notices(), ::testing::Contains(std::string(Preferences::NoticeCopyUnopened)));
        preferences.SetInt("coins", 1500);
        EXPECT_TRUE(preferences.Flush());
    }
    EXPECT_EQ(copied(), before) << "the copy was replaced";
    std::filesystem::remove(copy.string() + "-wal");
    {
        Preferences preferences(File());
        EXPECT_EQ(preferences.GetInt("coins"), 17500);
        EXPECT_TRUE(preferences.RestoredFromLastGood());
        EXPECT_THAT(preferences.Notices(), ::testing::Contains(std::string(Preferences::NoticeRestored)));
        preferences.NoticesShown(preferences.Notices());
        ASSERT_TRUE(preferences.Flush());
    }
    EXPECT_EQ(Preferences(File()).GetInt("coins"), 17500);
    log.Take(LogLevel::Error);
    log.Take(LogLevel::Warning);
}

// A file that is there but cannot be opened is no new player's: the start says so, whether the copy could be read
// or not, and keeps both as they are.
TEST_F(PreferencesHostileTest, AFileThatCannotBeOpenedIsToldAndKeptAsItIs) {
    const std::filesystem::path copy = File().parent_path() / "preferences.last.db";
    for (const bool copyOpens : {false, true}) {
        SCOPED_TRACE(copyOpens ? "the copy opens" : "neither opens");
        std::filesystem::remove_all(File().parent_path());
        {
            Preferences preferences(File());
            preferences.SetInt("coins", 17500);
            ASSERT_TRUE(preferences.Flush());
        }
        // A socket under the file's name opens as no file at all, as one without access rights would.
        std::filesystem::remove(File());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(File().string().size(), sizeof(address.sun_path));
        std::strcpy(address.sun_path, File().c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        if (!copyOpens)
            std::filesystem::create_directory(copy.string() + "-wal");
        LogRecorder log;
        {
            Preferences preferences(File());
            if (copyOpens) {
                EXPECT_EQ(preferences.GetInt("coins"), 17500);
                EXPECT_THAT(preferences.Notices(),
                            ::testing::IsSupersetOf({std::string(Preferences::NoticeFileUnopened),
                                                     std::string(Preferences::NoticeRestored)}));
            } else {
                EXPECT_EQ(preferences.GetInt("coins"), 0);
                EXPECT_THAT(preferences.Notices(),
                            ::testing::IsSupersetOf({std::string(Preferences::NoticeFileUnopened),
                                                     std::string(Preferences::NoticeCopyUnopened)}));
            }
            EXPECT_TRUE(preferences.SavingFails());
        }
        EXPECT_EQ(std::filesystem::status(File()).type(), std::filesystem::file_type::socket);
        EXPECT_EQ(CopiedInt(copy, "coins"), 17500);
        ::close(listener);
        log.Take(LogLevel::Error);
        log.Take(LogLevel::Warning);
    }
}

// A start stopped once it had set a damaged file aside leaves the next one finding no file: that one says the data
// was damaged and kept, not that it was missing.
TEST_F(PreferencesHostileTest, AFileSetAsideByAStoppedStartIsToldAsDamagedNotMissing) {
    {
        Preferences preferences(File());
        preferences.SetInt("coins", 17500);
        ASSERT_TRUE(preferences.Flush());
    }
    struct Case {
        const char* name;
        bool setAside;
        bool toldKept;
    };
    for (const Case& c : {Case{"set aside", true, true}, Case{"deleted", false, false}}) {
        SCOPED_TRACE(c.name);
        if (c.setAside)
            ASSERT_TRUE(engine::MoveBrokenFileAside(File()));
        else
            std::filesystem::remove(File());
        LogRecorder log;
        Preferences preferences(File());
        EXPECT_EQ(preferences.GetInt("coins"), 17500);
        EXPECT_EQ(preferences.Notices().size(), c.toldKept ? 2u : 1u);
        EXPECT_THAT(preferences.Notices(), ::testing::Contains(std::string(Preferences::NoticeRestored)));
        EXPECT_EQ(
            ::testing::Matches(::testing::Contains(std::string(Preferences::NoticeKeptAside)))(preferences.Notices()),
            c.toldKept);
        preferences.NoticesShown(preferences.Notices());
        ASSERT_TRUE(preferences.Flush());
        log.Take(LogLevel::Error);
        log.Take(LogLevel::Warning);
    }
}

// Rows whose keys were garbled out of order pass the quick check: the full one finds them, the file is saved anew,
// and the copy is only ever made of a file that passes it.
TEST_F(PreferencesHostileTest, RowsOutOfOrderNeverReachTheCopy) {
    {
        Preferences preferences(File());
        for (int i = 0; i < 20; ++i)
            preferences.SetInt(fmt::format("key{:02}", i), i);
        ASSERT_TRUE(preferences.Flush());
    }
    std::string bytes = engine::ReadFile(File()).value_or("");
    const std::size_t at = bytes.find("key05");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 5, "key95");
    folder.Write("prefs/preferences.db", bytes);
    ASSERT_EQ(IntegrityOf(File()).find("ok"), std::string::npos) << "the full check passes the garbled file";
    LogRecorder log;
    {
        Preferences preferences(File());
        preferences.SetInt("coins", 7);
        ASSERT_TRUE(preferences.Flush());
    }
    EXPECT_EQ(IntegrityOf(File()), "ok");
    EXPECT_EQ(IntegrityOf(File().parent_path() / "preferences.last.db"), "ok");
    EXPECT_EQ(Preferences(File()).GetInt("coins"), 7);
    log.Take(LogLevel::Error);
    log.Take(LogLevel::Warning);
}

// The copy rewrites the whole file, so it is not made after every save: it follows the file within a minute of play,
// also when nothing more is saved meanwhile, at once when a save is marked as one to keep, and at the close.
TEST_F(PreferencesTest, TheCopyFollowsTheFileWithinAMinuteAtOnceWhenAskedAndAtTheClose) {
    const std::filesystem::path copy = File().parent_path() / "preferences.last.db";
    std::atomic<double> played = 0;
    {
        Preferences preferences(File());
        preferences.SetCopyClock([&played] { return played.load(); });
        // No copy yet: the first save makes one at once.
        preferences.SetInt("coins", 1);
        ASSERT_TRUE(preferences.Flush());
        EXPECT_EQ(CopiedInt(copy, "coins"), 1);
        played = 10;
        preferences.SetInt("coins", 2);
        ASSERT_TRUE(preferences.Flush());
        played = 69;
        preferences.SetInt("coins", 3);
        ASSERT_TRUE(preferences.Flush());
        EXPECT_EQ(CopiedInt(copy, "coins"), 1) << "the copy was made again within the minute";
        // The minute after the first save that the copy lacks passes with no save: the writer copies the file.
        preferences.SetInt("gems", 1);
        preferences.FlushInBackground();
        played = 71;
        for (int waited = 0; waited < 200 && CopiedInt(copy, "coins") != 3; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(CopiedInt(copy, "coins"), 3);
        preferences.CopyNextWrite();
        preferences.SetInt("coins", 4);
        ASSERT_TRUE(preferences.Flush());
        EXPECT_EQ(CopiedInt(copy, "coins"), 4) << "a save to keep waited for the minute";
        preferences.SetInt("coins", 5);
        ASSERT_TRUE(preferences.Flush());
        EXPECT_EQ(CopiedInt(copy, "coins"), 4);
    }
    EXPECT_EQ(CopiedInt(copy, "coins"), 5) << "the close left the session's last save out of the copy";
}

class SharedPreferencesTest : public EngineTest {};

TEST_F(SharedPreferencesTest, LiveInTheDataFolderAndOutlastTheEngine) {
    Preferences::Shared().SetString("player", "Ann");
    EXPECT_EQ(Preferences::Shared().File(), dataFolder.Path() / "preferences.db");
    StartEngine();
    EXPECT_EQ(Preferences::Shared().GetString("player"), "Ann");

    Preferences::Shared().SetInt("coins", 5);
    Engine::SetPaused(true);
    EXPECT_FALSE(Preferences::Shared().HasUnflushedChanges());
    EXPECT_EQ(Preferences(dataFolder.Path() / "preferences.db").GetInt("coins"), 5);
}

TEST_F(SharedPreferencesTest, WithSimulatedTimeAReportComesAFixedNumberOfFramesAfterItWasAskedFor) {
    StartEngine();
    std::vector<int> reportedAt;
    Preferences::Shared().SetInt("coins", 1);
    const int asked = Time::FrameCount();
    for (int i = 0; i < 2; ++i)
        Preferences::Shared().FlushInBackground([&](bool written) {
            EXPECT_TRUE(written);
            reportedAt.push_back(Time::FrameCount());
        });
    RunFrames(1);
    Preferences::Shared().SetInt("coins", 2);
    Preferences::Shared().FlushInBackground([&](bool) { reportedAt.push_back(Time::FrameCount()); });
    RunFrames(Preferences::ReportFrames + 2);
    const int late = asked + Preferences::ReportFrames;
    EXPECT_EQ(reportedAt, (std::vector<int>{late, late, late + 1}));
    EXPECT_EQ(Preferences(dataFolder.Path() / "preferences.db").GetInt("coins"), 2);
}

} // namespace
} // namespace engine
