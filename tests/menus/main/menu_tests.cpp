/*
 * Launches the game to its menu for each test, then works windows, settings, store and garage
 * widgets and checks what they show and store. Launch has to come first, since it brings up the
 * Core services and sets `ui`; ShowAndSettle and HideAndSettle then wait until a window has really
 * appeared or gone, and ShowPage slides the main menu to one page. Elements the tests need beyond
 * the menu's own are built as scene objects or from small templates. Much of the state is static,
 * such as GameplaySettings, MultiplayerState and the remote parameters, so several tests put it
 * back at their end.
 */
#include "app/states/menu_state.h"
#include "app/widgets/speed_unit_settings.h"
#include "app/widgets/voxel_loading_window.h"
#include "async/client/multiplayer_state.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/localization/localization_config_node.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_upgrade_ui.h"
#include "hud/hud_commands.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "menus/carousel/scroll_rect_window.h"
#include "menus/carousel/vehicle_scroll_rect_snap.h"
#include "menus/commands/common_commands.h"
#include "menus/conditions/show_element_with_condition.h"
#include "menus/labels/display_item_count.h"
#include "menus/main/menu_test.h"
#include "menus/main/menu_window.h"
#include "menus/settings/settings_window.h"
#include "presentation/audio/audio_config_node.h"
#include "presentation/audio/audio_service.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/audio/vibrations.h"
#include "progression/live/features.h"
#include "progression/records/level_score_data_manager.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/coin_store_window.h"
#include "store/limited_time_button.h"
#include "store/store_service_interface.h"
#include "ui/controls/controls.h"
#include "ui/controls/label.h"
#include "ui/core/hierarchy.h"
#include "ui/service/ui_service.h"
#include "worldmap/menu/sliding_window.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace holdvane {
namespace {

using Velmoran::Audio::SoundType;

TEST_F(MenuTest, OpensOnTheFirstPageCountsEachVisitAndAnswersBackWithTheLeavePrompt) {
    // A fatal assertion inside Launch only returns from Launch. The wrapper ends the test as well,
    // which would otherwise go on with `ui` still null.
    ASSERT_NO_FATAL_FAILURE(Launch());
    ShowAndSettle("MainMenu");
    SlidingWindows::SlidingWindowManager::Initialize();
    auto* menu = ui->GetWindow<MenuWindow>("MainMenu");
    ASSERT_TRUE(menu);
    menu->SetToLeague();
    RunSeconds(0.5f);
    ASSERT_TRUE(SlidingWindows::SlidingWindowManager::CurrentWindow());
    EXPECT_EQ(SlidingWindows::SlidingWindowManager::CurrentWindow()->id, "Battles");
    EXPECT_TRUE(MenuWindow::IsActive);
    // The count is taken after the first opening, so the later check asks for exactly one more and
    // does not depend on how often the launch itself opened the menu.
    const std::int32_t visits = Visits();
    EXPECT_GE(visits, 1);

    // A second page, then away and back: the page that was current is selected again.
    menu->scrollWindow->SetCurrentElementAndMove(1);
    RunSeconds(0.5f);
    EXPECT_EQ(SlidingWindows::SlidingWindowManager::CurrentWindow()->id, "Settings");
    // Selection moves with the pager: the page that was left must lose it when the new one gains
    // it.
    EXPECT_FALSE(SlidingWindows::SlidingWindowManager::GetWindow("Battles")->IsSelected());
    HideAndSettle("MainMenu");
    EXPECT_FALSE(MenuWindow::IsActive);
    // Hiding the menu takes the selection from the page but does not forget which page was
    // current, and so the next opening can select the same one again.
    EXPECT_FALSE(SlidingWindows::SlidingWindowManager::CurrentWindow()->IsSelected());
    ShowAndSettle("MainMenu");
    EXPECT_TRUE(SlidingWindows::SlidingWindowManager::CurrentWindow()->IsSelected());
    EXPECT_EQ(Visits(), visits + 1);

    // The menu does not leave the game by itself on a back request; it opens the LeaveGame window
    // and lets the player decide.
    menu->ProcessBackRequest();
    ASSERT_TRUE(RunUntil([&] { return ui->GetWindow("LeaveGame")->IsVisible(); }, 5));
    log.Take(engine::LogLevel::Error); // "LeaveGame" is written at error severity on purpose
}

TEST_F(MenuTest, TheAchievementsPanelStaysClearOfTheShopButtonsAndTheVideoBonusAboveIt) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // The panel belongs to a sliding page, while the shop buttons and the video bonus sit outside
    // the pages. Their world rectangles can be compared only once the page has come to rest.
    MenuWindow* menu = ShowPage(4, "Achievements");
    ASSERT_TRUE(menu);
    const engine::Rect panel =
        Find(*menu, "Pages/Content/Achievements/Safe/Content/Panel").GetComponent<engine::RectTransform>()->WorldRect();
    std::vector<engine::SceneObject*> above{&Find(*menu, "VideoCoins")};
    // Shop buttons that are hidden take no room on the screen, so only active ones are collected.
    for (const auto& button : Find(*menu, "Shop").GetTransform().Children())
        if (button->Object().ActiveInHierarchy())
            above.push_back(&button->Object());
    // Guards the loop below: if the buttons were missing or hidden, there would be too little to
    // compare and the test could pass without proving anything.
    EXPECT_GE(above.size(), 3u);
    for (engine::SceneObject* control : above) {
        const engine::Rect rect = control->GetComponent<engine::RectTransform>()->WorldRect();
        EXPECT_FALSE(panel.Overlaps(rect)) << control->Name() << " at " << rect.x << ", " << rect.y;
    }
}

