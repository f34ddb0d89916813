#pragma once

#include "engine/engine.h"
#include "engine/io/write_answers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

/// The player's settings and small saved values, by key, in a database file. Changes are seen at once and reach the
/// file only with a flush, all of them in one transaction: whenever the process stops, the file holds what the last
/// successful flush wrote, whole. Callable from any thread.
///
/// The file's write-ahead log is folded back into it once it passes `LogLimit`, so that a session's saves take
/// little more of the disk than the file itself.
///
/// A save during play hands its changes to a writer of the store's own (`FlushInBackground`), which waits for the
/// disk on its thread rather than the frame's; flushes are written in the order they were asked for. `Flush` waits
/// for what the writer holds and writes the rest, so whoever reads the file back calls it first, as closing and the
/// pause do.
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
    /// Opens or creates the store in that file. A new file is made under a name of its own and put in place once it
    /// is whole, so that the store never leaves an empty file behind, as on a full disk. A file that is no database
    /// of preferences, or an empty one (which the store did not make), is moved aside, named "...broken-DATE", with
    /// an error in the log, and the store starts empty. A file that can only be read (as in a read-only folder or on
    /// a full disk) gives its values; when it cannot be opened or made at all, the store starts empty in memory.
    /// Either way each flush tries to open or make the file for writing again, and once it can, the changes made
    /// meanwhile reach it beside what it held. A failing flush is logged once, until one succeeds.
    explicit Preferences(std::filesystem::path file);
    /// Flushes, and says what it could not save, as `SaveBeforeQuit` does.
    ~Preferences() override;

    /// Bytes of write-ahead log after which a write folds it into the file and cuts it back to nothing.
    static constexpr std::uintmax_t LogLimit = std::uintmax_t{256} * 1024;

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

    /// Writes every change since the last flush, and waits until the writer has written what it was handed before.
    /// On failure it logs the reason, keeps the changes for the next try, and gives false; the file then holds what
    /// it held before.
    bool Flush();
    /// Hands every change since the last flush to the writer and returns at once. `done`, when given, is posted to
    /// the main thread once a write that holds these changes and every earlier one has ended, with whether it
    /// succeeded. A failed write keeps its changes, and those handed over after it, for the next flush. With
    /// simulated time the game's store gives each report at the start of the frame `ReportFrames` after the one
    /// that asked, waiting for the write there if need be, so that a seeded run repeats.
    void FlushInBackground(std::function<void(bool)> done = {});
    static constexpr int ReportFrames = WriteAnswers::DueFrames;

    /// Holds back the flushes in the background from its making until it goes, for changes that reach the file
    /// together or not at all (a reward and the record that it was paid), whoever saves each of them: a flush asked
    /// for meanwhile takes nothing, and when the last hold goes, everything changed until then is handed to the
    /// writer in one flush, which gives every held report. `Flush`, which waits for the disk, is not held back.
    class [[nodiscard]] FlushHold {
    public:
        FlushHold(FlushHold&& other) noexcept : store(std::exchange(other.store, nullptr)) {}
        FlushHold(const FlushHold&) = delete;
        FlushHold& operator=(const FlushHold&) = delete;
        FlushHold& operator=(FlushHold&&) = delete;
        ~FlushHold();

    private:
        friend class Preferences;
        explicit FlushHold(Preferences& store) : store(&store) {}
        Preferences* store;
    };
    FlushHold HoldFlushes();
    /// Waits until the writer has written everything that it was handed; writes nothing of its own.
    void AwaitWrites();
    /// Runs the reports of the writes that have ended now, rather than from the main thread's queue; on the main
    /// thread, for whoever cannot wait for the next frame, as when the game goes to the background.
    void DeliverReports();
    /// Whether any change has not reached the file yet, including those that the writer holds.
    bool HasUnflushedChanges() const;

    /// The last save before the game quits: writes what is left, and when changes cannot reach the file, logs that
    /// the game quits without them, with the file and the reason. Gives that reason then, and nothing when all is
    /// saved. What it reports, later calls and the closing do not report again.
    std::optional<std::string> SaveBeforeQuit();

    const std::filesystem::path& File() const { return file; }
    /// Whether changes cannot reach the file: it could not be opened for writing, or the last flush failed.
    bool SavingFails() const;
    /// Where a broken file was moved when the store was opened, or where `KeepDamagedCopy` copied it; empty when
    /// neither happened.
    std::filesystem::path MovedAside() const;
    /// Whether the store began empty because the file it found could not be read at all (that file is then at
    /// `MovedAside`), as against one kept aside after everything readable in it was saved anew.
    bool StartedAfresh() const { return startedAfresh; }
    /// For a reader that found a value it cannot use: copies the file as it stands to "...broken-DATE" beside it and
    /// logs the reason, so that whoever mends it has the old bytes. Done once per store; later calls do nothing.
    void KeepDamagedCopy(std::string_view reason);

    /// Beside the file, a copy of it as a recent successful flush left it ("preferences.last.db" beside
    /// "preferences.db"): the last good generation, at most `CopyInterval` behind the file's writes. Written after
    /// the file, and only from a file that passed a full
    /// check of its pages, so that a crash or a damaged disk spoils at most one of the two. A start that finds the
    /// file missing, empty, unreadable, damaged or not a file at all starts from what the copy holds, and so do the
    /// entries that damaged pages lost. The copy is made whole beside it and put in its place, so a kill at any moment
    /// leaves the one before; a copy that does not fit on the disk with room to spare for the file's own saves is not
    /// made, and the one before stays. A copy that cannot be read is kept aside, never deleted.
    std::filesystem::path LastGoodFile() const;
    /// What the copy held for a key when the store was opened: the last good generation of an entry that a reader
    /// finds damaged in the file. None when the copy held no such text.
    std::optional<std::string> LastGoodString(std::string_view key) const;
    /// Whether the store took entries from the copy at the start, because the file was lost or damaged.
    bool RestoredFromLastGood() const { return restoredFromLastGood; }
    /// Whether the copy could not be read at the start; it is then kept aside as "...broken-DATE".
    bool LastGoodDamaged() const { return lastGoodDamaged; }
    /// Whether the copy was there at the start but could not be opened for a reason other than damage (its access
    /// rights, say, or the disk): it is no copy that is missing, so it stays as it is for the session, and a file
    /// found lost beside it is taken from it at the first start that can read it.
    bool LastGoodUnopened() const { return lastGoodUnopened; }
    /// For a reader that holds what it could neither read nor keep aside, and so leaves it in the file: until the
    /// session ends the copy stays the generation before, since the file is no longer one to go back to.
    void KeepCopyAsItIs(std::string_view reason);

    /// What the player is to be told of his saved data, kept in the file with the change that it tells of, so that
    /// a start killed before it could tell leaves it for the next one. One line each, kept once; the store keeps
    /// its own (`NoticeRestored` and the others) and its readers keep theirs.
    void KeepNotice(std::string_view notice);
    std::vector<std::string> Notices() const;
    /// Drops these notices once the player has been told of them; saved with the next flush.
    void NoticesShown(const std::vector<std::string>& shown);
    /// Set while the player has been told that no copy can be written, so that he is told once.
    static constexpr std::string_view NoCopyToldKey = "preferences.noCopyTold";
    /// The entry under which the notices are kept; no reader of the store uses it for anything else.
    static constexpr std::string_view NoticesKey = "preferences.notices";
    /// The file was lost or could not be read, and the game goes on from the copy of the last save.
    static constexpr std::string_view NoticeRestored = "restored";
    /// The file could not be read and there was no copy to go back to: the game starts afresh.
    static constexpr std::string_view NoticeAfresh = "afresh";
    /// The copy could not be read either; it is kept aside as the file is.
    static constexpr std::string_view NoticeCopyDamaged = "copy damaged";
    /// What could not be read is kept aside.
    static constexpr std::string_view NoticeKeptAside = "kept aside";
    /// No copy of the last save can be written in the folder; said once, until a copy can be written again.
    static constexpr std::string_view NoticeNoCopy = "no copy";
    /// The file was lost and the copy could not be opened now: the game starts afresh for this session, and the
    /// copy stays for a start that can read it.
    static constexpr std::string_view NoticeCopyUnopened = "copy unopened";
    /// The file was there but held nothing, and the game goes on from the copy of the last save.
    static constexpr std::string_view NoticeEmptied = "emptied";
    /// The file was there but could not be opened (its access rights, say, or the disk): the game starts afresh for
    /// now, and the file stays as it is.
    static constexpr std::string_view NoticeFileUnopened = "file unopened";
    /// The disk has no room for a copy of the last save beside the player's saves; said once, as `NoticeNoCopy`.
    static constexpr std::string_view NoticeNoCopyRoom = "no copy room";
    /// When the copy that a kept notice went back to was written, seconds since 1970 as a text; kept as long as any
    /// notice is, so that a start killed before it told leaves the age of that copy, not of a later one.
    static constexpr std::string_view NoticeCopyWrittenKey = "preferences.noticeCopyWritten";
    /// When the copy that the kept notices went back to was written; none when unknown.
    std::optional<std::chrono::system_clock::time_point> NoticeCopyWritten() const;
    /// Set in a file begun afresh beside a copy that could not be opened: the first start that can read the copy
    /// takes the player's data from it in place of the file's.
    static constexpr std::string_view AfreshBesideCopyKey = "preferences.afreshBesideCopy";

    /// Seconds of play after a write that the copy may lag behind it. A copy rewrites the whole file, so it is not
    /// made after every write: the first write after a copy starts the wait, and once it is over the copy takes
    /// whatever the file holds then. A start without a copy, or one that went back to it, makes one at once.
    static constexpr double CopyInterval = 60;
    /// The next write is copied at once, whatever the wait: for a save that the player must not lose, as the
    /// rewards of a match he has just ended.
    void CopyNextWrite() { copyNextWrite = true; }
    /// The clock that `CopyInterval` is measured on, `Time::Realtime` unless set: a measure that plays an hour of
    /// saves in a moment sets its own.
    void SetCopyClock(std::function<double()> clock);
    /// Bytes that the copies of the last save have written since the store was opened.
    std::uintmax_t CopiedBytes() const { return copiedBytes; }
    /// When the copy that the store found at the start was last written; none when there was none.
    std::optional<std::chrono::system_clock::time_point> LastGoodWritten() const { return lastGoodWritten; }

    /// Bytes that a copy must leave free on the disk, for the file's own saves: its write-ahead log before it is
    /// folded in, and as much again for the pages that the folding adds to the file.
    static constexpr std::uintmax_t CopyReserve = 2 * LogLimit;
    /// The full check of the file's pages that a copy is made only after; none when they are sound. Public for the
    /// benchmark that measures what it costs the writer.
    static std::optional<std::string> FullCheck(sqlite3* database);

