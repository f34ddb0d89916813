#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo::WaterfallSource {

struct CrossPromoScreenResolution {
    std::int32_t width = 0;
    std::int32_t height = 0;
    static void Describe(engine::TypeBuilder<CrossPromoScreenResolution>& type);
};

/// The body of a queue request.
struct CrossPromoWaterfallQuery {
    std::string productId;
    std::string queueName;
    std::string idfa;
    std::string idfv;
    std::string gaid;
    std::string userCountry;
    std::string userRegion;
    CrossPromoScreenResolution resolution;
    std::string osType;
    std::string osVersion;
    std::int32_t deviceMemory = 0;
    std::string userAgent;
    std::vector<std::string> supportedClickTargets;
    std::vector<std::string> adUnits;
    std::string deviceModel;
    static void Describe(engine::TypeBuilder<CrossPromoWaterfallQuery>& type);
};

struct QueueAsset {
    std::string url;
    std::string adUnitFormat;
    std::string assetId;
    std::string originalName;
    std::string size;
    bool isSplitScreen = false;
    static void Describe(engine::TypeBuilder<QueueAsset>& type);
};

struct QueueItem {
    std::string productName;
    std::string productId;
    std::vector<QueueAsset> assets;
    std::shared_ptr<CrossPromoClickTarget> clickTargets;
    std::shared_ptr<CrossPromoAnalytics> analytics;
    std::string creativeId;
    std::string creativeName;
    std::string clickTarget;
    static void Describe(engine::TypeBuilder<QueueItem>& type);
};

struct CrossPromoQueue {
    std::string adUnit;
    /// An item the server sent as null stays here as none.
    std::vector<std::shared_ptr<QueueItem>> queue;
    static void Describe(engine::TypeBuilder<CrossPromoQueue>& type);
};

/// A queue answer: one queue per unit.
struct CrossPromoWaterfallResponse {
    std::string productId;
    std::string productName;
    std::string waterfallId;
    std::string queueName;
    std::vector<CrossPromoQueue> queues;
    static void Describe(engine::TypeBuilder<CrossPromoWaterfallResponse>& type);
};

struct SignRequest {
    std::string promotedAppId;
    std::string sourceAppId;
    std::string adUnit;
    std::string apiVersion = "2.1";
    std::uint16_t fidelityType = 0;
    /// Its JSON.
    std::string ToString() const;
    static void Describe(engine::TypeBuilder<SignRequest>& type);
};

/// Who sends an event about a promotion: the device's advertising ids and the sending game.
struct PayloadBase {
    std::string idfa;
    std::string idfv;
    std::string appId;
    static void Describe(engine::TypeBuilder<PayloadBase>& type);
};

/// One event about a promotion shown in an ad unit, as the waterfall server takes it in JSON.
struct EventPayload : PayloadBase {
    std::string eventType;
    std::string adUnitType;
    std::string promotedAppName;
    std::string promotedAppId;
    std::string promotedAppType;
    std::string clickTrackingUrl;
    std::string assetUrl;
    static void Describe(engine::TypeBuilder<EventPayload>& type);
};

/// A store-attribution signature; on this platform always empty.
struct SignResponse : IAdSignature {
    std::string promotedAppId;
    std::string sourceAppId;
    std::string nonce;
    std::string signature;
    std::uint16_t campaignId = 0;
    std::int64_t timestamp = 0;
    std::string adNetworkSourceIdentifier;

    std::string Signature() const override { return signature; }
    std::string Nonce() const override { return nonce; }
    std::int64_t Timestamp() const override { return timestamp; }
    std::uint16_t CampaignId() const override { return campaignId; }
    std::string PromotedAppId() const override { return promotedAppId; }
    std::string PromotingAppId() const override { return sourceAppId; }
    /// Its JSON.
    std::string ToString() const;
    static void Describe(engine::TypeBuilder<SignResponse>& type);
};

/// Entries of any list of a queue answer that are kept: a unit shows a few games, and an answer of a million tiny
/// entries would otherwise cost a million of each.
constexpr std::size_t MaxQueueEntries = 500;

/// Parses a queue answer, keeping at most `MaxQueueEntries` of each list as it reads. None for a text that is not a
/// JSON object (an HTML page of a captive portal, say); `why` then gets the reason.
/// `source` names the text in the reason, as a file name does.
std::shared_ptr<CrossPromoWaterfallResponse> ParseWaterfallResponse(std::string_view text, std::string* why = nullptr,
                                                                    std::string_view source = "the queue answer");

} // namespace Velmoran::CrossPromo::WaterfallSource
