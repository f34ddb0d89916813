#include "app/persistence/resources_data_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "foundation/util/object_serializer.h"
#include "framework/serialization/binary_serializer.h"

namespace holdvane {

void BinaryDataObject::Describe(engine::TypeBuilder<BinaryDataObject>& type) {
    type.Base<engine::Asset>();
    type.Field("data", &BinaryDataObject::data);
}

std::optional<engine::Bytes> ResourcesDataManager::ReadDataFile(std::string_view path, bool dataAsset) {
    if (dataAsset) {
        const auto object = engine::Resources::Load<BinaryDataObject>(path);
        if (object && !object->data.empty())
            return object->data;
        engine::LogError("d == null {}", object ? "False" : "True");
    }
    if (const auto text = engine::Resources::Load<engine::TextAsset>(path))
        return engine::Bytes(text->contents.begin(), text->contents.end());
    return std::nullopt;
}

engine::Boxed BinaryResourcesDataManager::Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const {
    if (bytes.empty())
        return {};
    try {
        return Velmoran::BinarySerializer::Deserialize(type, bytes);
    } catch (const std::exception& error) {
        engine::LogInfo("{}", error.what());
        return {};
    }
}

engine::Boxed XMLResourcesDataManager::Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const {
    return Velmoran::Serializer::DeserializeXML(type, bytes);
}

std::shared_ptr<engine::Asset> SettingsAsset::LoadResource(std::string_view fileName, std::string_view subdirectory) {
    return engine::Resources::Load<engine::Asset>(std::string(SettingsDirectory) + std::string(subdirectory) +
                                                  std::string(fileName));
}

void SettingsAsset::Describe(engine::TypeBuilder<SettingsAsset>& type) {
    type.Base<engine::Asset>();
}

} // namespace holdvane
