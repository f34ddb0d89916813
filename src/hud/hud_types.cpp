/*
 * Gathers the HUD's types in one function that hands them to the engine's type registry. Each type
 * is passed as a template argument, so there are no objects to create and no state is kept here;
 * the work is done by the registry, with the static Describe functions supplying names, fields,
 * bases and commands. The long include list belongs to this, because a type has to be declared
 * before it can be named in a call.
 */
#include "hud/hud_types.h"

#include "engine/reflect/type_builder.h"
#include "hud/controls/camera_view_controls.h"
#include "hud/controls/gear_stick.h"
#include "hud/controls/state_controll.h"
#include "hud/frame/game_status_panel.h"
#include "hud/frame/hide_canvas_on_end_screen.h"
#include "hud/frame/hud_controller.h"
#include "hud/frame/player_status_panel.h"
#include "hud/hud_commands.h"
#include "hud/minimap/braking_meter.h"
#include "hud/minimap/gui_translate_object.h"
#include "hud/minimap/minimap.h"
#include "hud/minimap/minimap_side_texture.h"
#include "hud/minimap/translate_position.h"
#include "hud/objectives/objective_widgets.h"
#include "hud/objectives/objectives_panel.h"
#include "hud/objectives/objectives_ui.h"
#include "hud/panels/car_gui_panel.h"
#include "hud/panels/kill_multiplier.h"
#include "hud/panels/score_panels.h"
#include "hud/panels/target_pointer.h"
#include "hud/placement.h"
#include "hud/placement/lap_counter.h"
#include "hud/placement/lap_time.h"
#include "hud/powerups/button_broadcast.h"
#include "hud/powerups/power_up_button.h"
#include "hud/powerups/power_up_gui_panel.h"
#include "hud/powerups/power_up_icon.h"
#include "hud/powerups/start_power_ups_button.h"
#include "hud/rewind/rewind_controls.h"
#include "hud/rewind/rewind_panels.h"
#include "hud/stars_bar.h"
#include "hud/start_lights.h"
#include "hud/texts/floating_text.h"
#include "hud/texts/gameplay_text.h"
#include "hud/texts/screen_position.h"
#include "hud/touch/analog.h"
#include "hud/touch/button_steer.h"
#include "hud/touch/pedal.h"
#include "hud/touch/slider_steering.h"
#include "hud/touch/steering_wheel_gui.h"
#include "hud/widgets/hud_labels.h"
#include "hud/widgets/match_banners.h"
#include "hud/widgets/match_widgets.h"
#include "hud/windows/continue_windows.h"
#include "hud/windows/count_down_hud.h"
#include "hud/windows/pause_window.h"
#include "hud/windows/popup_hud.h"
#include "hud/windows/top_hud.h"

