#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bake {

/// What the baker remembers of a file to tell whether it has changed since.
struct FileState {
    std::uintmax_t size = 0;   ///< bytes
    std::int64_t modified = 0; ///< In the file clock's ticks.
    std::uint64_t hash = 0;    ///< Of the contents.

    friend bool operator==(const FileState&, const FileState&) = default;
};

/// None when the file is missing or unreadable. A file changed in the last two seconds gets no time, so that it is
/// compared by contents next time: a second change within the clock's granularity would keep size and time alike.
std::optional<FileState> ReadFileState(const std::filesystem::path& file);

/// The same size and time are taken as the same contents; otherwise the contents decide, so that a file that was only
/// touched is not baked again. `known` gets the new size and time when the contents turn out equal.
bool Unchanged(const std::filesystem::path& file, FileState& known);

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);
/// Through a temporary file and a rename, so that a reader never sees half of it. Throws on failure.
void WriteWholeFile(const std::filesystem::path& file, std::string_view contents);

} // namespace bake

namespace bake {

/// The files below `root / folder` whose names end in `suffix`, relative to `root`, sorted. Names that start with "."
/// are passed over, as are folders with such names.
std::vector<std::filesystem::path> FindFiles(const std::filesystem::path& root, const std::filesystem::path& folder,
                                             std::string_view suffix);

} // namespace bake
