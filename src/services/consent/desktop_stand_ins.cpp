#include "services/consent/desktop_stand_ins.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "platform/advertising_id.h"
#include "platform/analytics_platform.h"
#include "platform/consent_platform.h"
#include "platform/remote_config_platform.h"
#include "platform/stand_in.h"
#include "services/consent/consent_windows.h"

namespace holdvane {

using namespace platform;

// Gives a usable node in every case: without a loaded config, or when the config has no such node,
// the caller gets a fresh one with the member defaults. That is why the Configure functions use it
// without a null check. The fallback is not stored, so the next call makes another.
std::shared_ptr<DesktopStandInsConfigNode> DesktopStandInsConfigNode::Current() {
    std::shared_ptr<DesktopStandInsConfigNode> node;
    if (Velmoran::Core::Config)
        node = Velmoran::Core::Config->GetConfigNode<DesktopStandInsConfigNode>(ConfigKey);
    return node ? node : std::make_shared<DesktopStandInsConfigNode>();
}

void DesktopStandInsConfigNode::Describe(engine::TypeBuilder<DesktopStandInsConfigNode>& type) {
    using Node = DesktopStandInsConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("consent", &Node::consent);
    type.Field("consentTemplateIds", &Node::consentTemplateIds);
    type.Field("consentChoice", &Node::consentChoice);
    type.Field("advertisingId", &Node::advertisingId);
    type.Field("limitAdTracking", &Node::limitAdTracking);
    type.Field("analytics", &Node::analytics);
    type.Field("remoteConfig", &Node::remoteConfig);
    type.Field("remoteValues", &Node::remoteValues);
}

int StandInCommands::ConsentLayer() {
    return engine::Engine::System<DesktopConsentPlatform>().OpenLayer();
}

bool StandInCommands::ConsentDecided() {
    return engine::Engine::System<DesktopConsentPlatform>().HasDecided();
}

bool StandInCommands::ConsentWindowShown() {
    return engine::Engine::System<DesktopConsentPlatform>().WindowShown();
}

bool StandInCommands::AnalyticsCollect() {
    return engine::Engine::System<DesktopAnalytics>().CollectionAllowed();
}

int StandInCommands::AnalyticsDelivered(std::string eventName) {
    return engine::Engine::System<DesktopAnalytics>().DeliveredCount(eventName);
}

void StandInCommands::Describe(engine::TypeBuilder<StandInCommands>& type) {
    // The commands are grouped under this name, which differs from the C++ class name.
    type.Name("Holdvane.Platform.StandIns");
    type.Command("ConsentLayer", &StandInCommands::ConsentLayer);
    type.Command("ConsentDecided", &StandInCommands::ConsentDecided);
    type.Command("ConsentWindowShown", &StandInCommands::ConsentWindowShown);
    type.Command("AnalyticsCollect", &StandInCommands::AnalyticsCollect);
    type.Command("AnalyticsDelivered", &StandInCommands::AnalyticsDelivered);
}

void ConfigureConsentStandIns() {
    const auto node = DesktopStandInsConfigNode::Current();
    auto& consent = engine::Engine::System<DesktopConsentPlatform>();
    node->consent.ApplyTo(consent, "desktopStandIns.consent");
    consent.SetTemplateIds(node->consentTemplateIds);
    consent.SetUnseenChoice(node->consentChoice);
    // Set on the class, not on the system instance above. Each call hands over a new dialog
    // object, which loses nothing because ConsentDialogWindows has no fields.
    DesktopConsentPlatform::SetWindows(std::make_shared<ConsentDialogWindows>());
    auto& advertising = engine::Engine::System<DesktopAdvertisingId>();
    node->advertisingId.ApplyTo(advertising, "desktopStandIns.advertisingId");
    advertising.SetLimitAdTracking(node->limitAdTracking);
}

void ConfigureAnalyticsStandIn() {
    // The node returned by Current() is a temporary that lives until the end of this statement, so
    // its analytics settings stay valid during ApplyTo.
    DesktopStandInsConfigNode::Current()->analytics.ApplyTo(engine::Engine::System<DesktopAnalytics>(),
                                                            "desktopStandIns.analytics");
}

void ConfigureRemoteConfigStandIn() {
    const auto node = DesktopStandInsConfigNode::Current();
    node->remoteConfig.ApplyTo(engine::Engine::System<DesktopRemoteConfig>(), "desktopStandIns.remoteConfig");
    // The values go in through a static setter, apart from the settings that ApplyTo puts on the
    // system instance.
    DesktopRemoteConfig::SetShippedValues(node->remoteValues);
}

void RegisterDesktopStandInTypes() {
    engine::TypeRegistry::Add<StandInSettings, DesktopStandInsConfigNode, StandInCommands>();
}

} // namespace holdvane
