#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace asyncserver {

/// Thrown when the database cannot grow: its disk is full, or it reached the size that it is bounded to.
class StoreFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A value bound to or read from a statement.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

/// One row of a query, its columns in the order of the statement.
struct Row {
    std::vector<Value> columns;
    std::int64_t Int(std::size_t i) const;
    double Real(std::size_t i) const;
    std::string Text(std::size_t i) const;
    bool IsNull(std::size_t i) const { return std::holds_alternative<std::monostate>(columns.at(i)); }
};

/// The server's SQLite database: players and their friends, sessions, league weeks, scores, rooms, rewards and the
/// answers kept for re-sent calls. Every statement is prepared once and kept.
class Store {
public:
    /// An empty path opens a database in memory. Throws with the file's name when it cannot be opened.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void Run(const char* sql, std::initializer_list<Value> values = {});
    std::vector<Row> Query(const char* sql, std::initializer_list<Value> values = {});
    std::optional<Row> One(const char* sql, std::initializer_list<Value> values = {});

    void Begin();
    void Commit();
    void Rollback();

    /// Makes room for `size` more bytes within `bound`: while what `held` counts and `size` pass it, lets go (with
    /// `letGo`, given its id) the row that `oldest` names, until it names none. Both queries take `values`.
    void MakeRoom(const char* held, const char* oldest, const char* letGo, std::int64_t size, std::int64_t bound,
                  std::initializer_list<Value> values);

    /// Bounds the database file to about this many bytes; writes past it throw `StoreFull`, as on a full disk.
    void LimitSize(std::int64_t bytes);
    /// Makes room on a full disk from what the server keeps for itself: its log of writes goes into the file and is
    /// cut back, and the answers kept for resends go, all of them but those kept since `keepSince`; whether
    /// anything was freed.
    bool FreeOwnRoom(std::int64_t keepSince);

    std::optional<std::string> Meta(const std::string& key);
    void SetMeta(const std::string& key, const std::string& value);

private:
    struct Statement;
    Statement& Prepare(const char* sql);
    /// Brings a database of an earlier server up to this one's tables.
    void Upgrade();
    bool HasColumn(const char* table, const char* column);
    /// Keeps a file of `roomBytes` beside the database where the disk has room for it, which a full disk gives up
    /// so that the log of writes can be folded into the database and what gives way can be deleted.
    void KeepRoom();

    /// Bounds the database to what the disk that holds it can take beside the files that its writes need, and
    /// within the bound that `LimitSize` set.
    void FitDisk();

    static constexpr std::int64_t roomBytes = std::int64_t{2} << 20;
    std::string room;
    std::int64_t largest = 0;
    std::int64_t commits = 0;

    sqlite3* db = nullptr;
    std::string path;
    std::vector<std::pair<const char*, std::unique_ptr<Statement>>> statements;
};

} // namespace asyncserver
