#pragma once

#include "engine/core/event.h"
#include "engine/math/date_time.h"
#include "engine/render/texture.h"
#include "framework/config/config_node.h"
#include "framework/core/core_service.h"
#include "framework/core/service_interfaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Bundle;
class Texture2D;
class Routine;
} // namespace engine

namespace Velmoran::Web {
class FileDownloadRequest;
}

/// Files of a content server, kept in a versioned cache in the persistent data folder: the configured resources of
/// "CoreAssets" in their variants, and temporary files addressed by URL that go after a time without use.
namespace Velmoran::Assets {

namespace Config {

struct AssetsServerConfig {
    std::string url;
    static void Describe(engine::TypeBuilder<AssetsServerConfig>& type);
};

class AssetRequest;

struct AssetsResourceVariant {
    std::string identifier; ///< may be empty
    std::string resourceName;
    std::uint32_t requiredVersion = 1;
    std::string serverRelativePath;
    std::optional<AssetsServerConfig> customServerConfig;
    std::string streamingAssetsPath;
    std::uint32_t versionInStreamingAssets = 1;
    /// The download of this variant now running; it keeps a second one from starting.
    std::shared_ptr<AssetRequest> DownloadRequest;

    bool IsDownloading() const { return DownloadRequest != nullptr; }
    static void Describe(engine::TypeBuilder<AssetsResourceVariant>& type);
};

struct AssetsResource {
    std::string identifier;
    AssetsResourceVariant defaultVariant; ///< when the list is empty
    std::vector<AssetsResourceVariant> variants;

    bool HasVariants() const { return !variants.empty(); }
    static void Describe(engine::TypeBuilder<AssetsResource>& type);
};

class AssetsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "CoreAssets";
    std::string Key() const override { return std::string(ConfigKey); }

    engine::TimeSpan TemporaryResourcesRetentionTimeSpan();

    std::int32_t timeout = 0;                     ///< ms for each download; below 1 the download's own
    std::int32_t temporaryResourcesRetention = 0; ///< days without a read
    std::optional<AssetsServerConfig> serverConfig;
    std::vector<AssetsResource> resources;

    static void Describe(engine::TypeBuilder<AssetsConfigNode>& type);

private:
    std::optional<engine::TimeSpan> retention;
};
class AssetsConfig : public AssetsConfigNode {};

} // namespace Config

/// What lies beside each cached file.
struct AssetMetadata {
    std::uint32_t fileVersion = 0;
    std::string mimeType;
    std::string fileExtension; ///< with its dot, or empty

    /// The metadata of a meta file's text. Nothing for text that is no metadata, and for an extension that is more
    /// than a dot and letters or digits: the data file's name is the cache path and it, so anything else could
    /// name a file outside the cache, which a damaged or planted meta file would then have read or deleted.
    static std::optional<AssetMetadata> Read(std::string_view text);

    static void Describe(engine::TypeBuilder<AssetMetadata>& type);
};

/// How an assets request ended.
enum class AssetsRequestStatusCode : std::int32_t {
    Success = 0,
    UnknownError = 1,
    ResourceSaveFailed = 100,
    NoSpaceOnDisk = 101,
    ResourceLoadFailed = 200,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    AlreadyDownloading = 402,
    ClientClosedRequest = 499,
    ServerError = 500,
};
/// Empty for a code that has none.
std::string_view GetMessage(AssetsRequestStatusCode code);
/// A download's status in these terms.
AssetsRequestStatusCode AnalyzeFileDownloaderStatusCode(int code);

/// One file fetched into the cache, with its meta file.
class IAssetFileDownloadRequest {
public:
    virtual ~IAssetFileDownloadRequest() = default;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual AssetsRequestStatusCode StatusCode() const = 0;
    virtual std::string Error() const = 0;
    virtual std::string FileUrl() const = 0;
    /// Global; nothing for a request that never had one.
    virtual std::optional<std::string> DestinationPath() const = 0;
    /// Relative to the persistent data folder, with the extension that the answer gave it.
    virtual std::optional<std::string> DownloadedFileLocation() const = 0;
    using Callback = std::function<void(IAssetFileDownloadRequest&)>;
    virtual void StartDownload(std::function<void(float)> progress, Callback succeeded, Callback failed) = 0;
    virtual void CancelDownload() = 0;
};