namespace holdvane {

// The calls run in a straight line with no conditions, so the same set is registered whatever the
// game mode or platform. A new HUD type needs both its header above and an entry in one of these
// lists. It should run before anything looks these types up by name.
void RegisterHudTypes() {
    engine::TypeRegistry::Add<StartLights, StarsBar, Pedal, StartPowerUpsButton>();
    // MoveRecording::Direction is a nested type and is listed by its qualified name next to its
    // owner; registering the owner is not relied on to bring it in.
    engine::TypeRegistry::Add<SwitchCameraButton, CameraView, ToggleView, TimeRewindHud, TimeRewindButton,
                              MoveRecording::Direction, MoveRecording, GameRewindSliderBinding,
                              MakeImagesTransparentWithGameRecorderState>();
    engine::TypeRegistry::Add<RewindMenuController, RewindOnDemandAnimationController,
                              RewindPanelAnimationController>();
    engine::TypeRegistry::Add<SimpleButton, ButtonSteer, Analog, SliderSteering, SteeringWheelGUI>();
    engine::TypeRegistry::Add<HUDElementColliderData, HUDElementLayoutData, HUDLayout, HUDConfigNode, HUDElement,
                              HUDAnchorTag, HUDController, HideHUD, HideGameplayUI, HideCanvasOnEndScreen>();
    // A player row keeps its car strip as a vector of SequenceRepresentation, which is a plain
    // struct and not a component, so the slot type is registered along with the row that holds it.
    // The placement that orders the rows is in the same call.
    engine::TypeRegistry::Add<Placement, SequenceRepresentation, GameplayPlayerPanelEntry, GameplayStatusPanel,
                              HUDModeManager, MultiplayerColor>();
    engine::TypeRegistry::Add<ResetCost, ResetButtonConfig, CollectionSprite, GameStatusPanel, ResetButton>();
    // HUDCommands has only static members and is never placed in a scene as a component; it is
    // registered so that its commands can be found by name. IntroModal names ModalWindow as its
    // base in its own description.
    engine::TypeRegistry::Add<HUDCommands, IntroModal>();
    engine::TypeRegistry::Add<CountDownHUD, PauseWindow, GameplayWindow, DisconnectedWindow, PopupHUD, CustomHUDMessage,
                              TopHUD, ComfortPointMessage, WhiteFlashHUD>();
    engine::TypeRegistry::Add<SetGameModeName, SetLevelName, SetScaleOnAspect>();
    engine::TypeRegistry::Add<ObjectiveUI, ObjectiveUIListener, ObjectivesUI, ObjectiveCurrentAndMaxRewardValue,
                              ObjectiveCurrentRewardValue, ObjectiveMaxRewardValue, ObjectiveProgressValue,
                              ObjectiveStatusText, ObjectiveTimerText, ObjectiveTimerValue, SetActiveOnEndlessObjective,
                              SetActiveOnSequencedObjective, SetActiveOnTimedObjective>();
    // Content is nested in ObjectivePanel and gets an entry of its own, as Direction does above.
    engine::TypeRegistry::Add<ObjectivePanel::Content, ObjectivePanel, ObjectivesPanel, ObjectivesPanelEntry,
                              CollectionObjectiveEntry, UniversalObjectivesPanelEntry>();
    engine::TypeRegistry::Add<CarGUIPanel, CarGUIPanelManager, TargetPointer, TargetPointerVisual>();
    engine::TypeRegistry::Add<KillMultiplierConfig, KillMultiplierUI, PlayerEntryKillMultiplier, MegaSlamInfo>();
    engine::TypeRegistry::Add<FloatingTextManager, FloatingText>();
    engine::TypeRegistry::Add<HUDDriftPanel, HUDStuntPanel, LapTime, LapCounter, PowerUpInfo, WreckedInfo,
                              Speedometer>();
    engine::TypeRegistry::Add<MinimapObjectType, Minimap, MinimapObject, MinimapMarker, GetMapTexture>();
    engine::TypeRegistry::Add<MinimapSideTexture, TranslatePosition, GuiTranslateObject, BrakingMeter>();
    engine::TypeRegistry::Add<EnableIfMasterClient, LeaveGameScene, ContinueModalWindow, OutOfLivesModalWindow,
                              OutOfTimeModalWindow>();
    // Two nested types from different owners, GameplayTextManager and GameplayText, are listed
    // ahead of the classes they belong to.
    engine::TypeRegistry::Add<GameplayTextManager::Type, GameplayText::AnimationStage, GameplayText,
                              GameplayTextManager, ScreenPosition>();
    engine::TypeRegistry::Add<
        ObjectiveUI, ObjectiveUIListener, ObjectivesUI, ObjectiveCurrentAndMaxRewardValue, ObjectiveCurrentRewardValue,
        ObjectiveMaxRewardValue, ObjectiveProgressValue, ObjectiveStatusText, ObjectiveTimerText, ObjectiveTimerValue,
        SetActiveOnEndlessObjective, SetActiveOnSequencedObjective, SetActiveOnTimedObjective, ObjectiveCompletionState,
        ObjectiveProgressEffect, ObjectiveStageEffect, ObjectiveStateEffect, ObjectiveRewardIcon,
        ObjectiveTimeRewardScalingMarkers, SequenceStageBars, SetColorBasedOnSequencedIndex, ScaledRewardModule>();
    engine::TypeRegistry::Add<CountDownHUD, PauseWindow, GameplayWindow, DisconnectedWindow>();
    // Axis belongs to StateControll; the unusual spelling is the class's real name and has to be
    // used as it stands.
    engine::TypeRegistry::Add<StateControll::Axis, StateControll, EnablingStateControll, GearStick, GearIndicator,
                              FlipOnInverseSteering, OffsetOnBoolProperty>();
    // IconObject is registered separately from GlobalPowerUpsPanel, following the same pattern for
    // nested types.
    engine::TypeRegistry::Add<ButtonBroadcast, PowerUpButton, PowerUpGUIPanel, UseAIButton, PowerUpIcon,
                              GlobalPowerUpsPanel::IconObject, GlobalPowerUpsPanel>();
}

} // namespace holdvane