TEST_F(MenuTest, TheSettingsTitleStaysClearOfTheButtonsBesideIt) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    MenuWindow* menu = ShowPage(1, "Settings");
    ASSERT_TRUE(menu);
    // The title's whole area, which a longer title fills before it shrinks, not only the letters of this one.
    const std::string content = "Pages/Content/Settings/Safe/Anchor/Content/";
    const engine::Rect title = Find(*menu, content + "Panel/Title").GetComponent<engine::RectTransform>()->WorldRect();
    for (const char* button : {"Looks", "Privacy", "Share"}) {
        const engine::Rect rect = Find(*menu, content + button).GetComponent<engine::RectTransform>()->WorldRect();
        EXPECT_FALSE(title.Overlaps(rect)) << button << " at " << rect.x << ", " << rect.y;
    }
}

TEST_F(MenuTest, TheCoinCounterPulsesCountsAndEndsOnTheGroupedBalance) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // The balance is set before the HUD appears, so that the counter has a known value to start
    // from when the first rise is measured.
    Core::Store->SetCurrencyCount("Coins", 100);
    ShowAndSettle("MiscHUD");
    auto* hud = ui->GetWindow("MiscHUD");
    engine::SceneObject& value = Find(*hud, "Coins/Value");
    const engine::Ref<Velmoran::UI::Label> label = value.GetComponent<Velmoran::UI::Label>();
    ASSERT_TRUE(label);
    RunSeconds(0.6f);
    EXPECT_EQ(label->Shown(), "100");

    Core::Store->SetCurrencyCount("Coins", 12345);
    // The wait is the widget's own RiseTime, so the sample falls at the peak of the pulse. Only
    // the plane of the screen grows, and z stays at 1.
    RunSeconds(DisplayItemCount::RiseTime);
    EXPECT_NEAR(value.GetTransform().LocalScale().x, 1.25f, 0.02f);
    EXPECT_NEAR(value.GetTransform().LocalScale().z, 1.f, 1e-4f);
    // std::stoi stops at the first character that is not a digit, so a label of 6,200 reads as 6.
    // It throws on an empty string, hence the "0" in its place.
    const int shownMidway = std::stoi(label->Shown().empty() ? "0" : label->Shown());
    EXPECT_GT(shownMidway, 0); // grouped digits read as a smaller number; it is counting, not at the end yet
    // Time for the rest of the pulse: the label must end on the exact balance, and the scale must
    // be back at 1 rather than near it.
    RunSeconds(0.45f);
    EXPECT_EQ(label->Shown(), "12,345");
    EXPECT_FLOAT_EQ(value.GetTransform().LocalScale().x, 1.f);

    // A fall pulses the other way.
    Core::Store->SetCurrencyCount("Coins", 50);
    // Going from 12345 down to 50 shrinks the label instead, to 0.8, which is 1 divided by the
    // 1.25 of a rise.
    RunSeconds(DisplayItemCount::RiseTime);
    EXPECT_NEAR(value.GetTransform().LocalScale().x, 0.8f, 0.02f);
    RunSeconds(0.5f);
    EXPECT_EQ(label->Shown(), "50");
}

TEST_F(MenuTest, RecorderAndPlatformConditionsShowTheirElementsInTheMenu) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // No match records in the menu: only the element for an idle recorder shows, and no rewind element does.
    engine::SceneObject& idle = engine::SceneObject::Create("Idle");
    // Left at its default state, which matches a recorder that is doing nothing; the next element
    // asks for state 2 and so must be hidden.
    idle.AddComponent<ShowElementWithGameRecorderState>();
    engine::SceneObject& rewinding = engine::SceneObject::Create("Rewinding");
    rewinding.AddComponent<ShowElementWithGameRecorderState>(
        [](ShowElementWithGameRecorderState& c) { c.recorderState = 2; });
    engine::SceneObject& recorder = engine::SceneObject::Create("Recorder");
    recorder.AddComponent<ShowElementWithGameRecorder>();
    engine::SceneObject& cabin = engine::SceneObject::Create("Mirror");
    cabin.AddComponent<ShowElementInCabinView>();
    // The elements decide for themselves whether to show, and they are given one frame to do so
    // before they are read.
    RunFrames(1);
    EXPECT_TRUE(idle.ActiveSelf());
    EXPECT_FALSE(rewinding.ActiveSelf());
    EXPECT_FALSE(recorder.ActiveSelf());
    EXPECT_FALSE(cabin.ActiveSelf());
    // The desktop's stand-ins offer the rating page but no game services.
    engine::SceneObject& services = engine::SceneObject::Create("Leaderboards");
    services.AddComponent<ShowElementWithGameCenterAvailable>();
    engine::SceneObject& rate = engine::SceneObject::Create("RateUs");
    rate.AddComponent<ShowElementWithRateThisAppAvailable>();
    RunFrames(1);
    EXPECT_FALSE(services.ActiveSelf());
    EXPECT_TRUE(rate.ActiveSelf());
}

