/*
 * Implements key access for the desktop providers once, over the virtual `Data()`, so that a
 * provider only chooses which map holds its entries. The Epic Games and Xbox maps are static, so
 * what one instance writes, the others of that store read. The static conversions turn a map into
 * bytes and back, with Base64 around them for Epic Games.
 */
#include "data/platforms/desktop_data_providers.h"

#include "engine/io/base64.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"
#include "framework/serialization/binary_serializer.h"

namespace Velmoran::Data {

namespace {

// A `SerializationError` is logged and gives an empty map, so callers cannot tell unreadable data
// from an empty save by the result. Other exceptions pass through.
TextMap Read(engine::ByteSpan bytes) {
    try {
        const engine::Boxed read = BinarySerializer::Deserialize(engine::TypeOf<TextMap>(), bytes);
        if (const auto* entries = read.As<TextMap>())
            return *entries;
    } catch (const SerializationError& error) {
        Log::ErrorFormat("The desktop save data cannot be read: {0}", error.what());
    }
    return {};
}

} // namespace

std::string DesktopDataProvider::GetString(const std::string& key) {
    const std::string* value = Data().TryGet(key);
    return value ? *value : std::string();
}

void DesktopDataProvider::SetString(const std::string& key, const std::string& value) {
    Data().insert_or_assign(key, value);
}

void DesktopDataProvider::DeleteKey(const std::string& key) {
    Data().erase(key);
}

void EpicGamesDataProvider::CacheData() {
    Log::Error("CacheData was empty");
    // Replaces the shared map, so entries that it held until now are dropped.
    NewData();
}

// The reference is good until the next `NewData`, which replaces the map, so fetch it anew for
// each access.
TextMap& EpicGamesDataProvider::Data() {
    // Until a store fills it, the shared map starts empty on first use.
    if (!shared)
        NewData();
    return *shared;
}

std::string EpicGamesDataProvider::Serialize(const TextMap& entries) {
    return engine::EncodeBase64(BinarySerializer::Serialize(entries));
}

TextMap EpicGamesDataProvider::Deserialize(const std::string& base64) {
    const auto bytes = engine::DecodeBase64(base64);
    // Text that does not decode gives an empty map without reaching `Read`, so nothing is logged
    // for it here.
    return bytes ? Read(*bytes) : TextMap{};
}

TextMap& XboxDataProvider::Data() {
    if (!shared)
        NewData();
    return *shared;
}

engine::Bytes XboxDataProvider::Serialize(const TextMap& entries) {
    return BinarySerializer::Serialize(entries);
}

TextMap XboxDataProvider::Deserialize(engine::ByteSpan bytes) {
    return Read(bytes);
}

void SteamConfigNode::Describe(engine::TypeBuilder<SteamConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("appId", &SteamConfigNode::appId);
    type.Field("demoAppId", &SteamConfigNode::demoAppId);
}

void DesktopDataProvider::Describe(engine::TypeBuilder<DesktopDataProvider>& type) {
    type.Base<KeysStoringDictionaryDataProvider>();
}
void SteamRemoteStorageDataProvider::Describe(engine::TypeBuilder<SteamRemoteStorageDataProvider>& type) {
    type.Base<DesktopDataProvider>();
}
void EpicGamesDataProvider::Describe(engine::TypeBuilder<EpicGamesDataProvider>& type) {
    type.Base<DesktopDataProvider>();
}
void XboxDataProvider::Describe(engine::TypeBuilder<XboxDataProvider>& type) {
    type.Base<DesktopDataProvider>();
}

} // namespace Velmoran::Data
