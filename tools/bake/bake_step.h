#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bake {

/// One source file on its way to the baked content. What it reads and writes through here is recorded, so that it is
/// baked again only when one of those files has changed.
class BakeJob {
public:
    BakeJob(std::filesystem::path sourceRoot, std::filesystem::path outputRoot, std::filesystem::path relativeSource,
            std::string resourcePath);

    const std::filesystem::path& SourceRoot() const { return sourceRoot; }
    std::filesystem::path Source() const { return sourceRoot / relativeSource; }
    /// The source's path below its step's folder, without the step's suffix: "Prefabs/Crate".
    const std::string& ResourcePath() const { return resourcePath; }

    std::string ReadSource() { return Read(relativeSource); }
    /// Another input: an included file, a font of the system. A relative path starts at content/.
    std::string Read(const std::filesystem::path& file);
    /// The files of a folder and below that end in `suffix`, sorted. The job is redone when that set changes.
    std::vector<std::filesystem::path> List(const std::filesystem::path& folder, std::string_view suffix);

    /// `file` is a resource path with its extension.
    void Write(std::string_view file, std::string_view contents);

    /// A folder listed through `List`, with the names it gave.
    struct Listing {
        std::string folder;
        std::string suffix;
        std::vector<std::string> files;
    };

    /// As given to `Read`, the source first; relative ones start at content/.
    const std::vector<std::string>& Inputs() const { return inputs; }
    /// Resource paths with their extensions, below the output folder.
    const std::vector<std::string>& Outputs() const { return outputs; }
    const std::vector<Listing>& Listings() const { return listings; }

private:
    std::filesystem::path sourceRoot;
    std::filesystem::path outputRoot;
    std::filesystem::path relativeSource;
    std::string resourcePath;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<Listing> listings;
};

/// How one kind of source is baked. A step reports a bad source by throwing; the baker adds the file's name.
struct BakeStep {
    std::string folder; ///< Directly below content/.
    std::string suffix; ///< Of its sources; the first step that fits a file takes it.
    /// Empty for files that only other jobs read. An engine without video is running, with all types registered.
    std::function<void(BakeJob&)> bake;
    /// Raise it when the same source should give another result.
    int version = 1;
    /// Its outputs hold values in their stored form, so they are made again whenever a type's stored form changes.
    bool storedForms = false;
};

/// A step that copies its sources, giving them that extension. JSON sources lose their comments and white space.
BakeStep CopyStep(std::string folder, std::string suffix, std::string extension);

/// In the order in which they run.
std::vector<BakeStep> AllSteps();

/// A check of the baked content as a whole, run after the steps. It throws what it finds, naming file and field.
using ContentCheck = std::function<void(const std::string& resourcePath)>;

struct CheckStep {
    std::string extension; ///< Of the baked files that it is run on.
    ContentCheck check;
};

std::vector<CheckStep> AllChecks();

} // namespace bake
