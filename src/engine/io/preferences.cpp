#include "engine/io/preferences.h"

#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/stop_points.h"
#include "engine/core/time.h"
#include "engine/io/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace engine {
namespace {

/// A prepared statement that is finalised on every way out.
class Statement {
public:
    Statement(sqlite3* database, const char* sql) {
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
            statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return statement != nullptr; }
    sqlite3_stmt* Get() const { return statement; }

private:
    sqlite3_stmt* statement = nullptr;
};

bool Execute(sqlite3* database, const char* sql) {
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// SQLite's message for the last failure, and the system's when one lies under it: a full disk shows as "disk I/O
/// error" when a companion file cannot be made, and only the system says why.
std::string ErrorOf(sqlite3* database, int status) {
    std::string reason = database ? sqlite3_errmsg(database) : sqlite3_errstr(status);
    if (const int system = database ? sqlite3_system_errno(database) : 0; system != 0)
        reason += fmt::format(" ({})", std::strerror(system));
    return reason;
}

bool IsBroken(int status) {
    return status == SQLITE_NOTADB || status == SQLITE_CORRUPT;
}

/// What a reader meets in a file whose bytes are not a store it can read, as against a file that it may not open or
/// a disk that fails it.
bool IsUnreadable(int status) {
    return IsBroken(status) || status == SQLITE_ERROR || status == SQLITE_FORMAT;
}

/// An empty database file holds nothing of the player's, unless its write-ahead log still holds what was written.
bool IsEmptyFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) != 0 || error)
        return false;
    std::filesystem::path log = file;
    log += "-wal";
    const auto logSize = std::filesystem::file_size(log, error);
    return error || logSize == 0;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error) || error;
}

void Configure(sqlite3* database) {
    sqlite3_busy_timeout(database, 2000);
    // Write-ahead logging with full syncs: a commit is on the disk when it returns, and a half-done one is ignored
    // on the next start.
    Execute(database, "PRAGMA journal_mode=WAL");
    Execute(database, "PRAGMA synchronous=FULL");
}

/// What a check of the file's pages finds wrong with them, or nothing when they are sound (or cannot be checked).
/// The full check also reads every index against its table, which finds rows out of key order that the quick one
/// passes.
std::optional<std::string> Damage(sqlite3* database, bool full) {
    Statement check(database, full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)");
    if (!check)
        return std::nullopt;
    const int status = sqlite3_step(check.Get());
    if (status == SQLITE_ROW) {
        const auto* found = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
        if (!found || std::string_view(found) == "ok")
            return std::nullopt;
        // The first line may only say which database of the connection the fault is in.
        const std::string_view fault(found);
        return std::string(fault.substr(fault.find_last_of('\n') + 1));
    }
    if (IsBroken(status))
        return sqlite3_errmsg(database);
    return std::nullopt;
}

bool CreateTable(sqlite3* database) {
    return Execute(database,
                   "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
}

} // namespace

Preferences::Preferences() : Preferences(Engine::Options().dataFolder / "preferences.db") {
    if (Engine::Options().simulatedTime) {
        reports = std::make_shared<WriteAnswers>(true);
        Engine::FrameStarted.Add(this, [this] { reports->RunDue(); });
    }
    // A phone may end a game in the background without a word, so what is set is saved when it goes there.
    Engine::PauseChanged.Add(this, [this](bool paused) {
        if (paused)
            Flush();
    });
}

std::optional<std::string> Preferences::FullCheck(sqlite3* database) {
    return Damage(database, true);
}

Preferences::Preferences(std::filesystem::path file)
    : file(std::move(file)), copyClock([] { return Time::Realtime(); }) {
    Open();
    opened = database != nullptr;
}

Preferences::~Preferences() {
    {
        const std::scoped_lock lock(mutex);
        stopping = true;
    }
    handedOverChanged.notify_all();
    // The writer writes what it holds before it ends.
    if (writer.joinable())
        writer.join();
    // The last save logs its own failures; nothing else it meets may escape, so the database is always closed.
    try {
        SaveBeforeQuit();
        // What the session saved since the last copy reaches it before the game goes.
        const std::scoped_lock databaseLock(databaseMutex);
        if (copyWaitingSince)
            CopyWhenDue(true);
    } catch (...) {
    }
    sqlite3_close(database);
}

void Preferences::Changes::Add(Changes&& later) {
    if (later.clearAll) {
        clearAll = true;
        entries.clear();
    }
    if (entries.empty())
        entries = std::move(later.entries);
    else
        for (auto& [key, value] : later.entries)
            entries.insert_or_assign(key, std::move(value));
    reports.insert(reports.end(), std::make_move_iterator(later.reports.begin()),
                   std::make_move_iterator(later.reports.end()));
}

