#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// Maps the paths of the authoring project to resource paths.
class AssetUtil {
public:
    static constexpr const char* pathDefault = "BakedData/";
    static constexpr const char* assetsPrefix = "Assets/VoxelEngine/Resources/";
    static constexpr const char* assetsPrefixEditor = "Assets/VoxelEngine/EditorResources/";
    static constexpr const char* spriteSuffix = "_Sprite";

    /// What follows the first "/Resources/"; the whole path when it has none (an error with `warnIfNotInResources`).
    /// An empty path is an error and gives "".
    static std::string GetResourceRelativePath(std::string_view path, bool removeExtension, bool warnIfNotInResources);
    /// From the first "Assets/" on; the whole path when it has none (an error with `warnIfNotInAssets`).
    static std::string GetAssetsRelativePath(std::string_view path, bool removeExtension, bool warnIfNotInAssets);
    /// Removes every occurrence of `trim` from each path, in place.
    static std::vector<std::string>& TrimPathsInList(std::vector<std::string>& paths, std::string_view trim);
    /// The file names without extension; empty names are left out.
    static std::vector<std::string> GetFileNamesFromPathsInList(const std::vector<std::string>& paths);
    /// Deletes the folder with everything in it, read-only files too.
    static void DeleteDirectory(const std::string& targetDir);

    /// The first asset of a type in the authoring project, for the inspectors' pick lists. The game carries no
    /// authoring project, so it finds none, for every type.
    template <class T>
    static std::shared_ptr<T> LoadFirstOrDefaultAsset() {
        return nullptr;
    }
    /// The same for configuration assets.
    template <class T>
    static std::shared_ptr<T> LoadFirstOrDefaultConfig() {
        return nullptr;
    }
};

} // namespace holdvane
