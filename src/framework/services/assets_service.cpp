/*
 * Loads textures and bundles for named config resources or plain URLs, from streaming assets, a
 * versioned disk cache or a server. A cache entry is a data file plus a .meta JSON file that
 * records its version and extension; the helpers at the top read, move and delete such pairs. A
 * load normally ends in LoadResourceFromFile, if need be after DownloadAndLoad has fetched the
 * file, while a plain download stops once the file is on disk. Running requests are owned by the
 * service's lists and the variants' DownloadRequest slots, which Retire tidies. OnInitialize must
 * run before named resources can be found.
 */
#include "framework/services/assets_service.h"

#include "engine/core/routine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "engine/resources/bundle.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/services/web_request.h"
#include "framework/util/file_utility.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Velmoran::Assets {

namespace fs = std::filesystem;

namespace {

constexpr TargetDirectory Persistent = TargetDirectory::PersistentDataPath;
constexpr std::string_view MetaExtension = ".meta";

// The helpers hand each other paths relative to the persistent folder; this makes the full path
// that the std::filesystem calls need.
fs::path Global(std::string_view relative) {
    return fs::path(FileUtility::GetGlobalPathToFile(relative, Persistent));
}

/// Whether a relative path stays below `folder`: data may hold ".." or an absolute path, and must not reach the
/// files beside the cache.
bool StaysInside(std::string_view folder, std::string_view relative) {
    const fs::path root = Global(folder).lexically_normal();
    const fs::path path = Global(relative).lexically_normal();
    // The paths are compared component by component, so with a root of /data/assets the sibling
    // /data/assets2/x differs at the last root component and is refused, where a plain text prefix
    // test would let it pass. /data/assets/../saves is first normalized to /data/saves and fails
    // the same way. A path equal to the root is refused too, because nothing is left after the
    // match.
    const auto [end, at] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return end == root.end() && at != path.end();
}

// The match is exact, so an unlisted type, or a listed one followed by parameters, gives an empty
// string. The data file then keeps the bare cache path as its name.
std::string ExtensionOf(std::string_view contentType) {
    static const std::pair<std::string_view, std::string_view> known[]{{"video/mp4", ".mp4"}, {"text/html", ".html"},
                                                                       {"image/png", ".png"}, {"image/gif", ".gif"},
                                                                       {"image/jpg", ".jpg"}, {"image/jpeg", ".jpg"}};
    for (const auto& [type, extension] : known)
        if (type == contentType)
            return std::string(extension);
    return {};
}

std::optional<AssetMetadata> ReadMeta(std::string_view metaPath) {
    const auto text = FileUtility::ReadTextFile(metaPath, Persistent);
    // A missing or empty meta file is an ordinary cache miss and gives nullopt without a log line
    // here; text that is there but cannot be used is reported by AssetMetadata::Read.
    if (!text || text->empty())
        return std::nullopt;
    return AssetMetadata::Read(*text);
}

/// The data file of a cache path: the path with the extension that its meta file records.
std::optional<std::string> DataFileOf(std::string_view path, AssetMetadata* meta = nullptr) {
    // For the path "c/logo" this reads "c/logo.meta", and if that records ".png" the result is
    // "c/logo.png". The result does not prove that the data file exists, so callers who depend on
    // it check separately. The out parameter is written only when the meta file could be read.
    const auto read = ReadMeta(std::string(path) + std::string(MetaExtension));
    if (!read)
        return std::nullopt;
    if (meta)
        *meta = *read;
    return std::string(path) + read->fileExtension;
}

// An entry counts as current only if its meta file can be read, its data file exists and its
// version is high enough. A meta file left without its data therefore leads to a new download.
bool IsUpToDate(std::string_view path, std::uint32_t version) {
    AssetMetadata meta;
    const auto file = DataFileOf(path, &meta);
    if (!file) {
        // A meta file that is there but cannot be read leaves the version unknown.
        if (FileUtility::FileExists(std::string(path) + std::string(MetaExtension), Persistent))
            Log::WarningFormat("Checking version of file {0}, but it does not exist!", path);
        return false;
    }
    if (!FileUtility::FileExists(*file, Persistent))
        return false;
    if (meta.fileVersion > version)
        Log::WarningFormat(
            "Cached resource '{0}' version is higher than required. It can cause unexpected error in future updates.",
            path);
    // Newer is accepted: with 3 required, a cached 5 logs the warning and passes, a cached 3
    // passes quietly and a cached 2 fails.
    return meta.fileVersion >= version;
}

void RemoveEmptyParents(fs::path folder, const fs::path& root) {
    std::error_code ignored;
    // Climbs as long as the folder is empty and is not the root. If a removal fails, the folder is
    // still inside its parent, so the parent is not empty and the loop ends there; that is why the
    // error code need not be looked at.
    while (!folder.empty() && folder != root && fs::is_directory(folder, ignored) && fs::is_empty(folder, ignored)) {
        fs::remove(folder, ignored);
        folder = folder.parent_path();
    }
}

/// Removes the data file and meta file of a cache path (without extension), and optionally the folders left empty.
void DeleteCached(std::string_view path, bool parents) {
    // The data file's name has to be worked out before anything is removed, because its extension
    // is recorded only in the meta file that goes first. Without a readable meta file the bare
    // path is tried instead.
    const std::optional<std::string> file = DataFileOf(path);
    const std::string meta = std::string(path) + std::string(MetaExtension);
    for (const std::string& each : {meta, file.value_or(std::string(path))}) {
        std::error_code code;
        // fs::remove reports no error for a file that is not there, so deleting an entry that is
        // absent or half present logs nothing; a warning means that a removal really failed.
        fs::remove(Global(each), code);
        if (code)
            Log::WarningFormat("Error while deleting file '{0}', because of IO Exception: {1} {2} Please report if "
                               "this issue persists.",
                               each, code.value(), code.message());
    }
    if (parents)
        RemoveEmptyParents(Global(path).parent_path(), Global(""));
}

/// Moves a cached file and its meta file, when both are there.
void MoveCached(std::string_view from, std::string_view to) {
    const auto file = DataFileOf(from);
    if (!file || !FileUtility::FileExists(*file, Persistent))
        return;
    // DataFileOf returns the path with the extension appended, so cutting off the path's length
    // leaves the extension: "c/a/b.png" without the 5 characters of "c/a/b" is ".png".
    const std::string extension = file->substr(from.size());
    std::error_code code;
    fs::create_directories(Global(to).parent_path(), code);
    // The data file moves first and the meta file only if that worked. After a failed first step
    // the old entry is still whole; after a failed second one the new place has data without a
    // meta file, which the lookups treat as not cached. A folder that could not be created shows
    // up here as a failed rename, since this call sets the code anew.
    fs::rename(Global(*file), Global(std::string(to) + extension), code);
    if (!code)
        fs::rename(Global(std::string(from) + std::string(MetaExtension)),
                   Global(std::string(to) + std::string(MetaExtension)), code);
    if (code)
        Log::WarningFormat("Could not move the cached file '{0}': {1}", from, code.message());
}

/// The cache paths (without extension) that meta files below a folder describe, relative to the persistent folder.
std::vector<std::string> ListCached(std::string_view folder) {
    // The list is complete before it is returned, so the caller can delete entries while going
    // through it without disturbing a directory iterator. A missing folder gives an empty list,
    // and an error on the way ends the walk with what was found so far.
    std::vector<std::string> paths;
    std::error_code code;
    const fs::path root = Global(folder);
    if (!fs::is_directory(root, code))
        return paths;
    const fs::path base = Global("");
    for (auto it = fs::recursive_directory_iterator(root, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
        if (!it->is_regular_file(code) || it->path().extension() != MetaExtension)
            continue;
        // Only the last extension is dropped, so "c/logo.v2.meta" becomes "c/logo.v2". The generic
        // form uses '/' on every platform, which lets CleanCache compare the result as text with
        // what CachePath builds.
        fs::path relative = it->path().lexically_relative(base);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    return paths;
}

} // namespace

void Config::AssetsServerConfig::Describe(engine::TypeBuilder<AssetsServerConfig>& type) {
    type.Field("url", &AssetsServerConfig::url);
}

// The quoted names are the keys of the config data, so renaming one changes the format that config
// files must follow. The variant's DownloadRequest is left out because it is run-time state.
void Config::AssetsResourceVariant::Describe(engine::TypeBuilder<AssetsResourceVariant>& type) {
    type.Field("identifier", &AssetsResourceVariant::identifier);
    type.Field("resourceName", &AssetsResourceVariant::resourceName);
    type.Field("requiredVersion", &AssetsResourceVariant::requiredVersion);
    type.Field("serverRelativePath", &AssetsResourceVariant::serverRelativePath);
    type.Field("customServerConfig", &AssetsResourceVariant::customServerConfig);
    type.Field("streamingAssetsPath", &AssetsResourceVariant::streamingAssetsPath);
    type.Field("versionInStreamingAssets", &AssetsResourceVariant::versionInStreamingAssets);
}

void Config::AssetsResource::Describe(engine::TypeBuilder<AssetsResource>& type) {
    type.Field("identifier", &AssetsResource::identifier);
    type.Field("defaultVariant", &AssetsResource::defaultVariant);
    type.Field("variants", &AssetsResource::variants);
}

// The number of days is converted on the first call and kept; a later change of
// temporaryResourcesRetention does not alter the value returned.
engine::TimeSpan Config::AssetsConfigNode::TemporaryResourcesRetentionTimeSpan() {
    if (!retention)
        retention = engine::TimeSpan::FromDays(temporaryResourcesRetention);
    return *retention;
}

void Config::AssetsConfigNode::Describe(engine::TypeBuilder<AssetsConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("timeout", &AssetsConfigNode::timeout);
    type.Field("temporaryResourcesRetention", &AssetsConfigNode::temporaryResourcesRetention);
    type.Field("serverConfig", &AssetsConfigNode::serverConfig);
    type.Field("resources", &AssetsConfigNode::resources);
}

// Turns meta text into a checked record. Text that does not parse, a null result and an
// unacceptable extension each give nullopt, which callers take as "not cached", so a damaged meta
// file costs a new download and raises no exception.
std::optional<AssetMetadata> AssetMetadata::Read(std::string_view text) {
    std::shared_ptr<AssetMetadata> meta;
    try {
        meta = Json::DeserializeFromString<AssetMetadata>(text);
    } catch (const std::exception& error) {
        Log::WarningFormat("Could not read meta file due to: {0}.", error.what());
        return std::nullopt;
    }
    if (!meta)
        return std::nullopt;
    const std::string_view extension = meta->fileExtension;
    // The extension is appended to cache paths, so it may hold no separator or further dot that
    // would change which file is meant. Empty and ".png" pass; ".", "png", ".tar.gz" and "./x" are
    // refused. The cast to unsigned char is needed because std::isalnum is undefined for negative
    // char values.
    const bool plain = extension.empty() || (extension.size() > 1 && extension.front() == '.' &&
                                             std::all_of(extension.begin() + 1, extension.end(), [](char c) {
                                                 return std::isalnum(static_cast<unsigned char>(c)) != 0;
                                             }));
    if (!plain) {
        Log::WarningFormat("A meta file names the extension '{0}', which is none.", meta->fileExtension);
        return std::nullopt;
    }
    return *meta;
}

void AssetMetadata::Describe(engine::TypeBuilder<AssetMetadata>& type) {
    type.Field("fileVersion", &AssetMetadata::fileVersion);
    type.Field("mimeType", &AssetMetadata::mimeType);
    type.Field("fileExtension", &AssetMetadata::fileExtension);
}

// The switch has no default, so a code outside the listed ones falls through to an empty text.
std::string_view GetMessage(AssetsRequestStatusCode code) {
    using C = AssetsRequestStatusCode;
    switch (code) {
    case C::Success: return "Loading the resource has loaded successfully.";
    case C::UnknownError: return "Unknown assets request error.";
    case C::ResourceSaveFailed: return "Unknown error while saving the resource on disk.";
    case C::NoSpaceOnDisk: return "Not enough space on disk to save the resource.";
    case C::ResourceLoadFailed: return "Unknown error while loading the resource to memory.";
    case C::BadWebRequest: return "Invalid web request. Check settings of the resource variant in the config.";
    case C::WebRequestCanceled: return "Web request has been cancelled.";
    case C::AlreadyDownloading: return "Already downloading the assets resource by another request.";
    case C::ClientClosedRequest: return "Client closed the request.";
    case C::ServerError: return "Unknown server error.";
    }
    return {};
}

// Translates the downloader's status number. The numbers listed together are cast unchanged, so
// the enum must hold the same values; 102 is mapped to ResourceSaveFailed, and anything else, 103
// for instance, becomes UnknownError.
AssetsRequestStatusCode AnalyzeFileDownloaderStatusCode(int code) {
    switch (code) {
    case 0:
    case 1:
    case 100:
    case 101:
    case 400:
    case 401:
    case 500: return static_cast<AssetsRequestStatusCode>(code);
    case 102: return AssetsRequestStatusCode::ResourceSaveFailed;
    default: return AssetsRequestStatusCode::UnknownError;
    }
}

AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath, std::uint32_t version,
                                                   std::int32_t timeout)
    : url(std::move(url)), relativeSavePath(std::move(relativeSavePath)), version(version) {
    // The parameters have the same names as the members and have been moved from by now, so the
    // members must be read through this->.
    request = std::make_unique<Web::FileDownloadRequest>(this->url, this->relativeSavePath, Persistent, timeout);
    // An outdated data file without an extension sits at exactly this path, so the download has to
    // be able to replace it.
    request->OverwriteIfExists = true;
    // The callbacks end up changing the service's lists, which no lock guards, so the events are
    // asked for on the main thread.
    request->DispatchEventsInMainThread = true;
}

AssetFileDownloadRequest::~AssetFileDownloadRequest() = default;

// Builds a request that is already finished, so that callers answered from the cache, or turned
// away, get the same kind of object as after a real download. Nothing is fetched, and because it
// is done, StartDownload refuses it. A failed one carries AlreadyDownloading.
std::shared_ptr<AssetFileDownloadRequest> AssetFileDownloadRequest::Completed(std::string url,
                                                                              std::string relativeSavePath,
                                                                              std::uint32_t version, bool successful) {
    // The save path is copied here, not moved, because the lookup below still needs it.
    auto made = std::make_shared<AssetFileDownloadRequest>(std::move(url), relativeSavePath, version, 0);
    if (successful)
        if (const auto file = DataFileOf(relativeSavePath))
            made->downloadedFileLocation = *file;
    // The code is passed explicitly since the inner web request was never started and its status
    // says nothing about this outcome.
    made->Finalize(successful,
                   successful ? AssetsRequestStatusCode::Success : AssetsRequestStatusCode::AlreadyDownloading);
    return made;
}

// The request's own text goes first; without one, the web request's message is used.
std::string AssetFileDownloadRequest::Error() const {
    return error.empty() && request ? request->Error() : error;
}

// Before success this is the bare save path made global; afterwards it has the extension, because
// OnSucceeded appends it to relativeSavePath.
std::optional<std::string> AssetFileDownloadRequest::DestinationPath() const {
    return FileUtility::GetGlobalPathToFile(relativeSavePath, Persistent);
}

// A request can be started once. A second call, or one on a finished request, is logged and
// ignored, and the callbacks passed with it are dropped without being called.
void AssetFileDownloadRequest::StartDownload(std::function<void(float)> progress, Callback succeeded, Callback failed) {
    if (isDone) {
        Log::Error("The download process has already been finalized.");
        return;
    }
    if (downloadStarted) {
        Log::Error("The download process has already been started");
        return;
    }
    downloadStarted = true;
    successCallback = std::move(succeeded);
    failureCallback = std::move(failed);
    if (progress)
        request->DownloadProgressChangedTo.Add(this,
                                               [progress = std::move(progress)](float value) { progress(value); });
    // The handlers are attached before the download starts, so an event raised during the start
    // call is not missed.
    request->Succeded.Add(this, &AssetFileDownloadRequest::OnSucceeded);
    request->Failed.Add(this, &AssetFileDownloadRequest::OnFailed);
    request->StartDownload();
}

// Passes the cancellation on and changes nothing here: isDone is set when one of the event
// handlers runs Finalize.
void AssetFileDownloadRequest::CancelDownload() {
    request->CancelDownload();
}

// Turns the finished download into a cache entry. For "c/logo" in version 3 with type image/png it
// writes "c/logo.meta" with version 3 and ".png", renames "c/logo" to "c/logo.png" and reports
// that name as the file's location.
void AssetFileDownloadRequest::OnSucceeded() {
    const auto contentType = request->Client().LastResponse() ? request->Client().LastResponse()->Header("Content-Type")
                                                              : std::optional<std::string_view>();
    AssetMetadata meta{version, std::string(contentType.value_or("")), ExtensionOf(contentType.value_or(""))};
    // The meta file is named after the path without extension, since lookups know nothing else, so
    // it must be written before relativeSavePath gets its extension further down.
    const WriteResult written = FileUtility::WriteTextFile(relativeSavePath + std::string(MetaExtension),
                                                           Json::SerializeToString(meta), Persistent);
    if (written != WriteResult::Success) {
        if (written == WriteResult::DiskFull)
            Log::ErrorFormat("Could not create meta file for asset '{0}' in version '{1}', because disk is full.",
                             relativeSavePath, version);
        else
            Log::ErrorFormat(
                "Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
                relativeSavePath, version);
        // Without a meta file the data could not be found by later lookups, so the entry is
        // removed and the download is reported as failed although the transfer itself worked.
        DeleteCached(relativeSavePath, true);
        Finalize(false, written == WriteResult::DiskFull ? AssetsRequestStatusCode::NoSpaceOnDisk
                                                         : AssetsRequestStatusCode::ResourceSaveFailed);
        if (failureCallback)
            failureCallback(*this);
        return;
    }
    if (!meta.fileExtension.empty()) {
        std::error_code code;
        fs::rename(Global(relativeSavePath), Global(relativeSavePath + meta.fileExtension), code);
        relativeSavePath += meta.fileExtension;
    }
    downloadedFileLocation = relativeSavePath;
    // The state is settled before the callback runs, so the callback can read the status and the
    // file location from the object it is given.
    Finalize(true);
    if (successCallback)
        successCallback(*this);
}

void AssetFileDownloadRequest::OnFailed() {
    // The meta file is removed along with the data, so a later version check sees no entry and
    // asks for a new download.
    DeleteCached(relativeSavePath, true);
    Finalize(false);
    if (failureCallback)
        failureCallback(*this);
}

void AssetFileDownloadRequest::Finalize(bool successful, std::optional<AssetsRequestStatusCode> code) {
    isDone = true;
    isSuccessful = successful;
    // The argument of value_or is evaluated even when a code is given, so request must not be null
    // here; the constructor makes sure of that.
    statusCode = code.value_or(AnalyzeFileDownloaderStatusCode(request->StatusCode()));
}

// The value is stored before OnProgress runs, so a listener that reads Progress sees the new one.
void Config::AssetRequest::SetProgress(float value) {
    Progress = value;
    OnProgress();
}

void Config::AssetRequest::CancelDownload() {
    // Only the download phase can be cancelled. A request that is idle or already loading its file
    // gets a warning and keeps its state.
    if (State != AssetRequestState::Downloading) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return;
    }
    if (FileDownloadRequest)
        FileDownloadRequest->CancelDownload();
    IsSuccessful = false;
    Error = "Client closed the request.";
    StatusCode = AssetsRequestStatusCode::ClientClosedRequest;
    Progress = 1;
    // The service's download callbacks test IsDone before they touch a request, so one that
    // arrives after this point does not finish the request a second time.
    IsDone = true;
    State = AssetRequestState::Idle;
    OnFinished();
}

