#include "platform/stand_in_settings.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "platform/analytics_platform.h"
#include "platform/consent_platform.h"
#include "platform/stand_in.h"

namespace holdvane::platform {

void StandInSettings::ApplyTo(StandIn& standIn, std::string_view where) const {
    engine::JsonValue::Members callMembers;
    for (const auto& [call, text] : calls)
        callMembers.emplace_back(call, engine::JsonValue(text));
    engine::JsonValue::Members members;
    members.emplace_back("outcome", engine::JsonValue(outcome));
    members.emplace_back("calls", engine::JsonValue(std::move(callMembers)));
    members.emplace_back("delay", engine::JsonValue(delay));
    members.emplace_back("lateDelay", engine::JsonValue(lateDelay));
    try {
        standIn.Configure(engine::JsonValue(std::move(members)));
    } catch (const engine::ContentError& error) {
        throw engine::ContentError(fmt::format("{}.{}", where, error.what()));
    }
}

std::shared_ptr<DesktopStandInsConfigNode> DesktopStandInsConfigNode::Current() {
    std::shared_ptr<DesktopStandInsConfigNode> node;
    if (Velmoran::Core::Config)
        node = Velmoran::Core::Config->GetConfigNode<DesktopStandInsConfigNode>(ConfigKey);
    return node ? node : std::make_shared<DesktopStandInsConfigNode>();
}

void StandInSettings::Describe(engine::TypeBuilder<StandInSettings>& type) {
    type.Field("outcome", &StandInSettings::outcome);
    type.Field("calls", &StandInSettings::calls);
    type.Field("delay", &StandInSettings::delay);
    type.Field("lateDelay", &StandInSettings::lateDelay);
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
    type.Name("Holdvane.Platform.StandIns");
    type.Command("ConsentLayer", &StandInCommands::ConsentLayer);
    type.Command("ConsentDecided", &StandInCommands::ConsentDecided);
    type.Command("ConsentWindowShown", &StandInCommands::ConsentWindowShown);
    type.Command("AnalyticsCollect", &StandInCommands::AnalyticsCollect);
    type.Command("AnalyticsDelivered", &StandInCommands::AnalyticsDelivered);
}

void RegisterDesktopStandInTypes() {
    engine::TypeRegistry::Add<StandInSettings, DesktopStandInsConfigNode, StandInCommands>();
}

} // namespace holdvane::platform
