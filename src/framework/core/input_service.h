#pragma once

#include "engine/math/color.h"
#include "framework/config/config_node.h"
#include "framework/core/service_interfaces.h"

namespace Velmoran::Input {

/// The settings under "inputConfig".
class InputConfig : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "inputConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Without it the game makes its own, or none.
    bool createEventSystem = true;
    /// The ring round the control with the keys' focus, on every screen alike.
    bool showFocusFrame = true;
    engine::Color focusFrameColor = engine::Color::white;

    static void Describe(engine::TypeBuilder<InputConfig>& type);
};

/// Makes the object "Event System", which lasts across scene loads, and destroys it when the service stops.
class InputService : public IInputService, public CoreService {
public:
    engine::Ref<engine::EventSystem> EventSystem() const override;

    static void Describe(engine::TypeBuilder<InputService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    engine::Ref<engine::EventSystem> eventSystem;
};

} // namespace Velmoran::Input