// Ends the request and tells its listeners. Before Finish(false) the caller has to set Error, and
// StatusCode with it: an empty Error counts as an unknown failure, and then both are overwritten.
// On success neither is touched.
void Config::AssetRequest::Finish(bool success) {
    IsSuccessful = success;
    if (success) {
        Log::Info("Asset request has been completed.");
    } else if (!Error.empty()) {
        Log::ErrorFormat("Asset request finished with an error: \"{0}\".", Error);
    } else {
        Error = "Unknown texture request error.";
        StatusCode = AssetsRequestStatusCode::UnknownError;
        Log::Error("Asset request finished with an unknown error.");
    }
    Progress = 1;
    IsDone = true;
    State = AssetRequestState::Idle;
    // Listeners run last because they read the result, progress and state set above.
    OnFinished();
}

// Returns a reference into the config's own list, valid as long as that list is not changed. If
// two entries share an identifier the first one wins. Without a config node, as before
// OnInitialize or after OnDeinitialize, every name ends in ArgumentError.
AssetsResource& AssetsService::FindResource(std::string_view name) {
    if (configNode)
        for (AssetsResource& resource : configNode->resources)
            if (resource.identifier == name)
                return resource;
    throw ArgumentError(fmt::format("Could not find resource named \"{}\" in Assets config.", name));
}

