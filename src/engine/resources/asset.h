#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

/// Something loaded by path and shared by `shared_ptr`: a mesh, a clip, a record of settings. In content, a field that
/// holds one is written as its path, or as the asset's own fields in place. Copies of an object share its assets.
///
/// Any registered asset type can be authored as a ".asset" file: JSON with its "$type" and its fields.
class Asset {
public:
    virtual ~Asset() = default;

    /// The last part of its path, unless it was given another.
    const std::string& Name() const { return assetName; }
    void SetName(std::string name) { assetName = std::move(name); }

    static void Describe(TypeBuilder<Asset>& type);

private:
    std::string assetName;
};

/// An attribute of an asset type that has file formats of its own.
struct AssetFiles {
    std::vector<std::string> extensions; ///< With their dots, in the order to try them.
    /// Throws when the file is bad.
    std::function<std::shared_ptr<Asset>(const std::filesystem::path& file)> load;
};

/// An attribute of an asset type whose paths can name something that is no file: a built-in mesh, a sprite of an atlas.
struct AssetLookup {
    /// Null when the path names none.
    std::function<std::shared_ptr<Asset>(std::string_view path)> find;
};

/// The contents of a ".txt", ".json", ".xml", ".csv" or ".bytes" file.
class TextAsset : public Asset {
public:
    std::string contents;

    static void Describe(TypeBuilder<TextAsset>& type);
};

} // namespace engine
