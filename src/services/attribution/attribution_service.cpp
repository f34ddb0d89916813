/*
 * Connects the game to the attribution SDK: it configures the SDK, starts it once the consent
 * answers allow, reports events, purchases and ad revenue, and stores the conversion data that
 * comes back. SDK callbacks arrive as a method name and a text, pass through the process-wide
 * listener as events, and reach the service, which raises its own events in turn. OnInitialize
 * sets the SDK up before it may start it, and an automatic start can be made to wait for a custom
 * user id.
 */
#include "services/attribution/attribution_service.h"

#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/services/application_metadata_service.h"
#include "platform/attribution_sdk.h"
#include "services/analytics/firebase_service.h"
#include "services/push/consent_follower.h"
#include "services/push/push_services.h"

#include <fmt/format.h>

namespace holdvane {

using Velmoran::Log;

namespace {

constexpr std::string_view ServiceName = "AppsFlyerService";

// Outlives the service object: when a service is made anew, sdkStarted still blocks a second SDK
// start and the earlier conversion data can still be read.
struct ProcessState {
    bool sdkStarted = false;
    std::optional<AttributionMap> conversionData;
};
ProcessState& Process() {
    static ProcessState state;
    return state;
}

// Held in a pointer so that Exists can test for a listener without making one, as Instance would.
std::unique_ptr<AppsFlyerListener>& ListenerSlot() {
    static std::unique_ptr<AppsFlyerListener> listener;
    return listener;
}

platform::IAttributionSdk& Sdk() {
    return platform::IAttributionSdk::Instance();
}

} // namespace

// The settings.

bool AppsFlyerConfigNode::IsValid() const {
    // The link ID matters only when user invites are on: "ab12" then passes, while an empty ID or
    // "abc" makes the node invalid.
    if (userInviteAttribution) {
        if (oneLinkId.empty()) {
            Log::WarningFormat("{0} :: {1} :: one link ID is empty.", "AppsFlyerConfigNode", "IsValid");
            return false;
        }
        if (oneLinkId.size() != 4) {
            Log::WarningFormat("{0} :: {1} :: one link ID didn't contain the correct format, and should have 4 "
                               "characters.",
                               "AppsFlyerConfigNode", "IsValid");
            return false;
        }
    }
    return ConfigNode::IsValid();
}

// The listener.

AppsFlyerListener& AppsFlyerListener::Instance() {
    auto& slot = ListenerSlot();
    if (!slot)
        slot = std::make_unique<AppsFlyerListener>();
    return *slot;
}

bool AppsFlyerListener::Exists() {
    return ListenerSlot() != nullptr;
}

// Purchase validation results are only logged; the other known names raise an event with the text
// unparsed.
void AppsFlyerListener::Receive(const std::string& method, const std::string& text) {
    if (method == "onConversionDataSuccess")
        ConversionDataSuccess.Raise(text);
    else if (method == "onConversionDataFail")
        ConversionDataFail.Raise(text);
    else if (method == "onAppOpenAttribution")
        AppOpenAttribution.Raise(text);
    else if (method == "onAppOpenAttributionFailure")
        AppOpenAttributionFailure.Raise(text);
    else if (method == "didReceivePurchaseRevenueValidationInfo" || method == "didReceivePurchaseRevenueError")
        Log::InfoFormat("{0} :: {1} :: {2}", "AppsFlyerListener", method, text);
    else
        Log::WarningFormat("{0} :: {1} :: no callback of that name", "AppsFlyerListener", method);
}

// The service.

bool AppsFlyerService::SdkStarted() {
    return Process().sdkStarted;
}

// Destroying the listener also drops its subscriptions, so a service has to be initialised again
// before callbacks reach it.
void AppsFlyerService::ResetProcessState() {
    Process() = {};
    ListenerSlot().reset();
}

void AppsFlyerService::OnInitialize() {
    node = Velmoran::Core::Config
               ? Velmoran::Core::Config->GetConfigNode<AppsFlyerConfigNode>(AppsFlyerConfigNode::ConfigKey)
               : nullptr;
    if (!node)
        node = std::make_shared<AppsFlyerConfigNode>();
    if (auto* standIn = dynamic_cast<platform::StandIn*>(&Sdk())) {
        try {
            node->standIn.ApplyTo(*standIn, "appsFlyer.standIn");
        } catch (const std::exception& error) {
            Log::ErrorFormat("config.json: {}; the attribution stand-in keeps its defaults", error.what());
        }
    }

    // Subscribed before the SDK is initialised, so that a callback made during that call isn't
    // missed.
    auto& listener = AppsFlyerListener::Instance();
    listener.ConversionDataSuccess.Add(this, &AppsFlyerService::OnConversionDataSuccess);
    listener.ConversionDataFail.Add(this, &AppsFlyerService::OnConversionDataFail);

    // The store's identifier is preferred; without the metadata service or a value from it, the
    // general application identifier is used.
    const auto metadata = Velmoran::Core::GetService<Velmoran::ApplicationMetadata::IApplicationMetadataService>();
    const std::string appId = metadata && metadata->StoreApplicationIdentifier()
                                  ? *metadata->StoreApplicationIdentifier()
                                  : std::string(Velmoran::ApplicationMetadata::ApplicationIdentifier);
    // The callback captures nothing and looks the listener up on each call, so a callback that
    // arrives after ResetProcessState is dropped and doesn't bring a new listener into being.
    Sdk().Initialize(node->devKey, appId, [](const std::string& method, const std::string& text) {
        if (AppsFlyerListener::Exists())
            AppsFlyerListener::Instance().Receive(method, text);
    });
    Sdk().SetDebugLogging(node->debugMode);
    Sdk().EnableConsentFrameworkCollection();
    InitPurchaseConnector();
    // When a custom user id is required, SetCustomUserId makes this call instead.
    if (node->startAutomatically && !node->startRequiresCustomUserId)
        StartAttributionProvider();
}

void AppsFlyerService::OnDeinitialize() {
    if (AppsFlyerListener::Exists()) {
        auto& listener = AppsFlyerListener::Instance();
        listener.ConversionDataSuccess.Remove(this, &AppsFlyerService::OnConversionDataSuccess);
        listener.ConversionDataFail.Remove(this, &AppsFlyerService::OnConversionDataFail);
    }
    // A service that shuts down while still waiting for consent or for a push token must not be
    // called back afterwards.
    StopFollowingConsent(this);
    if (const auto push = Velmoran::Core::GetService<IFirebaseMessagingService>())
        push->TokenReceived.RemoveAll(this);
}

void AppsFlyerService::InitPurchaseConnector() {
    if (!node->usePurchaseConnector) {
        Log::WarningFormat("{0} :: {1} :: Purchase Connector will not be initialized, because Purchase Connector is "
                           "turned off in Config Node.",
                           ServiceName, "InitAppsFlyerPurchaseConnector");
        return;
    }
    if (!Sdk().HasBillingLibrary()) {
        Log::InfoFormat("{0} :: {1} :: BillingClientStateListener Not Exist, tracking In App Purchases will not be "
                        "possible.",
                        ServiceName, "InitAppsFlyerPurchaseConnector");
        return;
    }
    Sdk().StartPurchaseConnector(node->purchaseConnectorSandbox);
}

void AppsFlyerService::StartAttributionProvider() {
    if (Process().sdkStarted)
        return;
    // Missing consent isn't a failure: the service follows consent changes, and OnConsentChanged
    // calls this method again once the answers are in.
    if (!HasRequiredConsents()) {
        holdvane::OnConsentChanged(this, [this](bool) { OnConsentChanged(); });
        return;
    }
    Log::InfoFormat("{0} :: {1}", ServiceName, "StartAttributionProvider");
    // Marked before the SDK calls and the event, so a handler that calls this method again returns
    // at the top.
    Process().sdkStarted = true;
    // The analytics instance id serves as customer id only if no custom id was set and none is
    // required, so it can't replace the game's own id.
    if (!hasCustomUserId && !(node && node->startRequiresCustomUserId))
        if (const auto analytics = Velmoran::Core::GetService<IFirebaseService>()) {
            const std::string id = analytics->AppInstanceId();
            if (!id.empty())
                Sdk().SetCustomerUserId(id);
        }
    providerStarted = true;
    if (node && node->userInviteAttribution && !node->oneLinkId.empty()) {
        Log::InfoFormat("{0} :: {1} :: {2}", ServiceName, "SetUserInviteAttribution", node->oneLinkId);
        Sdk().SetInviteOneLinkId(node->oneLinkId);
    }
    Sdk().Start();
    SetupUninstall();
    AttributionProviderStarted.Raise();
}

void AppsFlyerService::SetupUninstall() {
    const auto push = Velmoran::Core::GetService<IFirebaseMessagingService>();
    if (!push)
        return;
    // A token that is already there is passed on at once; otherwise the subscription below
    // delivers it when it arrives.
    if (const auto token = push->PushToken(); token && !token->empty()) {
        Sdk().SetUninstallToken(*token);
        return;
    }
    push->TokenReceived.Add(this, [](const std::string& token) { Sdk().SetUninstallToken(token); });
}

// True once all consents have been asked for and the advertising question is settled. Denied
// counts as much as Granted, since the start waits for an answer and not for a yes; Unavailable
// also lets the start go ahead, with a warning.
bool AppsFlyerService::HasRequiredConsents() const {
    if (!AskedForAllConsents())
        return false;
    switch (AdvertisingIdConsent()) {
    case ConsentAnswer::Unknown: return false;
    case ConsentAnswer::Unavailable:
        Log::WarningFormat("{0} :: {1} :: Advertising ID Consent Status Unavailable. Check Consent Service "
                           "configuration AppsFlyer required Advertising Id consent for proper working.",
                           ServiceName, "HasRequiredConsents");
        return true;
    case ConsentAnswer::Granted:
    case ConsentAnswer::Denied: return true;
    }
    return false;
}

void AppsFlyerService::OnConsentChanged() {
    if (!HasRequiredConsents())
        return;
    // Unfollowing comes before the start, so later consent changes no longer lead here.
    StopFollowingConsent(this);
    StartAttributionProvider();
}

// The id reaches the SDK before the start that it may release. Without startAutomatically, the
// start still needs its own StartAttributionProvider call.
void AppsFlyerService::SetCustomUserId(const std::string& customUserId) {
    hasCustomUserId = true;
    Sdk().SetCustomerUserId(customUserId);
    if (node && node->startAutomatically && node->startRequiresCustomUserId)
        StartAttributionProvider();
}

std::string AppsFlyerService::UniqueDeviceId() const {
    return Sdk().DeviceId();
}

std::optional<AttributionMap> AppsFlyerService::ConversionData() const {
    return Process().conversionData;
}

void AppsFlyerService::SendEvent(const std::string& eventName, const AttributionMap& parameters) {
    Sdk().SendEvent(eventName, parameters);
}

void AppsFlyerService::TrackPurchase(double revenue, const std::string& currency, const std::string& contentId) {
    // The purchase connector reports the stores it watches itself; the others are reported by hand.
    if (node && node->usePurchaseConnector) {
        // With the connector on, google_play, app_store and invalid return without an event, while
        // amazon, samsung, huawei and xiaomi go on to af_purchase, where a revenue of 4.99 is sent
        // as "4.99".
        const Store store = node->storeVariant;
        if (store != Store::amazon && store != Store::samsung && store != Store::huawei && store != Store::xiaomi)
            return;
    }
    // fmt formats numbers the same on every device: '.' as the separator, no grouping.
    SendEvent("af_purchase", {{"af_currency", currency},
                              {"af_revenue", fmt::format("{}", revenue)},
                              {"af_quantity", "1"},
                              {"af_content_id", contentId}});
}

void AppsFlyerService::LogAdRevenue(const std::string& monetizationNetwork, AdRevenueMediation mediation,
                                    double revenue, const std::string& revenueCurrency,
                                    const AttributionMap& revenueParameters) {
    // The enum values aren't the codes the SDK receives: AppLovinMax is 1 in the enum but is sent
    // as 3. Other has no code and is dropped with a warning.
    int code = 0;
    switch (mediation) {
    case AdRevenueMediation::OmbrelLevelPlay: code = 2; break;
    case AdRevenueMediation::AppLovinMax: code = 3; break;
    case AdRevenueMediation::Custom: code = 13; break;
    case AdRevenueMediation::Direct: code = 14; break;
    default:
        Log::WarningFormat("{0} :: {1} :: AppsFlyer will not log ad revenue for mediation type other.", ServiceName,
                           "LogAdRevenue");
        return;
    }
    Sdk().LogAdRevenue({monetizationNetwork, code, revenueCurrency, revenue}, revenueParameters);
}

void AppsFlyerService::SetAdditionalData(const AttributionMap& additionalData) {
    if (additionalData.empty()) {
        Log::WarningFormat("{0} :: {1} :: Additional data is empty.", ServiceName, "SetAdditionalData");
        return;
    }
    Sdk().SetAdditionalData(additionalData);
}

void AppsFlyerService::OnConversionDataSuccess(const std::string& conversionData) {
    Log::InfoFormat("{0} :: {1} :: conversionData={2}", ServiceName, "OnConversionDataSuccess", conversionData);
    try {
        Process().conversionData = Sdk().ParseCallbackText(conversionData);
    } catch (const std::exception& error) {
        Log::WarningFormat("{0} :: {1} :: Exception while parsing conversion data={2}", ServiceName,
                           "OnConversionDataSuccess", error.what());
        // A text that can't be parsed counts as a failure only if this process has no earlier
        // data; otherwise the kept data is raised again as received.
        if (!Process().conversionData) {
            conversionStatus = ConversionStatus::Failed;
            ConversionDataFailed.Raise(error.what());
            return;
        }
    }
    conversionStatus = ConversionStatus::Received;
    ConversionDataReceived.Raise(*Process().conversionData);
}

// The status turns to Failed, but conversion data from an earlier success stays readable.
void AppsFlyerService::OnConversionDataFail(const std::string& error) {
    Log::InfoFormat("{0} :: {1} :: error={2}", ServiceName, "OnConversionDataFail", error);
    conversionStatus = ConversionStatus::Failed;
    ConversionDataFailed.Raise(error);
}

} // namespace holdvane
