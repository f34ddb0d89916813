#pragma once

#include "data/cloud/cloud_save_service.h"
#include "framework/config/config_node.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmoran::Data {

/// The settings under "cloudsave".
class CloudSaveConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "cloudsave";
    static constexpr std::string_view DefaultFileName = "Cloud Save Config Node";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The older snapshot of the plug-in manager: another name, and the cache as uncompressed UTF-16 JSON.
    bool useDIVIVAndroidProfile = false;

    static void Describe(engine::TypeBuilder<CloudSaveConfigNode>& type);
};

/// The names of the cloud snapshot.
struct CloudSaveProfiles {
    static constexpr std::string_view DefaultProfile = "QuarnelCloudCache";
    static constexpr std::string_view PluginManagerProfile = "cloudsave";
};

/// The snapshot's name and the encoding of the cloud cache into its payload.
///
/// A payload is the cache in the binary stored form, as raw Deflate; an empty cache is a Deflate stream of nothing.
/// In the compatibility mode it is the cache's JSON text as UTF-16 little-endian units, uncompressed. Reading accepts
/// both forms in either mode.
class CloudSaveUtility {
public:
    /// Unpacked payloads larger than this are refused, so that a hostile snapshot cannot fill the memory.
    static constexpr std::size_t MaxPayloadSize = 64u << 20;

    static std::string GetSaveProfile();
    /// Read from the configuration at every call; off without one.
    static bool IsDIVIVCompatibilityEnabled();

    static engine::Bytes CompressCloudCache(const CloudCache& cache);
    /// None when neither form can be read; an empty map for an empty payload. Only texts, 32-bit integers and floats,
    /// byte arrays and nulls are taken as values: a payload naming any other type is unreadable.
    static std::optional<CloudCache> ParseCompressedCloudData(engine::ByteSpan bytes);

    static engine::Bytes CompressData(engine::ByteSpan bytes);
    /// Throws `std::runtime_error` for a broken stream.
    static engine::Bytes DecompressData(engine::ByteSpan bytes);
    /// UTF-16 little-endian units to UTF-8; throws `std::runtime_error` for an odd byte count.
    static std::string LegacyGetString(engine::ByteSpan bytes);

    /// The cache as a JSON object: byte arrays as Base64 texts.
    static std::string ToJson(const CloudCache& cache);

    /// UTF-8 text to UTF-16 little-endian bytes and back. Broken sequences become U+FFFD.
    class PluginManagerDataHandler {
    public:
        static engine::Bytes GetBytes(std::string_view text);
        static std::string GetString(engine::ByteSpan bytes);
    };
};

} // namespace Velmoran::Data