// Searches the variants list alone; the resource's defaultVariant is not considered, so a resource
// with an empty list throws for whatever identifier is asked.
AssetsResourceVariant& AssetsService::GetVariant(AssetsResource& resource, std::string_view variantIdentifier) {
    for (AssetsResourceVariant& variant : resource.variants)
        if (variant.identifier == variantIdentifier)
            return variant;
    throw ArgumentError(fmt::format("Variant with identifier \"{}\" does not exist in \"{}\" resource.",
                                    variantIdentifier, resource.identifier));
}

AssetsResourceVariant& AssetsService::GetVariant(AssetsResource& resource) {
    if (!resource.HasVariants())
        return resource.defaultVariant;
    // The order of the resource's own list decides, not that of defaultVariants: with variants a,
    // b and defaults b, a the result is a. While defaultVariants is empty, as after OnInitialize,
    // a resource with variants throws here.
    for (AssetsResourceVariant& variant : resource.variants)
        if (std::find(defaultVariants.begin(), defaultVariants.end(), variant.identifier) != defaultVariants.end())
            return variant;
    throw ArgumentError(fmt::format("Resource with identifier \"{}\" contains at least one variant. None from default "
                                    "variants were found. Use GetVariant with variantName instead.",
                                    resource.identifier));
}

std::string AssetsService::CombineUri(std::string_view base, std::string_view relative) {
    if (base.empty())
        throw ArgumentError("Server url cannot be empty.");
    // Slashes at the joint are stripped on both sides and one is put back, so "base//" and
    // "/img/a.png" give "base/img/a.png".
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    return std::string(base) + "/" + std::string(relative);
}

