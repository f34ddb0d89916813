#pragma once

#include "engine/engine.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace engine {

/// The player's settings and small saved values, by key, in a database file. Changes are seen at once and reach the
/// file only with `Flush`, all of them in one transaction: whenever the process stops, the file holds what the last
/// successful flush wrote, whole. Callable from any thread.
///
/// A value is an int, a float or a text of any length. Reading a key as another kind than it holds gives the
/// fallback, as reading a missing key does.
class Preferences : public EngineSystem {
public:
    /// The game's store, "preferences.db" in the data folder; flushed when the game is paused and when the engine
    /// stops. First reached on the main thread, since that makes it.
    static Preferences& Shared() { return Engine::System<Preferences>(); }

    /// Opens the store in the engine's data folder, and flushes it whenever the game is paused.
    Preferences();
    /// Opens or creates the store in that file. A file that is no database of preferences, or an empty one, is moved
    /// aside, named "...broken-DATE", with an error in the log, and the store starts empty. A file that can only be
    /// read (as in a read-only folder or on a full disk) gives its values; when it cannot be opened at all, the store
    /// starts empty in memory. Either way each flush tries to open the file for writing again, and once it can, the
    /// changes made meanwhile reach it beside what it held. A failing flush is logged once, until one succeeds.
    explicit Preferences(std::filesystem::path file);
    /// Flushes.
    ~Preferences() override;

    bool Has(std::string_view key) const;
    /// Whether the key holds a text, as against a number or nothing.
    bool HasString(std::string_view key) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void Delete(std::string_view key);
    void DeleteAll();

    /// Writes every change since the last flush. On failure it logs the reason, keeps the changes for the next
    /// try, and gives false; the file then holds what it held before.
    bool Flush();
    bool HasUnflushedChanges() const;

    const std::filesystem::path& File() const { return file; }
    /// Whether changes cannot reach the file: it could not be opened for writing, or the last flush failed.
    bool SavingFails() const;
    /// Where a broken file was moved when the store was opened, or where `KeepDamagedCopy` copied it; empty when
    /// neither happened.
    const std::filesystem::path& MovedAside() const { return movedAside; }
    /// Whether the store began empty because the file it found could not be read at all (that file is then at
    /// `MovedAside`), as against one kept aside after everything readable in it was saved anew.
    bool StartedAfresh() const { return startedAfresh; }
    /// For a reader that found a value it cannot use: copies the file as it stands to "...broken-DATE" beside it and
    /// logs the reason, so that whoever mends it has the old bytes. Done once per store; later calls do nothing.
    void KeepDamagedCopy(std::string_view reason);

private:
    using Value = std::variant<int, float, std::string>;

    void Open();
    /// Opens the file for writing after it could not be at first, and takes in what it holds beside the changes;
    /// false, with the reason, when it still cannot.
    bool Reopen(std::string& whyNot);
    /// Closes the database and renames the file and its companions aside; none when it cannot be moved.
    std::optional<std::filesystem::path> CloseAndMoveAside();
    void MoveBrokenFileAside(std::string_view reason);
    /// Moves a file that can no longer be written aside and writes everything held to a new one.
    bool Rebuild(std::string_view reason);
    bool Load();
    bool LoadInto(std::map<std::string, Value, std::less<>>& into);
    /// Reads the file without writing anything beside it, and closes it again; `failure` is the reader's error when
    /// it fails.
    bool LoadReadOnly(int& failure);
    bool WriteChanges();
    bool FlushFailed(std::string_view reason);
    template <class T>
    std::optional<T> Get(std::string_view key) const;
    void Set(std::string_view key, Value value);

    std::filesystem::path file;
    sqlite3* database = nullptr;
    mutable std::mutex mutex;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> changedKeys;
    bool clearedAll = false;
    bool failing = false; ///< The last flush failed, and said so.
    std::filesystem::path movedAside;
    bool startedAfresh = false;
    bool keptDamagedCopy = false;
};

} // namespace engine
