/*
 * Creates the event system object when the service starts and destroys it when it stops, as the
 * configuration node "inputConfig" asks. Where creation is switched off, the reference stays null
 * through the service's whole run.
 */
#include "framework/core/input_service.h"

#include "engine/canvas/event_system.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace Velmoran::Input {

void InputConfig::Describe(engine::TypeBuilder<InputConfig>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("createEventSystem", &InputConfig::createEventSystem);
    type.Field("showFocusFrame", &InputConfig::showFocusFrame);
    type.Field("focusFrameColor", &InputConfig::focusFrameColor);
}

void InputService::Describe(engine::TypeBuilder<InputService>& type) {
    type.Base<IInputService, CoreService>();
    // The empty list says that nothing is required; being present, it also keeps the older
    // RequiredModules from being read.
    type.Attribute(RequiredServices{});
    // Only an order: the logger's configurator starts first when it exists, and its absence does
    // not hold this service back.
    type.Attribute(InitializeAfterServices{{"Velmoran.ILoggerConfiguratorService"}});
}

engine::Ref<engine::EventSystem> InputService::EventSystem() const {
    return eventSystem;
}

void InputService::OnInitialize() {
    // Without a loaded configuration the defaults apply, so an event system with a white focus
    // frame is made.
    const auto config = Core::Config ? Core::Config->GetConfigNode<InputConfig>(std::string(InputConfig::ConfigKey))
                                     : std::make_shared<InputConfig>();
    if (!config->createEventSystem)
        return;
    engine::SceneObject& object = engine::SceneObject::Create("Event System");
    engine::Scenes::KeepAcrossLoads(object);
    eventSystem = object.AddComponent<engine::EventSystem>([&](engine::EventSystem& made) {
        made.showFocusFrame = config->showFocusFrame;
        made.focusFrameColor = config->focusFrameColor;
    });
}

void InputService::OnDeinitialize() {
    // The reference is null when none was made. The whole object goes, not just the component,
    // because this service created both.
    if (eventSystem)
        engine::Destroy(engine::Ref<engine::SceneObject>(&eventSystem->Object()));
    eventSystem = {};
}

} // namespace Velmoran::Input
