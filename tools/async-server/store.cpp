#include "store.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace asyncserver {

namespace {

constexpr const char* schema = R"(
PRAGMA auto_vacuum = INCREMENTAL;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA journal_size_limit = 4194304;
PRAGMA cache_size = -32768;
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
    id TEXT PRIMARY KEY, used INTEGER NOT NULL, client TEXT NOT NULL DEFAULT '', stampFloor INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS players (
    id TEXT PRIMARY KEY, nickname TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT '',
    device TEXT NOT NULL DEFAULT '', level INTEGER NOT NULL DEFAULT 0, avatar TEXT NOT NULL DEFAULT '',
    userData TEXT NOT NULL DEFAULT '', shopping TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'busy',
    banned INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL, secret TEXT NOT NULL DEFAULT '',
    taken INTEGER NOT NULL DEFAULT 1, playDays INTEGER NOT NULL DEFAULT 0, playDay INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS leagueMembers (
    player TEXT NOT NULL, category TEXT NOT NULL, week INTEGER NOT NULL, league INTEGER NOT NULL,
    chunk TEXT NOT NULL, score REAL NOT NULL DEFAULT 0, rank INTEGER,
    PRIMARY KEY (player, category, week));
CREATE INDEX IF NOT EXISTS leagueChunks ON leagueMembers (chunk, score);
CREATE INDEX IF NOT EXISTS leagueWeeks ON leagueMembers (category, week, score);
CREATE TABLE IF NOT EXISTS friends (player TEXT NOT NULL, friend TEXT NOT NULL, PRIMARY KEY (player, friend));
CREATE TABLE IF NOT EXISTS scores (
    player TEXT NOT NULL, category TEXT NOT NULL, period INTEGER NOT NULL, score REAL NOT NULL,
    text TEXT NOT NULL DEFAULT '', PRIMARY KEY (player, category, period));
CREATE INDEX IF NOT EXISTS scoreRanks ON scores (category, period, score);
CREATE TABLE IF NOT EXISTS rooms (
    id TEXT PRIMARY KEY, category TEXT NOT NULL, elo TEXT NOT NULL, size INTEGER NOT NULL, owner TEXT NOT NULL,
    created INTEGER NOT NULL, closed INTEGER NOT NULL DEFAULT 0, scored INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS openRooms ON rooms (closed, category, elo, size, created);
CREATE TABLE IF NOT EXISTS roomPlayers (
    room TEXT NOT NULL, player TEXT NOT NULL, joined INTEGER NOT NULL, reported INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (room, player));
CREATE TABLE IF NOT EXISTS rewards (
    id INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL, name TEXT NOT NULL, items TEXT NOT NULL,
    info TEXT NOT NULL, checkR TEXT, granted INTEGER NOT NULL DEFAULT 0, UNIQUE (player, name));
CREATE TABLE IF NOT EXISTS rewardChecks (
    r TEXT PRIMARY KEY, player TEXT NOT NULL, confirmed INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS playerRewards ON rewards (player, granted);
CREATE TABLE IF NOT EXISTS ghosts (
    token TEXT PRIMARY KEY, player TEXT NOT NULL, category TEXT NOT NULL, period INTEGER NOT NULL, data TEXT,
    at INTEGER NOT NULL, slot TEXT, size INTEGER NOT NULL DEFAULT 0, UNIQUE (player, category, period));
CREATE TABLE IF NOT EXISTS answers (
    r TEXT NOT NULL, session TEXT NOT NULL, player TEXT NOT NULL, call TEXT NOT NULL, body TEXT NOT NULL,
    at INTEGER NOT NULL, PRIMARY KEY (r, session, player));
CREATE TABLE IF NOT EXISTS proofs (session TEXT NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (session, n)) WITHOUT ROWID;
)";

} // namespace

struct Store::Statement {
    sqlite3_stmt* handle = nullptr;
};

std::int64_t Row::Int(std::size_t i) const {
    const Value& v = columns.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    return 0;
}

double Row::Real(std::size_t i) const {
    const Value& v = columns.at(i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*n);
    return 0;
}

std::string Row::Text(std::size_t i) const {
    const Value& v = columns.at(i);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return {};
}

Store::Store(const std::string& file) : path(file.empty() ? ":memory:" : file) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw std::runtime_error(fmt::format("{}: cannot open the database: {}", path, why));
    }
    sqlite3_busy_timeout(db, 2000);
    if (!file.empty())
        room = file + "-room";
    char* error = nullptr;
    int opened = sqlite3_exec(db, schema, nullptr, nullptr, &error);
    // On a disk full to its last block even the log of writes cannot begin: the room kept beside the database goes.
    std::error_code gone;
    if (opened != SQLITE_OK && !room.empty() && std::filesystem::remove(room, gone)) {
        sqlite3_free(error);
        error = nullptr;
        opened = sqlite3_exec(db, schema, nullptr, nullptr, &error);
    }
    if (opened != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        sqlite3_close(db);
        db = nullptr;
        throw std::runtime_error(fmt::format("{}: not a database of this server: {}", path, why));
    }
    Upgrade();
    KeepRoom();
    FitDisk();
}

