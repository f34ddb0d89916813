/*
 * Puts the types of the UI input code into the engine's type registry through a single function,
 * in groups of related types.
 */
#include "engine/reflect/type_builder.h"
#include "ui/input/controller_controls.h"
#include "ui/input/controller_objects.h"
#include "ui/input/entity_window.h"
#include "ui/input/gamepad_icon_config.h"
#include "ui/input/input_controll.h"
#include "ui/input/input_manager.h"
#include "ui/input/pad_bindings.h"
#include "ui/input/player_controller.h"
#include "ui/input/player_controller_utility.h"
#include "ui/input/player_entities.h"
#include "ui/input/selection_feedback.h"
#include "ui/input/transition.h"
#include "ui/input/ui_scaling.h"
#include "ui/ui_types.h"

namespace Velmoran {

// A new reflected type of this folder is added to the group it belongs with. The groups are
// separate calls only by theme, and a type needs to stand in just one of them.
void RegisterUiInputTypes() {
    engine::TypeRegistry::Add<CustomDeviceProfile, AlternativeProfileConfiguration, AlternativeDeviceProfiles,
                              DeviceProfileSettings, LanControllerServerSettings, LanControllerClientSettings,
                              LanControllerSettings, InputManagerSettings>();
    engine::TypeRegistry::Add<InputControll, ControllerSteer, ControllerThrottle, ControllerBrake,
                              SteeringAccelerometer, ControllerButtonWrapper, ControllerMenuButtonWrapper,
                              ControllerGearShiftWrapper, ControllerFreeMoveCamWrapper, SteeringIndicator,
                              DeviceLayerDebug, DeviceLayerInitializer>();
    engine::TypeRegistry::Add<InputReference, PlayerController, PlayerEntities, FocusSoundController, GamepadIcons,
                              GamepadIconsBinding, GamepadIconConfig>();
    // The play settings go in together with the component that holds them in its Data field.
    engine::TypeRegistry::Add<TransitionData, Transition, EntityWindow, PadButtonBinding, PadInputs, PadMoveInputs>();
    // UIScaleConfig nests these types: its sets are Sets, which hold ScalableSet, which hold
    // ScalableElement. The whole chain is listed, along with the components that use the scales.
    // The selectors attached to the fields are not in the list.
    engine::TypeRegistry::Add<ScalableElement, ScalableSet, Sets, Aspect, UIScaleConfig, UIScaleHandler, SliderScalar,
                              UIScalableObject, UIScalablePowerUpPanel, UIPredefinedSize>();
    engine::TypeRegistry::Add<SelectEffect, HoveredTrackingButton, ScrollRectSelectable, ScrollRectSelectableGroup,
                              ButtonHighlightController, MenuConfiguration, ControllerMenuSupportSettings>();
    // WindowShownHiddenEvents and the scroll helpers share this last group with the controller
    // settings.
    engine::TypeRegistry::Add<ControllerSettings, ControllerObjects, WindowShownHiddenEvents, AdjustScrollOnSelect,
                              CustomScrollRect, PlayerControllerUtility>();
}

} // namespace Velmoran
