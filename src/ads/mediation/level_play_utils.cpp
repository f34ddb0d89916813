/*
 * Runs the start-up of the mediation SDK as a sequence that waits for two facts, the advertising
 * consent and the start of the attribution provider. Each arrives on its own path, ChangeConsent
 * or OnAttributionKnown, which sets a flag and calls StartSdk if the other flag is already set, so
 * their order does not matter. Callbacks wait in a queue until OnSdkInitialized runs them and
 * begins to forward impressions to the advertisements service. The state is static and no lock
 * guards it.
 */
#include "ads/mediation/level_play_utils.h"

#include "ads/core/ad_unit_contracts.h"
#include "ads/mediation/level_play_config_node.h"
#include "ads/service/user_journey_service.h"
#include "engine/core/log.h"
#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/ad_mediation.h"
#include "services/attribution/attribution_service.h"
#include "services/consent/consent_service.h"
#include "services/remoteconfig/remote_parameters.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace Velmoran::Advertisements {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

holdvane::platform::IAdMediation& Sdk() {
    return holdvane::platform::IAdMediation::Shared();
}

// Without a configuration a default-made node takes its place, so that case yields default
// settings rather than null.
std::shared_ptr<LevelPlayConfigNode> Node() {
    if (Core::Config)
        return Core::Config->GetConfigNode<LevelPlayConfigNode>(LevelPlayConfigNode::ConfigKey);
    return std::make_shared<LevelPlayConfigNode>();
}

/// Owns the subscriptions of this static class, so that they can be dropped and made anew.
engine::Tracked& Subscriber() {
    static engine::Tracked subscriber;
    return subscriber;
}

/// Owns the one handler that follows the consent after it was first applied.
engine::Tracked& Follower() {
    static engine::Tracked follower;
    return follower;
}

// Unavailable counts as an answer because it ends the waiting too; ApplyAdvertisingConsent still
// turns it into a refusal, since it accepts Granted alone.
bool Answered(ConsentStatus status) {
    return status == ConsentStatus::Granted || status == ConsentStatus::Denied || status == ConsentStatus::Unavailable;
}

std::string ServiceId() {
    return Node()->serviceId;
}

} // namespace

// There are three cases: the SDK is up and the callback runs before this returns; the start is
// under way and the callback is queued; or nothing has begun and this call runs the sequence. An
// empty callback is accepted in each.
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
    // Set before the other steps, so that a call made while the sequence runs joins the queue
    // instead of starting it a second time.
    initStarted = true;
    firstOnInitialized = std::move(onInitialized);
    PrepareStandIn();
    Sdk().ValidateIntegration();
    const auto node = Node();
    appKey = node->appKey;

    if (const auto consent = Core::GetService<Privacy::IConsentService>()) {
        // Once the consent is known, every later change of it reaches the SDK, a withdrawal as much as a grant.
        consent->ConsentChanged.Add(&Follower(), [](ConsentType type) {
            if (consentKnown && (type == ConsentType::Legal || type == ConsentType::AdvertisingIdentifier))
                ApplyAdvertisingConsent();
        });
        // An answer that is already there is handed to the handler directly; otherwise the handler
        // waits for the event.
        const auto consents = consent->GetConsents(ConsentType::AdvertisingIdentifier);
        if (!consents.empty() && Answered(consents.front().Status))
            OnConsentChanged(static_cast<int>(ConsentType::AdvertisingIdentifier));
        else
            consent->ConsentChanged.Add(&Subscriber(),
                                        [](ConsentType type) { OnConsentChanged(static_cast<int>(type)); });
    } else {
        // No consent service means no consent: the SDK is told of a refusal, yet the start can go
        // on.
        ChangeConsent(false);
    }

    // These options must reach the SDK before the attribution step below, which calls Init within
    // this call if both facts are already known.
    if (!node->automaticRewardedLoading)
        Sdk().SetManualLoadRewardedVideo(true);
    Sdk().SetAdaptersDebug(node->enableMediationLogs);
    if (node->enableTestSuite)
        Sdk().SetMetaData("is_test_suite", "enable");
    Sdk().SetSegment(node->segmentName);
    Sdk().ShouldTrackNetworkState(node->shouldTrackNetworkState);

    // A missing attribution service counts as known, so the start goes on without a user id
    // instead of waiting for an event that cannot come.
    const auto attribution = Core::GetService<holdvane::IAttributionService>();
    if (!attribution || attribution->IsAttributionProviderStarted())
        OnAttributionKnown();
    else
        attribution->AttributionProviderStarted.Add(&Subscriber(), [] { OnAttributionKnown(); });
}

