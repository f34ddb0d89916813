/*
 * Drives the main menu screen and a few small components around it. Initialize sets the default
 * mode and binds the stored counters, and the show and hide hooks then use them: OnWillShow counts
 * and saves, OnShown raises MenuEntered, and OnHidden or OnDestroy raises MenuLeft. The mode
 * entries write the gameplay settings first and open the next window afterwards. The flag showFade
 * carries a choice from such an entry to the next OnWillShow. The other components subscribe to
 * shared services under their own `this` and remove those handlers when destroyed.
 */
#include "menus/main/menu_window.h"

#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/popup_loot_car_unlocked.h"
#include "match/gameplay_settings.h"
#include "menus/carousel/scroll_rect_window.h"
#include "menus/commands/common_commands.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/items/enchantments_window.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/records/experience_module.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "store/limited_time_button.h"
#include "store/store_service_interface.h"
#include "store/video_skip_time.h"
#include "ui/core/hierarchy.h"
#include "ui/service/ui_service.h"
#include "worldmap/map/world_camera.h"

#include <exception>

namespace holdvane {

using Velmoran::Core;

namespace {

constexpr float OfferDelay = 2; ///< s of real time before a menu offer starts
constexpr std::string_view PlayGarageKey = "PlayGarage";
constexpr std::string_view LobbyWindowKey = "LobbyWindow";
constexpr std::string_view LeaveGameKey = "LeaveGame";
constexpr std::string_view LevelsKey = "Levels2";
constexpr std::string_view GraphicsWindowKey = "GraphicsWindow";

// Null without a UI service, so a found window also proves that Core::UI can be called.
Velmoran::UI::Window* FindWindow(std::string_view key) {
    return Core::UI ? Core::UI->GetWindow(key) : nullptr;
}

void HideWindow(std::string_view key) {
    if (Core::UI)
        Core::UI->HideWindow(key);
}

bool IsNarrow() {
    return holdvane::MenuState::IsNarrow();
}

// Takes references that may be empty; an empty one is skipped.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool show) {
    if (object)
        object->SetActive(show);
}

} // namespace

void MenuWindow::Initialize() {
    // A repeated call would otherwise put the difficulty back to "Normal" and run the base
    // initialization again. The flag is set before the work, so a nested call returns at once too.
    if (menuInitialized)
        return;
    menuInitialized = true;
    CommonCommands::SetSingeplayerGameplay();
    GameplaySettings::Difficulty.SetValue("Normal");
    StandardWindow::Initialize();
    if (Core::Data) {
        // Both values are bound to the default cloud container. Without a data service the two
        // pointers stay null, which is why later uses test them.
        const Velmoran::Data::ContainerKey cloud(Core::Data->DefaultCloudContainerKey());
        enterCount = Core::Data->GetProperty<std::int32_t>("mainMenuCount", 0, cloud);
        isFirst = Core::Data->GetProperty<bool>("isFirstPlay", true, cloud);
        // The default is true and the flag is cleared right here, so code that reads it after this
        // point sees false even during the first run.
        if (isFirst)
            isFirst->SetValue(false);
    }
}

void MenuWindow::SaveAll() {
    if (Core::Data)
        Core::Data->SaveAll();
}

void MenuWindow::OnWillShow() {
    if (slidingWindow) {
        // Switching off and on again takes the object through a fresh activation on each show,
        // even when it was already active.
        slidingWindow->SetActive(false);
        slidingWindow->SetActive(true);
    }
    // Set before the base hook, so that whatever the base runs already sees the menu as active.
    IsActive = true;
    StandardWindow::OnWillShow();
    RefreshGarageInfoButtons();
    HideWindow(DefinedWindows::background);
    // Raised before the SaveAll at the end, so the new visit is part of that save: a stored 4 is
    // saved as 5.
    if (enterCount)
        enterCount->SetValue(enterCount->Value() + 1);
    // When the garage's play screen was opened from here, showFade is still true and the camera is
    // left as it is. On other shows the menu camera is switched on. This must run before OnShown,
    // which clears the flag.
    if (!showFade)
        if (const engine::Ref<GarageManager> garage = GarageManager::Instance(); garage && garage->menuCamera)
            garage->menuCamera->SetActive(true);
    SaveAll();
}

void MenuWindow::OnShown() {
    StandardWindow::OnShown();
    showFade = false;
    // A background opened between OnWillShow and this point is hidden here as well.
    HideWindow(DefinedWindows::background);
    MenuEntered.Raise();
}