// The extensionless cache path of a variant, relative to the persistent folder: resource "icons"
// with variant "hd" lies in CacheFolder at "icons/hd", and a variant without identifier at
// "icons". Callers must handle nullopt, which means that the path was refused and logged.
std::optional<std::string> AssetsService::CachePath(const AssetsResource& resource,
                                                    const AssetsResourceVariant& variant) {
    std::string path = std::string(CacheFolder) + "/" + resource.identifier;
    if (!variant.identifier.empty())
        path += "/" + variant.identifier;
    // An empty resource identifier would name the cache folder itself or make the variant's name
    // look like a resource, so it is refused as well.
    if (resource.identifier.empty() || !StaysInside(CacheFolder, path)) {
        Log::ErrorFormat("The assets resource \"{0}\" names a path outside the cache, and is refused: {1}",
                         resource.identifier, path);
        return std::nullopt;
    }
    return path;
}

std::uint32_t AssetsService::StableHash(std::string_view text) {
    // FNV-1a: the same in every run and on every platform, as file names need.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // The cast keeps characters above 127 from being sign-extended on platforms where char is
        // signed, which would change the hash. The multiplication wraps modulo 2^32, as unsigned
        // arithmetic does; the text "a" gives 3826002220.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Builds a readable file name from a URL. For "x/pic.one.png?v=2" the query is cut off, the last
// segment is "pic.one.png", its last extension goes, and the remaining dot becomes '_', giving
// "pic_one" followed by '_' and the hash. The extension is left out because the meta file records
// it.
std::string AssetsService::TemporaryPath(std::string_view url) {
    std::string_view name = url.substr(0, url.find_first_of("?#"));
    name = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    std::string safe;
    for (const char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    // The hash covers the whole URL, query included, so URLs that end in the same file name
    // normally get different cache files.
    return fmt::format("{}{}{}_{}", TemporaryFolder, FileUtility::DirectorySeparatorString, safe, StableHash(url));
}

// A variant's own server counts only if its url is filled in; otherwise the shared one is used.
// The pointer refers to data inside the variant or the config node and may be null, in which case
// callers pass an empty base to CombineUri, which throws.
const Config::AssetsServerConfig* AssetsService::GetServerConfig(const AssetsResourceVariant& variant) const {
    if (variant.customServerConfig && !variant.customServerConfig->url.empty())
        return &*variant.customServerConfig;
    return configNode && configNode->serverConfig ? &*configNode->serverConfig : nullptr;
}

bool AssetsService::IsVariantUpToDate(const AssetsResource& resource, const AssetsResourceVariant& variant) {
    // A copy shipped in streaming assets is enough on its own when its version suffices: with 4
    // required, a shipped 4 counts and the cache is not looked at, while a shipped 3 leaves the
    // decision to the cache.
    if (!variant.streamingAssetsPath.empty() && variant.versionInStreamingAssets >= variant.requiredVersion &&
        FileUtility::FileExists(variant.streamingAssetsPath, TargetDirectory::StreamingAssets))
        return true;
    const auto path = CachePath(resource, variant);
    return path && IsUpToDate(*path, variant.requiredVersion);
}

bool AssetsService::IsResourceUpToDate(std::string_view resource) {
    AssetsResource& found = FindResource(resource);
    return IsVariantUpToDate(found, GetVariant(found));
}

bool AssetsService::IsResourceUpToDate(std::string_view resource, std::string_view variant) {
    AssetsResource& found = FindResource(resource);
    return IsVariantUpToDate(found, GetVariant(found, variant));
}

bool AssetsService::IsDownloadingResource(std::string_view resource) {
    AssetsResource& found = FindResource(resource);
    return GetVariant(found).IsDownloading();
}

bool AssetsService::IsDownloadingResource(std::string_view resource, std::string_view variant) {
    AssetsResource& found = FindResource(resource);
    return GetVariant(found, variant).IsDownloading();
}

std::shared_ptr<Config::AssetRequest> AssetsService::GetCurrentDownloadRequest(std::string_view resource) {
    AssetsResource& found = FindResource(resource);
    return GetVariant(found).DownloadRequest;
}

std::shared_ptr<Config::AssetRequest> AssetsService::GetCurrentDownloadRequest(std::string_view resource,
                                                                               std::string_view variant) {
    AssetsResource& found = FindResource(resource);
    return GetVariant(found, variant).DownloadRequest;
}

// Gives the path without its extension and does not check that a file is there; nullopt means that
// CachePath refused the resource.
std::optional<std::string> AssetsService::GetCachedResourcePath(std::string_view resource) {
    AssetsResource& found = FindResource(resource);
    const auto path = CachePath(found, GetVariant(found));
    return path ? std::optional(Global(*path).string()) : std::nullopt;
}

std::optional<std::string> AssetsService::GetCachedResourcePath(std::string_view resource, std::string_view variant) {
    AssetsResource& found = FindResource(resource);
    const auto path = CachePath(found, GetVariant(found, variant));
    return path ? std::optional(Global(*path).string()) : std::nullopt;
}

void AssetsService::DeleteCachedResource(std::string_view resource) {
    AssetsResource& found = FindResource(resource);
    if (const auto path = CachePath(found, GetVariant(found)))
        DeleteCached(*path, true);
}

void AssetsService::DeleteCachedResource(std::string_view resource, std::string_view variant) {
    AssetsResource& found = FindResource(resource);
    if (const auto path = CachePath(found, GetVariant(found, variant)))
        DeleteCached(*path, true);
}

void AssetsService::CancelDownload(std::string_view resource) {
    AssetsResourceVariant& variant = GetVariant(FindResource(resource));
    // An empty slot means that no request is recorded for the variant, which is worth a warning
    // but is not an error.
    if (!variant.DownloadRequest) {
        Log::WarningFormat("There is no asset download request being active for the resource: {0}.", resource);
        return;
    }
    // A request that is past its download is left alone here, which also avoids the warning that
    // its own CancelDownload would log.
    if (variant.DownloadRequest->State == Config::AssetRequestState::Downloading)
        variant.DownloadRequest->CancelDownload();
}

void AssetsService::CancelDownload(std::string_view resource, std::string_view variantIdentifier) {
    AssetsResourceVariant& variant = GetVariant(FindResource(resource), variantIdentifier);
    if (!variant.DownloadRequest) {
        Log::WarningFormat("There is no asset download request being active for the resource: {0} with variant {1}.",
                           resource, variantIdentifier);
        return;
    }
    if (variant.DownloadRequest->State == Config::AssetRequestState::Downloading)
        variant.DownloadRequest->CancelDownload();
}

void AssetsService::DownloadResource(std::string_view resource, std::function<void(float)> progress, Callback succeeded,
                                     Callback failed) {
    AssetsResource& found = FindResource(resource);
    DownloadVariant(found, GetVariant(found), std::move(progress), std::move(succeeded), std::move(failed));
}

void AssetsService::DownloadResource(std::string_view resource, std::string_view variant,
                                     std::function<void(float)> progress, Callback succeeded, Callback failed) {
    AssetsResource& found = FindResource(resource);
    DownloadVariant(found, GetVariant(found, variant), std::move(progress), std::move(succeeded), std::move(failed));
}

// Makes sure that the variant is on disk and reports through callbacks, without loading it into
// memory. It tries, in this order, a current copy, a copy at the older cache path, and a download;
// the first that applies ends the call.
void AssetsService::DownloadVariant(AssetsResource& resource, AssetsResourceVariant& variant,
                                    std::function<void(float)> progress, Callback succeeded, Callback failed) {
    const Config::AssetsServerConfig* server = GetServerConfig(variant);
    // The URL is needed by every answer below, so it is built first. A missing server address
    // therefore throws ArgumentError even if the resource is cached.
    const std::string url = CombineUri(server ? server->url : "", variant.serverRelativePath);
    const std::string variantText =
        variant.identifier.empty() ? std::string() : fmt::format(" variant \"{}\"", variant.identifier);
    // Captures by reference, which works because it is called only while this function runs.
    // Callbacks get their answer before the function returns, and the request object lives just
    // until then, so they must copy what they want to keep.
    const auto answer = [&](bool successful, const std::string& path) {
        auto done = AssetFileDownloadRequest::Completed(url, path, variant.requiredVersion, successful);
        if (progress)
            progress(1);
        if (successful && succeeded)
            succeeded(*done);
        if (!successful && failed)
            failed(*done);
    };
    const auto path = CachePath(resource, variant);
    if (!path) {
        auto refused = std::make_shared<FailedProcessingAssetFileDownloadRequest>(url);
        refused->code = AssetsRequestStatusCode::BadWebRequest;
        if (progress)
            progress(1);
        if (failed)
            failed(*refused);
        return;
    }
    if (IsVariantUpToDate(resource, variant)) {
        answer(true, *path);
        return;
    }
    // An older cache layout stored files under the server's relative path. A current copy found
    // there is moved to the identifier-based path, which saves the download.
    const std::string olderPath = std::string(CacheFolder) + "/" + variant.serverRelativePath;
    if (!variant.serverRelativePath.empty() && StaysInside(CacheFolder, olderPath) &&
        IsUpToDate(olderPath, variant.requiredVersion)) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, variantText);
        MoveCached(olderPath, *path);
        answer(true, *path);
        return;
    }
    // A second caller does not join the running download; it is told AlreadyDownloading through
    // the failure callback.
    if (variant.IsDownloading()) {
        answer(false, *path);
        return;
    }
    auto request = std::make_shared<AssetRequest>();
    request->State = Config::AssetRequestState::Downloading;
    auto file = std::make_shared<AssetFileDownloadRequest>(url, *path, variant.requiredVersion,
                                                           configNode ? configNode->timeout : 0);
    request->FileDownloadRequest = file;
    // The variant's slot owns the request while it runs, and the request in turn owns the file
    // download.
    variant.DownloadRequest = request;
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, variantText);
    // The file download stores the callbacks and is itself owned by the request, so a strong
    // pointer in them would close a circle and neither object would be freed.
    const std::weak_ptr<AssetRequest> weak = request;
    // The service may be gone when the download ends, so its life is checked before this is used.
    const auto clear = [this, alive = Life(), weak] {
        if (alive.IsAlive())
            Retire(weak.lock());
    };
    // With a null argument Retire merely drops requests that ended earlier, before the new one
    // starts.
    Retire({});
    file->StartDownload(
        [weak, progress](float value) {
            // Progress is set directly, without SetProgress, so OnProgress does not run on the
            // inner request; the caller hears of it through the progress callback.
            if (const auto held = weak.lock())
                held->Progress = value;
            if (progress)
                progress(value);
        },
        [weak, clear, succeeded](IAssetFileDownloadRequest& done) {
            if (const auto held = weak.lock(); held && !held->IsDone) {
                held->StatusCode = AssetsRequestStatusCode::Success;
                held->Finish(true);
            }
            // The slot is freed before the caller's callback, so the callback can ask for the same
            // variant again without being told that it is still downloading.
            clear();
            if (succeeded)
                succeeded(done);
        },
        [weak, clear, failed](IAssetFileDownloadRequest& done) {
            if (const auto held = weak.lock(); held && !held->IsDone) {
                held->Error = done.Error();
                // The download's own status says why, not the request's, which is still the initial one.
                held->StatusCode = done.StatusCode();
                held->Finish(false);
            }
            clear();
            if (failed)
                failed(done);
        });
}

