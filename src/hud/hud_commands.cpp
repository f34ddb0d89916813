/*
 * These are static handlers that buttons call by name, plus the small popup class at the end. A
 * press reaches a command through the names given in Describe, and the command then looks up its
 * target at that moment, through a service, a singleton or the UI service, and mostly returns
 * quietly when it finds none. Nothing is cached between presses; what must outlast a command is
 * written into shared settings or static flags before the level load or state switch that follows.
 * Level restarts and loads pass through WithLoadingWindow, and the ways back to the menu go
 * through the state service.
 */
#include "hud/hud_commands.h"

#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "app/agents/social_agent.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/canvas/event_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/net/browser.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "garage/scene/garage_manager.h"
#include "garage/widgets/garage_back_button.h"
#include "hud/objectives/objectives_ui.h"
#include "hud/panels/car_gui_panel.h"
#include "hud/windows/pause_window.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "match/rewind/game_state_recorder.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/carousel/scroll_rect_window.h"
#include "menus/main/menu_window.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/live/features.h"
#include "progression/live/level_sequences_handler.h"
#include "services/components/scene_components.h"
#include "services/consent/consent_service.h"
#include "services/gameservices/leaderboard_manager.h"
#include "services/permissions/permissions_services.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"
#include "worldmap/levels/level_list_flow.h"
#include "worldmap/levels/level_unlock.h"
#include "worldmap/map/world_camera.h"
#include "worldmap/map/world_frame.h"

