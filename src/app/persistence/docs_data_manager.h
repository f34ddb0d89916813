#pragma once

#include "engine/io/bytes.h"
#include "foundation/util/object_serializer.h"
#include "framework/logging/log.h"

#include <optional>
#include <string>
#include <string_view>

namespace holdvane {

/// Writable documents of the game, one serialized object per document path ("Garage/Config"), each kept as the
/// Base64 text of its bytes in the preferences under that path. A document of the older form, a file of raw bytes
/// at the data folder + path + ".txt", moves into the preferences the first time it is read.
class DocsDataManager {
public:
    virtual ~DocsDataManager() = default;

    /// Null when there is no document, or when its bytes hold no `T`.
    template <class T>
    T LoadData(std::string_view path) {
        const std::optional<engine::Bytes> bytes = ReadData(path);
        if (!bytes) {
            Velmoran::Log::Info(loadingError + std::string(path));
            return T();
        }
        return Deserialize<T>(*bytes);
    }
    /// False when the object cannot be stored (nothing is written then, and an earlier document stays) or the
    /// preferences could not be written to disk.
    template <class T>
    bool SaveData(std::string_view path, const T& data) {
        const std::optional<engine::Bytes> bytes = Serialize(data);
        if (!bytes || bytes->empty())
            return false;
        return SaveData(*bytes, path);
    }
    bool SaveData(engine::ByteSpan bytes, std::string_view path) { return SaveDataPrefs(bytes, path); }

    /// Moves an older file into the preferences, then reads the preferences.
    virtual std::optional<engine::Bytes> ReadData(std::string_view path);
    /// All bytes of the older file, when there is one.
    virtual std::optional<engine::Bytes> ReadDataFile(std::string_view path);
    virtual void ClearOldDataFile(std::string_view path);
    /// Nothing for a missing or empty entry, and, with an error, for one that is no Base64.
    virtual std::optional<engine::Bytes> ReadDataPrefs(std::string_view path);

    /// Writes the entry and flushes the preferences at once.
    bool SaveDataPrefs(engine::ByteSpan bytes, std::string_view path);
    /// The older form, a file with its folders made; false when it could not be written whole.
    bool SaveDataFile(engine::ByteSpan bytes, std::string_view path);
    static std::string GetFullDirectory(std::string_view folder);

    template <class T>
    static std::optional<engine::Bytes> Serialize(const T& data) {
        return Velmoran::Serializer::Serialize(data);
    }
    template <class T>
    static T Deserialize(engine::ByteSpan bytes) {
        return Velmoran::Serializer::Deserialize<T>(bytes);
    }

    std::string fileExtension = ".txt";
    std::string loadingError = "====DATA LOADING: File not found at ";

private:
    std::string OldFilePath(std::string_view path) const;
};

} // namespace holdvane
