#pragma once

#include "engine/engine.h"
#include "engine/io/bytes.h"
#include "engine/io/write_answers.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class JobPool;
}

namespace holdvane::platform {

/// How a request to the saved-games service ended.
enum class SavedGameStatus { Success, TimeOut, InternalError, AuthenticationError, BadInput };
/// "Success", "TimeOut" and so on, for logs.
std::string_view NameOf(SavedGameStatus status);

/// One version of a snapshot as the service knows it. A handle from an open is open until a commit through it.
struct SnapshotMetadata {
    std::string name;
    /// Counts the commits of the stored version; a diverging version keeps the count it was based on.
    std::uint64_t version = 0;
    bool isOpen = false;

    bool IsOpen() const { return isOpen; }
};

/// The choice between the two versions of a conflicting snapshot, handed out once per conflict.
class ISnapshotConflictResolver {
public:
    virtual ~ISnapshotConflictResolver() = default;
    /// Keeps `chosen`, which must be one of the conflict's two versions, with `bytes` as its contents (none keeps no
    /// contents); the open that met the conflict then completes on a later frame. Throws `std::invalid_argument` for a
    /// version of another conflict or one already resolved.
    virtual void Resolve(const std::shared_ptr<SnapshotMetadata>& chosen,
                         const std::optional<engine::Bytes>& bytes) = 0;
};

/// The saved games of the signed-in player: named snapshots of bytes, each opened, read and committed. Two devices
/// that commit over the same version make the snapshot diverge; the next open hands both versions to the caller. Every
/// answer comes on a later frame, on the main thread.
class ISavedGames {
public:
    using MetadataAnswer = std::function<void(SavedGameStatus, std::shared_ptr<SnapshotMetadata>)>;
    /// The resolver, then the stored version and its bytes, then the diverging one and its bytes.
    using ConflictAnswer = std::function<void(std::shared_ptr<ISnapshotConflictResolver>,
                                              std::shared_ptr<SnapshotMetadata>, std::optional<engine::Bytes>,
                                              std::shared_ptr<SnapshotMetadata>, std::optional<engine::Bytes>)>;

    virtual ~ISavedGames() = default;

    virtual void
    FetchAll(std::function<void(SavedGameStatus, std::vector<std::shared_ptr<SnapshotMetadata>>)> answer) = 0;
    /// Opens the snapshot, creating an empty one when there is none. A diverging snapshot goes to `conflict` instead,
    /// and `opened` follows once a version was chosen.
    virtual void Open(const std::string& name, ConflictAnswer conflict, MetadataAnswer opened) = 0;
    virtual void Read(const std::shared_ptr<SnapshotMetadata>& snapshot,
                      std::function<void(SavedGameStatus, std::optional<engine::Bytes>)> answer) = 0;
    /// Stores the bytes as the snapshot's new contents and closes the handle.
    virtual void Commit(const std::shared_ptr<SnapshotMetadata>& snapshot, engine::Bytes bytes,
                        MetadataAnswer answer) = 0;

    /// The one that the game uses: the desktop stand-in of the running engine.
    static ISavedGames& Shared();
};

/// The desktop stand-in: each snapshot is a file "NAME.snapshot" in "SavedGames/" of the data folder, and a commit over
/// a version that another commit has replaced meanwhile lands in "NAME.diverged" beside it, as a second device's
/// would. Files are replaced atomically, so a snapshot is never left half written. A commit's file is written, and the
/// disk waited for, on a writer thread of the stand-in's own, in the order of the commits; whatever reads the files
/// waits for it first. Each commit's answer is given by an `engine::WriteAnswers`: with simulated time at a fixed
/// number of frames after the one that asked, waiting for the writer there if need be, so that a seeded run repeats.
class FolderSavedGames : public engine::EngineSystem, public ISavedGames {
public:
    /// In the engine's data folder.
    FolderSavedGames();
    explicit FolderSavedGames(std::filesystem::path folder);
    /// Writes what the writer holds first.
    ~FolderSavedGames() override;

    void FetchAll(std::function<void(SavedGameStatus, std::vector<std::shared_ptr<SnapshotMetadata>>)> answer) override;
    void Open(const std::string& name, ConflictAnswer conflict, MetadataAnswer opened) override;
    void Read(const std::shared_ptr<SnapshotMetadata>& snapshot,
              std::function<void(SavedGameStatus, std::optional<engine::Bytes>)> answer) override;
    void Commit(const std::shared_ptr<SnapshotMetadata>& snapshot, engine::Bytes bytes, MetadataAnswer answer) override;

    /// The stored contents, or none when there is no snapshot of that name.
    std::optional<engine::Bytes> Stored(const std::string& name) const;
    /// Writes the snapshot as another device would have: over the stored one, or as its diverging version.
    bool Store(const std::string& name, engine::ByteSpan bytes, bool diverging = false);
    /// Makes the next request of that kind fail with `status`, as a lost connection would.
    enum class Request { Fetch, Open, Read, Commit };
    void FailNext(Request request, SavedGameStatus status);

    const std::filesystem::path& Folder() const { return folder; }

    void BeginFrame() override;

private:
    class Resolver;
    struct Version {
        std::uint64_t number = 0;
        engine::Bytes bytes;
    };

    std::filesystem::path PathOf(const std::string& name, bool diverging) const;
    std::optional<Version> Load(const std::string& name, bool diverging) const;
    bool Save(const std::string& name, const Version& version, bool diverging);
    std::optional<SavedGameStatus> TakeFailure(Request request);
    void Later(std::function<void()> answer);
    void CompleteOpen(const std::string& name, ConflictAnswer conflict, MetadataAnswer opened);
    void Resolved(const std::string& name, const Version& chosen);
    /// Writes a commit's version on the writer; its answer is given at a frame's start.
    void Write(std::shared_ptr<SnapshotMetadata> snapshot, engine::Bytes bytes, MetadataAnswer answer);

    std::filesystem::path folder;
    std::vector<std::pair<Request, SavedGameStatus>> failures;
    std::vector<std::function<void()>> answers;
    /// Keeps the game from going while answers are due, so that a save begun at quit still reaches its snapshot.
    std::optional<engine::Engine::QuitHold> quitHold;
    /// The answers of the commits handed to the writer.
    engine::WriteAnswers written;
    /// Last, so that it finishes its commits while the rest still exists.
    std::unique_ptr<engine::JobPool> writer;
};

} // namespace holdvane::platform
