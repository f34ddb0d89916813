/*
 * Keeps named snapshots as versioned files and detects commits made over an outdated version.
 * Requests are queued and answered in BeginFrame; a commit goes on from there to a single writer
 * thread, whose results come back through `written`. The version in the handle is compared with
 * the one on disk when the commit is written, and a mismatch sends the bytes to a second file,
 * which the next open presents as a conflict. Other code that touches the files waits for the
 * writer to be idle first.
 */
#include "platform/saved_games.h"

#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace holdvane::platform {

namespace {

// A snapshot file is its version count, 8 bytes little-endian, and then its contents.
constexpr std::size_t headerSize = 8;

// The lowest byte comes first: version 258 (0x0102) starts the file with 2, 1 and six zeros. Load
// reverses this, so the two must change together.
engine::Bytes Encode(std::uint64_t version, engine::ByteSpan bytes) {
    engine::Bytes file(headerSize);
    for (std::size_t i = 0; i < headerSize; ++i)
        file[i] = static_cast<std::uint8_t>(version >> (8 * i));
    file.insert(file.end(), bytes.begin(), bytes.end());
    return file;
}

std::shared_ptr<SnapshotMetadata> MetadataOf(const std::string& name, std::uint64_t version, bool open) {
    return std::make_shared<SnapshotMetadata>(SnapshotMetadata{name, version, open});
}

} // namespace

std::string_view NameOf(SavedGameStatus status) {
    switch (status) {
    case SavedGameStatus::Success: return "Success";
    case SavedGameStatus::TimeOut: return "TimeOut";
    case SavedGameStatus::InternalError: return "InternalError";
    case SavedGameStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameStatus::BadInput: return "BadInput";
    }
    return "Unknown";
}

ISavedGames& ISavedGames::Shared() {
    return engine::Engine::System<FolderSavedGames>();
}

/// One conflict's choice; it stays usable after the stand-in is gone, and then only refuses.
class FolderSavedGames::Resolver : public ISnapshotConflictResolver {
public:
    // The metadata is built from the members through `this->`, as the parameters of the same names
    // are already moved from. This relies on name, stored and diverged being declared before the
    // metadata.
    Resolver(FolderSavedGames& owner, std::string name, Version stored, Version diverged, ConflictAnswer conflict,
             MetadataAnswer opened)
        : owner(&owner), ownerLife(owner.Life()), name(std::move(name)), stored(std::move(stored)),
          diverged(std::move(diverged)), conflict(std::move(conflict)), opened(std::move(opened)),
          storedMetadata(MetadataOf(this->name, this->stored.number, false)),
          divergedMetadata(MetadataOf(this->name, this->diverged.number, false)) {}

    void Resolve(const std::shared_ptr<SnapshotMetadata>& chosen, const std::optional<engine::Bytes>& bytes) override {
        if (resolved)
            throw std::invalid_argument("This conflict is already resolved.");
        // Compares pointers, not contents: only the two handles given to the conflict callback
        // pass, and an equal copy is refused.
        if (!chosen || (chosen != storedMetadata && chosen != divergedMetadata))
            throw std::invalid_argument("The chosen snapshot is not a version of this conflict.");
        if (!ownerLife.IsAlive())
            throw std::invalid_argument("The saved games are gone.");
        // Set after the checks, so a refused call leaves the conflict open for another choice.
        resolved = true;
        // The new number exceeds both versions: stored 5 and diverged 4 give 6, so a handle opened
        // at either number no longer matches. The contents come from `bytes` alone; `chosen` is
        // only checked.
        Version kept{std::max(stored.number, diverged.number) + 1, bytes.value_or(engine::Bytes{})};
        owner->Resolved(name, kept);
        // Copies the members, since the resolver may be gone by the time this runs. The raw owner
        // pointer is sound because the queue belongs to the owner.
        owner->Later([owner = owner, name = name, conflict = conflict, opened = opened] {
            owner->CompleteOpen(name, conflict, opened);
        });
    }

    const Version& StoredVersion() const { return stored; }
    const Version& DivergedVersion() const { return diverged; }
    const std::shared_ptr<SnapshotMetadata>& StoredMetadata() const { return storedMetadata; }
    const std::shared_ptr<SnapshotMetadata>& DivergedMetadata() const { return divergedMetadata; }

private:
    FolderSavedGames* owner;
    engine::LifeToken ownerLife;
    std::string name;
    Version stored, diverged;
    ConflictAnswer conflict;
    MetadataAnswer opened;
    std::shared_ptr<SnapshotMetadata> storedMetadata, divergedMetadata;
    bool resolved = false;
};

FolderSavedGames::FolderSavedGames() : FolderSavedGames(engine::Engine::Options().dataFolder / "SavedGames") {}

// One thread makes the commits run in order, so each compares its version with what the one before
// it left on disk.
FolderSavedGames::FolderSavedGames(std::filesystem::path folder)
    : folder(std::move(folder)), written(engine::Engine::Exists() && engine::Engine::Options().simulatedTime),
      writer(std::make_unique<engine::JobPool>("Saved games", 1)) {}