void AssetsService::DownloadTemporaryResource(const std::string& url, std::uint32_t version,
                                              std::function<void(float)> progress, Callback succeeded,
                                              Callback failed) {
    // The refused request lives on the stack and is valid only during the failure callback.
    const auto fail = [&] {
        FailedProcessingAssetFileDownloadRequest refused(url);
        if (progress)
            progress(1);
        if (failed)
            failed(refused);
    };
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        fail();
        return;
    }
    const std::string path = TemporaryPath(url);
    if (IsTemporaryResourceUpToDate(url, version)) {
        auto done = AssetFileDownloadRequest::Completed(url, path, version, true);
        if (progress)
            progress(1);
        if (succeeded)
            succeeded(*done);
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
    auto file = std::make_shared<AssetFileDownloadRequest>(url, path, version, configNode ? configNode->timeout : 0);
    Retire({});
    // No AssetRequest stands behind a temporary download, so this list is what keeps the file
    // request alive until a later Retire finds it done.
    running.push_back(file);
    file->StartDownload(std::move(progress), std::move(succeeded), std::move(failed));
}

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t version) {
    AssetMetadata meta;
    const std::string path = TemporaryPath(url);
    const auto file = DataFileOf(path, &meta);
    // As for named resources, the meta file alone is not enough: the data file it describes has to
    // exist too.
    if (!file || !FileUtility::FileExists(*file, Persistent))
        return false;
    if (meta.fileVersion > version)
        Log::WarningFormat("Cached resource for URL '{0}' version is higher than required. It can cause unexpected "
                           "error in future updates.",
                           url);
    return meta.fileVersion >= version;
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
    DeleteCached(TemporaryPath(url), true);
}

