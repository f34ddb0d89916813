#pragma once

#include "engine/io/bytes.h"
#include "engine/reflect/boxed.h"
#include "engine/resources/asset.h"

#include <memory>
#include <optional>
#include <string_view>

namespace holdvane {

/// Serialized bytes shipped with the game as an authored asset.
class BinaryDataObject : public engine::Asset {
public:
    /// Of the baked files that hold one: "Levels/Single_DeathMatch/level10.data".
    static constexpr std::string_view DataExtension = ".data";

    engine::Bytes data;

    /// Null when the bytes hold no `T`.
    template <class T>
    std::shared_ptr<T> GetDeserialized() const;

    static void Describe(engine::TypeBuilder<BinaryDataObject>& type);
};

/// Read-only data shipped in the content: level, scenery and configuration records. The derived managers choose the
/// stored form.
class ResourcesDataManager {
public:
    virtual ~ResourcesDataManager() = default;

    /// With `dataAsset` the path is tried as a `BinaryDataObject` first, then as a text asset. Null when there is
    /// nothing at the path or its bytes hold no `T`.
    template <class T>
    std::shared_ptr<T> LoadData(std::string_view path, bool dataAsset) {
        const std::optional<engine::Bytes> bytes = ReadDataFile(path, dataAsset);
        if (!bytes)
            return nullptr;
        return Deserialize(engine::TypeOf<T>(), *bytes).template ShareAs<T>();
    }

    /// The bytes of `data` in this manager's stored form, as a data file of the content holds them; nothing, with
    /// the reason logged, when it cannot be stored.
    template <class T>
    std::optional<engine::Bytes> Serialize(const T& data) const {
        return Serialize(engine::TypeOf<T>(), &data);
    }

    virtual std::optional<engine::Bytes> ReadDataFile(std::string_view path, bool dataAsset);
    virtual std::optional<engine::Bytes> Serialize(const engine::TypeInfo& type, const void* value) const = 0;
    /// Empty, with the reason logged, when the bytes hold no object of that type.
    virtual engine::Boxed Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const = 0;
};

/// Shipped data in the binary object format.
class BinaryResourcesDataManager : public ResourcesDataManager {
public:
    using ResourcesDataManager::Serialize;
    std::optional<engine::Bytes> Serialize(const engine::TypeInfo& type, const void* value) const override;
    engine::Boxed Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const override;
};

/// Shipped data in the XML form, read from text assets.
class XMLResourcesDataManager : public ResourcesDataManager {
public:
    using ResourcesDataManager::Serialize;
    std::optional<engine::Bytes> Serialize(const engine::TypeInfo& type, const void* value) const override;
    engine::Boxed Deserialize(const engine::TypeInfo& type, engine::ByteSpan bytes) const override;
};

template <class T>
std::shared_ptr<T> BinaryDataObject::GetDeserialized() const {
    return BinaryResourcesDataManager().Deserialize(engine::TypeOf<T>(), data).template ShareAs<T>();
}

/// The base of the settings assets, which lie in the content folder "Configuration/".
class SettingsAsset : public engine::Asset {
public:
    static constexpr std::string_view SettingsDirectory = "Configuration/";

    /// The asset at "Configuration/" + `subdirectory` + `fileName`; null when it is missing or no `T`.
    template <class T>
    static std::shared_ptr<T> LoadSettingsResource(std::string_view fileName, std::string_view subdirectory) {
        return std::dynamic_pointer_cast<T>(LoadResource(fileName, subdirectory));
    }

    static void Describe(engine::TypeBuilder<SettingsAsset>& type);

private:
    static std::shared_ptr<engine::Asset> LoadResource(std::string_view fileName, std::string_view subdirectory);
};

} // namespace holdvane
