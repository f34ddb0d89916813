/*
 * Fills two tester panels: one with the mediation keys, SDK checks and adapter versions, the other
 * with a user id. Values are read while a panel is filled, whereas the SDK calls run only when
 * their button is pressed.
 */
#include "devtools/testergui/level_play_foldouts.h"

#include "ads/mediation/level_play_adapter_version_info.h"
#include "ads/mediation/level_play_config_node.h"
#include "ads/mediation/level_play_utils.h"
#include "ads/service/user_journey_service.h"
#include "devtools/testergui/element_factory.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "platform/ad_mediation.h"
#include "services/attribution/attribution_service.h"

namespace Velmoran::Advertisements {

void LevelPlayFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // Without a loaded configuration a default node stands in, so the three rows still appear,
    // with default values.
    const auto node = Core::Config ? Core::Config->GetConfigNode<LevelPlayConfigNode>(LevelPlayConfigNode::ConfigKey)
                                   : std::make_shared<LevelPlayConfigNode>();
    factory.AddCopiableValue("App Key", node->appKey);
    factory.AddCopiableValue("AdMob ID", node->adMobAppId);
    factory.AddCopiableValue("Service ID", node->serviceId);
    factory.AddButton("Test Suite", [] {
        // The suite is launched from the callback, so it waits until the helper reports the SDK as
        // initialized. The integration check below is called directly, without that step.
        LevelPlayUtils::EnsureIronSourceIsInitialized([] {
            engine::LogInfo("[IronSource] Launching test suite.");
            holdvane::platform::IAdMediation::Shared().LaunchTestSuite();
        });
    });
    factory.AddButton("Validate Integration", [] {
        engine::LogInfo("[IronSource] Validating integration. (check native logs)");
        holdvane::platform::IAdMediation::Shared().ValidateIntegration();
    });
    const std::vector<LevelPlayAdapterVersionInfo> adapters = LevelPlayAdapterVersionInfo::AdapterList();
    // This return skips the copy button and the rows, so content that must appear without adapters
    // has to be added above it.
    if (adapters.empty()) {
        factory.AddLabel("Adapter info not available.\nThis is normal when running in editor.");
        return;
    }
    // The callback keeps its own copy of the list, because the local one ends with this call. An
    // adapter named A with version 1.0 becomes the line "A: 1.0" under the heading.
    factory.AddButton("Copy adapter versions:", [adapters] {
        std::string text = "Android adapters:\n";
        for (const LevelPlayAdapterVersionInfo& adapter : adapters)
            text += adapter.name + ": " + adapter.version + "\n";
        engine::Input::SetClipboardText(text);
        engine::LogInfo("Copied adapter info");
    });
    for (const LevelPlayAdapterVersionInfo& adapter : adapters)
        factory.AddCopiableValue("", adapter.name + " " + adapter.version);
}

void UserJourneyFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // The attribution service is asked only when there is no user journey service, and the label
    // tells which one supplied the id. With neither, the panel stays empty.
    if (const auto journey = Core::GetService<IUserJourneyService>())
        factory.AddCopiableValue("User Id (User Journey)", journey->UserId());
    else if (const auto attribution = Core::GetService<holdvane::IAttributionService>())
        factory.AddCopiableValue("User Id (Attribution Service)", attribution->UniqueDeviceId());
}

void LevelPlayFoldout::Describe(engine::TypeBuilder<LevelPlayFoldout>& type) {
    type.Base<TesterGUI::ITesterGUIFoldout>();
}

void UserJourneyFoldout::Describe(engine::TypeBuilder<UserJourneyFoldout>& type) {
    type.Base<TesterGUI::ITesterGUIFoldout>();
}

} // namespace Velmoran::Advertisements