// Unlike GetCachedResourcePath, this includes the extension, and so it has a value only if the
// meta file can be read.
std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
    const auto file = DataFileOf(TemporaryPath(url));
    return file ? std::optional(Global(*file).string()) : std::nullopt;
}

std::string AssetsService::VariantText(const AssetsResourceVariant& variant) const {
    return variant.identifier.empty() ? std::string() : fmt::format(" variant \"{}\"", variant.identifier);
}

// An empty callback is not added, so callers can leave out either one. Both are registered under
// the address of the listeners member.
void TextureRequest::Listen(Callback ended, Callback progressUpdated) {
    if (ended)
        Finished.Add(&listeners, std::move(ended));
    if (progressUpdated)
        ProgressUpdated.Add(&listeners, std::move(progressUpdated));
}

void BundleRequest::Listen(Callback ended, Callback progressUpdated) {
    if (ended)
        Finished.Add(&listeners, std::move(ended));
    if (progressUpdated)
        ProgressUpdated.Add(&listeners, std::move(progressUpdated));
}

// The listeners are attached before loading starts because a texture from streaming assets or the
// cache is finished inside this call: its callbacks then run before the caller has received the
// request. An unknown name throws ArgumentError and does not come back as a failed request.
std::shared_ptr<TextureRequest> AssetsService::LoadTexture(std::string_view resource, TextureRequest::Callback ended,
                                                           TextureRequest::Callback progressUpdated) {
    auto request = std::make_shared<TextureRequest>();
    request->Listen(std::move(ended), std::move(progressUpdated));
    AssetsResource& found = FindResource(resource);
    LoadResource(request, found, GetVariant(found));
    return request;
}

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(std::string_view resource, std::string_view variant,
                                                           TextureRequest::Callback ended,
                                                           TextureRequest::Callback progressUpdated) {
    auto request = std::make_shared<TextureRequest>();
    request->Listen(std::move(ended), std::move(progressUpdated));
    AssetsResource& found = FindResource(resource);
    LoadResource(request, found, GetVariant(found, variant));
    return request;
}

// The shorter overloads fill in default values and lead to the one with the full set of arguments,
// which creates the request.
std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                                    TextureRequest::Callback ended,
                                                                    TextureRequest::Callback progressUpdated) {
    return LoadTemporaryTexture(url, version, TextureLoadArgs().Format, TextureLoadArgs::AllMipLevels, false,
                                std::move(ended), std::move(progressUpdated));
}

std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                                    engine::TextureFormat format,
                                                                    TextureRequest::Callback ended,
                                                                    TextureRequest::Callback progressUpdated) {
    return LoadTemporaryTexture(url, version, format, TextureLoadArgs::AllMipLevels, false, std::move(ended),
                                std::move(progressUpdated));
}

std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                                    engine::TextureFormat format, int mipCount,
                                                                    bool linear, TextureRequest::Callback ended,
                                                                    TextureRequest::Callback progressUpdated) {
    auto request = std::make_shared<TextureRequest>(TextureLoadArgs(format, mipCount, linear));
    request->Listen(std::move(ended), std::move(progressUpdated));
    LoadTemporary(request, url, version);
    return request;
}

// The variant is chosen here and passed on by name. For a resource without variants, the other
// overload ignores that name and takes defaultVariant.
std::shared_ptr<BundleRequest> AssetsService::LoadBundle(std::string_view resource, BundleRequest::Callback ended,
                                                         BundleRequest::Callback progressUpdated) {
    return LoadBundle(resource, GetVariant(FindResource(resource)).identifier, std::move(ended),
                      std::move(progressUpdated));
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(std::string_view resource, std::string_view variant,
                                                         BundleRequest::Callback ended,
                                                         BundleRequest::Callback progressUpdated) {
    auto request = std::make_shared<BundleRequest>();
    request->Listen(std::move(ended), std::move(progressUpdated));
    AssetsResource& found = FindResource(resource);
    AssetsResourceVariant& chosen = found.HasVariants() ? GetVariant(found, variant) : found.defaultVariant;
    // A bundle that is still open is shared instead of being opened a second time. The list holds
    // weak pointers, so it does not keep a bundle open; an expired entry is passed over and the
    // file is loaded again. Variants without a resourceName take no part in this.
    if (!chosen.resourceName.empty())
        for (const auto& [name, bundle] : openBundles)
            if (name == chosen.resourceName)
                if (auto open = bundle.lock()) {
                    Log::InfoFormat("Loading asset bundle \"{0}\" from memory...", name);
                    request->Bundle = open;
                    request->Finish(true);
                    return request;
                }
    // Kept on the request so that LoadBundleFromFile can record the bundle under this name once it
    // is open.
    request->resourceName = chosen.resourceName;
    LoadResource(request, found, chosen);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url, std::uint32_t version,
                                                                  BundleRequest::Callback ended,
                                                                  BundleRequest::Callback progressUpdated) {
    auto request = std::make_shared<BundleRequest>();
    request->Listen(std::move(ended), std::move(progressUpdated));
    LoadTemporary(request, url, version);
    return request;
}

// Finds the nearest source that meets the required version: streaming assets first, then the
// cache, then the server. Failures met on the way are reported on the request, but a missing
// server address throws from CombineUri.
void AssetsService::LoadResource(const std::shared_ptr<AssetRequest>& request, AssetsResource& resource,
                                 AssetsResourceVariant& variant) {
    const std::string variantText = VariantText(variant);
    if (!variant.streamingAssetsPath.empty() && variant.versionInStreamingAssets >= variant.requiredVersion &&
        FileUtility::FileExists(variant.streamingAssetsPath, TargetDirectory::StreamingAssets)) {
        if (variant.versionInStreamingAssets > variant.requiredVersion)
            Log::WarningFormat("Resource \"{0}\"{1} version in streaming assets is higher than required. It can cause "
                               "unexpected error in future updates.",
                               resource.identifier, variantText);
        Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", resource.identifier, variantText);
        LoadResourceFromFile(
            request, FileUtility::GetGlobalPathToFile(variant.streamingAssetsPath, TargetDirectory::StreamingAssets));
        return;
    }
    const auto path = CachePath(resource, variant);
    if (!path) {
        request->Error = "The resource's cache path leaves the cache folder.";
        request->StatusCode = AssetsRequestStatusCode::BadWebRequest;
        request->Finish(false);
        return;
    }
    const std::string olderPath = std::string(CacheFolder) + "/" + variant.serverRelativePath;
    // The older path is skipped when it equals the current one, since there would be nothing to
    // move.
    if (!variant.serverRelativePath.empty() && olderPath != *path && StaysInside(CacheFolder, olderPath) &&
        IsUpToDate(olderPath, variant.requiredVersion)) {
        Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, variantText);
        MoveCached(olderPath, *path);
    }
    // The cache is checked after the move, so a move that failed simply leads on to the download.
    if (IsUpToDate(*path, variant.requiredVersion)) {
        Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", resource.identifier, variantText);
        LoadResourceFromFile(request, Global(DataFileOf(*path).value_or(*path)).string());
        return;
    }
    // The request fails instead of waiting for the other one, whose pointer in the variant's slot
    // would otherwise be overwritten.
    if (variant.IsDownloading()) {
        request->Error = "Another request is already downloading the resource variant. Check if any request is "
                         "downloading the variant before starting the download. ";
        request->StatusCode = AssetsRequestStatusCode::AlreadyDownloading;
        request->Finish(false);
        return;
    }
    const Config::AssetsServerConfig* server = GetServerConfig(variant);
    const std::string url = CombineUri(server ? server->url : "", variant.serverRelativePath);
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, variantText);
    DownloadAndLoad(request, url, *path, variant.requiredVersion, &variant);
}

