#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// One file that holds several baked files, each under its resource path with its extension. Resources looks into
/// every ".bundle" file at the top of a content folder, after that folder's loose files. The format is in
/// docs/content.md.
class Bundle {
public:
    static constexpr std::string_view extension = ".bundle";
    /// At most this many entries, so that a broken count cannot make a huge index.
    static constexpr std::size_t maxEntries = 1u << 20;

    /// Reads the index only. Throws `ContentError` naming the file when the bundle is broken.
    static Bundle Open(const std::filesystem::path& file);
    /// Writes `entries` (name, contents) as a bundle. Throws `ContentError` for a bad name or a failed write.
    static void Write(const std::filesystem::path& file, std::span<const std::pair<std::string, std::string>> entries);

    bool Contains(std::string_view name) const { return entries.find(name) != entries.end(); }
    std::vector<std::string> Names() const;
    /// Throws `ContentError` when the entry is missing or the file has changed underneath.
    std::string Read(std::string_view name) const;

private:
    struct Entry {
        std::uint64_t offset; ///< From the start of the file, in bytes.
        std::uint64_t size;
    };

    std::filesystem::path file;
    std::map<std::string, Entry, std::less<>> entries;
};

} // namespace engine
