/*
 * Reads data shipped with the content and converts it between bytes and objects described by
 * reflection. `ReadDataFile` fetches the bytes from a binary asset or a text asset, and the
 * manager in use decides whether they are taken as the binary format or as XML. The typed
 * templates in the header supply the type description and unwrap the boxed result. Settings assets
 * skip this path and load directly as assets.
 */
#include "app/persistence/resources_data_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "engine/resources/resources.h"
#include "foundation/util/object_serializer.h"
#include "framework/serialization/binary_serializer.h"

#include <fstream>
#include <iterator>

namespace holdvane {

void BinaryDataObject::Describe(engine::TypeBuilder<BinaryDataObject>& type) {
    type.Base<engine::Asset>();
    type.Field("data", &BinaryDataObject::data);
    // Baked data files hold the stored bytes alone.
    type.Attribute(engine::AssetFiles{{std::string(DataExtension)}, [](const std::filesystem::path& file) {
                                          std::ifstream stream(file, std::ios::binary);
                                          auto asset = std::make_shared<BinaryDataObject>();
                                          asset->data.assign(std::istreambuf_iterator<char>(stream), {});
                                          // Checked after the read, since a stream that did not
                                          // open simply yields no bytes. A file that opens but is
                                          // empty passes and gives an object without data.
                                          if (!stream.is_open() || stream.bad())
                                              throw engine::ContentError("cannot be read");
                                          return asset;
                                      }});
}

std::optional<engine::Bytes> ResourcesDataManager::ReadDataFile(std::string_view path, bool dataAsset) {
    // A binary asset that is missing or empty does not end the search: the same path is tried as a
    // text asset next.
    if (dataAsset) {
        const auto object = engine::Resources::Load<BinaryDataObject>(path);
        if (object && !object->data.empty())
            return object->data;
        // "True" means that no asset was found, "False" that one was found with no bytes in it.
        engine::LogError("d == null {}", object ? "False" : "True");
    }
    if (const auto text = engine::Resources::Load<engine::TextAsset>(path))
        return engine::Bytes(text->contents.begin(), text->contents.end());
    return std::nullopt;
}

std::optional<engine::Bytes> BinaryResourcesDataManager::Serialize(const engine::TypeInfo& type,
                                                                   const void* value) const {
    if (!value)
        return std::nullopt;
    // The binary serializer reports failure by throwing. The exception stops here and becomes an
    // empty result, so callers only have to test for a value.
    try {
        return Velmoran::BinarySerializer::Serialize(type, value);
    } catch (const std::exception& error) {
        engine::LogInfo("{}", error.what());
        return std::nullopt;
    }
}

engine::Boxed BinaryResourcesDataManager::Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const {
    // An asset without data ends here with an empty box and does not reach the parser.
    if (bytes.empty())
        return {};
    try {
        return Velmoran::BinarySerializer::Deserialize(type, bytes);
    } catch (const std::exception& error) {
        engine::LogInfo("{}", error.what());
        return {};
    }
}

std::optional<engine::Bytes> XMLResourcesDataManager::Serialize(const engine::TypeInfo& type, const void* value) const {
    if (!value)
        return std::nullopt;
    return Velmoran::Serializer::SerializeXML(type, value);
}

engine::Boxed XMLResourcesDataManager::Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const {
    return Velmoran::Serializer::DeserializeXML(type, bytes);
}

std::shared_ptr<engine::Asset> SettingsAsset::LoadResource(std::string_view fileName, std::string_view subdirectory) {
    // The parts are joined as they are, so a subdirectory must bring its own closing slash:
    // "Video/" and "Low" give "Configuration/Video/Low", while "Video" would give
    // "Configuration/VideoLow". The type is checked by the cast in the calling template.
    return engine::Resources::Load<engine::Asset>(std::string(SettingsDirectory) + std::string(subdirectory) +
                                                  std::string(fileName));
}

void SettingsAsset::Describe(engine::TypeBuilder<SettingsAsset>& type) {
    type.Base<engine::Asset>();
}

} // namespace holdvane