void LevelPlayUtils::PrepareStandIn() {
    // The configuration goes in first and the remote values after it; the other way round, the
    // configured outcomes could overwrite the remote ones.
    if (Core::Config) {
        try {
            Core::Config->GetConfigNode<MediationStandInConfigNode>(MediationStandInConfigNode::ConfigKey)
                ->ApplyToStandIn();
        } catch (const engine::ContentError& error) {
            // The stand-in keeps the settings it had; nothing of the player's depends on them.
            Log::Error(std::string("[LevelPlay] The stand-in's settings cannot be used: ") + error.what());
        }
    }
    struct Override {
        std::string_view remote;
        std::vector<std::string_view> calls;
    };
    // One remote value covers a group of calls. Example: DESKTOP_ADS_LOADS set to "Failure" is
    // lowered to "failure", and all three load calls get that outcome.
    const Override overrides[] = {
        {StandInLoadsRemote, {"LoadInterstitial", "LoadRewardedVideo", "LoadBanner"}},
        {StandInShowsRemote, {"ShowInterstitial", "ShowRewardedVideo"}},
    };
    for (const Override& entry : overrides) {
        const auto value = holdvane::RemoteParametersUtility::GetParameter(entry.remote);
        if (!value || value->empty())
            continue;
        std::string text = *value;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto outcome = holdvane::platform::ParseStandInOutcome(text);
        if (!outcome) {
            Log::Error(fmt::format("[LevelPlay] The remote value {0} is \"{1}\", none of success, failure and late: "
                                   "the stand-in keeps its configured outcomes",
                                   entry.remote, *value));
            continue;
        }
        auto& standIn = engine::Engine::System<holdvane::platform::DesktopAdMediation>();
        for (const std::string_view call : entry.calls)
            standIn.SetOutcome(std::string(call), *outcome);
        Log::Info(fmt::format("[LevelPlay] The stand-in's calls {0} end as \"{1}\" ({2})", fmt::join(entry.calls, ", "),
                              NameOf(*outcome), entry.remote));
    }
}

// Reached both from the consent event and directly from EnsureIronSourceIsInitialized; types other
// than the advertising identifier are ignored.
void LevelPlayUtils::OnConsentChanged(int consentType) {
    if (consentType != static_cast<int>(ConsentType::AdvertisingIdentifier))
        return;
    const auto consent = Core::GetService<Privacy::IConsentService>();
    if (!consent)
        return;
    if (Answered(consent->GetConsentStatus(ServiceId())) || consent->DidAskForConsent(ConsentType::Legal)) {
        ApplyAdvertisingConsent();
        return;
    }
    // Neither answered nor asked yet: the legal consent decides, once it is known or asking for it failed.
    consent->ConsentChanged.Add(&Subscriber(), [](ConsentType type) {
        if (type == ConsentType::Legal)
            ApplyAdvertisingConsent();
    });
    consent->AskForConsentFailed.Add(&Subscriber(), [](const std::string&) {
        // The service is fetched anew, since this handler may run long after the call that added
        // it. The failure counts only if the legal question was asked; the status read afterwards
        // then decides.
        const auto service = Core::GetService<Privacy::IConsentService>();
        if (service && service->DidAskForConsent(ConsentType::Legal))
            ApplyAdvertisingConsent();
    });
}

