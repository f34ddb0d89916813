/*
 * Gives a bake step its access to files and notes what it touched. Reads and listings resolve
 * against the source root, writes against the output root, and relative paths that climb out of
 * their root throw. Inputs, listings and outputs are noted in normalized form with forward
 * slashes.
 */
#include "bake/bake_step.h"
#include "bake/file_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace bake {

namespace fs = std::filesystem;

namespace {

/// The record keeps one file a line, its fields split by tabs.
void RequireRecordable(const fs::path& file, std::string_view what) {
    if (file.generic_string().find_first_of("\t\n\r") != std::string::npos)
        throw std::runtime_error(fmt::format("{} \"{}\" holds a tab or line break", what, file.generic_string()));
}

/// A path given by a step stays inside its root: "a/../../b" would reach whatever lies beside the content.
fs::path Confined(const fs::path& root, const fs::path& relative, std::string_view what) {
    RequireRecordable(relative, what);
    const fs::path normal = relative.lexically_normal();
    // "a/../../b" normalizes to "../b" and is refused, while "a/../b" becomes "b" and passes. The
    // empty test comes first, since an empty path has no first part to look at.
    if (relative.empty() || normal.is_absolute() || normal.has_root_path() || *normal.begin() == "..")
        throw std::runtime_error(fmt::format("{} \"{}\" leaves its folder", what, relative.generic_string()));
    return root / normal;
}

} // namespace

BakeJob::BakeJob(fs::path sourceRoot, fs::path outputRoot, fs::path relativeSource, std::string resourcePath)
    : sourceRoot(std::move(sourceRoot)), outputRoot(std::move(outputRoot)), relativeSource(std::move(relativeSource)),
      resourcePath(std::move(resourcePath)) {}

std::string BakeJob::Read(const fs::path& file) {
    RequireRecordable(file, "The input");
    const fs::path whole = file.is_absolute() ? file : Confined(sourceRoot, file, "The input");
    const std::string shown = file.is_absolute() ? file.generic_string() : file.lexically_normal().generic_string();
    // Noted before the read, so that a file that cannot be read is still among the inputs when
    // this throws.
    if (std::find(inputs.begin(), inputs.end(), shown) == inputs.end())
        inputs.push_back(shown);
    if (auto contents = ReadWholeFile(whole))
        return *std::move(contents);
    throw std::runtime_error(fmt::format("cannot read \"{}\"", shown));
}

std::vector<fs::path> BakeJob::List(const fs::path& folder, std::string_view suffix) {
    // Called for its check alone; the search takes root and folder separately.
    Confined(sourceRoot, folder, "The folder");
    std::vector<fs::path> found = FindFiles(sourceRoot, folder.lexically_normal(), suffix);
    Listing listing{folder.lexically_normal().generic_string(), std::string(suffix), {}};
    for (const fs::path& file : found)
        listing.files.push_back(file.generic_string());
    // A listing that found nothing is kept too, and repeated ones are not merged.
    listings.push_back(std::move(listing));
    return found;
}

void BakeJob::Write(std::string_view file, std::string_view contents) {
    const fs::path whole = Confined(outputRoot, fs::path(file), "The output");
    fs::create_directories(whole.parent_path());
    WriteWholeFile(whole, contents);
    // Reached only once the write has returned; "a/./b" and "a/b" count as one output.
    const std::string shown = fs::path(file).lexically_normal().generic_string();
    if (std::find(outputs.begin(), outputs.end(), shown) == outputs.end())
        outputs.push_back(shown);
}

} // namespace bake