void Preferences::Open() {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    OpenLastGood();
    // An empty folder in its place holds nothing of the store's, and would refuse every save of every session, so it
    // goes, and with nothing in it there is nothing to keep; one that holds something is somebody's, and stays, while
    // the session goes on from the copy.
    if (std::filesystem::is_directory(file, error) && std::filesystem::is_empty(file, error) && !error) {
        if (std::filesystem::remove(file, error)) {
            LogError("The preferences in {} were an empty folder, which is removed", file.string());
        } else {
            MoveBrokenFileAside("it is a folder");
        }
    }
    const bool foundFile = std::filesystem::is_regular_file(file, error);
    // The store never leaves an empty file, so one found here lost what it held to something else.
    if (IsEmptyFile(file))
        MoveBrokenFileAside("the file is empty");
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_close(database);
        database = nullptr;
        if (std::string whyNot; !Exists(file) && !MakeFile(whyNot)) {
            if (!GoOnFromLastGood())
                LogError("The preferences cannot be made in {}: {}; the game starts with none, and saves them once "
                         "it can",
                         file.string(), whyNot);
            else
                LogError("The preferences cannot be made in {}: {}; the game goes on with the copy of the last save, "
                         "{}, and saves it once it can",
                         file.string(), whyNot, LastGoodFile().filename().string());
            return;
        }
        const int status = sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
        if (status != SQLITE_OK) {
            LogError("The preferences cannot be opened in {}: {}", file.string(), ErrorOf(database, status));
            sqlite3_close(database);
            database = nullptr;
            GoOnWithoutTheFile();
            return;
        }
        // A file that can only be read still gives its values; its flushes then fail and say so.
        Configure(database);
        CreateTable(database);
        if (Load()) {
            // A file that holds nothing where the copy holds the last save lost it, however it came to be empty:
            // deleted, made anew after a damaged one was moved aside by a start that was killed before it wrote the
            // copy back, or emptied by something else. A new player has no copy.
            bool lost = startedAfresh;
            bool afreshBesideCopy = false;
            {
                const std::scoped_lock lock(mutex);
                fileFoundEmpty = !lost && values.empty() && foundFile;
                lost = lost || (values.empty() && !lastGood.empty());
                afreshBesideCopy = values.contains(AfreshBesideCopyKey);
            }
            // A session that began afresh beside a copy it could not open played as a new player: what the player
            // had is the copy's, now that it can be read.
            if (afreshBesideCopy && !lastGood.empty()) {
                RestoreFromLastGood(true, true);
                Delete(AfreshBesideCopyKey);
            } else if (lost) {
                RestoreFromLastGood(true);
            }
            bool empty = false;
            {
                const std::scoped_lock lock(mutex);
                empty = values.empty() || (values.size() == 1 && values.contains(NoticesKey));
            }
            if (lastGoodUnopened && (startedAfresh || empty)) {
                KeepNotice(NoticeCopyUnopened);
                SetInt(AfreshBesideCopyKey, 1);
            }
            // A file may read whole and still be damaged: a save into its damaged pages can then leave it unreadable,
            // which loses all of it at the next start. Saved anew at once, it loses nothing that could be read, and
            // what its damaged pages lost comes from the copy.
            if (const auto damage = Damage(database, true)) {
                RestoreFromLastGood(false);
                if (!Rebuild(*damage))
                    LogError("The preferences in {} are damaged ({}), and cannot be saved anew yet", file.string(),
                             *damage);
            }
            if (startedAfresh) {
                KeepNotice(NoticeAfresh);
                KeepNotice(NoticeKeptAside);
            }
            if (lastGoodDamaged)
                KeepNotice(NoticeCopyDamaged);
            // What a session that was stopped left in the log goes into the file before this one adds to it.
            if (database)
                LimitLog();
            return;
        }
        const int failure = sqlite3_errcode(database);
        const std::string reason = ErrorOf(database, failure);
        if (!IsBroken(failure) || attempt > 0) {
            sqlite3_close(database);
            database = nullptr;
            values.clear();
            int readFailure = SQLITE_OK;
            if (!IsBroken(failure) && LoadReadOnly(file, values, readFailure)) {
                LogError("The preferences in {} can only be read ({}): the game starts with them, and what changes "
                         "is saved once the file can be written again",
                         file.string(), reason);
                return;
            }
            // A file that even a reader who writes nothing cannot make sense of (a format that no version of the
            // store writes, say) holds nothing that the game could use, and left in place it would refuse every
            // save of every session.
            if (attempt == 0 && IsUnreadable(readFailure)) {
                MoveBrokenFileAside(reason);
                continue;
            }
            LogError("The preferences in {} cannot be read: {}", file.string(), reason);
            values.clear();
            GoOnWithoutTheFile();
            return;
        }
        MoveBrokenFileAside(reason);
    }
}

void Preferences::GoOnWithoutTheFile() {
    // Not a new player's: the file is there, and what it holds may come back once it can be opened.
    KeepNotice(NoticeFileUnopened);
    if (GoOnFromLastGood())
        return;
    if (lastGoodUnopened)
        KeepNotice(NoticeCopyUnopened);
    if (lastGoodDamaged)
        KeepNotice(NoticeCopyDamaged);
}

bool Preferences::GoOnFromLastGood() {
    if (lastGood.empty())
        return false;
    {
        const std::scoped_lock lock(mutex);
        for (const auto& [key, value] : lastGood)
            if (values.emplace(key, value).second)
                changedKeys.insert(key);
    }
    restoredFromLastGood = true;
    startedAfresh = false;
    KeepNotice(NoticeRestored);
    if (!movedAside.empty() || DamagedFileSetAsideSinceCopy())
        KeepNotice(NoticeKeptAside);
    if (lastGoodDamaged)
        KeepNotice(NoticeCopyDamaged);
    return true;
}

