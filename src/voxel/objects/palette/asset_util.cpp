/*
 * Cuts authoring-project paths down to resource or asset paths by plain text search, trims and
 * names lists of paths, and deletes folders. The two path methods share a scheme: find a marker,
 * cut the text in front of it, then drop the extension if asked. A missing marker is reported on
 * request, but the path still comes back.
 */
#include "voxel/objects/palette/asset_util.h"

#include "engine/core/log.h"

#include <filesystem>

namespace holdvane {

namespace {

/// Cuts the extension: from the last "." of the file name.
std::string WithoutExtension(std::string path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot in a folder name does not count: "v1.2/rock" stays whole, while "v1.2/rock.png" loses
    // ".png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path;
}

} // namespace

std::string AssetUtil::GetResourceRelativePath(std::string_view path, bool removeExtension, bool warnIfNotInResources) {
    if (path.empty()) {
        engine::LogError("GetResourceRelativePath failed, path was NullOrEmpty");
        return {};
    }
    constexpr std::string_view marker = "/Resources/";
    std::string result(path);
    // "Assets/VoxelEngine/Resources/ColorPalettes/Default" gives "ColorPalettes/Default". The
    // marker's leading slash means that a path starting with "Resources/" does not match.
    if (const std::size_t at = result.find(marker); at != std::string::npos)
        result.erase(0, at + marker.size());
    else if (warnIfNotInResources)
        engine::LogError("Item is not contained in Resources: {}", path);
    return removeExtension ? WithoutExtension(std::move(result)) : result;
}

std::string AssetUtil::GetAssetsRelativePath(std::string_view path, bool removeExtension, bool warnIfNotInAssets) {
    constexpr std::string_view marker = "Assets/";
    std::string result(path);
    // The marker itself stays: "work/Assets/a.png" gives "Assets/a.png".
    if (const std::size_t at = result.find(marker); at != std::string::npos)
        result.erase(0, at);
    else if (warnIfNotInAssets)
        engine::LogError("Item is not contained in Assets: {}", path);
    return removeExtension ? WithoutExtension(std::move(result)) : result;
}

std::vector<std::string>& AssetUtil::TrimPathsInList(std::vector<std::string>& paths, std::string_view trim) {
    // An empty `trim` is found at every position and erases nothing, so the loop below would not
    // end.
    if (trim.empty())
        return paths;
    for (std::string& path : paths)
        for (std::size_t at = path.find(trim); at != std::string::npos; at = path.find(trim, at))
            path.erase(at, trim.size());
    return paths;
}

std::vector<std::string> AssetUtil::GetFileNamesFromPathsInList(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        // Just the last extension goes: "a/b.tar.gz" gives "b.tar".
        std::string name = std::filesystem::path(path).stem().string();
        // Skipped names make the result shorter than `paths`, so the two lists need not match by
        // index.
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

void AssetUtil::DeleteDirectory(const std::string& targetDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(targetDir, error))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
    // This call sets `error` anew, so a failed permission change goes unlogged when the deletion
    // succeeds. An absent folder is no error either.
    fs::remove_all(targetDir, error);
    if (error)
        engine::LogError("Could not delete {}: {}", targetDir, error.message());
}

} // namespace holdvane