void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                  std::uint32_t version) {
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        request->Error = "Request failed during processing.";
        request->Finish(false);
        return;
    }
    if (IsTemporaryResourceUpToDate(url, version)) {
        // The dereference relies on the check just above, which has read the same meta file and
        // found its data.
        const std::string file = *GetCachedTemporaryResourcePath(url);
        Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", url, file);
        LoadResourceFromFile(request, file);
        return;
    }
    Log::InfoFormat("Will download resource '{0}' from remote server.", url);
    // A URL has no variant in the config, so null is passed and no slot is filled.
    DownloadAndLoad(request, url, TemporaryPath(url), version, nullptr);
}

// Starts the download and, on success, loads the file into the same request. The variant pointer
// is used before the start only and is not captured, because the config list may change in the
// meantime.
void AssetsService::DownloadAndLoad(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                    const std::string& path, std::uint32_t version, AssetsResourceVariant* variant) {
    Retire({});
    if (variant)
        variant->DownloadRequest = request;
    // Keeps the request alive even if the caller drops the returned pointer. It stays listed
    // through the loading step as well, until a later Retire sees that it is done.
    loading.push_back(request);
    request->State = Config::AssetRequestState::Downloading;
    auto file = std::make_shared<AssetFileDownloadRequest>(url, path, version, configNode ? configNode->timeout : 0);
    request->FileDownloadRequest = file;
    const std::weak_ptr<AssetRequest> weak = request;
    file->StartDownload(
        [weak](float value) {
            if (const auto held = weak.lock())
                held->SetProgress(value);
        },
        [this, alive = Life(), weak](IAssetFileDownloadRequest& done) {
            const auto held = weak.lock();
            // A request cancelled in the meantime has already told its listeners, so a late result
            // is dropped here, as in the failure callback.
            if (!alive.IsAlive() || !held || held->IsDone)
                return;
            // The variant's slot is freed before loading, so a listener called at the end of the
            // load can request the same variant again.
            Retire(held);
            LoadResourceFromFile(held, Global(done.DownloadedFileLocation().value_or("")).string());
        },
        [this, alive = Life(), weak](IAssetFileDownloadRequest& done) {
            const auto held = weak.lock();
            if (!alive.IsAlive() || !held || held->IsDone)
                return;
            Retire(held);
            held->Error = done.Error();
            held->StatusCode = done.StatusCode();
            held->Finish(false);
        });
}

// The dynamic type of the request decides how the file is read. Textures are decoded within this
// call; bundles go through a routine that continues in a later frame if there is an engine host.
void AssetsService::LoadResourceFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& globalPath) {
    request->State = Config::AssetRequestState::Loading;
    if (auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
        if (Core::EngineHost) {
            Core::EngineHost->StartRoutine(LoadBundleFromFile(bundle, globalPath));
            return;
        }
        // Without a host there is nothing to wait on, so it opens at once.
        engine::Routine now = LoadBundleFromFile(bundle, globalPath);
        while (now.Step()) {
        }
        return;
    }
    if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
        try {
            texture->LoadedTexture = engine::Texture2D::Load(globalPath);
        } catch (const std::exception& error) {
            Log::WarningFormat("Resource \"{0}\" is read as null, please check if file exist. {1}", globalPath,
                               error.what());
        }
        // A load that threw and one that returned null both arrive here with an empty texture, so
        // they fail with the same message.
        if (!texture->LoadedTexture) {
            texture->Error = "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.";
            texture->StatusCode = AssetsRequestStatusCode::ResourceLoadFailed;
            texture->Finish(false);
            return;
        }
        if (texture->LoadArgs.Format != texture->LoadedTexture->Format()) {
            const engine::Texture2D& decoded = *texture->LoadedTexture;
            // The pixels are copied into a new texture of the requested format. Filter mode, wrap
            // mode and name are carried over by hand, since a new texture does not take them from
            // the old one.
            auto converted =
                std::make_shared<engine::Texture2D>(decoded.Width(), decoded.Height(), texture->LoadArgs.Format);
            converted->SetPixels(decoded.GetPixels());
            converted->filterMode = decoded.filterMode;
            converted->wrapMode = decoded.wrapMode;
            converted->SetName(decoded.Name());
            // This must come last: decoded refers to the old texture, which may be destroyed by
            // the assignment.
            texture->LoadedTexture = std::move(converted);
        }
        Log::InfoFormat("Loaded Texture from path {0}.", globalPath);
        texture->StatusCode = AssetsRequestStatusCode::Success;
        texture->Finish(true);
        return;
    }
    // typeid on a reference to a polymorphic object names its actual type, so the message shows
    // the derived class.
    const AssetRequest& unsupported = *request;
    Exceptions::Throw(ArgumentError("Unsupported AssetRequest type: " + std::string(typeid(unsupported).name()) + "."));
    request->Finish(false);
}

