#include "app/states/menu_state.h"

#include "ads/policy/interstitial_behaviour.h"
#include "app/states/gameplay_state.h"
#include "app/states/load_failure.h"
#include "data/service/data_service_interface.h"
#include "engine/audio/audio_source.h"
#include "engine/canvas/screen.h"
#include "engine/canvas/text.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/preferences.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "match/game_rules_commands.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "menus/main/menu_window.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/live/special_event_module.h"
#include "progression/live/special_offer_module.h"
#include "progression/loot/custom_random.h"
#include "services/appstate/disconnected_state.h"
#include "tutorial/tutorial_handler.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"
#include "voxel/objects/collapse/collapse_detection.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/menu/sliding_window.h"

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

namespace {

Velmoran::UI::Window* FindWindow(std::string_view key) {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow(key) : nullptr;
}

float ScreenRatio() {
    static const float ratio = [] {
        const engine::Vector2 size = engine::Screen::Size();
        return size.y > 0 ? size.x / size.y : 16.f / 9.f;
    }();
    return ratio;
}

} // namespace

bool MenuState::IsNarrow() {
    return ScreenRatio() < NarrowRatio;
}

engine::Routine MenuState::ProcessLoad() {
    if (Core::UI)
        if (Velmoran::UI::Window* lobby = Core::UI->GetWindow(AutomatedLobby::WindowKey)) {
            lobby->HideWithoutTransition();
            // The lobby led into the match that is over now. Were it left in the history, the menu's opening would
            // fall back on it and join the room again behind the menu.
            if (auto* window = dynamic_cast<Velmoran::UI::StandardWindow*>(lobby))
                if (Velmoran::UI::Hierarchy* hierarchy = window->ParentHierarchy())
                    hierarchy->RemoveWindowFromHistory(*window);
        }
    VolumeCache::UnloadUnusedData();
    engine::Routine base = State::ProcessLoad();
    co_await base;
    garageSceneName = std::string(GarageScene);
    if (engine::Resources::FindFile("Scenes/" + garageSceneName, ".scene"))
        engine::Scenes::Load(garageSceneName, engine::LoadMode::Additive);
    else
        Log::InfoFormat("There is no scene '{0}' among the game's content; the menu shows no garage", garageSceneName);
}

void MenuState::OnLoaded() {
    State::OnLoaded();
    justLoaded = true;
}

void MenuState::BecameActive(Velmoran::States::State* previousActiveState) {
    State::BecameActive(previousActiveState);
    // Back from an overlay of the menu: everything is still in place.
    if (dynamic_cast<Velmoran::States::SubState*>(previousActiveState))
        return;
    // Without a usable connection the app is on its way to the disconnected state, and the next activation does
    // the full work, since `justLoaded` stays set.
    if (!MultiplayerInitVoxel::ValidateConnectionWithAutoUnload())
        return;
    if (!justLoaded)
        return;
    ShowButtonSide = !ShowButtonSide;
    engine::Shader::SetGlobalFloat("_HDRoffset", 1);
    justLoaded = false;

    CleanUpAfterMatch();
    ApplyMenuSettings();
    if (const engine::Ref<ScrollRectInstantiator> cars = ScrollRectInstantiator::Instance())
        cars->Initialize();
    if (Velmoran::UI::Window* window = FindWindow(MainMenuWindow))
        window->ShowWithoutTransition();
    if (Velmoran::UI::Window* window = FindWindow(MiscHudWindow))
        window->ShowWithoutTransition();
    if (const auto garage = engine::Scenes::Find(garageSceneName))
        engine::Scenes::SetActive(*garage);
    TutorialHandler::ReplayTutorial = false;
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(StartTutorialDelay());
    SlidingWindows::SlidingWindowManager::Initialize();
    if (CameraRenderHost* host = CameraRenderHost::Find())
        host->ShowWithoutTransition();

    // Set before the main menu comes in, since what it shows first (the daily reward) asks for it.
    SetMenuLoaded(true);
    // The main menu comes in with its own transition; a hide that fails goes on the same way.
    if (Velmoran::UI::Window* window = FindWindow(MainMenuWindow)) {
        const engine::Ref<MenuState> self(this);
        // A menu left meanwhile shows nothing more.
        const auto next = [self] {
            if (self && MenuLoaded())
                self->ShowMainWindow();
        };
        window->Hide(next, next);
    } else {
        ShowMainWindow();
    }

    PlayMusic();
    DisconnectedState::HandleOnReconnected();
    if (BattleLoopHandler* battles = BattleLoopHandler::Instance())
        battles->CachePlayersELO();
}

void MenuState::CleanUpAfterMatch() {
    InterstitialBehaviour::CacheInterstitial();
    MultiplayerInitVoxel::ClearEntities();
    CheckCollapseOperation::Clear();
    // The level's elements and cars are read again by the next match that needs them.
    engine::Resources::UnloadTemplates(LevelDataManager::TemplatesFolder);
    engine::Resources::UnloadScenes(GameplayState::MatchScene);
    engine::Physics::Instance().ReleaseStepMemory();
    engine::Resources::UnloadUnused();
    VoxelCollector::CallGC();
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(FreeWhatTheMatchLeft());
}