class AssetFileDownloadRequest : public IAssetFileDownloadRequest, public engine::Tracked {
public:
    AssetFileDownloadRequest(std::string url, std::string relativeSavePath, std::uint32_t version,
                             std::int32_t timeout);
    ~AssetFileDownloadRequest() override;

    /// One that needs no download: the file is in the cache already.
    static std::shared_ptr<AssetFileDownloadRequest> Completed(std::string url, std::string relativeSavePath,
                                                               std::uint32_t version, bool successful);

    bool IsDone() const override { return isDone; }
    bool IsSuccessful() const override { return isSuccessful; }
    AssetsRequestStatusCode StatusCode() const override { return statusCode; }
    std::string Error() const override;
    std::string FileUrl() const override { return url; }
    std::optional<std::string> DestinationPath() const override;
    std::optional<std::string> DownloadedFileLocation() const override { return downloadedFileLocation; }
    void StartDownload(std::function<void(float)> progress = {}, Callback succeeded = {},
                       Callback failed = {}) override;
    void CancelDownload() override;

private:
    void OnSucceeded();
    void OnFailed();
    void Finalize(bool successful, std::optional<AssetsRequestStatusCode> code = {});

    std::unique_ptr<Web::FileDownloadRequest> request;
    std::string url;
    std::string relativeSavePath;
    std::uint32_t version;
    bool isDone = false, isSuccessful = false, downloadStarted = false;
    AssetsRequestStatusCode statusCode = AssetsRequestStatusCode::Success;
    std::string error;
    std::optional<std::string> downloadedFileLocation;
    Callback successCallback, failureCallback;
};

/// A request that failed before it could start.
class FailedProcessingAssetFileDownloadRequest : public IAssetFileDownloadRequest {
public:
    explicit FailedProcessingAssetFileDownloadRequest(std::string url) : url(std::move(url)) {}
    bool IsDone() const override { return true; }
    bool IsSuccessful() const override { return false; }
    AssetsRequestStatusCode StatusCode() const override { return code; }
    std::string Error() const override { return "Request failed during processing."; }
    std::string FileUrl() const override { return url; }
    std::optional<std::string> DestinationPath() const override { return std::nullopt; }
    std::optional<std::string> DownloadedFileLocation() const override { return std::nullopt; }
    void StartDownload(std::function<void(float)>, Callback, Callback) override {}
    void CancelDownload() override {}

    AssetsRequestStatusCode code = AssetsRequestStatusCode::Success;

private:
    std::string url;
};

namespace Config {

enum class AssetRequestState { Idle, Downloading, Loading };

/// A download of a configured variant, which it holds while it runs, and the load that may follow it.
class AssetRequest {
public:
    virtual ~AssetRequest() = default;
    /// Ends it at once as closed by the client (499), when it is downloading.
    void CancelDownload();
    void Finish(bool success);

    std::shared_ptr<IAssetFileDownloadRequest> FileDownloadRequest;
    AssetRequestState State = AssetRequestState::Idle;
    bool IsDone = false;
    bool IsSuccessful = false;
    std::string Error;
    AssetsRequestStatusCode StatusCode = AssetsRequestStatusCode::Success;
    /// Setting it tells the listeners of a texture or bundle request.
    void SetProgress(float value);
    float Progress = 0;

protected:
    virtual void OnProgress() {}
    virtual void OnFinished() {}
};

} // namespace Config

/// How a loaded picture is to be kept. Pictures decode as 8-bit colours and are converted into `Format`; the
/// engine's textures hold one level and no colour-space flag, so `MipCount` and `Linear` are what the caller asked
/// for, carried with the request for whoever uploads the picture elsewhere.
struct TextureLoadArgs {
    static constexpr int AllMipLevels = -1;

    TextureLoadArgs() = default;
    explicit TextureLoadArgs(engine::TextureFormat format) : Format(format) {}
    TextureLoadArgs(engine::TextureFormat format, int mipCount, bool linear)
        : Format(format), MipCount(mipCount), Linear(linear) {}

