/*
 * Registers the menus' types with the engine's type registry, all through RegisterMenusTypes. The
 * widget types are added first by a function of their own, then the lists below add the types from
 * the headers included here. A class brings a static Describe with its name, base, fields and
 * commands; the enum DisplayPropertyTypes is described by a free function instead.
 */
#include "menus/menus_types.h"

#include "engine/reflect/type_builder.h"
#include "menus/achievements/achievements_window.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/carousel/menu_page_tab.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "menus/carousel/scroll_rect_window.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "menus/commands/common_commands.h"
#include "menus/conditions/show_element_with_condition.h"
#include "menus/labels/display_item_count.h"
#include "menus/main/menu_window.h"
#include "menus/modals/downloading_modal.h"
#include "menus/properties/property_events.h"
#include "menus/settings/setting_controls.h"
#include "menus/settings/settings_window.h"

namespace holdvane {

namespace {

// Adding a type to one of these headers is not enough to register it: it also needs a Describe and
// an entry in one of these lists.
void RegisterScreensTypes() {
    engine::TypeRegistry::Add<ScrollRectSnap, ScrollRectWindow, MenuPageTab, ItemScrollRectSnap, WheelsScrollRectSnap,
                              HubsRectSnap, VehicleScrollRectSnap, ChallengesRectSnap, ScaleCenterEffect,
                              ScrollRectSnapSetCurrent, TransitionColorLerp, TransitionVector3Lerp>();
    // ShowElementWithConditionFullfiled leads the list. GarageEasyMode and GarageMultiplayer,
    // added further down, name it as their base, so it is registered ahead of them.
    engine::TypeRegistry::Add<
        ShowElementWithConditionFullfiled, ShowElementWithBoolProperty, ShowElementWithStringProperty,
        ShowElementWithStoreItemPurchased, InteractableWithStoreItemPurchased, ShowElementWithAds,
        ShowElementWithMoreGamesAvailable, ShowElementWithLevelGroup, ShowElementWithDifficulty, ShowElementWithVehicle,
        ShowElementWithGameplayType, ShowElementOnState, ShowElementWithPadConnected, ShowElementWithCloudAvailable,
        ShowElementWithVideoAdAvailable, ShowElementWithRemoteParameterValue, ShowElementInReview,
        ShowElementWithVideoAds, ShowElementWithAdIconsAvailable, ShowElementWithAspectRatio,
        ShowElementWithRemoteParameter, ShowElementWithGameModeUnlocked, DisableObjectInMode, EnableObjectForVehicle,
        ShowElementWithUnlockedNextLevel, ShowElementWithNextLevelAvailable, ShowElementWithGamemode,
        ShowElementInSandboxMode, ShowElementWithFacebookLiked, ShowElementWithTwitterFollowed,
        ShowElementWithCarsOwned>();
    engine::TypeRegistry::Add<ShowElementInCabinView, ShowElementWithGameRecorder, ShowElementWithGameRecorderState,
                              ShowElementWithGameCenterAvailable, ShowElementWithRateThisAppAvailable,
                              ShowElementWithDailyChallenge>();
    // The enum stands before DisplayPropertyValue, whose propertyType field is of that type.
    engine::TypeRegistry::Add<DisplayPropertyTypes, DisplayItemCount, DisplayCurrencyCount, DisplayRemoteParamInt,
                              DisplayPropertyValue, DisplayFormatedNumber, DisplayTimeLeftFromProperty,
                              DisplayGameModeCarRequiredText, CurrentPlacementText>();
    engine::TypeRegistry::Add<CommonCommands, DifficultyParam, PlayEffectOnClick, PlayEffectOnWindowShown,
                              PlaySoundOnClick, ObjectsToSetActive, SetActiveOnClick, PlayEffect, PlayEffectsOnClick,
                              SwitchSpriteButton, EventOnEnabled, DeactivateOnEffectFinished, EnabledDebug,
                              MarkAsDebugElement>();
    // BestRanks and DefinedWindows from the same header as MenuWindow are left out because they
    // have no Describe: one is a plain value holder, the other a set of constants.
    engine::TypeRegistry::Add<MenuWindow, BackButtonAndLogoSwitch, SkipTimeForVideo, GarageEasyMode, GarageMultiplayer,
                              SettingsWindow, SettingsModal, SettingsSlidingButton, LanguageButton, AchievementsWindow,
                              AchievementsSlidingButton>();
    engine::TypeRegistry::Add<BoolPropertyEvent, StringPropertyEvent, StringEqualsEvent>();
    engine::TypeRegistry::Add<ToggleSmartProperty, ToggleSmartIntProperty, ToggleSetSteeringMode, StepSlider,
                              ChangeValueOnFloatPrefs, UISliderAnimation>();
    engine::TypeRegistry::Add<DownloadingModal, LoadingIndicator, SaveCorruptedWindow>();
}

} // namespace

// The entry point for callers; RegisterScreensTypes is local to this file and can be reached only
// through it.
void RegisterMenusTypes() {
    RegisterWidgetsTypes();
    RegisterScreensTypes();
}

} // namespace holdvane
