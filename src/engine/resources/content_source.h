#pragma once

// How the resources find and read their files. Internal to the resources.

#include "engine/resources/json_value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class Bundle;
class Component;

/// An error that already names its file and field, so that whoever catches it on the way out adds nothing.
class PlacedContentError : public ContentError {
public:
    using ContentError::ContentError;
};

/// A baked file, found in a content folder or in a bundle there.
struct ContentSource {
    std::string shownAs; ///< Its resource path with the extension, as errors name it.
    std::filesystem::path file;
    const Bundle* bundle = nullptr;

    std::string Read() const;
    /// Errors name the file and the line.
    JsonValue ReadJson() const;
    /// A file on disk with its contents; a bundle's entry is unpacked into a temporary folder for this.
    std::filesystem::path File() const;
};

/// Relative, and without empty, "." or ".." parts.
bool IsResourcePath(std::string_view path);
/// The first of the content folders that has the file.
std::optional<ContentSource> FindContent(std::string_view path, std::string_view extension);
/// Whether some file has that resource path, with any extension.
bool ResourceExists(std::string_view path);

/// Template components of one type are told apart by these.
void SetComponentLabel(const Component& component, std::string label);

} // namespace engine