TEST_F(MenuTest, TheDailyElementShowsWhileTodaysChallengeRunsWhenItsWindowShows) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    auto* store = ui->GetWindow<CoinStoreWindow>("CoinsStore");
    ASSERT_TRUE(store);
    // Stands for a server that has answered. With the flag set and an empty dayMode, the only
    // reason left for hiding the badge is that there is no challenge today.
    QORVX::MultiplayerState::isInitialized = true;
    QORVX::MultiplayerState::dayMode.clear();
    // The badge is made a child of the store window because it follows that window's showing.
    engine::SceneObject& badge = engine::SceneObject::Create("DailyBadge", store->GetTransform());
    badge.AddComponent<ShowElementWithDailyChallenge>();
    ShowAndSettle("CoinsStore");
    EXPECT_FALSE(badge.ActiveSelf()) << "no challenge today";
    HideAndSettle("CoinsStore");
    // A day that the server names: the badge follows when its window is next about to show.
    QORVX::MultiplayerState::dayMode = "DailyChallenges/daily01";
    ShowAndSettle("CoinsStore");
    EXPECT_TRUE(badge.ActiveSelf());
    HideAndSettle("CoinsStore");
    // The value changes while the window is hidden, so it is the next showing that has to notice
    // that the challenge has gone.
    QORVX::MultiplayerState::dayMode.clear();
    ShowAndSettle("CoinsStore");
    EXPECT_FALSE(badge.ActiveSelf());
    // These fields are static and would carry over to whatever runs next in the process.
    QORVX::MultiplayerState::isInitialized = false;
}

TEST_F(MenuTest, APurchaseOrALevelGroupChangeFlipsConditionalElementsLiveHiddenOnesIncluded) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    // Two tips for a deathmatch and one for a race: a tip hidden by its group shows again once the group is back.
    engine::SceneObject& panel = engine::SceneObject::Create("Tips");
    // The group is set in the callback given to AddComponent, so the tip's first decision already
    // knows it: the checks below run without a frame in between.
    const auto tip = [&](const char* name, const char* group) -> engine::SceneObject& {
        engine::SceneObject& object = engine::SceneObject::Create(name, panel.GetTransform());
        object.AddComponent<ShowElementWithLevelGroup>([&](ShowElementWithLevelGroup& c) { c.levelGroup = group; });
        return object;
    };
    engine::SceneObject& deathMatchA = tip("DeathMatchA", "Single_DeathMatch");
    engine::SceneObject& race = tip("Race", "Single_Race");
    engine::SceneObject& deathMatchB = tip("DeathMatchB", "Single_DeathMatch");
    EXPECT_TRUE(deathMatchA.ActiveSelf());
    EXPECT_TRUE(deathMatchB.ActiveSelf());
    EXPECT_FALSE(race.ActiveSelf());
    // The change reaches the tips within this call. The race tip is inactive at this moment, so it
    // has to go on listening while hidden or it could never come back.
    GameplaySettings::LevelGroup.SetValue("Single_Race");
    EXPECT_FALSE(deathMatchA.ActiveSelf());
    EXPECT_FALSE(deathMatchB.ActiveSelf());
    EXPECT_TRUE(race.ActiveSelf());
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    EXPECT_TRUE(deathMatchB.ActiveSelf());
    EXPECT_FALSE(race.ActiveSelf());

    // A badge that shows while a car is not bought, and one that shows once it is.
    engine::SceneObject& holder = engine::SceneObject::Create("Badges");
    engine::SceneObject& notBought = engine::SceneObject::Create("NotBought", holder.GetTransform());
    engine::SceneObject& bought = engine::SceneObject::Create("Bought", holder.GetTransform());
    notBought.AddComponent<ShowElementWithStoreItemPurchased>([](ShowElementWithStoreItemPurchased& badge) {
        badge.itemID = "allSceneries";
        // Turns the condition round: this badge shows while the item is not owned and hides once
        // it is.
        badge.activeStateWithCondition = false;
    });
    bought.AddComponent<ShowElementWithStoreItemPurchased>(
        [](ShowElementWithStoreItemPurchased& badge) { badge.itemID = "allSceneries"; });
    EXPECT_TRUE(notBought.ActiveSelf());
    EXPECT_FALSE(bought.ActiveSelf());
    // Both badges flip inside this call, including the one that was inactive until now.
    Core::Store->UnlockStoreItem("allSceneries");
    EXPECT_FALSE(notBought.ActiveSelf());
    EXPECT_TRUE(bought.ActiveSelf());
}

TEST_F(MenuTest, ARemoteValueElementNamesItsParameterFromTheListOfRemoteParameters) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Only ENABLE_FPS is received. DISABLE_MULTIPLAYER has no value of "on", so the second element
    // stays hidden.
    RemoteParametersUtility::ReceivedParameters({{"ENABLE_FPS", "on"}});
    // Scene data names the parameter by its name in the list of remote parameters.
    WriteContent("Test/FpsBadge.template", R"({"children": [
        {"name": "Fps", "components": {"Holdvane.UI.ShowElementWithRemoteParameterValue":
            {"paramName": "ENABLE_FPS", "targetValue": "on"}}},
        {"name": "NoMultiplayer", "components": {"Holdvane.UI.ShowElementWithRemoteParameterValue":
            {"paramName": "DISABLE_MULTIPLAYER", "targetValue": "on"}}}]})");
    engine::SceneObject& badges = engine::Instantiate(engine::Resources::RequireTemplate("Test/FpsBadge"));
    EXPECT_TRUE(badges.GetTransform().Find("Fps")->Object().ActiveSelf());
    EXPECT_FALSE(badges.GetTransform().Find("NoMultiplayer")->Object().ActiveSelf());
    // Receiving an empty set takes the value away again, so that later code does not find
    // ENABLE_FPS switched on.
    RemoteParametersUtility::ReceivedParameters({});
}