void MenuWindow::OnWillHide() {
    IsActive = false;
    // The world map's camera stops rendering as soon as the menu starts to leave; a missing rig or
    // camera is skipped.
    if (const engine::Ref<VoxelLevel::WorldCamera> rig = VoxelLevel::WorldCamera::Instance; rig && rig->cam)
        CameraRenderHost::SetCamera(rig->cam, false);
    SaveAll();
    StandardWindow::OnWillHide();
    // An offer routine running on this window ends here, even in the middle of its wait, so it
    // cannot start its offer after the menu has gone.
    StopAllRoutines();
}

void MenuWindow::OnHidden() {
    StandardWindow::OnHidden();
    RaiseMenuLeft();
}

void MenuWindow::OnDestroy() {
    // Covers a menu that is destroyed without having been hidden. One that was hidden first raises
    // MenuLeft a second time here, so listeners have to accept a repeat.
    RaiseMenuLeft();
    StandardWindow::OnDestroy();
}

void MenuWindow::RaiseMenuLeft() {
    // The world map listens; a failing listener must not stop the menu from closing.
    try {
        MenuLeft.Raise();
    } catch (const std::exception&) {
    }
}

void MenuWindow::OpenNormalMode() {
    CommonCommands::SetSingeplayerGameplay();
    GameplaySettings::Difficulty.SetValue("Normal");
    if (const engine::Ref<GarageVehiclesList> list = GarageVehiclesList::Instance())
        list->PreviousIndex.clear();
    showFade = true;
    // Core::UI needs no test of its own inside the branch, because FindWindow returns null without
    // it.
    if (FindWindow(PlayGarageKey))
        Core::UI->ShowWindow(PlayGarageKey);
    else
        Velmoran::Log::Error("Window with key \"PlayGarage\" not found!");
}

void MenuWindow::OpenEasyMode() {
    Velmoran::Log::Info("OpenEasy Mode");
    CommonCommands::SetSingeplayerGameplay();
    if (!Core::Store)
        return;
    if (!Core::Store->IsItemPurchased("easyMode")) {
        Core::Store->TryItemPurchaseForRealMoney("easyMode");
        return;
    }
    // Reached only with the purchase in place. A press that merely starts buying has already
    // switched to single-player but leaves the difficulty as it was.
    GameplaySettings::Difficulty.SetValue("Easy");
    // A level above 0 or either of the two purchases leads to the garage. A player at level 0 who
    // owns only "easyMode" goes to the level list with the "DrivingLicense" group, and showFade
    // stays untouched because the garage is not opened.
    const bool ranked = ExperienceModule::GetCurrentLevel() > 0;
    if (ranked || Core::Store->IsItemPurchased("deluxe") || Core::Store->IsItemPurchased("allSceneries")) {
        showFade = true;
        Core::UI->ShowWindow(PlayGarageKey);
    } else {
        GameplaySettings::LevelGroup.SetValue("DrivingLicense");
        Core::UI->ShowWindow(LevelsKey);
    }
}

void MenuWindow::OpenMultiplayer() {
    GameplaySettings::Difficulty.SetValue("Normal");
    CommonCommands::SetMutliplayerGameplay();
    if (Core::UI)
        Core::UI->ShowWindow(LobbyWindowKey);
}

void MenuWindow::LeaveGame() {
    Velmoran::Log::Error("LeaveGame");
    if (FindWindow(LeaveGameKey))
        Core::UI->ShowWindow(LeaveGameKey);
}

void MenuWindow::SetToLeague() {
    if (scrollWindow)
        scrollWindow->SetCurrentElementAndMove(0);
}

void MenuWindow::RefreshGarageInfoButtons() {
    if (IsNarrow()) {
        // Switched off explicitly, since either badge may still be on from an earlier refresh on a
        // wider screen.
        SetShown(newCarInfo, false);
        SetShown(carAvailableInfo, false);
        return;
    }
    const bool anyNew = CarSettingsHandler::IsAnyCarNew();
    SetShown(newCarInfo, anyNew);
    // With a new car and an affordable one at once, only the first badge shows, and the
    // affordability check is not even run.
    SetShown(carAvailableInfo, !anyNew && CarSettingsHandler::CanAffordANewCar());
}

void MenuWindow::SetUpSmartButtons() {
    SetShown(fbButton, false);
    SetShown(twButton, false);
}

