#include "app/states/menu_state.h"

#include "ads/policy/interstitial_behaviour.h"
#include "app/states/gameplay_state.h"
#include "app/states/load_failure.h"
#include "async/modes/betting_manager.h"
#include "data/service/data_service_interface.h"
#include "engine/audio/audio_source.h"
#include "engine/canvas/screen.h"
#include "engine/canvas/text.h"
#include "engine/core/log.h"
#include "engine/core/stop_points.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/io/preferences.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"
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
    // A match may keep the screen awake; the menu leaves its sleep to the system again.
    if (engine::Engine::Exists())
        engine::Engine::System<engine::Window>().SetScreenSleepAllowed(true);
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

/// What the player owns that a stored record holds, in his words: the name's localization key.
std::string OwnedName(const std::string& record) {
    static const std::vector<std::pair<std::string_view, std::string_view>> owned = {
        {"Store_Currency_Coins", "save_owned_coins"},
        {"Store_Currency_Stars", "save_owned_stars"},
        {"Store_Currency_PowerUp_", "save_owned_powerups"},
        {"Store_Currency_LootCrate", "save_owned_crates"},
        {"CrateOpeningSequence", "save_owned_crates"},
        {"Store_Currency_CarUpgrade", "save_owned_upgrades"},
        {"Store_Currency_WheelUpgrades_", "save_owned_upgrades"},
        {"RandomizedItemDataBase", "save_owned_car_parts"},
        {"carSettings_", "save_owned_car_parts"},
        {"Store_Item_vehicle", "save_owned_cars"},
        {"chunks_", "save_owned_cars"},
        {"isNew_", "save_owned_cars"},
        {"CarSequence", "save_owned_cars"},
        {"Achievements_", "save_owned_achievements"},
        {"Store_Currency_Rank", "save_owned_rank"},
        {"experience", "save_owned_rank"},
        {"rankDisplay", "save_owned_rank"},
        {"Store_Currency_BattlePoints", "save_owned_league"},
        {"CurrentLeagueScore", "save_owned_league"},
        {"League", "save_owned_league"},
        {"LastKnownELO", "save_owned_league"},
        {"Store_Currency_ChallengeProgress", "save_owned_challenges"},
        {"DailyChallenge", "save_owned_challenges"},
        {"LastDailyPlayed", "save_owned_challenges"},
        {"DailyReward", "save_owned_daily"},
        {"GrantedDailyRewards", "save_owned_daily"},
        {"LastDay", "save_owned_daily"},
        {"DailyAdStreak", "save_owned_daily"},
        {"TimedBoosters_", "save_owned_boosters"},
        {"Store_Item_", "save_owned_purchases"},
        {"Tutorial_", "save_owned_tutorial"},
        {"lessonsCompleted", "save_owned_tutorial"},
    };
    for (const auto& [prefix, name] : owned)
        if (record.starts_with(prefix))
            return std::string(name);
    return "save_owned_other";
}