engine::Routine MenuState::FreeWhatTheMatchLeft() {
    // Some of the match's objects go only at the end of this frame, and with them the last holders of some of its
    // sounds and materials: those are freed once they have gone.
    co_await engine::NextFrame();
    engine::Resources::UnloadUnused();
}

void MenuState::ApplyMenuSettings() {
    engine::Time::SetScale(1);
    wasInMenu = true;
    engine::AudioListener::SetPause(false);
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
    CustomRandom::ClearRandoms();
    MultiplayerInitVoxel::SetQORVXGame(false);
    engine::Time::SetTargetFrameRate(FrameRate);
}

void MenuState::ShowMainWindow() {
    Velmoran::UI::Window* window = FindWindow(MainMenuWindow);
    if (!window) {
        ShowMainWindow2();
        return;
    }
    const engine::Ref<MenuState> self(this);
    const auto next = [self] {
        if (self && MenuLoaded())
            self->ShowMainWindow2();
    };
    window->Show(next, next);
}

namespace {

using Velmoran::Localization::LocalizedEntry;
using Velmoran::Localization::LocalizedText;

struct SavingNotice {
    LocalizedText title;
    LocalizedText message;
};

/// The names of records, quoted, at most three and a count of the rest, joined as the player's language joins them.
std::string RecordNames(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    const std::size_t shown = std::min<std::size_t>(names.size(), 3);
    const auto quoted = [&](std::size_t index) { return "\"" + names[index] + "\""; };
    // All but the last shown go before the "and"; with more than three, all three do and the count follows it.
    const std::size_t listed = names.size() > shown ? shown : shown - 1;
    std::string text;
    for (std::size_t index = 0; index < listed; ++index)
        text += (index == 0 ? "" : ", ") + quoted(index);
    if (names.size() > shown)
        return LocalizedText("save_names_more",
                             {LocalizedEntry(text, false), LocalizedEntry(std::to_string(names.size() - shown), false)})
            .Value();
    if (shown > 1)
        return LocalizedText("save_names_and", {LocalizedEntry(text, false), LocalizedEntry(quoted(shown - 1), false)})
            .Value();
    return quoted(0);
}

/// What the player is told of the state of his saved data, once the menu is up; none when all is well. The log has
/// the files and the causes; the words here only say what is at stake and that nothing damaged was thrown away.
std::optional<SavingNotice> SavingTrouble() {
    const engine::Preferences& preferences = engine::Preferences::Shared();
    const auto damaged = [](LocalizedText message) {
        return SavingNotice{LocalizedText("save_damaged_title"), std::move(message)};
    };
    if (preferences.SavingFails())
        return SavingNotice{LocalizedText("saving_fails_title"), LocalizedText("saving_fails_text")};
    if (preferences.RestoredFromLastGood())
        return damaged(LocalizedText("save_damaged_restored"));
    if (preferences.StartedAfresh())
        return damaged(LocalizedText("save_damaged_afresh"));
    const Velmoran::IDataService::DamagedData lost =
        Velmoran::Core::Data ? Velmoran::Core::Data->Damaged() : Velmoran::IDataService::DamagedData{};
    const LocalizedEntry kept(lost.keptAside ? "save_damaged_rest_and_part_kept" : "save_damaged_rest_kept");
    if (!lost.lost.empty())
        return damaged(LocalizedText(lost.lost.size() == 1 ? "save_damaged_lost_one" : "save_damaged_lost_many",
                                     {LocalizedEntry(RecordNames(lost.lost), false), kept}));
    if (lost.unknownLost)
        return damaged(LocalizedText("save_damaged_unknown_lost", {kept}));
    if (!lost.restored.empty())
        return damaged(
            LocalizedText(lost.keptAside ? "save_damaged_part_restored_kept" : "save_damaged_part_restored"));
    if (!preferences.MovedAside().empty())
        return damaged(LocalizedText("save_damaged_moved_aside"));
    return std::nullopt;
}

} // namespace

void MenuState::TellOfSavingTrouble() {
    // Once a run: the player needs to know only what is at stake.
    static bool told = false;
    if (told)
        return;
    const std::optional<SavingNotice> notice = SavingTrouble();
    if (!notice)
        return;
    Velmoran::UI::IMessageDialog* dialog = Velmoran::UI::PredefinedWindowsFinder().MessageDialog();
    if (!dialog)
        return;
    told = true;
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.titleContent = notice->title;
    content.textContent = notice->message;
    content.buttonsContent.emplace_back("ok");
    const std::string shown = dialog->Show(content, {});
    if (engine::Preferences::Shared().SavingFails() && Core::EngineHost)
        Core::EngineHost->StartRoutine(WatchSavingAgain(shown));
}