TEST_F(MenuTest, TheLoadingScreenShowsTheTipsPanelOfABattleFromTheMenuAndNoEmptyOneAtTheStart) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    auto* overlay = ui->GetWindow<VoxelLoadingWindowOverlay>("LoadingOverlay");
    ASSERT_TRUE(overlay);
    // Gives the names of the active panels among the three, so a failure prints which ones were
    // shown instead of a bare true or false.
    const auto shown = [&] {
        std::vector<std::string> panels;
        for (const char* name : {"DeathMatch", "Race", "Freedrive"})
            if (Find(*overlay, name).ActiveSelf())
                panels.emplace_back(name);
        return panels;
    };
    // The order matters: the first pass shows the DeathMatch panel, so the second also proves that
    // ShowHints hides a panel left over from before.
    for (const bool fromMenu : {true, false}) {
        SCOPED_TRACE(fromMenu);
        MenuState::wasInMenu = fromMenu;
        overlay->ShowHints();
        EXPECT_EQ(shown(), fromMenu ? std::vector<std::string>{"DeathMatch"} : std::vector<std::string>{});
    }
    MenuState::wasInMenu = false;
}

TEST_F(MenuTest, NextLevelElementsFollowTheRecordsAndNeverMoveTheChosenGroup) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level07"); // the second of level01, level07, level10, level18
    engine::SceneObject& match = engine::SceneObject::Create("Match");
    GameManager& manager = match.AddComponent<GameManager>();
    // LevelIndex is worked out from the chosen group and level name here. level07 is the second of
    // four, so the index is 1 and the next level has index 2.
    manager.ReloadCurrentLevelsData();
    ASSERT_EQ(manager.LevelIndex, 1);
    engine::SceneObject& unlocked = engine::SceneObject::Create("UnlockedNext");
    unlocked.AddComponent<ShowElementWithUnlockedNextLevel>();
    engine::SceneObject& available = engine::SceneObject::Create("NextAvailable");
    available.AddComponent<ShowElementWithNextLevelAvailable>();
    EXPECT_FALSE(unlocked.ActiveSelf()) << "a new player's third level is locked";
    EXPECT_TRUE(available.ActiveSelf());

    // Unlocks index 2, the level after the current one. The record belongs to a group, difficulty
    // and vehicle type together, so the current settings are passed along to hit the one that the
    // element reads.
    Scoring::LevelScoreDataManager::Instance().UnlockLevel("Single_DeathMatch", GameplaySettings::Difficulty.Value(),
                                                           GameplaySettings::VehicleType.Value(), 2);
    manager.ReloadCurrentLevelsData();
    EXPECT_TRUE(unlocked.ActiveSelf()) << "the reload brings the hidden element back";

    // The last level of the last group: there is no next group to open, and asking changes nothing.
    GameplaySettings::LevelName.SetValue("level18");
    manager.ReloadCurrentLevelsData();
    ShowElementWithNextLevelAvailable& asked = *available.GetComponent<ShowElementWithNextLevelAvailable>();
    // Asks the question once more by hand. Looking for a next level must only look: the group and
    // level checked below have to be the ones chosen before.
    asked.SetState();
    EXPECT_FALSE(unlocked.ActiveSelf());
    EXPECT_TRUE(available.ActiveSelf());
    EXPECT_EQ(GameplaySettings::LevelGroup.Value(), "Single_DeathMatch");
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level18");
    log.Take(engine::LogLevel::Error);
}

TEST_F(MenuTest, TheGarageOffersTheNextCarOnlyWhileThePlayerCanPayForIt) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    CarSettingsHandler::SortCars();
    Core::Store->SetCurrencyCount("Coins", 1000000);
    EXPECT_TRUE(CarSettingsHandler::CanAffordANewCar());
    // Both balances are emptied, so that neither coins nor stars could pay for a car.
    Core::Store->SetCurrencyCount("Coins", 0);
    Core::Store->SetCurrencyCount("Stars", 0);
    EXPECT_FALSE(CarSettingsHandler::CanAffordANewCar());
}