engine::Routine MenuWindow::ShowWelcomeOffer() {
    co_await engine::RealSeconds(OfferDelay);
    // Tested after the wait, because the button may have been destroyed in the meantime.
    if (welcomeOffer)
        welcomeOffer->StartOffer();
}

engine::Routine MenuWindow::ShowSpecialOffer() {
    co_await engine::RealSeconds(OfferDelay);
    if (specialOffer)
        specialOffer->StartOffer();
}

// Offers the request to one candidate after another and stops at the first that takes it, so the
// order of the checks decides what closes first. The leave prompt comes last.
void MenuWindow::ProcessBackRequest() {
    // The new car of a crate is confirmed first; the crate then goes on with its cards.
    if (PopupLootCarUnlocked* popup = PopupLootCarUnlocked::Shown()) {
        popup->OnOk();
        return;
    }
    // A crate being opened takes the back request for itself: its window closes and the menu stays.
    if (LootCrateWindow* crate = LootCrateWindow::Instance.Get(); crate && !crate->IsHidden() && !crate->IsHiding()) {
        crate->Hide();
        return;
    }
    // So does the modifiers window over the car's slots, and the question it asks.
    if (EnchantmentsWindow* modifiers = EnchantmentsWindow::Instance(); modifiers && modifiers->TakeBackRequest())
        return;
    // While the graphics window is enabled, the request ends here without a leave prompt.
    Velmoran::UI::Window* graphics = FindWindow(GraphicsWindowKey);
    if (!graphics || !graphics->IsEnabled())
        LeaveGame();
}

void MenuWindow::Describe(engine::TypeBuilder<MenuWindow>& type) {
    type.Name("Holdvane.UI.MenuWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    // The strings are the registered names and do not follow the C++ identifiers: renaming a
    // member leaves them as they are. showFade is not registered and exists only at run time.
    type.Field("fbButton", &MenuWindow::fbButton)
        .Field("twButton", &MenuWindow::twButton)
        .Field("newCarInfo", &MenuWindow::newCarInfo)
        .Field("carAvailableInfo", &MenuWindow::carAvailableInfo)
        .Field("slidingWindow", &MenuWindow::slidingWindow)
        .Field("scrollWindow", &MenuWindow::scrollWindow)
        .Field("welcomeOffer", &MenuWindow::welcomeOffer)
        .Field("specialOffer", &MenuWindow::specialOffer);
    type.Command("OpenNormalMode", &MenuWindow::OpenNormalMode)
        .Command("OpenEasyMode", &MenuWindow::OpenEasyMode)
        .Command("OpenMultiplayer", &MenuWindow::OpenMultiplayer)
        .Command("LeaveGame", &MenuWindow::LeaveGame)
        .Command("SetToLeague", &MenuWindow::SetToLeague)
        .Command("RefreshGarageInfoButtons", &MenuWindow::RefreshGarageInfoButtons)
        .Command("SetUpSmartButtons", &MenuWindow::SetUpSmartButtons);
}

// Logo and back button.

void BackButtonAndLogoSwitch::OnStart() {
    auto* ui = Velmoran::UI::UIService::Current();
    if (ui && ui->GetHierarchy()) {
        // Both handlers capture `this` and are registered under it, so OnDestroy has to remove
        // them by the same key before the object goes away.
        ui->GetHierarchy()->WindowWillShow.Add(this, [this](Velmoran::UI::Window&) {
            if (logo)
                logo->Play();
            if (backButton)
                backButton->PlayReverse();
        });
        ui->GetHierarchy()->WindowWillHide.Add(this, [this](Velmoran::UI::Window&) {
            if (logo)
                logo->PlayReverse();
            if (backButton)
                backButton->Play();
        });
    }
    // Both effects jump to their starting points without playing; from then on the two handlers
    // above move them.
    if (logo)
        logo->SetProgress(1);
    if (backButton)
        backButton->SetProgress(0);
}

void BackButtonAndLogoSwitch::OnDestroy() {
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && ui->GetHierarchy()) {
        ui->GetHierarchy()->WindowWillShow.RemoveAll(this);
        ui->GetHierarchy()->WindowWillHide.RemoveAll(this);
    }
}

void BackButtonAndLogoSwitch::Describe(engine::TypeBuilder<BackButtonAndLogoSwitch>& type) {
    type.Name("Holdvane.UI.BackButtonAndLogoSwitch");
    type.Base<engine::Component>();
    type.Field("logo", &BackButtonAndLogoSwitch::logo).Field("backButton", &BackButtonAndLogoSwitch::backButton);
}

