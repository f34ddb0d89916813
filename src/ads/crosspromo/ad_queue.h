#pragma once

#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/crosspromo_contracts.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

struct AdUnitConfiguration;

/// The promotions of one placement, in waterfall order: which is shown next, which are ready, and which files are
/// fetched next.
class AdQueue {
public:
    explicit AdQueue(std::string placementId) : placementId(std::move(placementId)) {}

    const std::string& PlacementId() const { return placementId; }
    int Size() const;
    void Add(std::shared_ptr<AdData> ad);
    std::shared_ptr<AdData> At(int index) const;
    int CurrentAdIndex() const { return currentAdIndex; }
    const std::vector<int>& NotReadyElements() const { return notReadyElements; }

    /// The next ad whose files are all there and whose game is not installed, or null. Positions found not ready
    /// are remembered and tried first the next time.
    std::shared_ptr<AdData> GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);
    bool IsNextAdAvailable(bool requireHostContent, bool requireAssetContent) {
        return GetNextReadyQueueElement(requireHostContent, requireAssetContent) != nullptr;
    }
    /// The ad shown moves to its next content, and the queue to the next ad.
    void Advance();
    /// Fetches the files of `count` ads ahead, each ad at most once.
    void StartDownloadingAssets(int count);
    /// Fetches the files of the first ad from the current one on that may be shown and is not ready yet.
    void QueueNextAdForDownload();

private:
    bool IsAdReadyAtIndex(int index, bool requireHostContent, bool requireAssetContent, bool remember);
    /// Puts the ad at `index` at the current position, keeping the order of the others.
    void MoveToCurrent(int index);
    /// The position of the next ad to fetch at or after `from`, or -1.
    int NextAdToDownload(int from, const std::vector<int>& skip);
    void QueueDownloadsOf(const std::shared_ptr<AdData>& ad);

    std::string placementId;
    std::vector<std::shared_ptr<AdData>> queue;
    int currentAdIndex = 0;
    std::vector<int> notReadyElements;
    mutable std::recursive_mutex queueLock;
    bool isAnyAdReady = false;
};

/// What the unit controllers share: one queue per placement, filled by the waterfall.
class AdUnitControllerBase : public IAdUnitController {
public:
    bool IsAvailable() const override { return isAvailable; }
    void Initialize() override {}
    void Deinitialize() override {}
    virtual AdUnit SupportedAdUnit() const = 0;
    /// The unit's configured default placement.
    virtual std::string DefaultPlacement() const;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(std::vector<WaterfallEntry> entries) override;
    bool IsAdAvailableForPlacement(const std::string& placement) override;
    /// An empty placement is a programming error.
    void AdvanceQueue(const std::string& placement) override;

    /// The placement's queue, else the default placement's, else null.
    AdQueue* FindQueue(const std::string& placement);
    const std::map<std::string, std::unique_ptr<AdQueue>>& Queues() const { return queues; }

protected:
    std::map<std::string, std::unique_ptr<AdQueue>> queues;
    bool isAvailable = false;
};

} // namespace Velmoran::CrossPromo
