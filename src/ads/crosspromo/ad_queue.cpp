/*
 * Keeps a rotating queue of promotions per placement and settles which ad is shown next and which
 * files are fetched next. The controller fills the queues from waterfall entries, starts the first
 * downloads and then reports itself available. After that, the ready search settles the current
 * position, and advancing rotates the ad there and steps past it; downloads are picked from that
 * same position on. The queue's public methods defined here take its recursive lock, and its
 * private helpers rely on the caller holding it.
 */
#include "ads/crosspromo/ad_queue.h"

#include "ads/crosspromo/crosspromo_service.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace Velmoran::CrossPromo {

namespace {

bool HasRemote(const std::shared_ptr<Asset>& asset) {
    return asset && !asset->RemoteUri.empty();
}

// Without a current service there is no filter to ask, and the ad counts as showable.
bool MayShow(const AdData& ad) {
    const CrossPromoService* service = CrossPromoService::Current();
    return !service || service->CanShowAd(ad);
}

} // namespace

int AdQueue::Size() const {
    const std::scoped_lock lock(queueLock);
    return static_cast<int>(queue.size());
}

void AdQueue::Add(std::shared_ptr<AdData> ad) {
    const std::scoped_lock lock(queueLock);
    queue.push_back(std::move(ad));
}

// Hands out shared ownership, so the ad stays alive for the caller after the lock is released.
std::shared_ptr<AdData> AdQueue::At(int index) const {
    const std::scoped_lock lock(queueLock);
    return index >= 0 && index < static_cast<int>(queue.size()) ? queue[index] : nullptr;
}

// The index must lie inside the queue, since it is not checked here. A required content part
// counts only when its asset exists and has a remote address.
bool AdQueue::IsAdReadyAtIndex(int index, bool requireHostContent, bool requireAssetContent, bool remember) {
    const AdData& ad = *queue[index];
    const Content* content = ad.CurrentContent();
    if (requireHostContent && !(content && HasRemote(content->HtmlAsset())))
        return false;
    if (requireAssetContent && !(content && HasRemote(content->VideoAsset())))
        return false;
    if (!MayShow(ad))
        return false;
    if (ad.ContentAssetReady() && ad.HostAssetReady())
        return true;
    // Reached only by an ad that meets the content demands and may be shown but still lacks files.
    // Ads turned down earlier are not remembered, so the walk looks at them afresh on its next
    // pass.
    if (remember)
        notReadyElements.push_back(index);
    return false;
}

// Searches in two stages: remembered late ads first, then one lap from the current position. The
// ad returned always stands at the current position, which is what lets a later Advance rotate the
// right one.
std::shared_ptr<AdData> AdQueue::GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent) {
    const std::scoped_lock lock(queueLock);
    const int size = static_cast<int>(queue.size());
    // This scan runs until it has once found a ready ad; the flag then stays set and later calls
    // go straight to the search. It remembers nothing and moves no position.
    if (!isAnyAdReady) {
        for (int i = 0; i < size && !isAnyAdReady; ++i)
            isAnyAdReady = IsAdReadyAtIndex(i, requireHostContent, requireAssetContent, false);
        if (!isAnyAdReady)
            return nullptr;
    }
    // Advance can leave the position at or past the end, so it wraps here before it is used as an
    // index.
    if (currentAdIndex >= size)
        currentAdIndex = 0;

    for (auto at = notReadyElements.begin(); at != notReadyElements.end(); ++at) {
        const int index = *at;
        if (index < size && IsAdReadyAtIndex(index, requireHostContent, requireAssetContent, false)) {
            // The entry goes before the move, so that renumbering touches only the other
            // remembered positions. Erasing inside the loop is fine because the method returns
            // without using the iterator again.
            notReadyElements.erase(at);
            Log::Info(fmt::format("[CP] Next ad is ready at {0} of {1}", index + 1, size));
            MoveToCurrent(index);
            return queue[currentAdIndex];
        }
    }

    // At most one lap. If nothing is ready, the steps add up to the queue's size and the position
    // ends where it began.
    for (int step = 0; step < size; ++step) {
        // Remembered positions were already tried above; passing over them also keeps an index
        // from being remembered twice.
        if (std::find(notReadyElements.begin(), notReadyElements.end(), currentAdIndex) != notReadyElements.end()) {
            currentAdIndex = (currentAdIndex + 1) % size;
            continue;
        }
        if (IsAdReadyAtIndex(currentAdIndex, requireHostContent, requireAssetContent, true))
            return queue[currentAdIndex];
        currentAdIndex = (currentAdIndex + 1) % size;
        // Takes the lock a second time on the same thread, which the recursive mutex allows.
        QueueNextAdForDownload();
    }
    return nullptr;
}

void AdQueue::MoveToCurrent(int index) {
    // A late ad takes the current turn: it moves to the current position, just before the ad that stood there, so
    // that advancing past it rotates the ad that was shown and gives the next turn to the one it stood in front of.
    // Handing it out from its old place instead would leave the position where it was: the ad under it would be
    // skipped, and the walk would come to the late ad again and show it twice.
    const int current = currentAdIndex;
    if (index == current)
        return;
    std::shared_ptr<AdData> late = std::move(queue[index]);
    queue.erase(queue.begin() + index);
    // Removing an earlier ad shifts the current one down by one. With A B C D, late ad 0 and
    // current 2, the target is 1 and the order becomes B A C D, so A stands just before C.
    const int target = index < current ? current - 1 : current;
    queue.insert(queue.begin() + target, std::move(late));
    // Remembered entries are positions, not ads, so they must follow the ads that shifted. In B A
    // C D a remembered 1, which meant B, becomes 0. Moving ad 3 to position 1 instead gives A D B
    // C, and remembered 1 and 2 become 2 and 3.
    for (int& remembered : notReadyElements) {
        if (index < current && remembered > index && remembered <= target)
            --remembered;
        else if (index > current && remembered >= target && remembered < index)
            ++remembered;
    }
    currentAdIndex = target;
}