void Store::FitDisk() {
    if (room.empty())
        return;
    struct statvfs disk {};
    const std::string folder = std::filesystem::path(room).parent_path().string();
    if (statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0)
        return;
    const std::int64_t page = One("PRAGMA page_size")->Int(0);
    const std::int64_t used = One("PRAGMA page_count")->Int(0);
    const std::int64_t free = static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize);
    // The log of writes, the shared memory beside it and the few files of the server want room on the disk too: the
    // database leaves them a part of what it could take, so that a full disk is met as the database's own bound.
    const std::int64_t reserve = std::min(std::int64_t{6} << 20, (used * page + free) / 2);
    std::int64_t pages = std::max(used, (used * page + free - reserve) / std::max<std::int64_t>(page, 512));
    if (largest > 0)
        pages = std::min(pages, std::max(used, largest / std::max<std::int64_t>(page, 512)));
    // Run once, not kept among the prepared statements, which are kept by their text's address.
    sqlite3_exec(db, fmt::format("PRAGMA max_page_count = {}", pages).c_str(), nullptr, nullptr, nullptr);
}

void Store::KeepRoom() {
    if (room.empty() || std::filesystem::exists(room))
        return;
    // Only where the disk has more room free than it takes, and some to spare.
    struct statvfs disk {};
    const std::string folder = std::filesystem::path(room).parent_path().string();
    if (statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0 ||
        static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize) <
            roomBytes + (roomBytes / 4))
        return;
    std::FILE* kept = std::fopen(room.c_str(), "wb");
    if (!kept)
        return;
    const std::vector<char> zeros(64 * 1024, 0);
    bool whole = true;
    for (std::int64_t written = 0; whole && written < roomBytes; written += static_cast<std::int64_t>(zeros.size()))
        whole = std::fwrite(zeros.data(), 1, zeros.size(), kept) == zeros.size();
    whole = std::fflush(kept) == 0 && whole;
    std::fclose(kept);
    if (!whole)
        std::filesystem::remove(room);
}

bool Store::HasColumn(const char* table, const char* column) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = fmt::format("PRAGMA table_info({})", table);
    bool found = false;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        while (!found && sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* name = sqlite3_column_text(statement, 1))
                found = std::string_view(reinterpret_cast<const char*>(name)) == column;
    sqlite3_finalize(statement);
    return found;
}