private:
    using Value = std::variant<int, float, std::string>;
    /// Changes taken from the store at one moment, as the writer gets them: each key's value then, or none when it
    /// was deleted; `clearAll` when everything before them was deleted.
    struct Changes {
        bool clearAll = false;
        std::map<std::string, std::optional<Value>, std::less<>> entries;
        /// In the order they were asked for.
        std::vector<std::function<void(bool)>> reports;

        bool Empty() const { return !clearAll && entries.empty(); }
        /// Adds later changes over these.
        void Add(Changes&& later);
    };

    void Open();
    /// Makes a new, whole file of preferences where none is; false, with the reason, when it cannot.
    bool MakeFile(std::string& whyNot);
    /// Reads the copy of the last good generation into `lastGood`; a copy that cannot be read is kept aside.
    void OpenLastGood();
    /// After a file that was lost or damaged: takes from the copy what the file no longer holds and writes it; with
    /// `overAll`, every entry of the copy, over what the file holds.
    void RestoreFromLastGood(bool fileWasLost, bool overAll = false);
    /// Whether a damaged file was set aside here after the copy was last written, as by a start that was stopped
    /// before it could take the copy back.
    bool DamagedFileSetAsideSinceCopy() const;
    /// Where no file can be opened or made: the session goes on from the copy, which the first flush that can write
    /// puts in the file. False when there is no copy to go on from.
    bool GoOnFromLastGood();
    /// Where the file is there but cannot be opened or read: the session goes on from the copy, or else afresh,
    /// and says so.
    void GoOnWithoutTheFile();
    /// After a commit: copies the file when the copy is due, now or once `CopyInterval` has passed since the first
    /// write that it does not hold. The caller holds `databaseMutex`.
    void CopyWhenDue(bool now);
    /// Copies the file, as the last commit left it, over the copy of the last good generation, once the file passed a
    /// full check; the caller holds `databaseMutex`. A file that fails it is saved anew first.
    void KeepLastGood();
    /// Whether the disk holds a new copy beside the one before and room for the file's next saves; the caller holds
    /// `databaseMutex`.
    bool CopyHasRoom(std::string& whyNot) const;
    /// Whether the disk still has room for a save of the file itself.
    bool SavesHaveRoom() const;
    /// The bytes free to this process on the disk that holds the file; none when the disk cannot tell.
    std::optional<std::uintmax_t> FreeSpace() const;
    /// Writes the copy beside its place and puts it there; false, with the reason, when it cannot.
    bool WriteLastGood(std::string& whyNot, bool& noRoom);
    /// Folds the write-ahead log into the file and empties it once it has grown past `LogLimit`; the caller holds
    /// `databaseMutex`.
    void LimitLog();
    /// Opens the file for writing after it could not be at first, and takes in what it holds beside the changes;
    /// false, with the reason, when it still cannot.
    bool Reopen(std::string& whyNot, const Changes& written);
    /// Closes the database and renames the file and its companions aside; none when it cannot be moved.
    std::optional<std::filesystem::path> CloseAndMoveAside();
    void MoveBrokenFileAside(std::string_view reason);
    /// Moves a file that can no longer be written aside and writes everything held to a new one.
    bool Rebuild(std::string_view reason);
    bool Load();
    bool LoadInto(sqlite3* from, std::map<std::string, Value, std::less<>>& into);
    /// Reads a file of preferences without writing anything beside it, and closes it again; `failure` is the
    /// reader's error when it fails, and `into` is then empty.
    bool LoadReadOnly(const std::filesystem::path& from, std::map<std::string, Value, std::less<>>& into, int& failure);
    /// Takes the changes since the last flush out of the store; the caller holds `mutex`.
    Changes TakeChanges();
    /// Writes what the writer was handed, and the store's changes after it when asked; the caller holds
    /// `databaseMutex`. A failure gives
    /// every change back to the store, so that the next flush writes it, and fails every report.
    bool WriteHandedOver(bool withTheStoresChanges);
    bool Write(const Changes& changes);
    bool WriteEntries(const Changes& changes);
    bool FlushFailed(std::string_view reason);
    void RunWriter();
    /// Hands the store's changes to the writer with these reports; the caller holds `mutex`.
    void HandOver(std::vector<std::function<void(bool)>> done);
    void ReleaseHold();
    template <class T>
    std::optional<T> Get(std::string_view key) const;
    void Set(std::string_view key, Value value);

    std::filesystem::path file;
    /// Held while the database is used; taken before `mutex` when both are.
    mutable std::mutex databaseMutex;
    sqlite3* database = nullptr;
    std::atomic<bool> opened = false;
    std::atomic<bool> failing = false; ///< The last flush failed, and said so.
    std::string failure;               ///< Why the last flush failed; under `databaseMutex`.
    bool quitReported = false;         ///< `SaveBeforeQuit` has said what it could not save.
    mutable std::mutex mutex;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> changedKeys;
    bool clearedAll = false;
    /// What the writer was handed and has not written yet, oldest first; `writing` while it writes a part of it.
    std::deque<Changes> handedOver;
    bool writing = false;
    bool stopping = false;
    std::condition_variable handedOverChanged;
    /// The holds that live, whether a flush was asked for under them, and its reports.
    int holds = 0;
    bool flushHeld = false;
    std::vector<std::function<void(bool)>> heldReports;
    /// The reports of the writes, kept apart so that the main thread's queue may outlive the store.
    std::shared_ptr<WriteAnswers> reports = std::make_shared<WriteAnswers>();
    std::thread writer; ///< Started by the first flush in the background.
    std::filesystem::path movedAside;
    bool startedAfresh = false;
    bool keptDamagedCopy = false;
    /// What the copy of the last good generation held when the store was opened.
    std::map<std::string, Value, std::less<>> lastGood;
    bool restoredFromLastGood = false;
    bool lastGoodDamaged = false;
    bool lastGoodUnopened = false;
    std::atomic<bool> copyKept = false; ///< The copy stays as it is until the session ends.
    bool lastGoodFailing = false;       ///< The last copy failed, and said so.
    bool lastGoodSkipped = false;       ///< The last copy was left out for want of room, and said so.
    /// Since when, on `copyClock`, the file holds writes that the copy does not; under `databaseMutex`.
    std::optional<double> copyWaitingSince;
    std::atomic<bool> copyWaiting = false; ///< Whether `copyWaitingSince` is set, for the writer's wait.
    bool copyTried = false;                ///< A copy was tried in this session.
    bool fileFoundEmpty = false;           ///< The file was there at the start, and held nothing.
    std::atomic<bool> copyNextWrite = false;
    std::atomic<std::uintmax_t> copiedBytes = 0;
    std::function<double()> copyClock;
    std::optional<std::chrono::system_clock::time_point> lastGoodWritten;
};

} // namespace engine
