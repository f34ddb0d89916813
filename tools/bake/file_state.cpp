/*
 * Reads, writes, hashes and lists files, and decides whether a file still matches a remembered
 * state. The cheap test comes first: size and time from the file system, with the contents read
 * and hashed only when these leave doubt. A remembered time of 0 stands for no usable time and
 * rules out a match by time. Missing or unreadable files come back as an empty result, while a
 * failed write throws.
 */
#include "bake/file_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace bake {

namespace fs = std::filesystem;

// Empty input returns the start value unchanged. Passing one result as the next start hashes the
// pieces as if joined: "a", then "b", gives the hash of "ab".
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash) {
    // 64-bit FNV-1a: stable across runs and machines, which std::hash is not.
    for (const char byte : bytes) {
        // A negative char would widen with its upper bits set, making the hash depend on whether
        // the platform's char is signed.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string contents{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        return std::nullopt;
    return contents;
}

void WriteWholeFile(const fs::path& file, std::string_view contents) {
    const fs::path temporary = fs::path(file).concat(".partial");
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Closed before the test, because buffered bytes may fail only when they are flushed.
        stream.close();
        if (!stream)
            throw std::runtime_error(fmt::format("cannot write \"{}\"", file.generic_string()));
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        fs::remove(temporary, error);
        throw std::runtime_error(fmt::format("cannot write \"{}\"", file.generic_string()));
    }
}

namespace {

std::optional<std::pair<std::uintmax_t, std::int64_t>> SizeAndTime(const fs::path& file) {
    std::error_code error;
    const auto status = fs::status(file, error);
    if (error || !fs::is_regular_file(status))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    const auto modified = fs::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return std::pair{size, static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

} // namespace

std::optional<FileState> ReadFileState(const fs::path& file) {
    // Taken before the contents, so that a write in between leaves the older time on record and
    // the next check cannot pass on time alone.
    const auto sizeAndTime = SizeAndTime(file);
    if (!sizeAndTime)
        return std::nullopt;
    const auto contents = ReadWholeFile(file);
    if (!contents)
        return std::nullopt;
    FileState state{sizeAndTime->first, sizeAndTime->second, HashBytes(*contents)};
    const auto recent = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    if (state.modified >= recent.time_since_epoch().count())
        state.modified = 0;
    return state;
}

bool Unchanged(const fs::path& file, FileState& known) {
    const auto sizeAndTime = SizeAndTime(file);
    if (!sizeAndTime || sizeAndTime->first != known.size)
        return false;
    if (known.modified != 0 && sizeAndTime->second == known.modified)
        return true;
    const auto now = ReadFileState(file);
    if (!now || now->hash != known.hash)
        return false;
    // A time stored as 0 becomes a real one here once the file is old enough, which spares later
    // checks the reading.
    known = *now;
    return true;
}

} // namespace bake

namespace bake {

std::vector<fs::path> FindFiles(const fs::path& root, const fs::path& folder, std::string_view suffix) {
    std::vector<fs::path> found;
    const fs::path start = (root / folder).lexically_normal();
    std::error_code error;
    if (!fs::is_directory(start, error))
        return found;
    for (auto entry = fs::recursive_directory_iterator(start); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with('.')) {
            // Has to come before the iterator advances, or the walk would enter the folder.
            if (entry->is_directory())
                entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file() && name.ends_with(suffix))
            found.push_back(entry->path().lexically_relative(root));
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace bake
