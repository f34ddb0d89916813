#pragma once

#include "bake/file_state.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bake {

/// What one job read and wrote when it last ran, to tell whether it must run again.
struct JobRecord {
    struct File {
        std::string path;
        FileState state;
    };
    struct Listing {
        std::string folder;
        std::string suffix;
        std::uint64_t names = 0; ///< Hash of the sorted names that the listing gave.
    };

    std::string step;         ///< Which step took the source: its folder and suffix.
    int version = 0;          ///< The step's.
    std::vector<File> inputs; ///< Relative to the content folder, unless absolute.
    std::vector<Listing> listings;
    std::vector<File> outputs; ///< Relative to the output folder.
    /// The stored forms of the types that its outputs hold, for a step that writes stored values; else 0.
    std::uint64_t forms = 0;
};

/// The baker's memory, kept as a text file in the output folder: one line per job and per file, fields split by tabs.
struct BakeRecord {
    static constexpr const char* fileName = ".bake-record";

    /// By source, relative to the content folder.
    std::map<std::string, JobRecord> jobs;
    /// Stamp of the baker that last found the whole content sound; none while that is not known.
    std::optional<std::uint64_t> checkedBy;

    /// An empty record when there is none. Throws `std::runtime_error`, naming the line, when it is unreadable.
    static BakeRecord Load(const std::filesystem::path& file);
    void Save(const std::filesystem::path& file) const;
};

std::uint64_t HashNames(const std::vector<std::string>& names);

} // namespace bake
