/*
 * Keeps each document as Base64 text in the preferences and carries documents of the older file
 * form over to them. A read looks for the older file first, stores its bytes as the entry, removes
 * the file and then decodes the entry. A save goes straight to the entry and flushes it. The typed
 * load and save in the header build on these byte-level methods.
 */
#include "app/persistence/docs_data_manager.h"

#include "app/agents/remote_prefs_agent.h"
#include "engine/io/base64.h"
#include "engine/io/files.h"
#include "framework/logging/log.h"

#include <filesystem>

namespace holdvane {

std::string DocsDataManager::OldFilePath(std::string_view path) const {
    return Velmoran::IOUtils::DataPath() + std::string(path) + fileExtension;
}

std::optional<engine::Bytes> DocsDataManager::ReadData(std::string_view path) {
    if (std::optional<engine::Bytes> old = ReadDataFile(path)) {
        // An empty older file holds no document, so it must not replace one that is stored.
        if (!old->empty() && !SaveDataPrefs(*old, path))
            return old; // the file stays until the move has reached the disk
        // Reached when the bytes are flushed or the file was empty. If the flush failed, the file
        // has stayed, so the next read tries the move again.
        ClearOldDataFile(path);
    }
    return ReadDataPrefs(path);
}

std::optional<engine::Bytes> DocsDataManager::ReadDataFile(std::string_view path) {
    const std::string file = OldFilePath(path);
    std::error_code error;
    // The error code overload keeps a path that cannot be examined from throwing; it counts as no
    // file.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    const std::optional<std::string> contents = engine::ReadFile(file);
    if (!contents)
        return std::nullopt;
    return engine::Bytes(contents->begin(), contents->end());
}

void DocsDataManager::ClearOldDataFile(std::string_view path) {
    std::error_code error;
    std::filesystem::remove(OldFilePath(path), error);
}

std::optional<engine::Bytes> DocsDataManager::ReadDataPrefs(std::string_view path) {
    const std::string text = RemotePrefsAgent::GetString(path, "");
    // Zero bytes encode to empty text, so an empty document reads back as none.
    if (text.empty())
        return std::nullopt;
    std::optional<engine::Bytes> bytes = engine::DecodeBase64(text);
    if (!bytes)
        Velmoran::Log::ErrorFormat("The stored document '{0}' is no Base64 text.", path);
    return bytes;
}

bool DocsDataManager::SaveDataPrefs(engine::ByteSpan bytes, std::string_view path) {
    RemotePrefsAgent::SetString(path, engine::EncodeBase64(bytes));
    return RemotePrefsAgent::Save();
}

bool DocsDataManager::SaveDataFile(engine::ByteSpan bytes, std::string_view path) {
    const std::string file = OldFilePath(path);
    // For "Garage/Config" the folder made is the data path + "Garage"; the file name after the
    // last slash is cut off.
    if (const std::size_t slash = file.rfind('/'); slash != std::string::npos)
        Velmoran::IOUtils::CreateDirectory(file.substr(0, slash));
    return !engine::WriteFileAtomically(file, bytes);
}

std::string DocsDataManager::GetFullDirectory(std::string_view folder) {
    return Velmoran::IOUtils::DataPath() + std::string(folder);
}

} // namespace holdvane