/// What the records hold, at most three and a count of the rest, each named once, joined as the player's language
/// joins them.
std::string OwnedNames(const std::vector<std::string>& records) {
    std::vector<std::string> names;
    for (const std::string& record : records) {
        std::string name = LocalizedText(OwnedName(record)).Value();
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    if (names.empty())
        return {};
    const std::size_t shown = std::min<std::size_t>(names.size(), 3);
    // All but the last shown go before the "and"; with more than three, all three do and the count follows it.
    const std::size_t listed = names.size() > shown ? shown : shown - 1;
    std::string text;
    for (std::size_t index = 0; index < listed; ++index)
        text += (index == 0 ? "" : ", ") + names[index];
    if (names.size() > shown)
        return LocalizedText("save_names_more",
                             {LocalizedEntry(text, false), LocalizedEntry(std::to_string(names.size() - shown), false)})
            .Value();
    if (shown > 1)
        return LocalizedText("save_names_and", {LocalizedEntry(text, false), LocalizedEntry(names[shown - 1], false)})
            .Value();
    return names[0];
}

/// How long ago the copy of the last save that the game went back to was made, in the player's words, as "3 hours
/// ago"; in the words of an unknown time when the store does not know.
LocalizedEntry CopyAge() {
    const auto written = engine::Preferences::Shared().NoticeCopyWritten();
    if (!written)
        return LocalizedEntry("save_age_unknown");
    const auto age = std::chrono::duration_cast<std::chrono::minutes>(engine::Time::WallClock() - *written).count();
    const auto counted = [](const char* one, const char* many, long long count) {
        if (count == 1)
            return LocalizedEntry(LocalizedText(one).Value(), false);
        return LocalizedEntry(LocalizedText(many, {LocalizedEntry(std::to_string(count), false)}).Value(), false);
    };
    if (age < 1)
        return LocalizedEntry("save_age_now");
    if (age < 60)
        return counted("save_age_minute", "save_age_minutes", age);
    if (age < 48 * 60)
        return counted("save_age_hour", "save_age_hours", age / 60);
    return counted("save_age_day", "save_age_days", age / (24 * 60));
}

/// What the player is told of the damage that the notices kept in the store tell of, and the notices that it
/// tells; none when they tell of none. The log has the files and the causes; the words here only say what is at
/// stake and that nothing damaged was thrown away.
std::optional<std::pair<SavingNotice, std::vector<std::string>>> DamageNotice(const std::vector<std::string>& kept) {
    using engine::Preferences;
    using Notices = Velmoran::IDataService;
    const auto has = [&](std::string_view line) { return std::find(kept.begin(), kept.end(), line) != kept.end(); };
    std::vector<std::string> lost, told;
    for (const std::string& line : kept)
        if (line.starts_with(Notices::NoticeLostPrefix))
            lost.push_back(line.substr(Notices::NoticeLostPrefix.size()));
    for (const std::string& line : kept)
        if (line != Preferences::NoticeNoCopy && line != Preferences::NoticeNoCopyRoom)
            told.push_back(line);
    const auto damaged = [&](LocalizedText message) {
        return std::optional(std::pair(SavingNotice{LocalizedText("save_damaged_title"), std::move(message)}, told));
    };
    if (has(Preferences::NoticeFileUnopened) && has(Preferences::NoticeRestored))
        return damaged(LocalizedText("save_file_unopened_restored", {CopyAge()}));
    if (has(Preferences::NoticeFileUnopened))
        return damaged(LocalizedText(has(Preferences::NoticeCopyUnopened)  ? "save_both_unopened"
                                     : has(Preferences::NoticeCopyDamaged) ? "save_file_unopened_copy_damaged"
                                                                           : "save_file_unopened"));
    if (has(Preferences::NoticeCopyUnopened))
        return damaged(LocalizedText("save_copy_unopened"));
    if (has(Preferences::NoticeAfresh))
        return damaged(
            LocalizedText(has(Preferences::NoticeCopyDamaged) ? "save_damaged_both" : "save_damaged_afresh"));
    if (has(Preferences::NoticeRestored) || has(Preferences::NoticeEmptied))
        return damaged(LocalizedText(has(Preferences::NoticeKeptAside) ? "save_damaged_restored"
                                     : has(Preferences::NoticeEmptied) ? "save_damaged_restored_emptied"
                                                                       : "save_damaged_restored_missing",
                                     {CopyAge()}));
    const LocalizedEntry partKept(has(Notices::NoticePartKept) ? "save_damaged_rest_and_part_kept"
                                                               : "save_damaged_rest_kept");
    if (!lost.empty())
        return damaged(LocalizedText("save_damaged_lost", {LocalizedEntry(OwnedNames(lost), false), partKept}));
    if (has(Notices::NoticeUnknownLost))
        return damaged(LocalizedText("save_damaged_unknown_lost", {partKept}));
    if (has(Notices::NoticePartRestored))
        return damaged(LocalizedText(has(Notices::NoticePartKept) || has(Preferences::NoticeKeptAside)
                                         ? "save_damaged_part_restored_kept"
                                         : "save_damaged_part_restored",
                                     {CopyAge()}));
    if (has(Notices::NoticePartMissing))
        return damaged(LocalizedText("save_damaged_part_missing", {CopyAge()}));
    if (has(Preferences::NoticeKeptAside) || has(Notices::NoticePartKept))
        return damaged(LocalizedText("save_damaged_moved_aside"));
    if (has(Preferences::NoticeCopyDamaged))
        return damaged(LocalizedText("save_damaged_copy"));
    if (has(Preferences::NoticeNoCopy))
        return std::pair(SavingNotice{LocalizedText("save_no_copy_title"), LocalizedText("save_no_copy_text")},
                         std::vector<std::string>{std::string(Preferences::NoticeNoCopy)});
    if (has(Preferences::NoticeNoCopyRoom))
        return std::pair(SavingNotice{LocalizedText("save_no_copy_title"), LocalizedText("save_no_copy_room_text")},
                         std::vector<std::string>{std::string(Preferences::NoticeNoCopyRoom)});
    return std::nullopt;
}

/// The window of a notice, shown with its one button; the key of the window, or empty when none could be shown.
std::string ShowNotice(const SavingNotice& notice, std::function<void(int)> closed = {}) {
    Velmoran::UI::IMessageDialog* dialog = Velmoran::UI::PredefinedWindowsFinder().MessageDialog();
    if (!dialog)
        return {};
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.titleContent = notice.title;
    content.textContent = notice.message;
    content.buttonsContent.emplace_back("ok");
    return dialog->Show(content, std::move(closed));
}

Velmoran::UI::Window* VisibleWindow(const std::string& key) {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    Velmoran::UI::Window* window = ui && !key.empty() ? ui->GetWindow(key) : nullptr;
    return window && window->IsVisible() ? window : nullptr;
}

} // namespace