engine::Routine MenuState::WatchSavingAgain(std::string dialogKey) {
    // The player may leave the window up: it must not go on saying that saving fails once it works again. Each
    // try writes what the session changed meanwhile.
    for (;;) {
        co_await engine::RealSeconds(SavingRetryInterval);
        Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
        Velmoran::UI::Window* window = ui ? ui->GetWindow(dialogKey) : nullptr;
        if (!window || !window->IsVisible())
            co_return;
        engine::Preferences& preferences = engine::Preferences::Shared();
        if (preferences.SavingFails()) {
            preferences.FlushInBackground();
            continue;
        }
        // Said in the same window, which the player closes as before.
        if (auto* dialog = dynamic_cast<Velmoran::UI::MessageDialog*>(window)) {
            if (dialog->title)
                dialog->title->SetText(LocalizedText("saving_again_title").Value());
            if (dialog->message)
                dialog->message->SetText(LocalizedText("saving_again_text").Value());
        } else {
            window->Hide();
        }
        Log::Info("The player is told that progress is saved again");
        co_return;
    }
}

void MenuState::ShowMainWindow2() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (MenuWindow* menu = ui ? ui->GetWindow<MenuWindow>() : nullptr)
        if (!VoxelLevel::WorldFrame::ReopenChallenges())
            menu->SetToLeague();
    if (const auto loading = Velmoran::States::StateService::LoadingWindow())
        loading->Hide();
    TellOfSavingTrouble();
    // Back from a load that failed: the player learns why there was no match.
    LoadFailure::ShowPendingNotice();
    if (!TutorialHandler::TutorialCompleted()) {
        // No popup may cut into the first-run tutorial.
        Log::Info("Loop Rewards disabled, Tutorial not completed");
        DeathmatchTest::MenuLoaded();
        GameplayState::wasInGame = false;
        return;
    }
    if (BattleLoopHandler* battles = BattleLoopHandler::Instance())
        battles->HandleLeaguePromotion();
    if (DailyChallengeLoopHandler* dailyChallenge = DailyChallengeLoopHandler::Instance())
        dailyChallenge->HandleDailyReward();
    if (DailyRewardModule* daily = DailyRewardModule::Instance())
        daily->HandleDailyReward();
    if (GameplayState::wasInGame) {
        // The rate prompt comes only when no offer or promotion showed.
        SpecialOfferModule* offers = SpecialOfferModule::Instance();
        const bool shown = offers && offers->TryDisplay();
        if (!shown && showRateMe) {
            showRateMe = false;
            InterstitialBehaviour::ShowRateMe();
        }
    }
    Log::Info("Loop Rewards handled");
    DeathmatchTest::MenuLoaded();
    GameplayState::wasInGame = false;
}

engine::Routine MenuState::StartTutorialDelay() {
    co_await engine::Seconds(1);
    if (LevelSequencesHandler::PlayTutorial() && !TutorialHandler::TutorialCompleted())
        TutorialHandler::StartTutorial(0);
}

void MenuState::PlayMusic() {
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(PlayMusicRoutine());
}

engine::Routine MenuState::PlayMusicRoutine() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (!loaded || !Core::Audio)
        co_return;
    if (audio && audio->IsPlaying())
        co_return;
    std::string key(MenuMusic);
    if (const SpecialEventModule* events = SpecialEventModule::Instance())
        if (const SpecialEventData* event = events->GetEventData(); event && !event->menuMusic.empty())
            key = event->menuMusic;
    if (audio)
        audio->Stop();
    audio = Core::Audio->FadeIn(key, MusicFadeIn);
    if (audio)
        audio->SetLoop(true);
}

engine::Routine MenuState::ProcessUnload(Velmoran::States::State* loadedState) {
    VoxelLevel::WorldFrame::ResetParent();
    if (audio) {
        audio->FadeOut(MusicFadeOut);
        audio.reset();
    }
    SetMenuLoaded(false);
    // The menu's own screens must not stand over what comes next, nor keep the keys a match needs.
    if (Velmoran::UI::Window* window = FindWindow(MiscHudWindow))
        window->HideWithoutTransition();
    if (Velmoran::UI::Window* window = FindWindow(MainMenuWindow))
        window->HideWithoutTransition();
    // Nor the garage's picture, whose camera goes with the garage.
    if (CameraRenderHost* host = CameraRenderHost::Find())
        host->HideWithoutTransition();
    if (const auto garage = engine::Scenes::Find(garageSceneName))
        engine::Scenes::Unload(garage);
    engine::Routine base = State::ProcessUnload(loadedState);
    co_await base;
}

void MenuState::OnUnloaded() {
    State::OnUnloaded();
    if (Core::UI)
        Core::UI->DropWindowsFromGroup(std::string(CommonWindowGroup));
}

void MenuState::ResetForRestart() {
    audio.reset();
    loaded = showGarage = showScenery = wasInMenu = showRateMe = false;
    ShowButtonSide = true;
    LoadFailure::ResetForRestart();
}

void MenuState::Describe(engine::TypeBuilder<MenuState>& type) {
    type.Base<Velmoran::States::State>();
}

} // namespace holdvane