TEST_F(MenuTest, TheCarRowHasACellForEveryOfferedCarInTheGarageOrder) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    WriteContent("Test/CarCell.template", R"({"components": {"RectTransform": {"sizeDelta": [100, 100]},
        "LayoutElement": {"minWidth": 100}, "Image": {}, "Button": {}, "GarageVehicleTypeID": {}}})");
    WriteContent("Test/CarRow.template", R"({"components": {"RectTransform": {}, "Canvas": {"renderMode": "Overlay"}},
        "children": [{"name": "View", "components": {
            "RectTransform": {"sizeDelta": [400, 200]},
            "ScrollRect": {"content": "@View/Content", "horizontal": true, "vertical": false, "inertia": false},
            "Holdvane.UI.VehicleScrollRectSnap": {"snapCenter": "@View/Content", "initializeOnAwake": false,
                                                  "isGarageItemsHolder": true, "content": "@View/Content",
                                                  "carPrefab": "Test/CarCell"}},
          "children": [{"name": "Content", "components": {"RectTransform": {},
                        "HorizontalLayoutGroup": {"childControlWidth": false}}}]}]})");
    engine::SceneObject& row = engine::Instantiate(engine::Resources::RequireTemplate("Test/CarRow"));
    auto& cars = *row.GetTransform().Find("View")->Object().GetComponent<VehicleScrollRectSnap>();
    // Filling the row twice in succession must not double the cells; the count is compared with
    // the list of cars below.
    cars.CreateCars();
    cars.CreateCars();
    const auto& sorted = CarSettingsHandler::SortedCarsList();
    ASSERT_TRUE(sorted);
    EXPECT_EQ(cars.Vehicles().size(), sorted->size()) << "one cell a car, also when filled twice";
    cars.SortList();
    RunFrames(1);
    for (std::size_t i = 0; i < sorted->size(); ++i) {
        // A missing cell would give null, so it is asserted before its sibling index is read.
        // Position i in the sorted list must be child i of the row.
        const engine::RectTransform* cell = cars.GetRect((*sorted)[i]);
        ASSERT_TRUE(cell) << (*sorted)[i];
        EXPECT_EQ(cell->GetTransform().SiblingIndex(), static_cast<int>(i)) << (*sorted)[i];
    }
    EXPECT_TRUE(cars.GetVehicleSprite(sorted->front()));

    // A cell's own snap brings the row round to its car, wherever that car stands in the garage order.
    ASSERT_GE(sorted->size(), 3u);
    const std::string& wanted = (*sorted)[2];
    engine::SceneObject& cell = cars.GetRect(wanted)->Object();
    // The component sits on the cell itself and is only told which row to turn; from its own cell
    // it finds the element to bring to the centre.
    cell.AddComponent<ScrollRectSnapSetCurrent>([&](ScrollRectSnapSetCurrent& s) { s.rectSnap = cars; }).Snap();
    RunSeconds(1);
    EXPECT_EQ(cars.SnapIndex(), 2);
}

TEST_F(MenuTest, SettingsApplyAtOnceAndSurviveARestart) {
    // The speed unit is kept in the cloud container, which signs in after the menu is up.
    const auto cloudLoaded = [] { return Core::Data->IsContainerInitialized(Core::Data->DefaultCloudContainerKey()); };
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil(cloudLoaded, 20));
    ShowAndSettle("Settings");
    auto* settings = ui->GetWindow<SettingsWindow>("Settings");
    ASSERT_TRUE(settings);
    int sfxChanges = 0;
    engine::Tracked listener;
    SettingsWindow::SFXChanged.Add(&listener, [&] { ++sfxChanges; });

    // Setting the slider is enough: the volume follows without a save button, and one change
    // raises the event once.
    settings->SFXSlider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Core::Audio->GetVolume(SoundType::Sfx), 0.4f);
    EXPECT_EQ(sfxChanges, 1);
    settings->ToggleMusic();
    EXPECT_TRUE(Core::Audio->IsMuted(SoundType::Music));
    // The mark object is active while the sound is on, so muting hides it. The vibrations mark
    // works the same way.
    EXPECT_FALSE(settings->musicToggle->ActiveSelf());
    settings->ToggleVibrations();
    EXPECT_FALSE(Vibrations::Enabled());
    EXPECT_FALSE(settings->vibrationsToggle->ActiveSelf());
    // With the vibrations feature off the switch and its mark still follow the player's choice.
    Features::Get(Features::VibrationsID)->SetForceOff(true);
    // Vibrations were switched off above, so the first toggle gives on and the second off.
    // SettingOn follows the player while Enabled stays false, because the feature is forced off.
    // The choice ends as off, which the check after the restart relies on.
    for (const bool expected : {true, false}) {
        settings->ToggleVibrations();
        EXPECT_EQ(Vibrations::SettingOn(), expected);
        EXPECT_EQ(settings->vibrationsToggle->ActiveSelf(), expected);
        EXPECT_FALSE(Vibrations::Enabled());
    }
    // Lifted before the restart, so that Enabled being false afterwards shows the stored choice
    // and not the forced feature.
    Features::Get(Features::VibrationsID)->SetForceOff(false);
    // The two units exclude each other: switching km/h on has to switch the other toggle off.
    settings->kmh->SetIsOn(true);
    EXPECT_FALSE(SpeedUnitSettings::IsMphUnit());
    EXPECT_FALSE(settings->mhp->IsOn());
    // The unit is the player's to keep on every device: the cloud container holds it, whichever screen asked first.
    EXPECT_TRUE(Core::Data->GetProperties(Core::Data->DefaultCloudContainerKey()).contains("mphSpeedUnit"));
    engine::BaseEventData submit;
    Find(*settings, "Content/Panel/Right/Languages/Spanish").GetComponent<engine::Button>()->OnSubmit(submit);
    EXPECT_EQ(Core::Localization->ActiveLanguage()->Name(), "spanish");
    EXPECT_EQ(settings->currentLanguage->Shown(), "Español");

    bool saved = false;
    // Saving finishes later through the callback, so the test waits for the flag. Restarting
    // earlier could lose the choices it is about to look for.
    Core::Data->SaveAllImmediately([&](const Velmoran::Data::DataOperationResult&) { saved = true; });
    ASSERT_TRUE(RunUntil([&] { return saved; }, 10));
    // Imitates a restart inside one process: services, cached configuration and launch state are
    // dropped, then the engine starts again. Pointers taken before this, such as `settings`,
    // belong to the old run; Launch sets `ui` anew and the window is looked up again below.
    Velmoran::Core::Reset();
    Velmoran::Config::ConfigTools::ResetConfigCache();
    InitState::ResetForRestart();
    StartEngine();
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil(cloudLoaded, 20));
    EXPECT_FLOAT_EQ(Core::Audio->GetVolume(SoundType::Sfx), 0.4f);
    EXPECT_EQ(Core::Localization->ActiveLanguage()->Name(), "spanish");
    EXPECT_FALSE(Vibrations::Enabled());
    EXPECT_FALSE(SpeedUnitSettings::IsMphUnit());
    // Opening the screen again shows the stored choices and keeps the music muted.
    ShowAndSettle("Settings");
    settings = ui->GetWindow<SettingsWindow>("Settings");
    EXPECT_FALSE(settings->mhp->IsOn());
    EXPECT_TRUE(settings->kmh->IsOn());
    EXPECT_TRUE(Core::Audio->IsMuted(SoundType::Music));
    EXPECT_FALSE(settings->musicToggle->ActiveSelf());
    // Reading the speed unit must not have logged an error that names its property, either before
    // or after the restart.
    for (const std::string& line : log.Take(engine::LogLevel::Error))
        EXPECT_EQ(line.find("mphSpeedUnit"), std::string::npos) << line;
}