    engine::TextureFormat Format = engine::TextureFormat::Rgba8;
    int MipCount = AllMipLevels;
    bool Linear = false;
};

/// A picture of a resource, loaded into a texture.
class TextureRequest : public Config::AssetRequest {
public:
    using Callback = std::function<void(TextureRequest*)>;

    TextureRequest() = default;
    explicit TextureRequest(TextureLoadArgs args) : LoadArgs(args) {}

    TextureLoadArgs LoadArgs;
    std::shared_ptr<engine::Texture2D> LoadedTexture;
    engine::Event<TextureRequest*> Finished;
    engine::Event<TextureRequest*> ProgressUpdated;

    /// Calls `ended` when it finishes and `progressUpdated` at each step of its progress; either may be empty.
    void Listen(Callback ended, Callback progressUpdated);

private:
    engine::Tracked listeners;

protected:
    void OnProgress() override { ProgressUpdated.Raise(this); }
    void OnFinished() override { Finished.Raise(this); }
};

/// A bundle of baked files of a resource, opened for reading.
class BundleRequest : public Config::AssetRequest {
public:
    std::shared_ptr<engine::Bundle> Bundle;
    /// Under which the opened bundle is kept for later requests; may be empty.
    std::string resourceName;
    engine::Event<BundleRequest*> Finished;
    engine::Event<BundleRequest*> ProgressUpdated;

    using Callback = std::function<void(BundleRequest*)>;
    /// Calls `ended` when it finishes and `progressUpdated` at each step of its progress; either may be empty.
    void Listen(Callback ended, Callback progressUpdated);

protected:
    void OnProgress() override { ProgressUpdated.Raise(this); }
    void OnFinished() override { Finished.Raise(this); }

private:
    engine::Tracked listeners;
};

using Config::AssetRequest;
using Config::AssetsResource;
using Config::AssetsResourceVariant;

/// The assets service. Identifiers and paths from the configuration, which a remote patch may change, are only used
/// when they stay inside the cache folder.
class AssetsService : public CoreService, public IAssetsService {
public:
    static constexpr std::string_view CacheFolder = "AssetBundles";
    static constexpr std::string_view TemporaryFolder = "Temp";
    using Callback = IAssetFileDownloadRequest::Callback;

    void AddDefaultVariant(std::string variant) { defaultVariants.push_back(std::move(variant)); }
    std::vector<std::string>& GetDefaultVariants() { return defaultVariants; }

    /// Throw `ArgumentError` for what the configuration does not hold.
    AssetsResource& FindResource(std::string_view name);
    AssetsResourceVariant& GetVariant(AssetsResource& resource, std::string_view variantIdentifier);
    /// The first of the resource's own variants that is a default one.
    AssetsResourceVariant& GetVariant(AssetsResource& resource);
    static std::string CombineUri(std::string_view base, std::string_view relative);

    bool IsResourceUpToDate(std::string_view resource);
    bool IsResourceUpToDate(std::string_view resource, std::string_view variant);
    bool IsDownloadingResource(std::string_view resource);
    bool IsDownloadingResource(std::string_view resource, std::string_view variant);
    /// The download under way for the variant; none when it is not downloading.
    std::shared_ptr<Config::AssetRequest> GetCurrentDownloadRequest(std::string_view resource);
    std::shared_ptr<Config::AssetRequest> GetCurrentDownloadRequest(std::string_view resource,
                                                                    std::string_view variant);
    /// Global, whether or not the file is there; nothing for a path that would leave the cache folder.
    std::optional<std::string> GetCachedResourcePath(std::string_view resource);
    std::optional<std::string> GetCachedResourcePath(std::string_view resource, std::string_view variant);
    void DeleteCachedResource(std::string_view resource);
    void DeleteCachedResource(std::string_view resource, std::string_view variant);
    void CancelDownload(std::string_view resource);
    void CancelDownload(std::string_view resource, std::string_view variant);

    void DownloadResource(std::string_view resource, std::function<void(float)> progress = {}, Callback succeeded = {},
                          Callback failed = {});
    void DownloadResource(std::string_view resource, std::string_view variant, std::function<void(float)> progress = {},
                          Callback succeeded = {}, Callback failed = {});