FolderSavedGames::~FolderSavedGames() {
    // The jobs use `this`, the folder and `written`, so the pool has to end while those still
    // exist.
    writer.reset();
}

std::filesystem::path FolderSavedGames::PathOf(const std::string& name, bool diverging) const {
    return folder / (name + (diverging ? ".diverged" : ".snapshot"));
}

// Gives none both for a missing file and for one shorter than the header; CompleteOpen tells them
// apart by checking existence. A file of exactly 8 bytes is a valid snapshot with empty contents.
std::optional<FolderSavedGames::Version> FolderSavedGames::Load(const std::string& name, bool diverging) const {
    std::error_code error;
    const auto text = engine::ReadFile(PathOf(name, diverging), &error);
    if (!text || text->size() < headerSize)
        return std::nullopt;
    Version version;
    // The cast to an unsigned byte matters: a char of 0x80 or more may be negative, and widening
    // it would set all the higher bits.
    for (std::size_t i = 0; i < headerSize; ++i)
        version.number |= std::uint64_t(static_cast<std::uint8_t>((*text)[i])) << (8 * i);
    version.bytes.assign(text->begin() + headerSize, text->end());
    return version;
}

bool FolderSavedGames::Save(const std::string& name, const Version& version, bool diverging) {
    if (const std::error_code error =
            engine::WriteFileAtomically(PathOf(name, diverging), Encode(version.number, version.bytes))) {
        engine::WriteLog(engine::LogLevel::Error,
                         "Saved games: cannot write " + PathOf(name, diverging).string() + ": " + error.message());
        return false;
    }
    return true;
}

std::optional<engine::Bytes> FolderSavedGames::Stored(const std::string& name) const {
    writer->WaitUntilIdle();
    if (auto version = Load(name, false))
        return std::move(version->bytes);
    return std::nullopt;
}

// With version 4 stored, a replacement is written as 5 and a diverging version as 4 in its own
// file. With nothing stored, the numbers are 1 and 0.
bool FolderSavedGames::Store(const std::string& name, engine::ByteSpan bytes, bool diverging) {
    writer->WaitUntilIdle();
    const auto current = Load(name, false);
    const std::uint64_t base = current ? current->number : 0;
    // A diverging version was based on the stored one; a replacement follows it.
    return Save(name, {diverging ? base : base + 1, engine::Bytes(bytes.begin(), bytes.end())}, diverging);
}

void FolderSavedGames::FailNext(Request request, SavedGameStatus status) {
    failures.emplace_back(request, status);
}

// Takes the oldest planned failure of this kind and leaves those of other kinds. It is called when
// the request is made, not when it is answered, so failures go to requests in call order.
std::optional<SavedGameStatus> FolderSavedGames::TakeFailure(Request request) {
    const auto found =
        std::find_if(failures.begin(), failures.end(), [&](const auto& failure) { return failure.first == request; });
    if (found == failures.end())
        return std::nullopt;
    const SavedGameStatus status = found->second;
    failures.erase(found);
    return status;
}

void FolderSavedGames::Later(std::function<void()> answer) {
    answers.push_back(std::move(answer));
    if (!quitHold)
        quitHold.emplace();
}

void FolderSavedGames::BeginFrame() {
    written.RunDue();
    // What the answers ask for waits for the next frame.
    const auto answering = std::exchange(answers, {});
    for (const auto& answer : answering)
        answer();
    // A commit passes from the queue to `written` inside the loop above, so both must be empty
    // before the game may quit.
    if (answers.empty() && !written.Waiting())
        quitHold.reset();
}

void FolderSavedGames::FetchAll(
    std::function<void(SavedGameStatus, std::vector<std::shared_ptr<SnapshotMetadata>>)> answer) {
    if (const auto failure = TakeFailure(Request::Fetch))
        return Later([answer, status = *failure] { answer(status, {}); });
    Later([this, answer] {
        writer->WaitUntilIdle();
        std::vector<std::shared_ptr<SnapshotMetadata>> all;
        std::error_code error;
        // A folder that cannot be opened, such as one not yet created, yields no entries, and the
        // answer is Success with an empty list.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() != ".snapshot")
                continue;
            const std::string name = entry.path().stem().string();
            if (const auto version = Load(name, false))
                all.push_back(MetadataOf(name, version->number, false));
        }
        // Directory order is unspecified; sorting makes the answer repeatable.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
        answer(SavedGameStatus::Success, std::move(all));
    });
}

void FolderSavedGames::Open(const std::string& name, ConflictAnswer conflict, MetadataAnswer opened) {
    if (const auto failure = TakeFailure(Request::Open))
        return Later([opened, status = *failure] { opened(status, nullptr); });
    Later([this, name, conflict, opened] { CompleteOpen(name, conflict, opened); });
}