void MenuState::TellOfSavingTrouble() {
    if (!watchingSaving && Core::EngineHost) {
        watchingSaving = true;
        Core::EngineHost->StartRoutine(WatchSaving());
    }
    TellWhatIsDue();
}

void MenuState::NoticesTold() {
    if (noticesInWindow.empty())
        return;
    engine::Preferences& preferences = engine::Preferences::Shared();
    preferences.NoticesShown(std::exchange(noticesInWindow, {}));
    preferences.FlushInBackground();
    Log::Info("The player closed the notice of his saved data");
}

void MenuState::TellWhatIsDue() {
    // A notice counts as told once the player closed its window, however he closed it: a game that stops while it is
    // open tells it again at the next start.
    if (!VisibleWindow(savingNoticeWindow))
        NoticesTold();
    // One notice at a time, and only over the menu: the next comes once the player closed the one before.
    if (!MenuLoaded() || VisibleWindow(savingNoticeWindow))
        return;
    engine::Preferences& preferences = engine::Preferences::Shared();
    // Damage first: it is kept in the store until the player has seen it, so a start that ends before its menu
    // leaves it to the next.
    if (const auto damage = DamageNotice(preferences.Notices())) {
        engine::StopPoint("damage notice due");
        const std::string shown = ShowNotice(damage->first, [](int) { NoticesTold(); });
        if (shown.empty())
            return;
        savingNoticeWindow = shown;
        noticesInWindow = damage->second;
        Log::Info("The player is told: " + LocalizedText(damage->first.title).Value());
        return;
    }
    if (preferences.SavingFails() && !savingFailsTold) {
        const std::string shown =
            ShowNotice(SavingNotice{LocalizedText("saving_fails_title"), LocalizedText("saving_fails_text")});
        if (shown.empty())
            return;
        savingNoticeWindow = shown;
        savingFailsTold = true;
        Log::Info("The player is told that progress cannot be saved");
    }
}

engine::Routine MenuState::WatchSaving() {
    for (;;) {
        co_await engine::RealSeconds(SavingRetryInterval);
        engine::Preferences& preferences = engine::Preferences::Shared();
        if (preferences.SavingFails()) {
            // Each try writes what the session changed meanwhile.
            preferences.FlushInBackground();
        } else if (savingFailsTold) {
            savingFailsTold = false;
            // The window must not go on saying that saving fails once it works again; said in the same window,
            // which the player closes as before.
            if (Velmoran::UI::Window* window = VisibleWindow(savingNoticeWindow)) {
                if (auto* dialog = dynamic_cast<Velmoran::UI::MessageDialog*>(window)) {
                    if (dialog->title)
                        dialog->title->SetText(LocalizedText("saving_again_title").Value());
                    if (dialog->message)
                        dialog->message->SetText(LocalizedText("saving_again_text").Value());
                } else {
                    window->Hide();
                }
            }
            Log::Info("The player is told that progress is saved again");
        }
        TellWhatIsDue();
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
        Log::Error("Loop Rewards disabled, Tutorial not completed");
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
    // Back from a battle for a stake that he left, or started again after closing the game in one: he learns that
    // he lost the stake before anything else, and no sale comes over the news.
    const bool toldOfStake = QORVX::BettingManager::TellOfStakeLeftBehind();
    if (GameplayState::wasInGame && !toldOfStake) {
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
    savingFailsTold = watchingSaving = false;
    savingNoticeWindow.clear();
    ShowButtonSide = true;
    LoadFailure::ResetForRestart();
}

void MenuState::Describe(engine::TypeBuilder<MenuState>& type) {
    type.Base<Velmoran::States::State>();
}

} // namespace holdvane
