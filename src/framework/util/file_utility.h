#pragma once

#include "engine/io/bytes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Velmoran {

/// Which storage root a path is relative to.
enum class TargetDirectory : std::int32_t {
    Global = 0, ///< The path is used as it is.
    DataPath = 1,
    PersistentDataPath = 2,
    Cache = 3,
    StreamingAssets = 4, ///< Read-only packed assets.
};

/// The application's storage roots, copied once at start-up; tests may replace them.
class Application {
public:
    /// Takes the engine's folders: baked content as data and packed assets, the data folder for what is kept, and
    /// its "Cache" folder for what may go.
    static void CacheRuntimeValues();

    static inline bool IsBatchMode = false;
    static inline std::string DataPath;
    static inline std::string PersistentDataPath;
    static inline std::string TemporaryCachePath;
    static inline std::string StreamingAssetsPath;
};

/// How a write ended. A failed write leaves the old file as it was.
enum class WriteResult {
    Success,
    DiskFull,
    Failed, ///< Access denied, no parent folder, packed assets, or another reason that the log names.
};

/// File access relative to the storage roots. I/O failures are logged and give null or a failed result.
class FileUtility {
public:
    static constexpr std::string_view FileProtocol = "file://";
    static constexpr std::string_view DirectorySeparatorString = "/";

    static std::string GetGlobalPathToFile(std::string_view path, TargetDirectory target);

    static bool FileExists(std::string_view path, TargetDirectory target);
    static bool DirectoryExists(std::string_view path, TargetDirectory target);
    static std::optional<engine::Bytes> ReadBinaryFile(std::string_view path, TargetDirectory target);
    static std::optional<std::string> ReadTextFile(std::string_view path, TargetDirectory target);

    /// Replaces the whole file at once, creating its folder.
    static WriteResult WriteBinaryFile(std::string_view path, engine::ByteSpan bytes, TargetDirectory target);
    static WriteResult WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target);
    /// The same writes on a writer thread of their own, one after another in the order they were asked for; the
    /// callback, if any, then gets the result on that thread.
    static void WriteBinaryFileAsync(std::string path, engine::Bytes bytes, TargetDirectory target,
                                     std::function<void(WriteResult)> callback = {});
    static void WriteTextFileAsync(std::string path, std::string text, TargetDirectory target,
                                   std::function<void(WriteResult)> callback = {});

    static void CreateDirectory(std::string_view path, TargetDirectory target);
    static void DeleteFile(std::string_view path, TargetDirectory target);
    static void DeleteDirectory(std::string_view path, TargetDirectory target);
    /// Refuses an occupied destination. A missing source does nothing.
    static void MoveFile(std::string_view oldPath, std::string_view newPath, TargetDirectory target);

    /// Joins the non-empty parts with "/" unless the earlier part already ends with one.
    static std::string CombinePath(std::span<const std::string_view> parts);
    static std::string CombinePath(std::initializer_list<std::string_view> parts) {
        return CombinePath(std::span<const std::string_view>(parts.begin(), parts.size()));
    }
    /// Puts "file://" in front of a path that has no protocol.
    static std::string FixPathFileProtocol(std::string_view path);
};

} // namespace Velmoran