// Reads the status on each call, so an event only says when to look, not what was decided.
// Example: after a change from Granted to Denied, the next call passes false.
void LevelPlayUtils::ApplyAdvertisingConsent() {
    const auto consent = Core::GetService<Privacy::IConsentService>();
    ChangeConsent(consent && consent->GetConsentStatus(ServiceId()) == ConsentStatus::Granted);
}

// Serves the first answer and later changes alike. The values go to the SDK before StartSdk, so
// that Init already runs under them; once the SDK is up, they are only passed on.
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
    // The device id must be set before StartSdk below can run, so that the SDK starts with it.
    if (const auto attribution = Core::GetService<holdvane::IAttributionService>())
        Sdk().SetUserId(attribution->UniqueDeviceId());
    attributionKnown = true;
    if (consentKnown && !ironSourceInitialized)
        StartSdk();
}

void LevelPlayUtils::StartSdk() {
    // Removing before adding keeps a single completion handler, even if StartSdk runs again before
    // the SDK has reported back.
    Sdk().InitializationCompleted.RemoveAll(&Subscriber());
    Sdk().InitializationCompleted.Add(&Subscriber(), [] { OnSdkInitialized(); });
    // The ad-quality SDK starts with the user id right before the mediation SDK.
    if (const auto journey = Core::GetService<LevelPlayUserJourneyService>())
        journey->StartUserJourney(appKey);
    Sdk().Init(appKey);
}

void LevelPlayUtils::OnSdkInitialized() {
    // A repeated completion must not run through the callbacks and subscriptions again.
    if (ironSourceInitialized)
        return;
    // Set before the callbacks run, so that one which calls EnsureIronSourceIsInitialized is
    // served at once and not queued.
    ironSourceInitialized = true;
    if (auto first = std::exchange(firstOnInitialized, nullptr))
        first();
    // The queue is moved into a local first, so the loop walks a list that the callbacks cannot
    // change.
    const auto deferred = std::exchange(deferredOnInitialized, {});
    for (const auto& callback : deferred)
        callback();
    Sdk().ImpressionDataReady.RemoveAll(&Subscriber());
    Sdk().ImpressionDataReady.Add(&Subscriber(), [](const holdvane::platform::MediationImpression& impression) {
        ImpressionDataReadyEvent(impression);
    });
}

// An impression without revenue is recorded with 0.0. The record is dropped if there is no service
// or nobody listens to AdImpression.
void LevelPlayUtils::ImpressionDataReadyEvent(const holdvane::platform::MediationImpression& impressionData) {
    const auto record = std::make_shared<AdImpressionInfo>(
        std::string(MediationName), impressionData.placement, impressionData.revenue.value_or(0.0),
        impressionData.adNetwork, impressionData.adUnit, impressionData.instanceName);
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
    // A standard exception ends here as a log line, so that ChangeConsent still passes the consent
    // on and can start the SDK.
    try {
        holdvane::platform::IAudienceNetwork::Shared().SetDataProcessingOptions({}, 0, 0);
    } catch (const std::exception& error) {
        Log::Error(std::string("[IronSourceProvider] Exception in SetFacebookCcpa ") + error.what());
    }
}

void LevelPlayUtils::Reset() {
    // A new engine makes a new stand-in; only the subscriptions on services that outlive it need dropping.
    if (const auto consent = Core::GetService<Privacy::IConsentService>()) {
        // Without these removals the handlers of the earlier run would answer the next consent
        // event alongside the new ones.
        consent->ConsentChanged.RemoveAll(&Subscriber());
        consent->ConsentChanged.RemoveAll(&Follower());
        consent->AskForConsentFailed.RemoveAll(&Subscriber());
    }
    ironSourceInitialized = false;
    consentKnown = false;
    attributionKnown = false;
    initStarted = false;
    // Callbacks that are still waiting are dropped without being run.
    firstOnInitialized = nullptr;
    deferredOnInitialized.clear();
    appKey.clear();
}

} // namespace Velmoran::Advertisements
