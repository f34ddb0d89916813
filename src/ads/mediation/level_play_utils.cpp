#include "ads/mediation/level_play_utils.h"

#include "ads/core/ad_unit_contracts.h"
#include "ads/mediation/level_play_config_node.h"
#include "ads/service/user_journey_service.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/ad_mediation.h"

namespace Velmoran::Advertisements {

namespace {

holdvane::platform::IAdMediation& Sdk() {
    return holdvane::platform::IAdMediation::Shared();
}

std::shared_ptr<LevelPlayConfigNode> Node() {
    if (Core::Config)
        return Core::Config->GetConfigNode<LevelPlayConfigNode>(LevelPlayConfigNode::ConfigKey);
    return std::make_shared<LevelPlayConfigNode>();
}

/// Owns the SDK subscriptions of this static class, so that they can be dropped and made anew.
engine::Tracked& Subscriber() {
    static engine::Tracked subscriber;
    return subscriber;
}

} // namespace

void LevelPlayUtils::EnsureIronSourceIsInitialized(std::function<void()> onInitialized) {
    if (ironSourceInitialized) {
        if (onInitialized)
            onInitialized();
        return;
    }
    if (initStarted) {
        if (onInitialized)
            deferredOnInitialized.push_back(std::move(onInitialized));
        return;
    }
    initStarted = true;
    firstOnInitialized = std::move(onInitialized);
    Sdk().ValidateIntegration();
    const auto node = Node();
    appKey = node->appKey;

    // TODO(services): IConsentService::GetConsents and ConsentChanged decide the consent once its header lands.
    ChangeConsent(false);

    if (!node->automaticRewardedLoading)
        Sdk().SetManualLoadRewardedVideo(true);
    Sdk().SetAdaptersDebug(node->enableMediationLogs);
    if (node->enableTestSuite)
        Sdk().SetMetaData("is_test_suite", "enable");
    Sdk().SetSegment(node->segmentName);
    Sdk().ShouldTrackNetworkState(node->shouldTrackNetworkState);

    // TODO(services): IAttributionService::IsAttributionProviderStarted and AttributionProviderStarted.
    OnAttributionKnown();
}

void LevelPlayUtils::OnConsentChanged(int /*consentType*/) {}

void LevelPlayUtils::ChangeConsent(bool granted) {
    consentKnown = true;
    if (granted)
        SetFacebookCcpa();
    Sdk().SetMetaData("do_not_sell", granted ? "false" : "true");
    Sdk().SetMetaData("Moloco_COPPA", granted ? "true" : "false");
    Sdk().SetConsent(granted);
    if (attributionKnown && !ironSourceInitialized)
        StartSdk();
}

void LevelPlayUtils::OnAttributionKnown() {
    attributionKnown = true;
    if (consentKnown && !ironSourceInitialized)
        StartSdk();
}

void LevelPlayUtils::StartSdk() {
    Sdk().InitializationCompleted.RemoveAll(&Subscriber());
    Sdk().InitializationCompleted.Add(&Subscriber(), [] { OnSdkInitialized(); });
    // The ad-quality SDK starts with the user id right before the mediation SDK.
    if (const auto journey = Core::GetService<LevelPlayUserJourneyService>())
        journey->StartUserJourney(appKey);
    Sdk().Init(appKey);
}

void LevelPlayUtils::OnSdkInitialized() {
    if (ironSourceInitialized)
        return;
    ironSourceInitialized = true;
    if (auto first = std::exchange(firstOnInitialized, nullptr))
        first();
    const auto deferred = std::exchange(deferredOnInitialized, {});
    for (const auto& callback : deferred)
        callback();
    Sdk().ImpressionDataReady.RemoveAll(&Subscriber());
    Sdk().ImpressionDataReady.Add(&Subscriber(),
                                  [](const holdvane::platform::MediationImpression& impression) {
                                      ImpressionDataReadyEvent(impression);
                                  });
}

void LevelPlayUtils::ImpressionDataReadyEvent(const holdvane::platform::MediationImpression& impressionData) {
    const auto record = std::make_shared<AdImpressionInfo>(std::string(MediationName), impressionData.placement,
                                                           impressionData.revenue.value_or(0.0),
                                                           impressionData.adNetwork, impressionData.adUnit,
                                                           impressionData.instanceName);
    const auto service = Core::GetService<IAdvertisementsService>();
    if (service && service->AdImpression)
        service->AdImpression(record);
}

void LevelPlayUtils::UnbindImpressionReadyEvent() {
    Sdk().ImpressionDataReady.RemoveAll(&Subscriber());
    ironSourceInitialized = false;
    initStarted = false;
}

void LevelPlayUtils::SetFacebookCcpa() {
    try {
        holdvane::platform::IAudienceNetwork::Shared().SetDataProcessingOptions({}, 0, 0);
    } catch (const std::exception& error) {
        Log::Error(std::string("[IronSourceProvider] Exception in SetFacebookCcpa ") + error.what());
    }
}

void LevelPlayUtils::Reset() {
    Sdk().ImpressionDataReady.RemoveAll(&Subscriber());
    Sdk().InitializationCompleted.RemoveAll(&Subscriber());
    ironSourceInitialized = false;
    consentKnown = false;
    attributionKnown = false;
    initStarted = false;
    firstOnInitialized = nullptr;
    deferredOnInitialized.clear();
    appKey.clear();
}

} // namespace Velmoran::Advertisements
