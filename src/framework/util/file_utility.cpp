#include "framework/util/file_utility.h"

#include "engine/core/job_pool.h"
#include "engine/engine.h"
#include "engine/io/files.h"
#include "framework/logging/log.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace Velmoran {

namespace fs = std::filesystem;

void Application::CacheRuntimeValues() {
    if (!engine::Engine::Exists())
        return;
    const engine::EngineOptions& options = engine::Engine::Options();
    const fs::path content =
        options.contentFolders.empty() ? engine::DefaultContentFolder() : options.contentFolders.front();
    DataPath = content.string();
    StreamingAssetsPath = content.string();
    PersistentDataPath = options.dataFolder.string();
    TemporaryCachePath = (options.dataFolder / "Cache").string();
}

namespace {

bool RefusePacked(TargetDirectory target, std::string_view message) {
    if (target != TargetDirectory::StreamingAssets)
        return false;
    Log::Error(message);
    return true;
}

/// What the failure means to the caller; the log says what it was.
WriteResult Failure(const std::error_code& error, const std::string& path) {
    const bool full = error == std::errc::no_space_on_device || error.value() == EDQUOT;
    Log::ErrorFormat("Could not write {0}: {1}", path, error.message());
    return full ? WriteResult::DiskFull : WriteResult::Failed;
}

} // namespace

std::string FileUtility::GetGlobalPathToFile(std::string_view path, TargetDirectory target) {
    switch (target) {
    case TargetDirectory::Global: return std::string(path);
    case TargetDirectory::DataPath: return (fs::path(Application::DataPath) / path).string();
    case TargetDirectory::PersistentDataPath: return (fs::path(Application::PersistentDataPath) / path).string();
    case TargetDirectory::Cache: return (fs::path(Application::TemporaryCachePath) / path).string();
    // Assets are not packed into an archive here: they are a folder that is only read.
    case TargetDirectory::StreamingAssets: return (fs::path(Application::StreamingAssetsPath) / path).string();
    }
    throw std::out_of_range("targetDirectory");
}

bool FileUtility::FileExists(std::string_view path, TargetDirectory target) {
    std::error_code error;
    return fs::is_regular_file(GetGlobalPathToFile(path, target), error);
}

bool FileUtility::DirectoryExists(std::string_view path, TargetDirectory target) {
    std::error_code error;
    return fs::is_directory(GetGlobalPathToFile(path, target), error);
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view path, TargetDirectory target) {
    const std::string file = GetGlobalPathToFile(path, target);
    if (!FileExists(path, target))
        return std::nullopt;
    std::error_code error;
    auto text = engine::ReadFile(file, &error);
    if (!text)
        Log::ErrorFormat("Could not read {0}: {1}", file, error.message());
    return text;
}

std::optional<engine::Bytes> FileUtility::ReadBinaryFile(std::string_view path, TargetDirectory target) {
    auto text = ReadTextFile(path, target);
    if (!text)
        return std::nullopt;
    const auto bytes = engine::AsBytes(*text);
    return engine::Bytes(bytes.begin(), bytes.end());
}

WriteResult FileUtility::WriteBinaryFile(std::string_view path, engine::ByteSpan bytes, TargetDirectory target) {
    if (RefusePacked(target, "You can't write to Streaming assets in runtime!"))
        return WriteResult::Failed;
    const fs::path file = GetGlobalPathToFile(path, target);
    if (!file.has_parent_path()) {
        Log::Error("Can't get parent directory of target path " + file.string());
        return WriteResult::Failed;
    }
    if (const std::error_code error = engine::WriteFileAtomically(file, bytes))
        return Failure(error, file.string());
    return WriteResult::Success;
}

WriteResult FileUtility::WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target) {
    return WriteBinaryFile(path, engine::AsBytes(text), target);
}

namespace {

/// One writer, so that two writes of the same file land in the order they were asked for.
engine::JobPool& Writer() {
    static engine::JobPool writer("File writes", 1);
    return writer;
}

} // namespace

void FileUtility::WriteBinaryFileAsync(std::string path, engine::Bytes bytes, TargetDirectory target,
                                       std::function<void(WriteResult)> callback) {
    Writer().Submit([path = std::move(path), bytes = std::move(bytes), target, callback = std::move(callback)] {
        const WriteResult result = WriteBinaryFile(path, bytes, target);
        if (callback)
            callback(result);
    });
}

void FileUtility::WriteTextFileAsync(std::string path, std::string text, TargetDirectory target,
                                     std::function<void(WriteResult)> callback) {
    const engine::ByteSpan view = engine::AsBytes(text);
    WriteBinaryFileAsync(std::move(path), engine::Bytes(view.begin(), view.end()), target, std::move(callback));
}

void FileUtility::CreateDirectory(std::string_view path, TargetDirectory target) {
    if (RefusePacked(target, "You can't modify Streaming Assets in runtime!"))
        return;
    std::error_code error;
    fs::create_directories(GetGlobalPathToFile(path, target), error);
    if (error)
        Log::ErrorFormat("Could not create {0}: {1}", path, error.message());
}

void FileUtility::DeleteFile(std::string_view path, TargetDirectory target) {
    if (RefusePacked(target, "You can't modify Streaming Assets in runtime!"))
        return;
    std::error_code error;
    const fs::path file = GetGlobalPathToFile(path, target);
    if (fs::is_regular_file(file, error))
        fs::remove(file, error);
    if (error)
        Log::ErrorFormat("Could not delete {0}: {1}", file.string(), error.message());
}

void FileUtility::DeleteDirectory(std::string_view path, TargetDirectory target) {
    if (RefusePacked(target, "You can't modify Streaming Assets in runtime!"))
        return;
    std::error_code error;
    const fs::path folder = GetGlobalPathToFile(path, target);
    if (fs::is_directory(folder, error))
        fs::remove_all(folder, error);
    if (error)
        Log::ErrorFormat("Could not delete {0}: {1}", folder.string(), error.message());
}

void FileUtility::MoveFile(std::string_view oldPath, std::string_view newPath, TargetDirectory target) {
    if (RefusePacked(target, "You can't modify Streaming Assets in runtime!"))
        return;
    const fs::path from = GetGlobalPathToFile(oldPath, target);
    const fs::path to = GetGlobalPathToFile(newPath, target);
    std::error_code error;
    if (!fs::is_regular_file(from, error))
        return;
    if (fs::exists(to, error)) {
        Log::Error("Cannot move file to the occupied path.");
        return;
    }
    if (!to.has_parent_path()) {
        Log::Error("Can't get parent directory of target path " + to.string());
        return;
    }
    fs::create_directories(to.parent_path(), error);
    if (!error)
        fs::rename(from, to, error);
    if (error)
        Log::ErrorFormat("Could not move {0}: {1}", from.string(), error.message());
}

std::string FileUtility::CombinePath(std::span<const std::string_view> parts) {
    std::string result;
    for (const std::string_view part : parts) {
        if (part.empty())
            continue;
        if (!result.empty() && !result.ends_with('/'))
            result += '/';
        result += part;
    }
    return result;
}

std::string FileUtility::FixPathFileProtocol(std::string_view path) {
    if (path.find("://") != std::string_view::npos)
        return std::string(path);
    return CombinePath({FileProtocol, path});
}

} // namespace Velmoran
