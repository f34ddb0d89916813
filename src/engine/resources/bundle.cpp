/*
 * Packs several files into one and reads them back: a text index with a size and a name for each
 * entry, then the contents end to end in the same order. Offsets are not stored; `Open` derives
 * each by adding up the sizes before it, so index and contents must keep one order, as `Write`
 * does by walking its entries twice. An open bundle holds the index and no stream, and `Read`
 * opens the file anew for each entry.
 */
#include "engine/resources/bundle.h"

#include "engine/resources/content_source.h"
#include "engine/resources/json_value.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>

namespace engine {
namespace {

constexpr std::string_view magic = "holdvane-bundle 1";

[[noreturn]] void Broken(const std::filesystem::path& file, std::string_view problem) {
    throw ContentError(fmt::format("{}: a broken bundle: {}", file.string(), problem));
}

std::uint64_t ReadNumber(std::string_view text, const std::filesystem::path& file, std::string_view what) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // `from_chars` stops at the first character that is no digit, so comparing `end` refuses "12x"
    // and "12 ", where the error code alone would let both pass as 12.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        Broken(file, fmt::format("{} \"{}\" is no number", what, text));
    return number;
}

} // namespace

Bundle Bundle::Open(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        Broken(file, "it cannot be read");
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    std::string line;
    if (!std::getline(stream, line) || line != magic)
        Broken(file, fmt::format("it does not begin with \"{}\"", magic));
    if (!std::getline(stream, line))
        Broken(file, "the number of entries is missing");
    const std::uint64_t count = ReadNumber(line, file, "the number of entries");
    if (count > maxEntries)
        Broken(file, fmt::format("{} entries are more than {}", count, maxEntries));

    Bundle bundle;
    bundle.file = file;
    std::vector<std::pair<std::string, std::uint64_t>> index;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        if (!std::getline(stream, line))
            Broken(file, fmt::format("the index ends after {} of {} entries", entry, count));
        // The first space separates, so later ones stay in the name: "12 a b.txt" is the size 12
        // and the name "a b.txt".
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            Broken(file, fmt::format("the index line \"{}\" is no \"size name\"", line));
        const std::uint64_t size = ReadNumber(std::string_view(line).substr(0, space), file, "the size");
        std::string name = line.substr(space + 1);
        if (!IsResourcePath(name))
            Broken(file, fmt::format("\"{}\" is no resource path", name));
        index.emplace_back(std::move(name), size);
    }
    // The stream now stands behind the last index line, where the first entry's contents begin.
    std::uint64_t offset = static_cast<std::uint64_t>(stream.tellg());
    for (auto& [name, size] : index) {
        // Subtracting instead of adding keeps a huge size from overflowing. In a file of 100
        // bytes, at offset 40, a size of 60 passes and 61 fails; the first test keeps the
        // subtraction from wrapping.
        if (size > fileSize || offset > fileSize - size)
            Broken(file, fmt::format("\"{}\" runs past the end of the file", name));
        if (!bundle.entries.emplace(std::move(name), Entry{offset, size}).second)
            Broken(file, "an entry is given twice");
        offset += size;
    }
    if (offset != fileSize)
        Broken(file, fmt::format("{} bytes follow the last entry", fileSize - offset));
    return bundle;
}

void Bundle::Write(const std::filesystem::path& file, std::span<const std::pair<std::string, std::string>> entries) {
    std::string text(magic);
    text += fmt::format("\n{}\n", entries.size());
    for (const auto& [name, contents] : entries) {
        // A line break in a name would split its index line in two.
        if (!IsResourcePath(name) || name.find('\n') != std::string::npos)
            throw ContentError(fmt::format("\"{}\" cannot be a bundle's entry", name));
        text += fmt::format("{} {}\n", contents.size(), name);
    }
    for (const auto& [name, contents] : entries)
        text += contents;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    // Flushed here so that a full disk is reported; the stream's destructor would drop that error.
    if (!stream.write(text.data(), static_cast<std::streamsize>(text.size())) || !stream.flush())
        throw ContentError(fmt::format("{}: the bundle cannot be written", file.string()));
}

// Sorted by name, as the map keeps them, not in the file's order.
std::vector<std::string> Bundle::Names() const {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& [name, entry] : entries)
        names.push_back(name);
    return names;
}

std::string Bundle::Read(std::string_view name) const {
    const auto found = entries.find(name);
    if (found == entries.end())
        throw ContentError(fmt::format("{}: the bundle has no \"{}\"", file.string(), name));
    std::ifstream stream(file, std::ios::binary);
    std::string contents(found->second.size, '\0');
    stream.seekg(static_cast<std::streamoff>(found->second.offset));
    // A file that has vanished or become shorter since `Open` fails here, rather than giving
    // contents that end in zeros.
    if (!stream.read(contents.data(), static_cast<std::streamsize>(contents.size())))
        throw ContentError(fmt::format("{}: \"{}\" cannot be read from the bundle", file.string(), name));
    return contents;
}

} // namespace engine