TEST_F(MenuTest, TheSmallSettingsModalShowsTheStoredChoicesAndItsFirstPlayStartsTheDrivingLicence) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Both choices are stored before the modal exists, so what it shows on opening must have been
    // read from the stores and not set by its own toggles.
    Core::Data->GetProperty<bool>("carSteeringHand", false)->SetValue(true);
    Core::Audio->SetMute(true, SoundType::Sfx);
    engine::SceneObject& object = engine::SceneObject::Create("SettingsModal");
    // Kept inactive while its parts are added and until the window is registered, so that it does
    // not come alive half built.
    object.SetActive(false);
    object.AddComponent<engine::RectTransform>();
    object.AddComponent<engine::CanvasGroup>();
    const auto toggle = [&](const std::string& name) {
        engine::Toggle& made = engine::SceneObject::Create(name, object.GetTransform()).AddComponent<engine::Toggle>();
        return engine::Ref<engine::Toggle>(made);
    };
    // The callback fills in the references that the modal uses to show the choices. Here they
    // point at bare objects, as only their active or on state is checked.
    auto& modal = object.AddComponent<SettingsModal>([&](SettingsModal& m) {
        m.key = "SettingsModal";
        m.musicToggle = engine::SceneObject::Create("MusicOn", object.GetTransform());
        m.sfxToggle = engine::SceneObject::Create("SfxOn", object.GetTransform());
        m.rightHand = toggle("Right");
        m.leftHand = toggle("Left");
        m.mhp = toggle("Mph");
        m.kmh = toggle("Kmh");
    });
    // ShowWindow finds windows by key, so the modal has to be registered under its key before it
    // can be shown.
    ui->RegisterWindow(&modal);
    ShowAndSettle("SettingsModal");
    EXPECT_TRUE(modal.musicToggle->ActiveSelf());
    EXPECT_FALSE(modal.sfxToggle->ActiveSelf()) << "the sound effects are muted";
    EXPECT_TRUE(modal.leftHand->IsOn()) << "the stored left hand";
    EXPECT_FALSE(modal.rightHand->IsOn());
    EXPECT_TRUE(modal.mhp->IsOn()) << "miles by default";
    modal.ToggleSounds();
    // The sound effects began muted, so one toggle turns them on and brings the mark back, while
    // the music goes the opposite way.
    EXPECT_FALSE(Core::Audio->IsMuted(SoundType::Sfx));
    EXPECT_TRUE(modal.sfxToggle->ActiveSelf());
    modal.ToggleMusic();
    EXPECT_TRUE(Core::Audio->IsMuted(SoundType::Music));
    EXPECT_FALSE(modal.musicToggle->ActiveSelf());
    Core::Audio->SetMute(false, SoundType::Music);

    const auto cloud = Velmoran::Data::ContainerKey(Core::Data->DefaultCloudContainerKey());
    // The main menu marks the first play as made when it opens; a game that has never been played shows it so.
    Core::Data->GetProperty<bool>("isFirstPlay", true, cloud)->SetValue(true);
    ASSERT_TRUE(modal.IsFirstPlay());
    // Clears the first play flag and chooses group, difficulty and level before it starts the
    // match. The choices are checked at once; only the change to the gameplay state needs waiting
    // for.
    modal.FirstPlay();
    EXPECT_FALSE(modal.IsFirstPlay());
    EXPECT_EQ(GameplaySettings::LevelGroup.Value(), "DrivingLicense");
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), "Normal");
    EXPECT_EQ(Core::Data->GetProperty<std::string>("levelName", "", cloud)->Value(), "level01");
    EXPECT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay" && GameManager::Instance(); }, 20))
        << "still in " << ActiveKey();
    // The group and difficulty picked by the first play are static settings, so they are cleared
    // for whatever comes next.
    GameplaySettings::LevelGroup.SetValue("");
    GameplaySettings::Difficulty.SetValue("");
    log.Take(engine::LogLevel::Error);
}

