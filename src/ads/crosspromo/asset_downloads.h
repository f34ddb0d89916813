#pragma once

#include "ads/crosspromo/ad_data.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// One file that ads asked for.
struct AssetRequest {
    std::string remoteUrl;
    std::string localUrl; ///< empty until downloaded
    bool isContent = false;
    bool isBeingDownloaded = false;
    std::vector<std::weak_ptr<AdData>> elements;
    float priority = 0;
};

/// Fetches the pages and videos of queued ads ahead of display: one download per address however many ads use it,
/// waiting requests by priority (lowest first), at most `MaximumActiveDownloads` at a time. A finished file is
/// written into every asset of the waiting ads whose remote address is the file's.
class AssetsDownloveRivevod {
public:
    void QueueAssetDownload(const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& ad,
                            float priority);
    /// Forgets the waiting requests; running ones finish.
    void StopAllDownloads();
    bool IsQueued(const std::string& url) const;
    int MaximumActiveDownloads() const { return maximumActiveDownloads; }
    void SetMaximumActiveDownloads(int value) { maximumActiveDownloads = value; }
    int ActiveDownloads() const { return activeDownloads; }
    const AssetRequest* Find(const std::string& url) const;

    /// Called with the outcome of a download; public so that a test can finish one by hand.
    void OnDownloaded(const std::string& fileUrl, const std::string& destination);
    void OnDownloadFailed(const std::string& fileUrl, const std::string& error, int statusCode);

    /// Takes the place of the assets service, for tests: gets the address of each download started.
    std::function<void(const std::string& url)> startDownload;

private:
    void ProcessNextQueueElement();
    static void WriteInto(AdData& ad, const std::string& remoteUrl, const std::string& localUrl, bool isContent);

    mutable std::recursive_mutex requestLock;
    std::map<std::string, std::shared_ptr<AssetRequest>> requests;
    std::vector<std::shared_ptr<AssetRequest>> waiting;
    int activeDownloads = 0;
    int maximumActiveDownloads = 3;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace Velmoran::CrossPromo