void FolderSavedGames::CompleteOpen(const std::string& name, ConflictAnswer conflict, MetadataAnswer opened) {
    writer->WaitUntilIdle();
    std::error_code error;
    const bool exists = std::filesystem::exists(PathOf(name, false), error);
    auto stored = Load(name, false);
    if (exists && !stored) {
        // A file that is no snapshot is kept for whoever can look at it, never replaced by an empty one.
        engine::WriteLog(engine::LogLevel::Error, "Saved games: " + PathOf(name, false).string() + " is unreadable.");
        opened(SavedGameStatus::InternalError, nullptr);
        return;
    }
    // A new snapshot is version 0 and saved at once, so its file holds just the 8 header bytes and
    // its first commit becomes version 1.
    if (!stored) {
        stored = Version{};
        if (!Save(name, *stored, false)) {
            opened(SavedGameStatus::InternalError, nullptr);
            return;
        }
    }
    // While a diverging file loads, the open does not complete: `opened` waits until Resolve
    // queues this method again. The resolver keeps its own bytes, so the callback gets copies.
    if (auto diverged = Load(name, true)) {
        auto resolver = std::make_shared<Resolver>(*this, name, *stored, std::move(*diverged), conflict, opened);
        std::optional<engine::Bytes> storedBytes = resolver->StoredVersion().bytes;
        std::optional<engine::Bytes> divergedBytes = resolver->DivergedVersion().bytes;
        conflict(resolver, resolver->StoredMetadata(), std::move(storedBytes), resolver->DivergedMetadata(),
                 std::move(divergedBytes));
        return;
    }
    opened(SavedGameStatus::Success, MetadataOf(name, stored->number, true));
}

void FolderSavedGames::Resolved(const std::string& name, const Version& chosen) {
    writer->WaitUntilIdle();
    // The diverging file goes only after the chosen version is on disk. If the save fails, both
    // versions remain and the repeated open meets the conflict again.
    if (Save(name, chosen, false)) {
        std::error_code error;
        std::filesystem::remove(PathOf(name, true), error);
    }
}

void FolderSavedGames::Read(const std::shared_ptr<SnapshotMetadata>& snapshot,
                            std::function<void(SavedGameStatus, std::optional<engine::Bytes>)> answer) {
    if (const auto failure = TakeFailure(Request::Read))
        return Later([answer, status = *failure] { answer(status, std::nullopt); });
    Later([this, snapshot, answer] {
        // Checked when the answer runs, so a commit queued earlier through the same handle has
        // already closed it and the read gets BadInput.
        if (!snapshot || !snapshot->IsOpen())
            return answer(SavedGameStatus::BadInput, std::nullopt);
        writer->WaitUntilIdle();
        // Reads what is stored now, which may be newer than the version in the handle.
        auto version = Load(snapshot->name, false);
        if (!version)
            return answer(SavedGameStatus::InternalError, std::nullopt);
        answer(SavedGameStatus::Success, std::move(version->bytes));
    });
}

void FolderSavedGames::Commit(const std::shared_ptr<SnapshotMetadata>& snapshot, engine::Bytes bytes,
                              MetadataAnswer answer) {
    if (const auto failure = TakeFailure(Request::Commit))
        return Later([answer, status = *failure] { answer(status, nullptr); });
    Later([this, snapshot, bytes = std::move(bytes), answer]() mutable {
        // Of two commits queued through one handle in the same frame, the first closes it and the
        // second ends here with BadInput.
        if (!snapshot || !snapshot->IsOpen())
            return answer(SavedGameStatus::BadInput, nullptr);
        Write(snapshot, std::move(bytes), std::move(answer));
    });
}

void FolderSavedGames::Write(std::shared_ptr<SnapshotMetadata> snapshot, engine::Bytes bytes, MetadataAnswer answer) {
    // The handle closes with the commit, so that a second commit through it is refused as before; a failed write
    // opens it again.
    snapshot->isOpen = false;
    // Announced before the job is submitted, so that its result cannot arrive unexpected.
    written.Expect();
    writer->Submit([this, snapshot, bytes = std::move(bytes), answer = std::move(answer)] {
        // Loaded on the writer thread, after all earlier commits, rather than when the commit was
        // asked for.
        const auto current = Load(snapshot->name, false);
        const std::uint64_t now = current ? current->number : 0;
        // Someone else committed since this handle was opened: this commit becomes the diverging version.
        const bool diverging = now != snapshot->version;
        // Two handles opened at version 3 show both cases: the first commit finds 3 and writes 4
        // as the stored version; the second finds 4 and writes its bytes as diverging version 3.
        const Version version{diverging ? snapshot->version : now + 1, bytes};
        const bool saved = Save(snapshot->name, version, diverging);
        // The handle is reopened in this answer, not on the writer thread, which leaves isOpen to
        // the main thread. A diverging commit reports Success as well; the conflict shows at the
        // next open. The metadata handed back is closed, so another commit needs a new open.
        written.Arrive([snapshot, answer, saved, number = version.number] {
            if (!saved) {
                snapshot->isOpen = true;
                return answer(SavedGameStatus::InternalError, nullptr);
            }
            answer(SavedGameStatus::Success, MetadataOf(snapshot->name, number, false));
        });
    });
}

} // namespace holdvane::platform
