/*
 * Describes the attribution enums, settings and service types to the engine's reflection under
 * fixed names, and adds them to the type registry through RegisterAttributionTypes. The
 * descriptions also carry the base types and the order in which the service is initialised.
 */
#include "engine/reflect/type_builder.h"
#include "services/attribution/attribution_service.h"
#include "services/services_types.h"

namespace holdvane {

// The names are written out by hand, so a new store needs a line here as well as in the enum, and
// a place in the TrackPurchase test if its purchases are reported by hand.
void Describe(engine::TypeBuilder<Store>& type) {
    type.Value("invalid", Store::invalid)
        .Value("google_play", Store::google_play)
        .Value("app_store", Store::app_store)
        .Value("amazon", Store::amazon)
        .Value("samsung", Store::samsung)
        .Value("huawei", Store::huawei)
        .Value("xiaomi", Store::xiaomi);
}

void Describe(engine::TypeBuilder<ConversionStatus>& type) {
    type.Value("Unspecified", ConversionStatus::Unspecified)
        .Value("Received", ConversionStatus::Received)
        .Value("Failed", ConversionStatus::Failed);
}

void Describe(engine::TypeBuilder<AdRevenueMediation>& type) {
    type.Value("OmbrelLevelPlay", AdRevenueMediation::OmbrelLevelPlay)
        .Value("AppLovinMax", AdRevenueMediation::AppLovinMax)
        .Value("Custom", AdRevenueMediation::Custom)
        .Value("Direct", AdRevenueMediation::Direct)
        .Value("Other", AdRevenueMediation::Other);
}

void AppsFlyerConfigNode::Describe(engine::TypeBuilder<AppsFlyerConfigNode>& type) {
    using Node = AppsFlyerConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    // The field names are literals: renaming a member leaves its name here unchanged, and a new
    // setting needs its own line.
    type.Field("devKey", &Node::devKey);
    type.Field("startAutomatically", &Node::startAutomatically);
    type.Field("startRequiresCustomUserId", &Node::startRequiresCustomUserId);
    type.Field("usePurchaseConnector", &Node::usePurchaseConnector);
    type.Field("userInviteAttribution", &Node::userInviteAttribution);
    type.Field("oneLinkId", &Node::oneLinkId);
    type.Field("debugMode", &Node::debugMode);
    type.Field("purchaseConnectorSandbox", &Node::purchaseConnectorSandbox);
    type.Field("storeVariant", &Node::storeVariant);
    type.Field("standIn", &Node::standIn);
}

void Describe(engine::TypeBuilder<IAttributionService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}

void AppsFlyerService::Describe(engine::TypeBuilder<AppsFlyerService>& type) {
    type.Base<Velmoran::CoreService, IAttributionService>();
    // These services come first because OnInitialize can start the SDK at once, and that start
    // reads the consent answers, the analytics instance id and the push token.
    type.Attribute(Velmoran::InitializeAfterServices{
        {"Velmoran.Privacy.IConsentService", "IFirebaseService", "IFirebaseMessagingService"}});
}

void RegisterAttributionTypes() {
    engine::TypeRegistry::Add<Store, ConversionStatus, AdRevenueMediation, AppsFlyerConfigNode, IAttributionService,
                              AppsFlyerService>();
}

} // namespace holdvane
