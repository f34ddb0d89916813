/*
 * Adds the garage's types to the engine's type registry and gives shared pointers to car sequences
 * a value codec. All of it happens in one function without branches, as a row of template calls
 * whose arguments are the lists of types. The headers above supply the definitions of those types,
 * while the function's own header declares nothing but the function, so a caller does not depend
 * on the garage's classes. A type left out of the lists raises no compile error here, so a new
 * described type has to be added by hand.
 */
#include "garage/garage_types.h"

#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_commands.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/game_mode_progression.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/rent_car.h"
#include "garage/cars/track_last_unlocked_car_and_scenery.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicle_param.h"
#include "garage/cars/vehicles_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/cars/wheel_data_config_node.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_rotation.h"
#include "garage/scene/garage_scroll_rect_wheels_config.h"
#include "garage/scene/garage_set_dressing.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicle_selection_button.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_sequence_game_panel.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_stat_upgrade_panel.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/screens/garage_vehicle_swipe_rotation.h"
#include "garage/screens/garage_window.h"
#include "garage/screens/new_item_manager.h"
#include "garage/screens/popup_loot_car_unlocked.h"
#include "garage/screens/reward_popup.h"
#include "garage/screens/select_button.h"
#include "garage/screens/set_vehicle_info.h"
#include "garage/screens/unlock_car_popup.h"
#include "garage/widgets/garage_back_button.h"
#include "garage/widgets/garage_carousel_commands.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "garage/widgets/garage_model_position.h"
#include "garage/widgets/garage_upgrades_test.h"
#include "garage/widgets/store_item_displays.h"
#include "garage/widgets/tire_stat_upgrade_panel.h"
#include "garage/widgets/upgrade_panel.h"
#include "garage/widgets/variants.h"
#include "garage/widgets/video_unavailable_popup.h"
#include "garage/widgets/visual_option_buttons.h"
#include "garage/widgets/voxel_model_divider_controller.h"
#include "garage/widgets/wheel_data.h"
#include "garage/widgets/wheel_upgrades_handler.h"

namespace holdvane {

void RegisterGarageTypes() {
    // Data comes first: records, assets and configuration nodes. Where the link between two
    // entries can be seen, the element stands before its holder: VoxelModelDividerDataEntry before
    // VoxelModelDividerData, whose carsData holds such entries, and WheelData before
    // WheelDataConfigNode, whose wheelData holds those.
    engine::TypeRegistry::Add<CarUpgradeValues, VehicleInfo, VehiclesInfoConfigNode, VehiclesInfo, CarSequenceData,
                              CarSequenceConfig, CarSequence, CarSettingsHandler, GameModeProgression,
                              TrackLastUnlockedCarAndScenery, VoxelModelDividerDataEntry, VoxelModelDividerData,
                              WheelResourceData, WheelHubResourceData, WheelDataConfig, WheelHubDataConfig, WheelData,
                              WheelHubData, WheelTypesData, WheelHubsData, WheelDataConfigNode, WheelUpgradesHandler,
                              VehicleParam, GarageVehicleSerializableParameters, GarageConfig, RentCarConfigNode,
                              RentCar>();
    // The codec is added for the shared pointer, not for CarSequence itself, so this line does not
    // cover a value that holds a sequence directly. CarSequence is already in the registry by now,
    // from the call above.
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<CarSequence>>();
    // GarageConfigNode in this list and GarageConfig in the first one are different classes, and
    // neither entry replaces the other. The node derives from the configuration node base and
    // describes no fields, whereas GarageManager, GarageRotation and GarageAccelerometerCamera
    // describe themselves as engine components.
    engine::TypeRegistry::Add<GarageManager, GarageConfigNode, GarageVehicle, GarageVehiclesList, GarageRotation,
                              GarageAccelerometerCamera, CarUpgradeUI, NewItemManager, GarageModelPosition,
                              GarageCarObject, GarageCarBehaviour, GaragePedestrianBehaviour, GarageColor,
                              GarageColorsList, GarageMenuButton, GarageMenuPlayButton, GarageMenuEasyButton,
                              GarageMenuMultiplayerButton, GarageRectWheels, GarageScrollRectWheelsConfig,
                              GarageVehicleSelectionButton>();
    // The split into several calls follows subject, not need: each call takes a list of any
    // length, so a type may join whichever list suits it, as long as it appears in one.
    engine::TypeRegistry::Add<GarageItemSlot, GarageItem, GarageItemTypeID, GarageWornItemTypeID, GarageWheelTypeID,
                              GarageHubTypeID, GarageVehicleTypeID, AssignWheelsToGarageVehicles,
                              ScrollRectInstantiator, SetWheelsLockedContent, SetWheelHubsLockedContent>();

    // The garage car's swipe, the popups that announce what was won or offer to complete a car, and the cars shown
    // in chunks.
    engine::TypeRegistry::Add<GarageVehicleSwipeRotation, PopupLootCarUnlocked, RewardPopup, UnlockCarPopup,
                              VideoUnavailablePopup, VoxelModelChunk, VoxelModelDividerController, GarageChunkDisabler,
                              GarageRealignHelper>();
    // Three kinds times two roles give six entries: vehicle, wheel and hub each have one type for
    // a change of the slide list's element and one that refreshes the list after a change from
    // outside. Check both halves when a kind is added or renamed.
    engine::TypeRegistry::Add<CurrentGarageVehicleTypeOnSlideListElementChangeCommand,
                              CurrentGarageWheelTypeOnSlideListElementChangeCommand,
                              CurrentGarageHubTypeOnSlideListElementChangeCommand,
                              RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside,
                              RefreshCurrentGarageHubOnSlideListWhenItWasChangedOutside,
                              RefreshCurrentGarageVehicleOnSlideListWhenItWasChangedOutside>();
    engine::TypeRegistry::Add<DisplayItemParameter, DisplayItemPrice, DisplayItemCurrencyRewardCount,
                              DisplayStoreItemCurrencyCost, DisplayVoxelCarCurrencyCost, ShopButtonStateChangeWithIAP,
                              DailyAdRewardsPanel, MeshTypeButton, ColorTypeButton, EnvironmentTypeButton,
                              EnvironmentMaterialTypeButton, SceneType, Variants, VariantsManager,
                              VariantsVideoForCoins>();
    // CarUpgradeUI::View and CarSequenceGamePanel::CarSequenceGameSlot are nested types. Naming
    // them needs the full definition of the class around them, so a forward declaration could not
    // replace the headers of those two screens.
    engine::TypeRegistry::Add<CarSettingsCommands, CarUpgradeType, WheelUpgradeType, CarUpgradeUI::View, TireUpgradeUI,
                              HubsUpgradeUI, CarStatUpgradePanel, TireStatUpgradePanel, CurrencyVisuals, UpgradePanel,
                              CarSequenceUI, CarSequenceSlot, CarSequenceGamePanel::CarSequenceGameSlot,
                              CarSequenceGamePanel, SelectButton, CurrentButton, GarageWindow, AspectFitter,
                              GarageBackButton, GarageUpgradesTest, CarSequenceDisplay, CarSequencesButton,
                              SetVehicleInfo, SetVehicleName>();
}

} // namespace holdvane
