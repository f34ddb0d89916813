/*
 * Downloads each remote address into a local file and writes the file's path into the ads that
 * asked for it. QueueAssetDownload records the wish, ProcessNextQueueElement starts the most
 * urgent waiting request if a slot is free, and OnDownloaded or OnDownloadFailed frees the slot
 * and starts the next. The map of requests and the waiting list share the same request objects, so
 * a change made through one is seen through the other. The request lock guards both, and it is
 * released before a transfer is started.
 */
#include "ads/crosspromo/asset_downloads.h"

#include "ads/crosspromo/network_handler.h"
#include "engine/net/http.h"
#include "framework/logging/log.h"
#include "framework/util/file_utility.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace Velmoran::CrossPromo {

namespace {

// Depends on nothing but the bytes of the text, so an address gets the same file name in each run,
// which is what lets kept files be found again. Changing a constant would give known addresses new
// names. The unsigned multiplication wraps around by definition.
std::uint64_t StableHash(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

/// The extension of an address's last path segment when it is a plain one (letters and digits), else none: the
/// file's name is made here, so nothing of the address can lead it out of its folder.
std::string SafeExtension(std::string_view url) {
    // Cuts off query and fragment first, so that "a/clip.mp4?v=1.2" is judged as "a/clip.mp4".
    // With neither present, npos is clamped to the full length.
    const std::size_t end = std::min(url.find_first_of("?#"), url.size());
    const std::string_view path = url.substr(0, end);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder or host: "v1.2/clip" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    const std::string_view extension = path.substr(dot + 1);
    // Accepts one to eight characters. The cast is needed because isalnum is undefined for
    // negative char values.
    if (extension.empty() || extension.size() > 8 || !std::all_of(extension.begin(), extension.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        }))
        return {};
    return "." + std::string(extension);
}

} // namespace

void AssetsDownloveRivevod::WriteInto(AdData& ad, const std::string& remoteUrl, const std::string& localUrl,
                                      bool isContent) {
    // Into every content of the ad whose asset comes from that address: the ad may have moved to another content
    // since it asked, and the file is that content's, not the one shown now.
    const std::string_view key = isContent ? Content::VideoAssetKey : Content::HtmlAssetKey;
    for (Content& content : ad.contents) {
        const auto found = content.Assets().find(std::string(key));
        // The asset pointer may be null, and the addresses must match exactly.
        if (found != content.Assets().end() && found->second && found->second->RemoteUri == remoteUrl)
            found->second->LocalUri = localUrl;
    }
}

void AssetsDownloveRivevod::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               const std::shared_ptr<AdData>& ad, float priority) {
    {
        const std::scoped_lock lock(requestLock);
        // A known address never gets a second request. The ad joins the existing one and is served
        // now if the file is there, or by OnDownloaded later.
        if (const auto found = requests.find(remoteUrl); found != requests.end()) {
            AssetRequest& request = *found->second;
            request.elements.push_back(ad);
            if (!request.localUrl.empty()) {
                if (ad)
                    WriteInto(*ad, remoteUrl, request.localUrl, request.isContent);
            } else if (!request.isBeingDownloaded) {
                // Repeated demand makes a waiting request more urgent, lower values going first:
                // one waiting at 8 and asked for again at 6 gets min(4, 3) = 3. Once it is
                // running, its place in the queue no longer matters.
                request.priority = std::min(request.priority / 2, priority / 2);
            }
        } else {
            auto request = std::make_shared<AssetRequest>();
            request->remoteUrl = remoteUrl;
            request->isContent = isContent;
            request->elements.push_back(ad);
            request->priority = priority;
            requests.emplace(remoteUrl, request);
            waiting.push_back(std::move(request));
        }
    }
    ProcessNextQueueElement();
}

void AssetsDownloveRivevod::StopAllDownloads() {
    const std::scoped_lock lock(requestLock);
    waiting.clear();
}

bool AssetsDownloveRivevod::IsQueued(const std::string& url) const {
    const std::scoped_lock lock(requestLock);
    return std::any_of(waiting.begin(), waiting.end(), [&](const auto& request) { return request->remoteUrl == url; });
}

