/*
 * Converts stored bytes to and from Base64 for the serializer templates, and creates folders under
 * the persistent data path. Undecodable text raises an exception, whereas a folder that cannot be
 * created is only logged.
 */
#include "foundation/util/object_serializer.h"

#include "engine/io/base64.h"
#include "framework/util/file_utility.h"

#include <filesystem>

namespace Velmoran {

std::string ObjectSerializer::Encode(const engine::Bytes& bytes) {
    return engine::EncodeBase64(engine::ByteSpan(bytes));
}

engine::Bytes ObjectSerializer::Decode(std::string_view base64) {
    std::optional<engine::Bytes> bytes = engine::DecodeBase64(base64);
    if (!bytes)
        throw SerializationError("The stored text is no Base64.");
    return std::move(*bytes);
}

engine::Boxed ObjectSerializer::Deserialize(std::string_view input, const engine::TypeInfo& expected) {
    // The decoded bytes are a temporary that lives until this statement ends, so the span over
    // them stays valid during the read.
    return BinarySerializer::Deserialize(expected, engine::ByteSpan(Decode(input)));
}

const std::string& IOUtils::DataPath() {
    static const std::string path = Application::PersistentDataPath + std::string(directorySeparator);
    return path;
}

void IOUtils::CreateDirectory(const std::string& directory) {
    std::error_code error;
    // The error_code overload reports file system failures without throwing.
    std::filesystem::create_directories(directory, error);
    if (error)
        engine::LogInfo("Cannot create the folder {}: {}", directory, error.message());
}

void IOUtils::CreateDirectoryInDataPath(const std::string& directory) {
    CreateDirectory(DataPath() + directory);
}

} // namespace Velmoran
