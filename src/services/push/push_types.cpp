/*
 * Describes the push, crash report and in-app messaging types to the reflection system. Each
 * Describe gives the type's bases, fields or service attributes, and RegisterPushTypes hands all
 * nine types to the registry, whose Add works from these descriptions.
 */
#include "engine/reflect/type_builder.h"
#include "services/push/push_services.h"
#include "services/services_types.h"

namespace holdvane {

// Field names are given as text, so renaming a member does not rename the described field.
void FirebaseCloudMessagingConfigNode::Describe(engine::TypeBuilder<FirebaseCloudMessagingConfigNode>& type) {
    using Node = FirebaseCloudMessagingConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("pushManual", &Node::pushManual);
    type.Field("developmentForApsEnvironment", &Node::developmentForApsEnvironment);
    type.Field("requestPermissionOnStart", &Node::requestPermissionOnStart);
}

void StandInInAppMessage::Describe(engine::TypeBuilder<StandInInAppMessage>& type) {
    type.Field("triggerEvent", &StandInInAppMessage::triggerEvent);
    type.Field("customData", &StandInInAppMessage::customData);
}

void PlatformServicesStandInsConfigNode::Describe(engine::TypeBuilder<PlatformServicesStandInsConfigNode>& type) {
    using Node = PlatformServicesStandInsConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("permissions", &Node::permissions);
    type.Field("review", &Node::review);
    // These names match the member names the services pass to Apply, so a logged path points at
    // the described field.
    type.Field("push", &Node::push);
    type.Field("crashReports", &Node::crashReports);
    type.Field("inAppMessaging", &Node::inAppMessaging);
    type.Field("inAppMessages", &Node::inAppMessages);
}

void Describe(engine::TypeBuilder<IFirebaseMessagingService>& type) {
    type.Base<Velmoran::ICoreService>();
    // Marks the interface as the type a service is identified by, apart from the class that
    // implements it.
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}
void Describe(engine::TypeBuilder<IFirebaseCrashlyticsService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}
void Describe(engine::TypeBuilder<IFirebaseInAppMessagingService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}
void AndroidFirebaseMessagingService::Describe(engine::TypeBuilder<AndroidFirebaseMessagingService>& type) {
    // No start order is given here: this service's OnInitialize does not ask for consent.
    type.Base<Velmoran::CoreService, IFirebaseMessagingService>();
}
void AndroidFirebaseCrashlyticsService::Describe(engine::TypeBuilder<AndroidFirebaseCrashlyticsService>& type) {
    type.Base<Velmoran::CoreService, IFirebaseCrashlyticsService>();
    // FollowAnalyticsConsent looks for the consent service once and gives up when there is none,
    // so that service has to start first.
    type.Attribute(Velmoran::InitializeAfterServices{{"Velmoran.Privacy.IConsentService"}});
}
void AndroidFirebaseInAppMessagingService::Describe(engine::TypeBuilder<AndroidFirebaseInAppMessagingService>& type) {
    type.Base<Velmoran::CoreService, IFirebaseInAppMessagingService>();
    // The same order as for crash reports, because OnInitialize follows consent here too.
    type.Attribute(Velmoran::InitializeAfterServices{{"Velmoran.Privacy.IConsentService"}});
}

// A type described above takes effect through its entry in this list; add both together.
void RegisterPushTypes() {
    engine::TypeRegistry::Add<StandInInAppMessage, PlatformServicesStandInsConfigNode, FirebaseCloudMessagingConfigNode,
                              IFirebaseMessagingService, IFirebaseCrashlyticsService, IFirebaseInAppMessagingService,
                              AndroidFirebaseMessagingService, AndroidFirebaseCrashlyticsService,
                              AndroidFirebaseInAppMessagingService>();
}

} // namespace holdvane