bool Preferences::MakeFile(std::string& whyNot) {
    // Made under a name that no reader takes for the store, with no journal beside it, and put in place only once it
    // holds its table: whenever the process or the disk fails on the way, what is left is a stray file that the next
    // start of the game clears away, and never an empty store.
    static std::atomic<unsigned> counter = 0;
    std::filesystem::path made = file;
    made += fmt::format(".{}-{}.partial", ::getpid(), counter++);
    std::error_code ignored;
    std::filesystem::remove(made, ignored);
    sqlite3* creating = nullptr;
    const int status = sqlite3_open_v2(made.c_str(), &creating, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool whole = status == SQLITE_OK && Execute(creating, "PRAGMA journal_mode=OFF") &&
                 Execute(creating, "PRAGMA synchronous=FULL") && CreateTable(creating) &&
                 Execute(creating, "PRAGMA journal_mode=WAL");
    if (!whole)
        whyNot = ErrorOf(creating, status);
    whole = sqlite3_close(creating) == SQLITE_OK && whole;
    if (whole && ::rename(made.c_str(), file.c_str()) != 0) {
        whyNot = std::strerror(errno);
        whole = false;
    }
    if (!whole) {
        std::filesystem::remove(made, ignored);
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

void Preferences::LimitLog() {
    std::filesystem::path log = file;
    log += "-wal";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(log, error);
    if (error || size <= LogLimit)
        return;
    // With the store's one connection nothing can hold the log up. Should the file not have room for what the log
    // holds, the log keeps it until a later write folds it in.
    sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

std::optional<std::filesystem::path> Preferences::CloseAndMoveAside() {
    sqlite3_close(database);
    database = nullptr;
    auto aside = engine::MoveBrokenFileAside(file);
    if (!aside)
        return std::nullopt;
    for (const char* companion : {"-wal", "-shm"}) {
        std::filesystem::path from = file, to = *aside;
        from += companion;
        to += companion;
        std::error_code ignored;
        std::filesystem::rename(from, to, ignored);
    }
    {
        const std::scoped_lock lock(mutex);
        movedAside = *aside;
    }
    return aside;
}

void Preferences::MoveBrokenFileAside(std::string_view reason) {
    values.clear();
    const auto aside = CloseAndMoveAside();
    if (!aside) {
        LogError("The preferences in {} are broken ({}) and cannot be moved aside; the game starts with none and "
                 "leaves the file as it is",
                 file.string(), reason);
        return;
    }
    startedAfresh = true;
    LogError("The preferences in {} were broken ({}); they are kept as {}, and the game starts with none",
             file.string(), reason, aside->filename().string());
    StopPoint("preferences moved aside");
}

bool Preferences::Rebuild(std::string_view reason) {
    // Everything that the file gave at the start is in memory with what changed since, so a new file loses nothing
    // that could be read; the damaged one is kept for what could not.
    const auto aside = CloseAndMoveAside();
    if (!aside)
        return false;
    if (std::string whyNot;
        !MakeFile(whyNot) || sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        database = nullptr;
        return false;
    }
    Configure(database);
    // The new file holds nothing, so all that is held goes into it. What is still to be written stays to be
    // written: the writer may hold older values of some keys, and the changes after them bring those back.
    Changes everything;
    {
        const std::scoped_lock lock(mutex);
        for (const auto& [key, value] : values)
            everything.entries.emplace(key, value);
    }
    if (!CreateTable(database) || !Execute(database, "BEGIN IMMEDIATE") || !WriteEntries(everything) ||
        !Execute(database, "COMMIT")) {
        Execute(database, "ROLLBACK");
        return false;
    }
    LogError("The preferences in {} were damaged ({}); they are kept as {}, and what the game holds is saved anew",
             file.string(), reason, aside->filename().string());
    KeepNotice(NoticeKeptAside);
    return true;
}

bool Preferences::LoadReadOnly(const std::filesystem::path& from, std::map<std::string, Value, std::less<>>& into,
                               int& failure) {
    // A folder that can only be read cannot take the write-ahead log's companion files, which even a reader of such
    // a file makes; read as unchanging, the file needs none.
    std::string uri = "file:";
    for (const char c : from.string()) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    uri += "?immutable=1";
    sqlite3* reader = nullptr;
    const int status = sqlite3_open_v2(uri.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const bool loaded = status == SQLITE_OK && LoadInto(reader, into);
    failure = loaded ? SQLITE_OK : status != SQLITE_OK ? status : sqlite3_errcode(reader);
    sqlite3_close(reader);
    if (!loaded)
        into.clear();
    return loaded;
}

bool Preferences::Reopen(std::string& whyNot, const Changes& written) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (!Exists(file) && !MakeFile(whyNot))
        return false;
    const int status = sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
    std::map<std::string, Value, std::less<>> stored;
    if (status == SQLITE_OK) {
        Configure(database);
        if (CreateTable(database) && LoadInto(database, stored)) {
            // What the file holds stands wherever nothing changed since the start; the changes win elsewhere, be
            // they still in the store, being written or handed to the writer.
            const std::scoped_lock lock(mutex);
            bool cleared = clearedAll || written.clearAll;
            for (const Changes& waiting : handedOver)
                cleared = cleared || waiting.clearAll;
            if (!cleared) {
                const auto changed = [&](const std::string& key) {
                    if (changedKeys.contains(key) || written.entries.contains(key))
                        return true;
                    for (const Changes& waiting : handedOver)
                        if (waiting.entries.contains(key))
                            return true;
                    return false;
                };
                std::erase_if(
                    values, [&](const auto& entry) { return !changed(entry.first) && !stored.contains(entry.first); });
                for (auto& [key, value] : stored)
                    if (!changed(key))
                        values.insert_or_assign(key, std::move(value));
            }
            return true;
        }
    }
    whyNot = ErrorOf(database, status);
    sqlite3_close(database);
    database = nullptr;
    return false;
}

void Preferences::KeepDamagedCopy(std::string_view reason) {
    {
        const std::scoped_lock lock(mutex);
        if (std::exchange(keptDamagedCopy, true))
            return;
    }
    const std::scoped_lock databaseLock(databaseMutex);
    const std::filesystem::path aside = BrokenFilePath(file);
    bool kept = false;
    if (database) {
        // A copy through the database takes in what its write-ahead log holds, whole.
        char* sql = sqlite3_mprintf("VACUUM INTO %Q", aside.c_str());
        kept = sql && Execute(database, sql);
        sqlite3_free(sql);
    } else {
        std::error_code error;
        kept = std::filesystem::copy_file(file, aside, error);
    }
    if (!kept) {
        LogError("The preferences in {} hold damaged data ({}), and no copy of them can be kept", file.string(),
                 reason);
        return;
    }
    LogError("The preferences in {} hold damaged data ({}); a copy is kept as {}, and the game goes on without it",
             file.string(), reason, aside.filename().string());
    KeepNotice(NoticeKeptAside);
    const std::scoped_lock lock(mutex);
    movedAside = aside;
}

std::filesystem::path Preferences::MovedAside() const {
    const std::scoped_lock lock(mutex);
    return movedAside;
}

bool Preferences::Load() {
    return LoadInto(database, values);
}

std::filesystem::path Preferences::LastGoodFile() const {
    return file.parent_path() / (file.stem().string() + ".last" + file.extension().string());
}

std::optional<std::string> Preferences::LastGoodString(std::string_view key) const {
    const std::scoped_lock lock(mutex);
    const auto found = lastGood.find(key);
    if (found == lastGood.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

void Preferences::OpenLastGood() {
    const std::filesystem::path copy = LastGoodFile();
    if (!Exists(copy))
        return;
    // Read without writing anything beside it: the copy only ever changes by taking a whole new one's place. A
    // log beside it is from a store that kept the copy in write-ahead logging, and is read with it.
    std::filesystem::path log = copy;
    log += "-wal";
    int failure = SQLITE_OK;
    sqlite3* reader = nullptr;
    bool read = false;
    if (Exists(log)) {
        if (sqlite3_open_v2(copy.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(reader, 2000);
            read = LoadInto(reader, lastGood);
        }
        failure = read ? SQLITE_OK : sqlite3_errcode(reader);
        sqlite3_close(reader);
    } else {
        read = LoadReadOnly(copy, lastGood, failure);
    }
    if (read && !lastGood.empty()) {
        struct stat written {};
        if (::stat(copy.c_str(), &written) == 0)
            lastGoodWritten = std::chrono::system_clock::from_time_t(written.st_mtim.tv_sec);
        return;
    }
    lastGood.clear();
    if (read)
        return;
    if (!IsUnreadable(failure)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(copy, error)) {
            // Something else under its name (a folder) is no copy at all; the copies that cannot be written there
            // are told of.
            LogWarning("The copy of the last saved preferences in {} cannot be read now ({})", copy.string(),
                       sqlite3_errstr(failure));
            return;
        }
        // Not damage: the copy may well be whole, and a later start may read it. It is no copy that is missing, so
        // nothing replaces it meanwhile.
        lastGoodUnopened = true;
        copyKept = true;
        LogError("The copy of the last saved preferences in {} cannot be opened now ({}); it stays as it is",
                 copy.string(), sqlite3_errstr(failure));
        return;
    }
    // A copy that cannot be read holds nothing to go back to now; it is kept aside as a damaged file is, for
    // whoever can mend it, and the next flush makes a new one.
    lastGoodDamaged = true;
    const auto aside = engine::MoveBrokenFileAside(copy);
    LogError("The copy of the last saved preferences in {} cannot be read ({}); it is kept as {}", copy.string(),
             sqlite3_errstr(failure), aside ? aside->filename().string() : std::string("it is"));
}

void Preferences::RestoreFromLastGood(bool fileWasLost, bool overAll) {
    Changes restored;
    {
        const std::scoped_lock lock(mutex);
        if (overAll)
            for (const auto& [key, value] : values)
                if (key != NoticesKey && !lastGood.contains(key))
                    restored.entries.emplace(key, std::nullopt);
        for (const auto& [key, value] : restored.entries)
            values.erase(key);
        for (const auto& [key, value] : lastGood)
            if (overAll ? key != NoticesKey : !values.contains(key)) {
                values.insert_or_assign(key, value);
                restored.entries.insert_or_assign(key, value);
            }
    }
    if (restored.entries.empty())
        return;
    restoredFromLastGood = true;
    startedAfresh = false;
    KeepNotice(fileWasLost && fileFoundEmpty ? NoticeEmptied : NoticeRestored);
    // A damaged file set aside by a start that was stopped before it could take the copy back leaves this one
    // finding no file: it was damaged, not missing.
    if (!MovedAside().empty() || DamagedFileSetAsideSinceCopy())
        KeepNotice(NoticeKeptAside);
    if (lastGoodDamaged)
        KeepNotice(NoticeCopyDamaged);
    const std::string copy = LastGoodFile().filename().string();
    if (!fileWasLost) {
        LogError("The preferences in {} lost {} entries to damage; they are taken from the copy of the last save, {}",
                 file.string(), restored.entries.size(), copy);
        return;
    }
    LogError("The game goes on with the copy of the last save, {}, in place of the preferences that were lost", copy);
    // The notice goes into the file with what it tells of: a start killed before it told the player leaves it to
    // the next one, and one killed before the commit finds the file as empty as this one did.
    {
        const std::scoped_lock lock(mutex);
        for (const std::string_view key : {NoticesKey, NoticeCopyWrittenKey})
            if (const auto found = values.find(key); found != values.end())
                restored.entries.insert_or_assign(std::string(key), found->second);
    }
    StopPoint("preferences restoring");
    if (!Execute(database, "BEGIN IMMEDIATE") || !WriteEntries(restored) || !Execute(database, "COMMIT")) {
        // Kept for the next flush, which tries again.
        Execute(database, "ROLLBACK");
        const std::scoped_lock lock(mutex);
        for (const auto& entry : restored.entries)
            changedKeys.insert(entry.first);
        return;
    }
    {
        const std::scoped_lock lock(mutex);
        changedKeys.erase(std::string(NoticesKey));
        changedKeys.erase(std::string(NoticeCopyWrittenKey));
    }
    StopPoint("preferences restored");
}

bool Preferences::DamagedFileSetAsideSinceCopy() const {
    // Setting a file aside renames it, which marks its status as changed at that moment; the copy's contents
    // changed when it was last written.
    struct stat copy {};
    if (::stat(LastGoodFile().c_str(), &copy) != 0)
        return false;
    const auto nanoseconds = [](const timespec& at) {
        return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
    };
    const std::string prefix = file.filename().string() + ".broken-";
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(file.parent_path(), error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        struct stat aside {};
        if (entry->path().filename().string().starts_with(prefix) && ::stat(entry->path().c_str(), &aside) == 0 &&
            nanoseconds(aside.st_ctim) > nanoseconds(copy.st_mtim))
            return true;
    }
    return false;
}

void Preferences::KeepCopyAsItIs(std::string_view reason) {
    if (copyKept.exchange(true))
        return;
    LogError("The copy of the last save, {}, is kept as it is for this session: {}", LastGoodFile().string(), reason);
}

void Preferences::KeepNotice(std::string_view notice) {
    const std::scoped_lock lock(mutex);
    const auto found = values.find(NoticesKey);
    std::string kept = found != values.end() && std::holds_alternative<std::string>(found->second)
                           ? std::get<std::string>(found->second)
                           : std::string();
    for (std::size_t at = 0; at < kept.size();) {
        const std::size_t end = std::min(kept.find('\n', at), kept.size());
        if (std::string_view(kept).substr(at, end - at) == notice)
            return;
        at = end + 1;
    }
    kept += (kept.empty() ? "" : "\n") + std::string(notice);
    values.insert_or_assign(std::string(NoticesKey), std::move(kept));
    changedKeys.emplace(NoticesKey);
    if (lastGoodWritten && !values.contains(NoticeCopyWrittenKey)) {
        values.insert_or_assign(std::string(NoticeCopyWrittenKey),
                                std::to_string(std::chrono::system_clock::to_time_t(*lastGoodWritten)));
        changedKeys.emplace(NoticeCopyWrittenKey);
    }
}

std::optional<std::chrono::system_clock::time_point> Preferences::NoticeCopyWritten() const {
    const std::string written = GetString(NoticeCopyWrittenKey);
    std::int64_t seconds = 0;
    const auto [end, failure] = std::from_chars(written.data(), written.data() + written.size(), seconds);
    if (written.empty() || failure != std::errc() || end != written.data() + written.size())
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(static_cast<std::time_t>(seconds));
}

std::vector<std::string> Preferences::Notices() const {
    const std::string kept = GetString(NoticesKey);
    std::vector<std::string> notices;
    for (std::size_t at = 0; at < kept.size();) {
        const std::size_t end = std::min(kept.find('\n', at), kept.size());
        if (end > at)
            notices.emplace_back(kept.substr(at, end - at));
        at = end + 1;
    }
    return notices;
}

void Preferences::NoticesShown(const std::vector<std::string>& shown) {
    std::string left;
    for (const std::string& notice : Notices())
        if (std::find(shown.begin(), shown.end(), notice) == shown.end())
            left += (left.empty() ? "" : "\n") + notice;
    if (left.empty()) {
        Delete(NoticesKey);
        Delete(NoticeCopyWrittenKey);
    } else {
        SetString(NoticesKey, left);
    }
}

void Preferences::SetCopyClock(std::function<double()> clock) {
    const std::scoped_lock databaseLock(databaseMutex);
    copyClock = std::move(clock);
    copyWaitingSince.reset();
    copyWaiting = false;
}

void Preferences::CopyWhenDue(bool now) {
    if (!database || copyKept) {
        copyWaitingSince.reset();
        copyWaiting = false;
        return;
    }
    const double at = copyClock();
    if (!copyWaitingSince)
        copyWaitingSince = at;
    copyWaiting = true;
    // Where there is no copy, or the session went back to it, the next damage would find nothing newer to come back
    // to than what it found: the first write of the session is copied at once.
    std::error_code error;
    if (!copyTried &&
        (restoredFromLastGood || lastGoodDamaged || !std::filesystem::is_regular_file(LastGoodFile(), error)))
        now = true;
    if (copyNextWrite.exchange(false))
        now = true;
    // A disk too full for the copy is found at once, so that the player hears that the copy falls behind while it
    // does; finding it costs no copy.
    if (std::string whyNot; !now && !lastGoodSkipped && !CopyHasRoom(whyNot))
        now = true;
    if (!now && at < *copyWaitingSince + CopyInterval)
        return;
    copyTried = true;
    // A copy that could not be made is tried again after the same wait, not at every write.
    copyWaitingSince = at;
    KeepLastGood();
}

void Preferences::KeepLastGood() {
    if (!database || copyKept)
        return;
    // A file whose pages are not sound is no generation to go back to, however well it reads: saved anew from what
    // the game holds, and checked again, it may be one.
    if (auto damage = Damage(database, true)) {
        LogError("The preferences in {} fail a full check ({}); the copy of the last save keeps the generation before",
                 file.string(), *damage);
        if (!Rebuild(*damage) || Damage(database, true))
            return;
    }
    std::string whyNot;
    bool noRoom = false;
    if (WriteLastGood(whyNot, noRoom)) {
        copyWaitingSince.reset();
        copyWaiting = false;
        lastGoodFailing = false;
        lastGoodSkipped = false;
        if (Has(NoCopyToldKey))
            Delete(NoCopyToldKey);
        return;
    }
    const std::string copy = LastGoodFile().string();
    if (noRoom) {
        // The file's own saves come first: a copy that would leave them no room is not made, and the one before
        // stays, until there is room again.
        if (!lastGoodSkipped)
            LogWarning("The copy of the last saved preferences is not written to {}: {}; it keeps the save before",
                       copy, whyNot);
        lastGoodSkipped = true;
        // The copy then falls behind for as long as the disk stays full, and damage meanwhile would go back to it.
        // Where even the file's own saves have no room left, their failure is what the player hears of: the copy is
        // told of once saving goes on without it.
        if (!Has(NoCopyToldKey) && SavesHaveRoom()) {
            SetInt(NoCopyToldKey, 1);
            KeepNotice(NoticeNoCopyRoom);
        }
        return;
    }
    // The file itself is saved; only the way back from its damage is missing until a later copy succeeds.
    if (!lastGoodFailing)
        LogWarning("The copy of the last saved preferences cannot be written to {}: {}", copy, whyNot);
    lastGoodFailing = true;
    if (!Has(NoCopyToldKey)) {
        SetInt(NoCopyToldKey, 1);
        KeepNotice(NoticeNoCopy);
    }
}

bool Preferences::CopyHasRoom(std::string& whyNot) const {
    // The copy holds the pages in use, without the free ones; it is made whole beside its place, so the disk must
    // hold it and the copy before it at once, and keep room for the file's next saves besides.
    std::uintmax_t needed = 0;
    {
        Statement pages(database, "SELECT (SELECT page_count FROM pragma_page_count()) - (SELECT freelist_count "
                                  "FROM pragma_freelist_count()), (SELECT page_size FROM pragma_page_size())");
        if (pages && sqlite3_step(pages.Get()) == SQLITE_ROW)
            needed = static_cast<std::uintmax_t>(sqlite3_column_int64(pages.Get(), 0)) *
                     static_cast<std::uintmax_t>(sqlite3_column_int64(pages.Get(), 1));
    }
    const std::optional<std::uintmax_t> freeBytes = FreeSpace();
    if (freeBytes && *freeBytes < needed + CopyReserve) {
        whyNot = fmt::format("{} kB are free, and the copy and room for the next saves need {} kB", *freeBytes / 1024,
                             (needed + CopyReserve) / 1024);
        return false;
    }
    return true;
}

bool Preferences::SavesHaveRoom() const {
    // Less than this and the next save of the file itself will not fit.
    constexpr std::uintmax_t leastForASave = std::uintmax_t{64} * 1024;
    const std::optional<std::uintmax_t> freeBytes = FreeSpace();
    return !freeBytes || *freeBytes >= leastForASave;
}

std::optional<std::uintmax_t> Preferences::FreeSpace() const {
    // A disk that cannot say what it holds is taken to have room: the write itself then tells whether it fits.
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(file.parent_path(), error);
    if (error)
        return std::nullopt;
    return space.available;
}

bool Preferences::WriteLastGood(std::string& whyNot, bool& noRoom) {
    const std::filesystem::path copy = LastGoodFile();
    if (!CopyHasRoom(whyNot)) {
        noRoom = true;
        return false;
    }
    std::error_code error;
    static std::atomic<unsigned> counter = 0;
    std::filesystem::path made = copy;
    made += fmt::format(".{}-{}.partial", ::getpid(), counter++);
    std::filesystem::remove(made, error);
    // A copy through the database takes in what its write-ahead log holds, as one consistent generation. Its
    // journal, if a kill leaves one, goes with the half-made copy at the next start.
    char* sql = sqlite3_mprintf("VACUUM INTO %Q", made.c_str());
    bool whole = sql && Execute(database, sql);
    sqlite3_free(sql);
    if (!whole)
        whyNot = sqlite3_errmsg(database);
    if (whole) {
        // The copy reaches the disk before it takes the place of the one before.
        const int descriptor = ::open(made.c_str(), O_RDONLY | O_CLOEXEC);
        whole = descriptor >= 0 && ::fsync(descriptor) == 0;
        if (!whole)
            whyNot = std::strerror(errno);
        if (descriptor >= 0)
            ::close(descriptor);
    }
    if (whole)
        StopPoint("preferences copy made");
    if (whole && ::rename(made.c_str(), copy.c_str()) != 0) {
        whyNot = std::strerror(errno);
        whole = false;
    }
    if (!whole) {
        std::filesystem::remove(made, error);
        std::filesystem::remove(made.string() + "-journal", error);
        noRoom = whyNot.find("full") != std::string::npos || whyNot.find("space") != std::string::npos;
        return false;
    }
    if (const std::uintmax_t size = std::filesystem::file_size(copy, error); !error)
        copiedBytes += size;
    // Companions of a copy that an older store kept in write-ahead logging belong to the copy before.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path beside = copy;
        beside += companion;
        std::filesystem::remove(beside, error);
    }
    SyncFolder(file.parent_path());
    return true;
}

bool Preferences::LoadInto(sqlite3* from, std::map<std::string, Value, std::less<>>& into) {
    Statement select(from, "SELECT key, value FROM preferences");
    if (!select)
        return false;
    into.clear();
    int status;
    while ((status = sqlite3_step(select.Get())) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select.Get(), 0));
        if (!key)
            continue;
        switch (sqlite3_column_type(select.Get(), 1)) {
        case SQLITE_INTEGER: into[key] = static_cast<int>(sqlite3_column_int64(select.Get(), 1)); break;
        case SQLITE_FLOAT: into[key] = static_cast<float>(sqlite3_column_double(select.Get(), 1)); break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.Get(), 1));
            into[key] = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select.Get(), 1)));
            break;
        }
        default: LogWarning("The preference \"{}\" in {} has no value that the game can read", key, file.string());
        }
    }
    return status == SQLITE_DONE;
}