TEST_F(MenuTest, TheControlsWindowKeepsTheChosenLayoutWhereTheMatchesReadIt) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ShowAndSettle("UIElementsDisplayMenu");
    auto* controls = ui->GetWindow("UIElementsDisplayMenu");
    ASSERT_TRUE(controls);
    Find(*controls, "Window/Choices/Right/Stick").GetComponent<engine::Toggle>()->SetIsOn(true);
    RunFrames(2);

    // Asks the local container by name, with an empty default. Had the window written the layout
    // to another container, the value read here would be empty.
    const auto layout = Core::Data->GetProperty<std::string>(
        "SelectedHUDLayout", std::string(), Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
    EXPECT_EQ(layout->Value(), "Stick_Mirror");
    // Asking for one property from two containers is logged as an error, so its absence shows that
    // the window and this reader agree on the place.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("from two different data containers"))));
}

TEST_F(MenuTest, TheGarageViewsEffectsPlayForTheViewLeftAndTheViewEnteredOnly) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    engine::SceneObject& button = engine::SceneObject::Create("CarButton");
    const auto effect = [&](const char* name) {
        return engine::Ref<Velmoran::Effects::Effect>(
            engine::SceneObject::Create(name).AddComponent<Velmoran::Effects::Effect>());
    };
    const auto wheelsOut = effect("WheelsOut"), carIn = effect("CarIn"), hubs = effect("Hubs");
    auto& effects = button.AddComponent<PlayEffectsOnClick>([&](PlayEffectsOnClick& e) {
        // Each entry holds an effect, whether it is played in reverse, and the view it belongs to.
        e.effects = {{wheelsOut, true, CarUpgradeUI::View::WheelsView},
                     {carIn, false, CarUpgradeUI::View::CarView},
                     {hubs, false, CarUpgradeUI::View::WheelHubsView}};
    });
    CarUpgradeUI::SetCurrentView(CarUpgradeUI::View::CarView);
    // The first click has no change of view behind it and must stay silent.
    effects.Invoke();
    EXPECT_FALSE(wheelsOut->IsPlaying() || carIn->IsPlaying()) << "the view did not change";
    CarUpgradeUI::SetCurrentView(CarUpgradeUI::View::WheelsView);
    // The view has changed now, but without a car in the current slot nothing may play. The
    // blocked click does not use the change up: the next Invoke, after a slot is set, still plays
    // for it.
    effects.Invoke();
    EXPECT_FALSE(wheelsOut->IsPlaying() || carIn->IsPlaying()) << "no car in the line-up's current slot";
    auto& slot = engine::SceneObject::Create("Slot").AddComponent<CarSequenceSlot>();
    slot.vehicleType = "StarterCoupe";
    CarSequenceUI::SetCurrent(&slot);
    effects.Invoke();
    EXPECT_TRUE(wheelsOut->IsPlaying());
    // The entry for the wheels was marked to run in reverse, and the effect's state confirms the
    // direction. Hubs belongs to neither of the two views and stays still.
    EXPECT_EQ(wheelsOut->State(), Velmoran::Effects::EffectState::Reverse);
    EXPECT_TRUE(carIn->IsPlaying());
    EXPECT_FALSE(hubs->IsPlaying());
    CarUpgradeUI::SetCurrentView(CarUpgradeUI::View::CarView);
    // The slot was made by this test, so the static pointer to it is cleared before the object
    // goes away.
    CarSequenceUI::SetCurrent(nullptr);
}

TEST_F(MenuTest, AClickSoundIsHeardWhileTheListenerIsPaused) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    engine::SceneObject& host = engine::SceneObject::Create("ResumeButton");
    host.AddComponent<engine::RectTransform>();
    auto& button = host.AddComponent<Velmoran::UI::Button>();
    host.AddComponent<PlaySoundOnClick>([](PlaySoundOnClick& p) { p.soundKey = "buttonClick"; });
    // The list of sources is asked of AudioService itself, so the interface pointer is cast first;
    // the cast gives null if another service is in place.
    const auto audio = std::dynamic_pointer_cast<Velmoran::Audio::AudioService>(Core::Audio);
    ASSERT_TRUE(audio);
    // Looks for a source that is playing and set to ignore a paused listener. The listener is not
    // actually paused here: the flag on the source is what is checked.
    const auto heard = [&] {
        for (const auto& source : audio->Sources(SoundType::Sfx))
            if (source && source->IsPlaying() && source->IgnoreListenerPause())
                return true;
        return false;
    };
    // Nothing of the kind may be playing before the click, or the later check could find a sound
    // that the click did not start.
    ASSERT_FALSE(heard());
    engine::BaseEventData submit;
    button.OnSubmit(submit);
    EXPECT_TRUE(heard());
}