// The pointer stays valid as long as this object lives, since entries are never removed from the
// map. The lock covers only the lookup, not later reads through the pointer.
const AssetRequest* AssetsDownloveRivevod::Find(const std::string& url) const {
    const std::scoped_lock lock(requestLock);
    const auto found = requests.find(url);
    return found == requests.end() ? nullptr : found->second.get();
}

// Starts at most one request per call; further ones follow as new requests are queued and
// downloads end.
void AssetsDownloveRivevod::ProcessNextQueueElement() {
    std::shared_ptr<AssetRequest> next;
    {
        const std::scoped_lock lock(requestLock);
        if (activeDownloads >= maximumActiveDownloads || waiting.empty())
            return;
        // The lowest priority value first; among equals, the one asked for first.
        const auto lowest = std::min_element(waiting.begin(), waiting.end(),
                                             [](const auto& a, const auto& b) { return a->priority < b->priority; });
        next = *lowest;
        waiting.erase(lowest);
        // Slot and request are claimed under the same lock that chose them, so a concurrent call
        // can neither take the same request nor exceed the limit.
        ++activeDownloads;
        next->isBeingDownloaded = true;
    }
    const std::string url = next->remoteUrl;
    // With the hook set, nothing is fetched here; the slot stays taken until OnDownloaded or
    // OnDownloadFailed is called for the address.
    if (startDownload) {
        startDownload(url);
        return;
    }
    if (!engine::Engine::Exists())
        return;
    // The hash is padded to 16 hexadecimal digits: 0xab with ".mp4" gives
    // "CrossPromo/00000000000000ab.mp4".
    const std::string relative = fmt::format("CrossPromo/{:016x}{}", StableHash(url), SafeExtension(url));
    const std::string destination = FileUtility::GetGlobalPathToFile(relative, TargetDirectory::PersistentDataPath);
    // Passing an error code selects the overloads that report file system errors through it
    // instead of throwing.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(destination).parent_path(), ignored);
    if (std::filesystem::exists(destination, ignored)) {
        // Fetched in an earlier run; answered from the kept file.
        engine::Delay(0).Then([this, alive = std::weak_ptr<bool>(alive), url, destination] {
            if (alive.lock())
                OnDownloaded(url, destination);
        });
        return;
    }
    engine::HttpRequest request = engine::HttpRequest::Download(url, destination);
    request.extraAuthority = NetworkHandler::TrustedAuthority();
    engine::Http::Shared().Send(std::move(request), [this, alive = std::weak_ptr<bool>(alive), url,
                                                     destination](engine::HttpResponse response) {
        // The token expires with this object, so it has to be checked before any member is
        // touched.
        if (!alive.lock())
            return;
        if (response.Succeeded())
            OnDownloaded(url, destination);
        else
            OnDownloadFailed(url, response.errorMessage.empty() ? "HTTP error" : response.errorMessage,
                             response.status);
    });
}

void AssetsDownloveRivevod::OnDownloaded(const std::string& fileUrl, const std::string& destination) {
    Log::Info(fmt::format("[CP] Received asset {0} {1}", fileUrl, destination));
    {
        const std::scoped_lock lock(requestLock);
        if (const auto found = requests.find(fileUrl); found != requests.end()) {
            AssetRequest& request = *found->second;
            // Set before the ads are served; a filled localUrl is also how QueueAssetDownload
            // knows that the file is ready.
            request.localUrl = destination;
            for (const auto& element : request.elements)
                if (const auto ad = element.lock())
                    WriteInto(*ad, fileUrl, destination, request.isContent);
        } else {
            Log::Warning(fmt::format("[CP] Could not find matching request for url {0}", fileUrl));
        }
        // Frees the slot even if no request matched, so this must be called exactly once per
        // started download.
        --activeDownloads;
    }
    ProcessNextQueueElement();
}

// No ad is changed on failure; the slot is released and the queue moves on.
void AssetsDownloveRivevod::OnDownloadFailed(const std::string& fileUrl, const std::string& error, int statusCode) {
    {
        const std::scoped_lock lock(requestLock);
        --activeDownloads;
    }
    Log::Error(
        fmt::format("[CP] Could not download asset {0} with error {1} status code {2}", fileUrl, error, statusCode));
    ProcessNextQueueElement();
}

} // namespace Velmoran::CrossPromo
