/*
 * Replaces, reads, sets aside and cleans up files on a POSIX system. A replacement goes through a
 * temporary file in the same folder, which is written, synced, closed and renamed before the
 * folder itself is synced; the promise of old or new contents rests on that order. The temporary
 * name carries the writer's process id, and the clean-up parses it back to spare files still being
 * written, so the two must agree on its shape.
 */
#include "engine/io/files.h"

#include "engine/math/date_time.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <utility>

namespace engine {
namespace {

// Call it directly after the failing call, since a later one may change errno. In a return
// statement it runs before the destructor of a FileHandle closes the file.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

/// Closes on every way out.
class FileHandle {
public:
    explicit FileHandle(int descriptor) : descriptor(descriptor) {}
    ~FileHandle() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    // A copy would close the same descriptor twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int Get() const { return descriptor; }
    /// A failing close can be the first news of a failed write.
    std::error_code Close() {
        // Gives the descriptor up first, so that the destructor does not close it again; by then
        // the number may belong to a file another thread has opened.
        const int closing = std::exchange(descriptor, -1);
        return ::close(closing) == 0 ? std::error_code() : LastError();
    }

private:
    int descriptor;
};

// One write may take only a part: if 60 of 100 bytes go, the loop continues with the other 40. A
// signal that interrupts it is no failure.
std::error_code WriteAll(int descriptor, ByteSpan contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        contents = contents.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code WriteAndSync(const std::filesystem::path& file, ByteSpan contents) {
    // O_EXCL refuses a name that already exists instead of writing into another writer's file.
    FileHandle handle(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (handle.Get() < 0)
        return LastError();
    if (const auto error = WriteAll(handle.Get(), contents))
        return error;
    // Must come before the rename, which could otherwise reach the disk ahead of the contents and
    // leave a short file under the real name after a power cut.
    if (::fsync(handle.Get()) != 0)
        return LastError();
    return handle.Close();
}

/// The process that wrote "NAME.PID-N.partial" is still running; a name without a process id has no writer.
bool WriterRuns(const std::string& name) {
    // The name must end in ".partial", which the caller checks first. "a.json.1234-0.partial"
    // leaves the id "1234-0", and the number before the dash is the process.
    const std::string_view stem = std::string_view(name).substr(0, name.size() - std::string_view(".partial").size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view id = stem.substr(dot + 1);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), pid);
    // Zero and negative numbers are refused because kill takes them for groups of processes.
    if (error != std::errc() || end == id.data() || pid <= 0 || (end != id.data() + id.size() && *end != '-'))
        return false;
    // Signal 0 only asks whether the process exists; EPERM means that it does, under another user.
    // If the id has since gone to a new process, the file stays for a later clean-up.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void SyncFolder(const std::filesystem::path& folder) {
    // The parent path of a bare file name is empty and stands for the current folder.
    FileHandle handle(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.Get() >= 0)
        ::fsync(handle.Get());
}

std::error_code WriteFileAtomically(const std::filesystem::path& file, ByteSpan contents) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        return error;

    // A name of its own for each writer, so that two writing at once do not share a half-written file.
    static std::atomic<unsigned> counter = 0;
    // Stays in the target's folder, because a rename cannot cross file systems.
    std::filesystem::path temporary = file;
    temporary += fmt::format(".{}-{}.partial", ::getpid(), counter++);

    error = WriteAndSync(temporary, contents);
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = LastError();
    // Whichever step failed, its error is the one returned; trouble with removing the temporary
    // file is ignored.
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return error;
    }
    SyncFolder(folder);
    return {};
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::error_code* error) {
    const auto fail = [&]() -> std::optional<std::string> {
        if (error)
            *error = LastError();
        return std::nullopt;
    };
    FileHandle handle(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (handle.Get() < 0)
        return fail();
    std::string contents;
    char buffer[65536];
    // Reads until the end instead of asking for the size, which is 0 for some system files. A
    // folder may open but fails at the first read.
    for (;;) {
        const ssize_t count = ::read(handle.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        if (count == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    if (error)
        error->clear();
    return contents;
}

std::filesystem::path BrokenFilePath(const std::filesystem::path& file) {
    std::string stamp = DateTime::UtcNow().ToSortable();
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    std::filesystem::path aside = file;
    aside += ".broken-" + stamp;
    // Two damaged files in the same moment keep both.
    std::error_code error;
    // The second file of one moment ends in "-2". If `exists` itself fails it gives false, which
    // ends the search.
    for (int copy = 2; std::filesystem::exists(aside, error); ++copy) {
        aside = file;
        aside += fmt::format(".broken-{}-{}", stamp, copy);
    }
    return aside;
}

std::optional<std::filesystem::path> MoveBrokenFileAside(const std::filesystem::path& file) {
    const std::filesystem::path aside = BrokenFilePath(file);
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error)
        return std::nullopt;
    return aside;
}

int RemoveStalePartialFiles(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    // A missing folder sets `error` at once and gives 0; a failing step later ends the walk with
    // the count so far.
    for (auto entry = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        // A database made under such a name may leave its journal beside it, named after it.
        std::string name = entry->path().filename().string();
        // With "-journal" cut off, the journal is judged by the same process id as its database.
        if (name.ends_with(".partial-journal"))
            name.resize(name.size() - std::string_view("-journal").size());
        if (!name.ends_with(".partial") || !entry->is_regular_file(error) || WriterRuns(name))
            continue;
        std::error_code ignored;
        // Gives false for a file that is already gone, so only files deleted here are counted.
        if (std::filesystem::remove(entry->path(), ignored))
            ++removed;
    }
    return removed;
}

} // namespace engine
