#include "ui/input/ui_input_types.h"

#include "engine/reflect/type_builder.h"
#include "ui/input/controller_controls.h"
#include "ui/input/input_controll.h"
#include "ui/input/input_manager.h"

namespace Velmoran {

void RegisterUiInputTypes() {
    engine::TypeRegistry::Add<CustomDeviceProfile, AlternativeProfileConfiguration, AlternativeDeviceProfiles,
                              DeviceProfileSettings, LanControllerServerSettings, LanControllerClientSettings,
                              LanControllerSettings, InputManagerSettings>();
    engine::TypeRegistry::Add<InputControll, ControllerSteer, ControllerThrottle, ControllerBrake,
                              SteeringAccelerometer, ControllerButtonWrapper, ControllerMenuButtonWrapper,
                              SteeringIndicator, DeviceLayerDebug, DeviceLayerInitializer>();
}

} // namespace Velmoran