    void DownloadTemporaryResource(const std::string& url, std::uint32_t version,
                                   std::function<void(float)> progress = {}, Callback succeeded = {},
                                   Callback failed = {});
    bool IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t version);
    void DeleteTemporaryResource(const std::string& url);
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url);

    /// The request is returned at once and finishes in this or a later frame.
    /// The forms with callbacks subscribe them before the load starts, so that a load that ends within the call,
    /// from the cache or from memory, still reaches them.
    std::shared_ptr<TextureRequest> LoadTexture(std::string_view resource, TextureRequest::Callback ended = {},
                                                TextureRequest::Callback progressUpdated = {});
    std::shared_ptr<TextureRequest> LoadTexture(std::string_view resource, std::string_view variant,
                                                TextureRequest::Callback ended = {},
                                                TextureRequest::Callback progressUpdated = {});
    std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                         TextureRequest::Callback ended = {},
                                                         TextureRequest::Callback progressUpdated = {});
    std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                         engine::TextureFormat format,
                                                         TextureRequest::Callback ended = {},
                                                         TextureRequest::Callback progressUpdated = {});
    std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                         engine::TextureFormat format, int mipCount, bool linear,
                                                         TextureRequest::Callback ended = {},
                                                         TextureRequest::Callback progressUpdated = {});
    /// A bundle already opened under the variant's `resourceName` is handed out again.
    std::shared_ptr<BundleRequest> LoadBundle(std::string_view resource, BundleRequest::Callback ended = {},
                                              BundleRequest::Callback progressUpdated = {});
    std::shared_ptr<BundleRequest> LoadBundle(std::string_view resource, std::string_view variant,
                                              BundleRequest::Callback ended = {},
                                              BundleRequest::Callback progressUpdated = {});
    std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t version,
                                                       BundleRequest::Callback ended = {},
                                                       BundleRequest::Callback progressUpdated = {});

    /// The cache path of a variant, relative to the persistent data folder and without extension.
    static std::optional<std::string> CachePath(const AssetsResource& resource, const AssetsResourceVariant& variant);
    /// The temporary path of a URL, without extension; its name hashes the URL the same way in every run.
    static std::string TemporaryPath(std::string_view url);
    static std::uint32_t StableHash(std::string_view text);

    const std::shared_ptr<Config::AssetsConfigNode>& ConfigNode() const { return configNode; }

    static void Describe(engine::TypeBuilder<AssetsService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void CleanCache();
    void CancelAllDownloads();
    void DownloadVariant(AssetsResource& resource, AssetsResourceVariant& variant, std::function<void(float)> progress,
                         Callback succeeded, Callback failed);
    bool IsVariantUpToDate(const AssetsResource& resource, const AssetsResourceVariant& variant);
    const Config::AssetsServerConfig* GetServerConfig(const AssetsResourceVariant& variant) const;

    void Retire(const std::shared_ptr<AssetRequest>& finished);
    void LoadResource(const std::shared_ptr<AssetRequest>& request, AssetsResource& resource,
                      AssetsResourceVariant& variant);
    void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url, std::uint32_t version);
    /// Downloads into `path` and then loads; `variant` is set for a configured one, which the request then holds.
    void DownloadAndLoad(const std::shared_ptr<AssetRequest>& request, const std::string& url, const std::string& path,
                         std::uint32_t version, AssetsResourceVariant* variant);
    void LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& globalPath);
    engine::Routine LoadBundleFromFile(std::shared_ptr<BundleRequest> request, std::string globalPath);
    std::string VariantText(const AssetsResourceVariant& variant) const;

    std::shared_ptr<Config::AssetsConfigNode> configNode;
    std::vector<std::string> defaultVariants;
    std::vector<std::shared_ptr<AssetFileDownloadRequest>> running; ///< temporary downloads
    std::vector<std::shared_ptr<AssetRequest>> retired;             ///< ended, kept until the next call
    std::vector<std::shared_ptr<AssetRequest>> loading;             ///< downloading or loading, until they end
    /// Opened bundles by resource name, for those asked again.
    std::vector<std::pair<std::string, std::weak_ptr<engine::Bundle>>> openBundles;
    bool deinitializing = false;
};

void RegisterAssetsTypes();

} // namespace Velmoran::Assets