void AdQueue::Advance() {
    const std::scoped_lock lock(queueLock);
    // The position may be past the end or the queue empty; then no content rotates, but the
    // position still moves on.
    if (currentAdIndex >= 0 && currentAdIndex < static_cast<int>(queue.size()))
        queue[currentAdIndex]->RotateContent();
    ++currentAdIndex;
    QueueNextAdForDownload();
}

int AdQueue::NextAdToDownload(int from, const std::vector<int>& skip) {
    const int size = static_cast<int>(queue.size());
    for (int k = 0; k < size; ++k) {
        // Wraps around the end, so each position is tested once: from 2 in a queue of 4 the order
        // is 2, 3, 0, 1. This also accepts a start past the end.
        const int index = (from + k) % size;
        if (std::find(skip.begin(), skip.end(), index) != skip.end())
            continue;
        const AdData& ad = *queue[index];
        if (MayShow(ad) && !(ad.ContentAssetReady() && ad.HostAssetReady()))
            return index;
    }
    return -1;
}

void AdQueue::QueueDownloadsOf(const std::shared_ptr<AdData>& ad) {
    CrossPromoService* service = CrossPromoService::Current();
    const Content* content = ad->CurrentContent();
    if (!service || !content)
        return;
    // The two files are judged separately, so an ad with only one missing asks for that one alone.
    if (!ad->ContentAssetReady() && content->VideoAsset())
        service->Downloads().QueueAssetDownload(content->VideoAsset()->RemoteUri, true, ad, 2);
    if (!ad->HostAssetReady() && content->HtmlAsset())
        service->Downloads().QueueAssetDownload(content->HtmlAsset()->RemoteUri, false, ad, 2);
}

void AdQueue::QueueNextAdForDownload() {
    const std::scoped_lock lock(queueLock);
    if (queue.empty())
        return;
    const int index = NextAdToDownload(std::max(currentAdIndex, 0), {});
    if (index >= 0)
        QueueDownloadsOf(queue[index]);
}

void AdQueue::StartDownloadingAssets(int count) {
    const std::scoped_lock lock(queueLock);
    Log::Info(fmt::format("[CP] Starting assets prewarm for placement {0}", placementId));
    // Each ad is asked for once: the ads already picked in this round are passed over, so that n ads ahead means n
    // different ads and not the first one n times.
    std::vector<int> picked;
    // Capped at the queue's size, as there are no more different ads to pick; a zero or negative
    // count fetches nothing.
    const int rounds = std::min(count, static_cast<int>(queue.size()));
    for (int i = 0; i < rounds; ++i) {
        const int index = NextAdToDownload(std::max(currentAdIndex, 0), picked);
        if (index < 0)
            break;
        picked.push_back(index);
        QueueDownloadsOf(queue[index]);
    }
}

std::string AdUnitControllerBase::DefaultPlacement() const {
    const CrossPromoService* service = CrossPromoService::Current();
    const AdUnitConfiguration* configuration = service ? service->GetAdUnitConfiguration(SupportedAdUnit()) : nullptr;
    return configuration ? configuration->defaultPlacementIdentifier : "default";
}

// The pointer is borrowed: the map keeps ownership of the queue.
AdQueue* AdUnitControllerBase::FindQueue(const std::string& placement) {
    if (const auto found = queues.find(placement); found != queues.end())
        return found->second.get();
    if (const auto found = queues.find(DefaultPlacement()); found != queues.end())
        return found->second.get();
    // No answer came from the server in this run: the ads of the kept offline answer stand in for every placement.
    if (const auto found = queues.find(std::string(CrossPromoConfigNode::OfflineQueueName)); found != queues.end())
        return found->second.get();
    return nullptr;
}

void AdUnitControllerBase::SetWaterfallsData(std::vector<WaterfallEntry> entries) {
    for (const WaterfallEntry& entry : entries) {
        // Creates an empty slot for a new placement, filled just below. Entries append in the
        // order given, and a later call adds to the existing queues rather than replacing them.
        auto& queue = queues[entry.targetPlacement];
        if (!queue)
            queue = std::make_unique<AdQueue>(entry.targetPlacement);
        queue->Add(AdData::FromWaterfallEntry(entry));
    }
    const CrossPromoService* service = CrossPromoService::Current();
    const AdUnitConfiguration* configuration = service ? service->GetAdUnitConfiguration(SupportedAdUnit()) : nullptr;
    const int inAdvance = configuration ? configuration->adsDownloadedInAdvance : 1;
    // The offline queue is fetched whole, the others only as far ahead as configured, or one ad
    // without a configuration. Starting after the fill lets each queue choose among all its
    // entries.
    for (auto& [name, queue] : queues)
        queue->StartDownloadingAssets(name == CrossPromoConfigNode::OfflineQueueName ? queue->Size() : inAdvance);
    isAvailable = true;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    if (!isAvailable)
        return false;
    AdQueue* queue = FindQueue(placement);
    // More than a query: the search may move a late ad to the current position, step the position
    // on and request downloads. It demands a video with a remote address but no host page.
    return queue && queue->GetNextReadyQueueElement(false, true) != nullptr;
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) {
        Exceptions::Throw(ArgumentError("Value cannot be null. (Parameter 'placement')"));
        return;
    }
    if (AdQueue* queue = FindQueue(placement))
        queue->Advance();
}

} // namespace Velmoran::CrossPromo