void Store::Upgrade() {
    // A database of the server before players had keys: its players get an empty key, which no session can prove,
    // so their games register again; the answers kept for resends were kept by stamp alone, and are let go.
    const char* steps[] = {
        // Sessions that were tied to players before keys proved anything are let go with them: a stranger may
        // have tied his own session to another player's id then.
        HasColumn("players", "secret") ? nullptr
                                       : "ALTER TABLE players ADD COLUMN secret TEXT NOT NULL DEFAULT ''; CREATE TABLE "
                                         "IF NOT EXISTS sessionPlayers (session TEXT PRIMARY KEY, player TEXT NOT "
                                         "NULL); DELETE FROM sessionPlayers",
        // The runs of before took a POST on the link that the tables publish: they are only read from now on.
        HasColumn("ghosts", "slot") ? nullptr : "ALTER TABLE ghosts ADD COLUMN slot TEXT",
        // The runs' sizes count in their budgets.
        HasColumn("ghosts", "size")
            ? nullptr
            : "ALTER TABLE ghosts ADD COLUMN size INTEGER NOT NULL DEFAULT 0; UPDATE ghosts SET "
              "size = length(CAST(data AS BLOB)) WHERE data IS NOT NULL",
        // Every player of before counts as one whose game has used his account.
        HasColumn("players", "taken") ? nullptr : "ALTER TABLE players ADD COLUMN taken INTEGER NOT NULL DEFAULT 1",
        "CREATE INDEX IF NOT EXISTS untakenGuests ON players (created) WHERE taken = 0",
        // The days on which a player's game called the server; every player of before counts as one who plays, so
        // that nothing he keeps goes before the data of accounts made since.
        HasColumn("players", "playDays")
            ? nullptr
            : "ALTER TABLE players ADD COLUMN playDays INTEGER NOT NULL DEFAULT 0; ALTER TABLE players ADD COLUMN "
              "playDay INTEGER NOT NULL DEFAULT 0; UPDATE players SET playDays = 2",
        HasColumn("answers", "session") ? nullptr
                                        : "DROP TABLE answers; CREATE TABLE answers (r TEXT NOT NULL, session TEXT NOT "
                                          "NULL, player TEXT NOT NULL, call TEXT NOT NULL, body TEXT NOT NULL, at "
                                          "INTEGER NOT NULL, PRIMARY KEY (r, session, player))",
    };
    for (const char* step : steps) {
        if (!step)
            continue;
        char* error = nullptr;
        if (sqlite3_exec(db, step, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            sqlite3_close(db);
            db = nullptr;
            throw std::runtime_error(fmt::format("{}: cannot bring the database up to date: {}", path, why));
        }
    }
}

void Store::MakeRoom(const char* held, const char* oldest, const char* letGo, std::int64_t size, std::int64_t bound,
                     std::initializer_list<Value> values) {
    while (One(held, values)->Int(0) + size > bound) {
        const auto gone = One(oldest, values);
        if (!gone || gone->IsNull(0))
            return;
        Run(letGo, {gone->Int(0)});
    }
}

Store::~Store() {
    for (auto& [sql, statement] : statements) {
        sqlite3_finalize(statement->handle);
    }
    sqlite3_close(db);
}

Store::Statement& Store::Prepare(const char* sql) {
    for (auto& [text, statement] : statements)
        if (text == sql)
            return *statement;
    auto statement = std::make_unique<Statement>();
    if (sqlite3_prepare_v2(db, sql, -1, &statement->handle, nullptr) != SQLITE_OK)
        throw std::runtime_error(fmt::format("{}: {}", path, sqlite3_errmsg(db)));
    return *statements.emplace_back(sql, std::move(statement)).second;
}

std::vector<Row> Store::Query(const char* sql, std::initializer_list<Value> values) {
    sqlite3_stmt* s = Prepare(sql).handle;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    int index = 1;
    for (const Value& v : values) {
        if (const auto* n = std::get_if<std::int64_t>(&v))
            sqlite3_bind_int64(s, index, *n);
        else if (const auto* d = std::get_if<double>(&v))
            sqlite3_bind_double(s, index, *d);
        else if (const auto* t = std::get_if<std::string>(&v))
            sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, index);
        ++index;
    }
    std::vector<Row> rows;
    for (;;) {
        const int step = sqlite3_step(s);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            const std::string why = sqlite3_errmsg(db);
            const int code = sqlite3_extended_errcode(db);
            sqlite3_reset(s);
            if ((code & 0xff) == SQLITE_FULL || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC ||
                code == SQLITE_IOERR_TRUNCATE || code == SQLITE_IOERR_SHMSIZE)
                throw StoreFull(fmt::format("{}: {}", path, why));
            throw std::runtime_error(fmt::format("{}: {}", path, why));
        }
        Row row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER: row.columns.emplace_back(std::int64_t{sqlite3_column_int64(s, c)}); break;
            case SQLITE_FLOAT: row.columns.emplace_back(sqlite3_column_double(s, c)); break;
            case SQLITE_NULL: row.columns.emplace_back(std::monostate{}); break;
            default:
                row.columns.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                     static_cast<std::size_t>(sqlite3_column_bytes(s, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(s);
    return rows;
}

void Store::Run(const char* sql, std::initializer_list<Value> values) {
    Query(sql, values);
}

std::optional<Row> Store::One(const char* sql, std::initializer_list<Value> values) {
    auto rows = Query(sql, values);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

void Store::Begin() {
    Run("BEGIN");
}

void Store::Commit() {
    Run("COMMIT");
    // What else the disk holds changes as the server runs: the database's bound follows it now and then.
    if (++commits % 64 == 0)
        FitDisk();
}

void Store::Rollback() {
    if (!sqlite3_get_autocommit(db))
        Run("ROLLBACK");
}

void Store::LimitSize(std::int64_t bytes) {
    largest = bytes;
    const std::int64_t page = One("PRAGMA page_size")->Int(0);
    const std::int64_t used = One("PRAGMA page_count")->Int(0);
    const std::int64_t pages = std::max<std::int64_t>(used, bytes / std::max<std::int64_t>(page, 512));
    // Run once, not kept among the prepared statements, which are kept by their text's address.
    sqlite3_exec(db, fmt::format("PRAGMA max_page_count = {}", pages).c_str(), nullptr, nullptr, nullptr);
    FitDisk();
}

bool Store::FreeOwnRoom(std::int64_t keepSince) {
    // The log is folded into the file first, which frees its disk, so that the deletion below has room to go. On a
    // disk that is full to its last block the file cannot take the log's pages: the room kept beside it goes, and
    // comes back once the disk has room again.
    bool freed = false;
    int logged = 0;
    int folded = 0;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &folded) != SQLITE_OK ||
        logged > 0) {
        std::error_code error;
        if (!room.empty() && std::filesystem::remove(room, error)) {
            freed = true;
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
    }
    for (const std::int64_t since : {keepSince, std::numeric_limits<std::int64_t>::max()}) {
        if (sqlite3_exec(db, fmt::format("DELETE FROM answers WHERE at < {}", since).c_str(), nullptr, nullptr,
                         nullptr) == SQLITE_OK &&
            sqlite3_changes(db) > 0) {
            freed = true;
            break;
        }
    }
    // The pages that the data which gave way left free go back to the disk (in a database made by this server; one
    // made before keeps them for its own writes), and the room kept beside it comes back where they make room.
    sqlite3_exec(db, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    KeepRoom();
    FitDisk();
    return freed;
}

std::optional<std::string> Store::Meta(const std::string& key) {
    if (auto row = One("SELECT value FROM meta WHERE key = ?", {key}))
        return row->Text(0);
    return std::nullopt;
}

void Store::SetMeta(const std::string& key, const std::string& value) {
    Run("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        {key, value});
}

} // namespace asyncserver