namespace holdvane {

namespace {

/// Another title of the publisher, opened by `OpenStoreLink`.
constexpr std::string_view StoreLink = "https://holdvane.example/more-games";

// The service is looked up afresh on each call and may be null, so callers test the pointer before
// using it.
Velmoran::UI::UIService* UI() {
    return Velmoran::UI::UIService::Current();
}

/// The loading window shown, then `then`; `then` at once when there is none.
void WithLoadingWindow(std::function<void()> then) {
    auto* ui = UI();
    // Two cases end in null here: there is no UI service, or the predefined loading window is not
    // a Window. Both take the branch below, so the requested action still runs, only without a
    // window in front of it.
    auto* loading = ui ? dynamic_cast<Velmoran::UI::Window*>(ui->PredefinedWindows().LoadingWindow()) : nullptr;
    if (!loading) {
        then();
        return;
    }
    loading->Show(then, then);
}

// Without a state service nothing happens, and flags that a caller set beforehand simply stay set.
void SwitchToMenu() {
    if (const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>())
        states->SwitchState("menu");
}

// Null either when there is no UI service or when the service has no such window; callers treat
// both alike.
MenuWindow* Menu() {
    auto* ui = UI();
    return ui ? ui->GetWindow<MenuWindow>() : nullptr;
}

void ToggleWindow(std::string_view key) {
    auto* ui = UI();
    Velmoran::UI::Window* window = ui ? ui->GetWindow(key) : nullptr;
    if (!window)
        return;
    // A window still on its way in counts as shown, so a second press during the opening hides it
    // instead of calling Show again.
    if (window->IsVisible() || window->IsShowing())
        window->Hide();
    else
        window->Show();
}

} // namespace

// The permission is asked before the loading window appears, so a refused restart goes to the menu
// without showing it.
void HUDCommands::RestartLevel() {
    // A match that goes on for other players has no restart: whoever asks for one leaves it, as by the menu button,
    // and loses as a leaver does.
    if (!PauseWindow::RestartAllowed()) {
        engine::LogInfo("An online match has no restart: the player leaves it");
        if (const auto states = Velmoran::States::StateService::Current())
            states->SwitchState("menu");
        return;
    }
    // The manager is looked up inside the callback rather than captured, because the callback may
    // run later than this call; if no manager exists by then, the restart is dropped.
    WithLoadingWindow([] {
        if (const auto manager = GameManager::Instance())
            manager->RestartLevel();
    });
}

void HUDCommands::RestartLevelWithAd() {
    // Whether an ad played does not matter: the restart follows either way, after one back request.
    InterstitialBehaviour::TryPlayInterstitial([](bool) {
        // The back request comes before the restart, and RestartLevel still makes its own check:
        // if restarts are not allowed at that point, the player ends up in the menu even after an
        // ad.
        Velmoran::Core::RequestBack();
        RestartLevel();
    });
}

void HUDCommands::LoadLevel(std::string) {
    // The action is empty, so the load on the next line does not wait for the window.
    // LoadNextLevel differs: it puts its load inside the callback.
    WithLoadingWindow([] {});
    LevelLoader::LoadLevel();
}

void HUDCommands::LoadNextLevel() {
    // This is a local copy, so the stored group stays as it was until the next level is known and
    // both settings are written below.
    std::string group = GameplaySettings::LevelGroup.Value();
    // Without a manager there is no current level, and -1 is passed as the index instead.
    const auto manager = GameManager::Instance();
    // The next level may lie in the next group, which then becomes the chosen one.
    const std::string level = GameManager::GetNextLevelName(group, manager ? manager->LevelIndex : -1);
    // Both settings must be written before either loader starts: the loaders take no arguments, so
    // a load begun earlier would find the previous choice.
    GameplaySettings::LevelName.SetValue(level);
    GameplaySettings::LevelGroup.SetValue(group);
    // A level picked from the level lists leads on to the next within that flow.
    if (LevelListFlow::Active())
        WithLoadingWindow([] { LevelListFlow::LoadLevel(); });
    else
        WithLoadingWindow([] { LevelLoader::LoadLevel(); });
}

// Does nothing when no sequence is active or the active one is already finished.
void HUDCommands::NextSequenceLevel() {
    if (const auto& sequence = LevelSequencesHandler::ActiveSequence(); sequence && !sequence->IsSequenceFinished())
        sequence->LoadNext(false);
}

// True ends the game as Failed and false as Finished; either way the manager's end animation is
// what gets started.
void HUDCommands::FinishGame(bool failed) {
    if (const auto manager = GameManager::Instance())
        manager->PlayEndGameAnimation(failed ? GameResult::Failed : GameResult::Finished);
}

void HUDCommands::CancelGameProlongation() {
    if (const auto manager = GameManager::Instance())
        manager->FinishMultiplayerGame();
}

void HUDCommands::CancelExtraLife() {
    // The referee takes a participant: the local player's entity, not its car.
    if (const auto monitor = GameplayMonitor::Instance())
        monitor->SetPlayerHasFinished(MultiplayerInitVoxel::GetLocalPlayersEntityID());
}

// This passes false every time and does not toggle, so a repeated press cannot pause the level
// again.
void HUDCommands::StopPause() {
    if (const auto manager = GameManager::Instance())
        manager->PauseLevel(false);
}

// Exists is asked before Instance, here and when stopping, so the rewind buttons do nothing in a
// match without a recorder.
void HUDCommands::StartTimeRewind() {
    if (GameStateRecorder::Exists())
        GameStateRecorder::Instance()->StartRewind();
}

void HUDCommands::StopTimeRewindRegular() {
    if (GameStateRecorder::Exists())
        GameStateRecorder::Instance()->StopRewind();
}

// Shares the regular stop, so a change made there alters both commands.
void HUDCommands::StopTimeRewindBullet() {
    StopTimeRewindRegular();
}

void HUDCommands::WatchWideoForTimeRewind() {
    // The result callback is empty: this command only asks for the video and does not act on the
    // outcome itself.
    VideoBehaviour::ShowWithFailInfo(std::string(VIDEO_CRASH), [](const std::string&, VideoBehaviour::Result) {});
}

// Written as a static handler for the manager's LevelLoaded event. It removes itself first, so
// later loads do not call it again through that subscription.
void HUDCommands::Instance_LevelLoaded() {
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.RemoveStatic(&HUDCommands::Instance_LevelLoaded);
    // Stands outside the manager check, so the loading window is hidden even when no manager is
    // left.
    GameManager::HideLoading();
}

void HUDCommands::ToggleMinimap() {
    ToggleWindow("MinimapHud");
}

void HUDCommands::ToggleCarGUIPanel() {
    if (!CarGUIPanelManager::Exists())
        return;
    engine::SceneObject& object = CarGUIPanelManager::Instance()->Object();
    // Flips the active flag of the manager's own scene object, so the whole object is switched and
    // not one panel inside it.
    object.SetActive(!object.ActiveSelf());
}

void HUDCommands::ToggleObjectivesPanel() {
    // Here a null instance stands for a missing list, where the car panel above asks Exists first.
    const auto list = ObjectivesUI::Instance();
    if (!list)
        return;
    engine::SceneObject& object = list->Object();
    object.SetActive(!object.ActiveSelf());
}

void HUDCommands::ToggleInputDebug() {
    // The local input players carry no input-debug utility in this game, so there is nothing to switch.
}

void HUDCommands::DropWindow(std::string windowKey) {
    if (auto* ui = UI())
        if (Velmoran::UI::Window* window = ui->GetWindow(windowKey))
            window->Drop([] {});
}

void HUDCommands::GoToGarage() {
    // The flag is set before the switch, so that it is already in place when the menu state
    // starts; the same order holds in SkipTutorial.
    MenuState::showGarage = true;
    SwitchToMenu();
}

void HUDCommands::SkipTutorial() {
    MenuState::showScenery = true;
    SwitchToMenu();
}

void HUDCommands::OpenNormalMode() {
    // The world map's picture goes first, so the garage never comes in under it.
    const engine::Ref<VoxelLevel::WorldCamera> rig = VoxelLevel::WorldCamera::Instance;
    // The hand-over needs a rig, a camera on it that is enabled, and a render host. If one of them
    // is missing, there is no picture to take away and the garage opens directly.
    if (rig && rig->cam && rig->cam->Enabled() && CameraRenderHost::Find()) {
        // OpenGarage is handed over as a callback instead of being called here, and the return
        // after it keeps the direct call below from opening the garage a second time.
        CameraRenderHost::SetCamera(
            rig->cam, false, [] { OpenGarage(); }, {}, false);
        return;
    }
    OpenGarage();
}

void HUDCommands::OpenGarage() {
    if (MenuWindow* menu = Menu())
        menu->OpenNormalMode();
    // Runs even when there is no menu window, and after the window has been told to change mode
    // when there is one.
    GarageManager::OnGarageEntered();
}

void HUDCommands::OpenMultiplayerMode() {
    if (MenuWindow* menu = Menu())
        menu->OpenMultiplayer();
}

void HUDCommands::ShowQuitGame() {
    MenuWindow::LeaveGame();
}

// Calls the engine's Quit directly, whereas ShowQuitGame goes through the menu window's LeaveGame.
void HUDCommands::QuitGame() {
    engine::Engine::Quit();
}

// The mode is only asked for once a rules manager is known to exist. For example, a daily
// challenge with a world frame loaded shows the map, while the same challenge without a frame
// falls through to the "Levels2" window.
void HUDCommands::ShowLevels() {
    // Challenges, daily challenges and tutorial replays pick their next level on the world map.
    const bool daily = GameRulesManager::Exists() && GameRules::GetGameModeType() == GameModeType::DailyChallenge;
    // Where no frame is loaded the level list stands in, so that the button always leads somewhere.
    if ((VoxelLevel::WorldFrame::IsChallenge || daily || TutorialHandler::ReplayTutorial) &&
        VoxelLevel::WorldFrame::Instance) {
        VoxelLevel::WorldFrame::Show();
        return;
    }
    if (auto* ui = UI())
        ui->ShowWindow("Levels2");
}

// The board is picked by four settings together, read at the moment of the press: group,
// difficulty, vehicle type and level.
void HUDCommands::ShowLeaderboards() {
    LeaderboardManager::Instance().ShowLeaderboard(
        GameplaySettings::LevelGroup.Value(), GameplaySettings::Difficulty.Value(),
        GameplaySettings::VehicleType.Value(), GameplaySettings::LevelName.Value());
}

void HUDCommands::OpenUnlockLevelMenu(bool autoLoad) {
    // The window counts levels from 1: the one after the current is its index plus 2.
    const auto manager = GameManager::Instance();
    // For example, LevelIndex 4 is the fifth level when counted from 1, so the menu opens for
    // level 6. Both the window and the manager are needed, since the number comes from the
    // manager.
    if (UnlockLevel::Instance && manager)
        UnlockLevel::Instance->OpenMenu(manager->LevelIndex + 2, autoLoad);
}

// Two checks can swallow the press: the feature being off, and a recent exit from the garage. With
// a last exit at 40, presses are ignored until the real time reaches 42.
void HUDCommands::ShowCoinStore() {
    if (!Features::State(Features::StoreID))
        return;
    // The back press that left the garage must not land on the coin store that lies under it.
    if (engine::Time::Realtime() < GarageBackButton::LastExitTime + 2)
        return;
    // A visible menu with a scroll window moves to its own store element; otherwise, as during a
    // match, the separate "CoinsStore" window opens.
    if (MenuWindow* menu = Menu(); menu && menu->IsVisible() && menu->scrollWindow) {
        menu->scrollWindow->SetCurrentElementAndMove(3);
        return;
    }
    if (auto* ui = UI())
        ui->ShowWindow("CoinsStore");
}

void HUDCommands::RateMe() {
    // Only the platform's own review sheet: without one the player is not sent anywhere, yet counts as having rated,
    // so that the prompt does not come back.
    if (const auto review = Velmoran::Core::GetService<IRateMeService>())
        review->LaunchReviewFlow();
    const std::string key(SocialAgent::rateMeCompletedKey);
    // The value is set first and then saved under the same key; if no property is obtained,
    // nothing is marked or saved.
    if (const auto rated = Velmoran::CloudProperty<bool>(key, false)) {
        rated->SetValue(true);
        Velmoran::Core::Data->SaveProperty(key);
    }
}

void HUDCommands::Share() {
    // Keeps its default value when there is no event system or nothing is selected, and the share
    // panel opens all the same.
    engine::Vector3 at;
    if (const auto events = engine::EventSystem::Current())
        if (const auto pressed = events->CurrentSelected())
            at = pressed->GetTransform().Position();
    SocialAgent::OpenSharePanel(at);
}

void HUDCommands::ShowMoreGames() {
    MoreGamesBehaviour::ShowMoreGames();
}

void HUDCommands::OpenStoreLink() {
    engine::OpenInBrowser(StoreLink);
}

// A second command name for OpenConsentManagement; both lead to the same screen.
void HUDCommands::ShowConsent() {
    OpenConsentManagement();
}

namespace {

/// The consent platform's detailed screen; what the player changes there reaches every service that follows consent.
engine::Task<> ManageConsent(std::shared_ptr<Velmoran::Privacy::IConsentService> consent) {
    // The service is held by a shared pointer passed by value, so the coroutine keeps its own
    // reference while it is suspended here.
    const Velmoran::Privacy::ConsentViewResult result = co_await consent->OpenConsentManagementAsync();
    if (!result.Succeeded())
        engine::LogWarning("The privacy settings could not be opened: {}", result.Error);
}

} // namespace

void HUDCommands::OpenConsentManagement() {
    engine::LogError("open consent");
    const auto consent = Velmoran::Core::GetService<Velmoran::Privacy::IConsentService>();
    if (!consent) {
        engine::LogWarning("The privacy settings cannot be opened: there is no consent service");
        return;
    }
    ManageConsent(consent);
}

void HUDCommands::BuyHardCurrencyDebug(int amount) {
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency("Stars", amount);
}

// The strings are what buttons look commands up by, so renaming a C++ method is harmless as long
// as its string stays, while changing a string cuts off the buttons that use it.
void HUDCommands::Describe(engine::TypeBuilder<HUDCommands>& type) {
    type.Name("Holdvane.UI.HUDCommands");
    type.Command("RestartLevel", &HUDCommands::RestartLevel);
    type.Command("RestartLevelWithAd", &HUDCommands::RestartLevelWithAd);
    type.Command("LoadLevel", &HUDCommands::LoadLevel);
    type.Command("LoadNextLevel", &HUDCommands::LoadNextLevel);
    type.Command("NextSequenceLevel", &HUDCommands::NextSequenceLevel);
    type.Command("FinishGame", &HUDCommands::FinishGame);
    type.Command("CancelGameProlongation", &HUDCommands::CancelGameProlongation);
    type.Command("CancelExtraLife", &HUDCommands::CancelExtraLife);
    type.Command("StopPause", &HUDCommands::StopPause);
    type.Command("StartTimeRewind", &HUDCommands::StartTimeRewind);
    type.Command("StopTimeRewindRegular", &HUDCommands::StopTimeRewindRegular);
    type.Command("StopTimeRewindBullet", &HUDCommands::StopTimeRewindBullet);
    // The method has an empty body but is still registered, so a button that names it finds a
    // command.
    type.Command("TimeRewindOnDemand", &HUDCommands::TimeRewindOnDemand);
    // The spelling is part of the key and must match the name stored with the button.
    type.Command("WatchWideoForTimeRewind", &HUDCommands::WatchWideoForTimeRewind);
    type.Command("Instance_LevelLoaded", &HUDCommands::Instance_LevelLoaded);
    type.Command("ToggleMinimap", &HUDCommands::ToggleMinimap);
    type.Command("ToggleCarGUIPanel", &HUDCommands::ToggleCarGUIPanel);
    type.Command("ToggleObjectivesPanel", &HUDCommands::ToggleObjectivesPanel);
    type.Command("ToggleInputDebug", &HUDCommands::ToggleInputDebug);
    type.Command("DropWindow", &HUDCommands::DropWindow);
    type.Command("GoToGarage", &HUDCommands::GoToGarage);
    type.Command("SkipTutorial", &HUDCommands::SkipTutorial);
    type.Command("OpenNormalMode", &HUDCommands::OpenNormalMode);
    type.Command("OpenGarage", &HUDCommands::OpenGarage);
    type.Command("OpenMultiplayerMode", &HUDCommands::OpenMultiplayerMode);
    type.Command("ShowQuitGame", &HUDCommands::ShowQuitGame);
    type.Command("QuitGame", &HUDCommands::QuitGame);
    type.Command("ShowLevels", &HUDCommands::ShowLevels);
    type.Command("ShowLeaderboards", &HUDCommands::ShowLeaderboards);
    type.Command("OpenUnlockLevelMenu", &HUDCommands::OpenUnlockLevelMenu);
    type.Command("ShowCoinStore", &HUDCommands::ShowCoinStore);
    type.Command("RateMe", &HUDCommands::RateMe);
    type.Command("Share", &HUDCommands::Share);
    type.Command("ShowMoreGames", &HUDCommands::ShowMoreGames);
    type.Command("OpenStoreLink", &HUDCommands::OpenStoreLink);
    type.Command("ShowConsent", &HUDCommands::ShowConsent);
    type.Command("OpenConsentManagement", &HUDCommands::OpenConsentManagement);
    type.Command("BuyHardCurrencyDebug", &HUDCommands::BuyHardCurrencyDebug);
}

// Either label may be unset and is then skipped. The texts are set before the base class shows the
// window, so it does not open with the previous ones.
void IntroModal::Show(const std::string& header, const std::string& message) {
    if (headerLabel)
        headerLabel->SetText(header);
    if (messageLabel)
        messageLabel->SetText(message);
    ModalWindow::Show();
}

void IntroModal::Describe(engine::TypeBuilder<IntroModal>& type) {
    type.Name("Holdvane.UI.IntroModal");
    type.Base<Velmoran::UI::ModalWindow>();
    // As with the commands, these field names are strings, separate from the C++ members they
    // point to.
    type.Field("headerLabel", &IntroModal::headerLabel);
    type.Field("messageLabel", &IntroModal::messageLabel);
}

} // namespace holdvane