TEST_F(MenuTest, AMenuOfferStartsTwoSecondsLaterOnceForItsRemoteNumberOfHours) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ShowAndSettle("MainMenu");
    auto* menu = ui->GetWindow<MenuWindow>("MainMenu");
    ASSERT_TRUE(menu);
    // One usable number and one text that is no number, to try both the remote length and the
    // fallback to defaultHours.
    RemoteParametersUtility::ReceivedParameters({{"WELCOME_OFFER_HOURS", "48"}, {"SPECIAL_OFFER_HOURS", "soon"}});
    // Makes a hidden button with a default of 12 hours, so an offer that starts has to show it and
    // a wrong length can be told from the remote one.
    const auto offer = [&](const char* name, const char* parameter) {
        engine::SceneObject& button = engine::SceneObject::Create(name);
        button.SetActive(false);
        auto& limited = button.AddComponent<LimitedTimeButton>([&](LimitedTimeButton& b) {
            b.remoteHoursParameter = parameter;
            b.defaultHours = 12;
        });
        return engine::Ref<LimitedTimeButton>(&limited);
    };
    menu->welcomeOffer = offer("Welcome", "WELCOME_OFFER_HOURS");
    menu->specialOffer = offer("Special", "SPECIAL_OFFER_HOURS");
    menu->StartRoutine(menu->ShowWelcomeOffer());
    menu->StartRoutine(menu->ShowSpecialOffer());
    // At 1.5 seconds the offer must still be hidden, and after one more second it must have
    // started; together the two checks enclose the two seconds.
    RunSeconds(1.5f);
    EXPECT_FALSE(menu->welcomeOffer->OfferStarted());
    EXPECT_FALSE(menu->welcomeOffer->Object().ActiveSelf());
    RunSeconds(1);
    ASSERT_TRUE(menu->welcomeOffer->OfferStarted());
    EXPECT_TRUE(menu->welcomeOffer->Object().ActiveSelf());
    // 48 hours are 172800 seconds. The five seconds of tolerance cover the time that has passed
    // since the start.
    EXPECT_NEAR(static_cast<double>(menu->welcomeOffer->SecondsLeft()), 48 * 3600.0, 5);
    // A remote value that is not a number leaves the button's own length.
    EXPECT_NEAR(static_cast<double>(menu->specialOffer->SecondsLeft()), 12 * 3600.0, 5);

    // Started once: a later start keeps the first end.
    const std::int64_t end = menu->welcomeOffer->EndTime();
    // A value of 1 hour would bring the end much closer if a second start were to compute it
    // again.
    RemoteParametersUtility::ReceivedParameters({{"WELCOME_OFFER_HOURS", "1"}});
    menu->welcomeOffer->StartOffer();
    EXPECT_EQ(menu->welcomeOffer->EndTime(), end);
}

TEST_F(MenuTest, TheCoinStorePageTakesTheStoresContentAndGetsItBackWhenTheStoreHides) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    auto* store = ui->GetWindow<CoinStoreWindow>("CoinsStore");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->content);
    auto* menu = ui->GetWindow<MenuWindow>("MainMenu");
    ASSERT_TRUE(menu);
    const engine::Ref<engine::Transform> page = menu->GetTransform().Find("Pages/Content/Store/Safe");
    ASSERT_TRUE(page);
    // The store has a single content object that moves between its own window and the menu's page,
    // so its parent tells who is showing it.
    const auto onThePage = [&] { return store->content->Parent().Get() == page.Get(); };
    // The store has never been opened: the page shows its shelf all the same, every row priced, without the close bar.
    EXPECT_TRUE(onThePage());
    ASSERT_EQ(store->Rows().size(), store->items.size());
    EXPECT_EQ(store->Rows().front()->priceLabel->Shown(), "$0.99");
    EXPECT_FALSE(store->closeBar->ActiveSelf());
    // Under its new parent the content must keep a local scale of 1, or the shelf would be drawn
    // at another size.
    EXPECT_EQ(store->content->LocalScale(), engine::Vector3(1, 1, 1));

    ShowAndSettle("CoinsStore");
    EXPECT_FALSE(onThePage()) << "the store shows its own content";
    EXPECT_TRUE(store->closeBar->ActiveSelf());
    // Opening the window moves the existing rows along with the content; a second set would show
    // as a count larger than the number of items.
    EXPECT_EQ(store->Rows().size(), store->items.size()) << "the rows are made once";
    HideAndSettle("CoinsStore");
    EXPECT_TRUE(onThePage());

    // Over the menu, the coin store command turns the menu to its store page.
    RunSeconds(2.1f);
    // With the menu on screen the command does not open the store window. It slides the menu to
    // page 3, and the content therefore stays on that page.
    HUDCommands::ShowCoinStore();
    RunSeconds(1.5f);
    EXPECT_EQ(menu->scrollWindow->SnapIndex(), 3);
    EXPECT_FALSE(store->IsVisible());
    EXPECT_TRUE(onThePage());
}

TEST_F(MenuTest, TheStoreGroupsItsAmountsAsTheLanguageChosenSinceItFirstOpened) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Searches the children of the store window, so it is called only while the store is shown:
    // when hidden, its content hangs under the menu's page. An empty result means that the row was
    // not found, and the comparison then fails.
    const auto amountOfFirstPack = [&] {
        auto* store = ui->GetWindow<CoinStoreWindow>("CoinsStore");
        if (store)
            for (const engine::Ref<CoinStoreRow>& row : store->GetComponentsInChildren<CoinStoreRow>())
                if (row->itemID == "coinPack01" && row->amountLabel)
                    return row->amountLabel->Shown();
        return std::string();
    };
    ShowAndSettle("CoinsStore");
    EXPECT_EQ(amountOfFirstPack(), "2,500");
    HideAndSettle("CoinsStore");

    // The language changes while the store is hidden and its rows already exist, so their labels
    // have to be written again on the next opening to change from 2,500 to 2.500.
    Core::Localization->SetActiveLanguage("spanish");
    ShowAndSettle("CoinsStore");
    EXPECT_EQ(amountOfFirstPack(), "2.500");
}

} // namespace
} // namespace holdvane
