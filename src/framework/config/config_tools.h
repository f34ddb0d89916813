#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmoran {
class PropertyTree;
}

namespace Velmoran::Config {

class Config;

/// Decides when a remote patch of the configuration arrives, and hands it to `ConfigTools::ApplyPatch`.
class IRemoteConfigHandler {
public:
    virtual ~IRemoteConfigHandler() = default;
    /// Whether the start of the services may wait for the first answer.
    virtual bool IsAwaitable() const = 0;
    virtual void Initialize(std::function<void()> configDownloaded) = 0;
    virtual void Deinitialize(std::function<void()> done) = 0;
};

/// The checksum of the configuration text that the build was baked with, from the resource "Core/ConfigHash".
class ConfigHash {
public:
    /// Empty when the build has none.
    static std::string HashValue();
};

/// Loads the shipped configuration, tells whether it is the text the build was made with, and keeps a stored
/// remote patch consistent with it: the patch is applied again at each start until the configuration changes.
///
/// Beside the patch ("lastPatch.json") lies its counter-patch ("lastCounterPatch.json"): what the patched values
/// were before. A new patch first restores those values, so keys that it no longer names return to the file's.
class ConfigTools {
public:
    static constexpr std::string_view RelativeConfigPath = "Core/config.json";
    static constexpr std::string_view RelativeCompressedConfigPath = "Core/compressed_config.bytes";
    /// The name a decompressed copy of the configuration would be cached under; nothing writes that copy.
    static constexpr std::string_view DecompressedCachedConfigFilename = "cached_config.json";
    static constexpr std::string_view LastPatchFilename = "lastPatch.json";
    static constexpr std::string_view LastCounterPatchFilename = "lastCounterPatch.json";
    static constexpr std::string_view LastPatchIdKey = "Core_LastPatchId";
    static constexpr std::string_view PatchedConfigHashKey = "Core_PatchedConfigHash";

    /// The tree of the last load, made on the first call or when forced. Throws `InvalidJsonFormatException` for a
    /// shipped configuration that is no JSON.
    static std::shared_ptr<Config> LoadConfig(bool forceReload = false);
    static std::shared_ptr<Config> LoadConfigFromFile();
    /// The tree of the last load, without loading; null before the first.
    static std::shared_ptr<Config> LoadedConfig();
    static void ResetConfigCache();

    /// The text of "Core/config", or else of the gzip resource "Core/compressed_config".
    static std::optional<std::string> LoadConfigText(bool checkStreamingAssets = false);
    /// Builds the tree and applies the stored patch that belongs to the build's configuration.
    static std::shared_ptr<Config> LoadConfig(const std::optional<std::string>& configText);

    static bool ValidateHash(std::string_view configText);
    static std::string GetConfigHash() { return ConfigHash::HashValue(); }
    static std::string GetChecksum(std::string_view text);
    static bool IsConfigFileUnchanged() { return configFileUnchanged; }
    static bool IsHashValid() { return configFileUnchanged; }

    /// Merges a patch into the live tree and, when `permanent`, stores it for the next starts. A patch that is no
    /// JSON object is refused with an error, and nothing is applied or stored.
    static void ApplyPatch(std::string_view patchText, bool permanent);
    /// A tree shaped like `source` with the values that `firstCheck`, else `secondCheck`, holds; JSON null where
    /// neither has one.
    static std::shared_ptr<PropertyTree> ThreeWayMerge(const PropertyTree& source, const PropertyTree* firstCheck,
                                                       const PropertyTree* secondCheck);
    /// Forgets the stored patch; the live tree keeps it for this run.
    static void DeleteLastConfigPatch();

private:
    static inline bool configFileUnchanged = false;
};

} // namespace Velmoran::Config