// Both parameters are taken by value because the routine outlives the call that created it;
// references to the caller's variables would dangle after the first wait.
engine::Routine AssetsService::LoadBundleFromFile(std::shared_ptr<BundleRequest> request, std::string globalPath) {
    request->SetProgress(0.5f);
    co_await engine::NextFrame();
    // Shutdown may have begun while the routine waited, so this is checked again before the file
    // is opened.
    if (deinitializing || Core::IsDeinitializing()) {
        // Cut off: the request ends failed, never as a success without a bundle.
        request->SetProgress(0);
        request->Bundle.reset();
        request->Error = "The bundle load was stopped by the framework's shutdown.";
        request->StatusCode = AssetsRequestStatusCode::ResourceLoadFailed;
        request->Finish(false);
        co_return;
    }
    try {
        // A failed open throws; the exception is logged as a warning and leaves Bundle empty,
        // which the check below turns into a failed request.
        request->Bundle = std::make_shared<engine::Bundle>(engine::Bundle::Open(globalPath));
    } catch (const std::exception& error) {
        Log::Warning(error.what());
    }
    if (!request->Bundle) {
        request->Error = "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.";
        request->StatusCode = AssetsRequestStatusCode::ResourceLoadFailed;
        request->Finish(false);
        co_return;
    }
    if (!request->resourceName.empty()) {
        // Entries of closed bundles are cleared out before a new one is added, so the list does
        // not grow with every reopening.
        std::erase_if(openBundles, [](const auto& open) { return open.second.expired(); });
        openBundles.emplace_back(request->resourceName, request->Bundle);
    }
    request->StatusCode = AssetsRequestStatusCode::Success;
    request->Finish(true);
}

void AssetsService::OnInitialize() {
    // The flag and the default variants are reset here because the service may be started again
    // after OnDeinitialize.
    deinitializing = false;
    defaultVariants.clear();
    configNode = Core::Config
                     ? Core::Config->GetConfigNode<Config::AssetsConfigNode>(Config::AssetsConfigNode::ConfigKey)
                     : nullptr;
    // An empty node stands in for a missing config, so CleanCache can use configNode without a
    // null check.
    if (!configNode)
        configNode = std::make_shared<Config::AssetsConfigNode>();
    CleanCache();
}

// Applies two rules: a named resource stays as long as the config still lists it, whatever its
// version, and a temporary file stays until its retention time has passed. It needs configNode to
// be set.
void AssetsService::CleanCache() {
    std::vector<std::string> named;
    for (const AssetsResource& resource : configNode->resources) {
        // For a resource with variants the default variant's path is not collected, so a file
        // cached there earlier, before the variants were added, is removed.
        if (!resource.HasVariants()) {
            if (const auto path = CachePath(resource, resource.defaultVariant))
                named.push_back(*path);
            continue;
        }
        for (const AssetsResourceVariant& variant : resource.variants)
            if (const auto path = CachePath(resource, variant))
                named.push_back(*path);
    }
    for (const std::string& cached : ListCached(CacheFolder)) {
        if (std::find(named.begin(), named.end(), cached) != named.end())
            continue;
        Log::InfoFormat("Removed undefined assets resource from the cache: {0}", cached);
        DeleteCached(cached, true);
    }
    const auto now = fs::file_time_type::clock::now();
    const auto retention = std::chrono::duration_cast<fs::file_time_type::duration>(
        std::chrono::duration<double>(configNode->TemporaryResourcesRetentionTimeSpan().TotalSeconds()));
    for (const std::string& cached : ListCached(TemporaryFolder)) {
        // The data file's time stands for its last read: files here are written once and then only read.
        const auto file = DataFileOf(cached);
        std::error_code code;
        const auto touched = fs::last_write_time(Global(file.value_or(cached)), code);
        // With a retention of 2 days, a file written 1 day ago stays and one written 3 days ago
        // goes. If the time cannot be read, for instance because the data file is missing, the
        // entry is removed as well.
        if (!code && now - touched <= retention)
            continue;
        Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", cached);
        // The folder itself is kept, even if this was the last temporary file in it.
        DeleteCached(cached, false);
    }
}

// Reaches the requests recorded in the variants' slots. Temporary downloads have no slot;
// OnDeinitialize lets go of them by clearing the lists.
void AssetsService::CancelAllDownloads() {
    if (!configNode)
        return;
    for (AssetsResource& resource : configNode->resources) {
        if (!resource.HasVariants()) {
            if (resource.defaultVariant.DownloadRequest)
                resource.defaultVariant.DownloadRequest->CancelDownload();
            continue;
        }
        for (AssetsResourceVariant& variant : resource.variants)
            if (variant.DownloadRequest)
                variant.DownloadRequest->CancelDownload();
    }
}

// The argument must be the caller's own pointer, not a variant's DownloadRequest itself: the
// parameter is a reference, and resetting that slot would empty it before it is pushed to the
// list.
void AssetsService::Retire(const std::shared_ptr<AssetRequest>& finished) {
    // What ended earlier goes now: a request is never destroyed inside its own callback.
    std::erase_if(running, [](const std::shared_ptr<AssetFileDownloadRequest>& file) { return file->IsDone(); });
    std::erase_if(retired, [](const std::shared_ptr<AssetRequest>& request) { return request->IsDone; });
    std::erase_if(loading, [](const std::shared_ptr<AssetRequest>& request) { return request->IsDone; });
    if (!finished || !configNode)
        return;
    // The variant's record may have moved when a patch changed the list, so it is found again by its request.
    for (AssetsResource& each : configNode->resources) {
        // Slots are compared by pointer, so one that by now holds a newer request is left as it
        // is.
        if (each.defaultVariant.DownloadRequest == finished)
            each.defaultVariant.DownloadRequest.reset();
        for (AssetsResourceVariant& other : each.variants)
            if (other.DownloadRequest == finished)
                other.DownloadRequest.reset();
    }
    // Takes over ownership from the slot just cleared, so clearing it does not destroy the
    // request; a later call removes it once it is done.
    retired.push_back(finished);
}

void AssetsService::OnDeinitialize() {
    // Set first, so that a bundle routine still waiting for its next frame ends as failed instead
    // of opening its file.
    deinitializing = true;
    defaultVariants.clear();
    // Needs the config node to find the variants, so it must come before the node is released.
    CancelAllDownloads();
    configNode.reset();
    running.clear();
    retired.clear();
    loading.clear();
}

void AssetsService::Describe(engine::TypeBuilder<AssetsService>& type) {
    type.Base<CoreService, IAssetsService>();
    type.Attribute(InitializeAfterServices{});
}

void RegisterAssetsTypes() {
    // AssetMetadata stands beside the config types because it is serialized too, as the JSON of
    // the meta files.
    engine::TypeRegistry::Add<Config::AssetsServerConfig, AssetsResourceVariant, AssetsResource,
                              Config::AssetsConfigNode, Config::AssetsConfig, AssetMetadata, AssetsService>();
}

} // namespace Velmoran::Assets