// Skipping time for a video.

void SkipTimeForVideo::WatchVideoToSkipTime() {
    // The video can outlast this component. The reference then tests false in the callback and
    // nothing is raised. The key is copied, so the reported time belongs to the offer that was
    // started even if the field changes meanwhile.
    const engine::Ref<SkipTimeForVideo> self(*this);
    const std::string key = timeSkipForVideo;
    VideoSkipTime::Show(key, [self, key](VideoPlaybackResult result) {
        if (self && result == VideoPlaybackResult::Finished)
            self->VideoWatched.Raise(VideoSkipTime::GetSkipTime(key));
    });
}

void SkipTimeForVideo::Describe(engine::TypeBuilder<SkipTimeForVideo>& type) {
    type.Name("Holdvane.UI.SkipTimeForVideo");
    type.Base<engine::Component>();
    type.Field("timeSkipForVideo", &SkipTimeForVideo::timeSkipForVideo);
    type.Command("WatchVideoToSkipTime", &SkipTimeForVideo::WatchVideoToSkipTime);
}

// Ranks.

void BestRanks::SetCountry(int rank) {
    // Other ranks leave the stored one untouched: after SetCountry(2), SetCountry(7) still gives
    // 2.
    if (rank >= 1 && rank <= 3)
        country = rank;
}

void BestRanks::SetWorld(int rank) {
    if (rank >= 1 && rank <= 3)
        world = rank;
}

// Garage conditions.

void GarageEasyMode::OnCreate() {
    // The condition reads a remote parameter, so it is evaluated again once the plugins are
    // initialized. The call at the end of this method sets the state until then.
    if (Core::Plugins)
        Core::Plugins->Initialized.Add(this, [this] { SetState(); });
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, [this](const std::string& item) {
            // Purchases of other items cannot change the condition and are ignored.
            if (item == easyModeIapKey)
                SetState();
        });
    SetState();
}

void GarageEasyMode::OnDestroy() {
    if (Core::Plugins)
        Core::Plugins->Initialized.RemoveAll(this);
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
}

bool GarageEasyMode::IsConditionFullfiled() {
    // The remote value is compared first; the store is asked only when it does not match, and a
    // missing store counts as not bought.
    if (PluginManagerUtil::GetRemoteParameter(std::string_view(paramName)) == targetValue)
        return true;
    return Core::Store && Core::Store->IsItemPurchased(easyModeIapKey);
}

void GarageEasyMode::Describe(engine::TypeBuilder<GarageEasyMode>& type) {
    type.Name("Holdvane.UI.GarageEasyMode");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("paramName", &GarageEasyMode::paramName)
        .Field("targetValue", &GarageEasyMode::targetValue)
        .Field("easyModeIapKey", &GarageEasyMode::easyModeIapKey);
}

void GarageMultiplayer::OnCreate() {
    // With an empty propertyName there is no stored flag, and the remote value alone decides.
    if (Core::Data && !propertyName.empty()) {
        property = Core::Data->GetProperty<bool>(propertyName, false);
        // The pointer is kept as a member so that OnDestroy can remove this handler from the same
        // property.
        if (property)
            property->ValueChanged.Add(this, [this](const bool&) { SetState(IsConditionFullfiled()); });
    }
    if (Core::Plugins)
        Core::Plugins->Initialized.Add(this, [this] { SetState(); });
    SetState();
}

void GarageMultiplayer::OnDestroy() {
    if (property)
        property->ValueChanged.RemoveAll(this);
    if (Core::Plugins)
        Core::Plugins->Initialized.RemoveAll(this);
}

bool GarageMultiplayer::IsConditionFullfiled() {
    if (PluginManagerUtil::GetRemoteParameter(std::string_view(paramName)) == targetValue)
        return true;
    return property && property->Value();
}

void GarageMultiplayer::Describe(engine::TypeBuilder<GarageMultiplayer>& type) {
    type.Name("Holdvane.UI.GarageMultiplayer");
    type.Base<ShowElementWithConditionFullfiled>();
    type.Field("paramName", &GarageMultiplayer::paramName)
        .Field("targetValue", &GarageMultiplayer::targetValue)
        .Field("propertyName", &GarageMultiplayer::propertyName);
}

} // namespace holdvane
