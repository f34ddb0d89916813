#pragma once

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

// TODO(ui): WaitForWindowShow and WaitForWindowHide, the routine waits on a window's show and hide, once the UI
// service's windows and their queues exist.

} // namespace Velmoran::Input