template <class T>
std::optional<T> Preferences::Get(std::string_view key) const {
    const std::scoped_lock lock(mutex);
    const auto found = values.find(key);
    if (found == values.end() || !std::holds_alternative<T>(found->second))
        return std::nullopt;
    return std::get<T>(found->second);
}

bool Preferences::Has(std::string_view key) const {
    const std::scoped_lock lock(mutex);
    return values.contains(key);
}

bool Preferences::HasString(std::string_view key) const {
    const std::scoped_lock lock(mutex);
    const auto found = values.find(key);
    return found != values.end() && std::holds_alternative<std::string>(found->second);
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    return Get<int>(key).value_or(fallback);
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    return Get<float>(key).value_or(fallback);
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto text = Get<std::string>(key);
    return text ? std::move(*text) : std::string(fallback);
}

void Preferences::Set(std::string_view key, Value value) {
    const std::scoped_lock lock(mutex);
    auto found = values.find(key);
    if (found == values.end())
        found = values.emplace(std::string(key), Value()).first;
    found->second = std::move(value);
    changedKeys.emplace(key);
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void Preferences::Delete(std::string_view key) {
    const std::scoped_lock lock(mutex);
    const auto found = values.find(key);
    if (found == values.end())
        return;
    values.erase(found);
    changedKeys.emplace(key);
}

void Preferences::DeleteAll() {
    const std::scoped_lock lock(mutex);
    values.clear();
    changedKeys.clear();
    clearedAll = true;
}

bool Preferences::SavingFails() const {
    return !opened || failing;
}

bool Preferences::HasUnflushedChanges() const {
    const std::scoped_lock lock(mutex);
    return clearedAll || !changedKeys.empty() || !handedOver.empty() || writing;
}

Preferences::Changes Preferences::TakeChanges() {
    Changes changes;
    changes.clearAll = std::exchange(clearedAll, false);
    for (const std::string& key : changedKeys) {
        const auto found = values.find(key);
        changes.entries.emplace(key, found == values.end() ? std::nullopt : std::optional<Value>(found->second));
    }
    changedKeys.clear();
    return changes;
}

bool Preferences::Flush() {
    const std::scoped_lock databaseLock(databaseMutex);
    return WriteHandedOver(true);
}

void Preferences::FlushInBackground(std::function<void(bool)> done) {
    {
        const std::scoped_lock lock(mutex);
        if (holds > 0) {
            flushHeld = true;
            if (done)
                heldReports.push_back(std::move(done));
            return;
        }
        std::vector<std::function<void(bool)>> reported;
        if (done)
            reported.push_back(std::move(done));
        HandOver(std::move(reported));
    }
    handedOverChanged.notify_all();
}

void Preferences::HandOver(std::vector<std::function<void(bool)>> done) {
    Changes changes = TakeChanges();
    for (auto& report : done) {
        changes.reports.push_back(std::move(report));
        reports->Expect();
    }
    handedOver.push_back(std::move(changes));
    if (!writer.joinable())
        writer = std::thread([this] { RunWriter(); });
}

Preferences::FlushHold Preferences::HoldFlushes() {
    const std::scoped_lock lock(mutex);
    ++holds;
    return FlushHold(*this);
}

Preferences::FlushHold::~FlushHold() {
    if (store)
        store->ReleaseHold();
}

void Preferences::ReleaseHold() {
    {
        const std::scoped_lock lock(mutex);
        if (--holds > 0 || !flushHeld)
            return;
        flushHeld = false;
        HandOver(std::exchange(heldReports, {}));
    }
    handedOverChanged.notify_all();
}

void Preferences::AwaitWrites() {
    std::unique_lock lock(mutex);
    handedOverChanged.wait(lock, [&] { return handedOver.empty() && !writing; });
}

void Preferences::DeliverReports() {
    reports->RunArrived();
}

void Preferences::RunWriter() {
    SetThreadName("Preferences");
    std::unique_lock lock(mutex);
    for (;;) {
        const auto due = [&] { return stopping || !handedOver.empty(); };
        // A copy that waits for its time is made then, though nothing more is written meanwhile.
        if (copyWaiting)
            handedOverChanged.wait_for(lock, std::chrono::seconds(1), due);
        else
            handedOverChanged.wait(lock, due);
        if (handedOver.empty() && stopping)
            return;
        if (handedOver.empty() && !copyWaiting)
            continue;
        const bool writes = !handedOver.empty();
        lock.unlock();
        {
            const std::scoped_lock databaseLock(databaseMutex);
            if (writes || !copyWaitingSince)
                WriteHandedOver(false);
            else
                CopyWhenDue(false);
        }
        lock.lock();
    }
}

bool Preferences::WriteHandedOver(bool withTheStoresChanges) {
    // Taken at one moment, in the order they were handed over, so that a later value is never written under an
    // earlier one.
    Changes changes;
    {
        const std::scoped_lock lock(mutex);
        for (Changes& waiting : handedOver)
            changes.Add(std::move(waiting));
        handedOver.clear();
        if (withTheStoresChanges)
            changes.Add(TakeChanges());
        writing = true;
    }
    const bool written = changes.Empty() || Write(changes);
    opened = database != nullptr;
    {
        const std::scoped_lock lock(mutex);
        if (!written) {
            // What was handed over after these rests on them: it goes back too, and its reports fail with theirs.
            for (Changes& waiting : handedOver)
                changes.Add(std::move(waiting));
            handedOver.clear();
            if (changes.clearAll)
                clearedAll = true;
            for (const auto& entry : changes.entries)
                changedKeys.insert(entry.first);
        }
        // Posted before the write counts as done, so that whoever waited for it finds its reports queued.
        if (!changes.reports.empty()) {
            for (auto& report : changes.reports)
                reports->Arrive([report = std::move(report), written] { report(written); });
            if (!reports->ByFrame())
                MainThread::Post([reports = reports] { reports->RunArrived(); });
        }
        writing = false;
    }
    handedOverChanged.notify_all();
    return written;
}

bool Preferences::Write(const Changes& changes) {
    // A store that could not be written at the start (a full disk, a folder that could only be read) tries again,
    // so that what the session changed is not lost once the cause goes.
    std::string whyNot;
    if (!database && !Reopen(whyNot, changes))
        return FlushFailed(fmt::format("{} cannot be opened for writing: {}", file.string(), whyNot));
    if (!Execute(database, "BEGIN IMMEDIATE") || !WriteEntries(changes) || !Execute(database, "COMMIT")) {
        // A file that reads but whose pages are damaged where the write goes refuses every later save too.
        const bool broken = IsBroken(sqlite3_errcode(database));
        const std::string reason = ErrorOf(database, SQLITE_ERROR);
        Execute(database, "ROLLBACK");
        if (!broken || !Rebuild(reason))
            return FlushFailed(fmt::format("{}: {}", file.string(), reason));
    }
    LimitLog();
    CopyWhenDue(false);
    if (failing)
        LogInfo("The preferences are saved to {} again", file.string());
    failing = false;
    return true;
}

bool Preferences::FlushFailed(std::string_view reason) {
    // Every pause and change tries again; the log hears of it once, until a flush succeeds.
    if (!failing)
        LogError("The preferences cannot be saved ({}); they are kept until a later save succeeds", reason);
    failing = true;
    failure = reason;
    return false;
}

std::optional<std::string> Preferences::SaveBeforeQuit() {
    const std::scoped_lock databaseLock(databaseMutex);
    if (WriteHandedOver(true))
        return std::nullopt;
    std::string unsaved;
    {
        const std::scoped_lock lock(mutex);
        if (std::exchange(quitReported, true))
            return failure;
        unsaved = fmt::format("{} changed {}", changedKeys.size(), changedKeys.size() == 1 ? "entry" : "entries");
        if (clearedAll)
            unsaved += " and the deletion of all others";
    }
    LogError("The game quits without saving what changed in its preferences ({}), which is lost: {}", unsaved, failure);
    return failure;
}

bool Preferences::WriteEntries(const Changes& changes) {
    if (changes.clearAll && !Execute(database, "DELETE FROM preferences"))
        return false;
    Statement write(database, "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)");
    Statement erase(database, "DELETE FROM preferences WHERE key = ?1");
    if (!write || !erase)
        return false;
    for (const auto& [key, value] : changes.entries) {
        sqlite3_stmt* statement = value ? write.Get() : erase.Get();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value)
            std::visit(
                [&](const auto& held) {
                    using T = std::decay_t<decltype(held)>;
                    if constexpr (std::is_same_v<T, int>)
                        sqlite3_bind_int64(statement, 2, held);
                    else if constexpr (std::is_same_v<T, float>)
                        sqlite3_bind_double(statement, 2, held);
                    else
                        sqlite3_bind_text64(statement, 2, held.data(), held.size(), SQLITE_STATIC, SQLITE_UTF8);
                },
                *value);
        if (sqlite3_step(statement) != SQLITE_DONE)
            return false;
    }
    return true;
}

} // namespace engine
