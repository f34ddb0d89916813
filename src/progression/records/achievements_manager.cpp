/*
 * Translates game events into achievement counts and fills the rows that show them. OnStart builds
 * the rows, subscribes to the events and then updates each achievement once. Match counters pass
 * through CanCollect, which a loaded level opens and the first successful collection closes, so
 * several events ending one match count it once. Menu counters pass through AddMenu, which drops
 * amounts while the tutorial is unfinished instead of keeping them for later. The achievements
 * belong to AchievementsHandler, whose list must be built before OnStart runs.
 */
#include "progression/records/achievements_manager.h"

#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/currency_helper.h"
#include "garage/screens/car_stat_upgrade_panel.h"
#include "garage/widgets/tire_stat_upgrade_panel.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/achievements/achievements_window.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/records/achievement_ui.h"
#include "progression/records/achievements.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "worldmap/endscreens/challenges_end_screen.h"
#include "worldmap/endscreens/end_screen.h"

namespace holdvane::VoxelAchievements {

namespace {

/// The result of the local player, as the match monitor keeps it.
constexpr int LocalPlayerResultID = -2;
/// The end screen fills in the places over its first frames.
constexpr int FramesBeforeResults = 3;

void AddMenu(std::string_view counter, int amount) {
    if (TutorialHandler::TutorialCompleted())
        AchievementsHandler::UpdateMenuAchievements(counter, amount);
}

/// The mode counter of a battle won, none for the modes without one.
std::string_view ModeCounter(GameModeType mode) {
    // A mode without a case gives an empty view, which CheckResults reads as no mode counter; the
    // win still counts for BattlesWon.
    switch (mode) {
    case GameModeType::LastManStanding: return AchievementMenu::LMSWon;
    case GameModeType::DeathMatch: return AchievementMenu::DeathMatchWon;
    case GameModeType::Race: return AchievementMenu::RaceWon;
    case GameModeType::Score: return AchievementMenu::Score;
    default: return {};
    }
}

} // namespace

void AchievementsManager::OnCreate() {
    Instance = engine::Ref<AchievementsManager>(*this);
}

void AchievementsManager::OnStart() {
    BuildRows();
    CanCollect = true;
    Subscribe();
    // An amount of 0 leaves the count alone, so this can only matter for tiers that the stored
    // value already reaches. Progress() is not checked for null, so each listed achievement needs
    // its progress created beforehand.
    for (const auto& achievement : AchievementsHandler::Achievements())
        achievement->Progress()->Update(0);
}

void AchievementsManager::BuildRows() {
    achievementsUI.clear();
    // Without the template, the container or the anchor, the method ends before the window part
    // too, so no handlers are added to the window.
    if (!rowTemplate || !achievementContainer || !achievementsAnchor)
        return;
    int counter = 0;
    engine::SceneObject* container = nullptr;
    for (const auto& achievement : AchievementsHandler::Achievements()) {
        // A container takes two rows. Five achievements give three containers, the last with one
        // row. The counter rises only for rows that have an AchievementUI.
        if (counter > 1 || !container) {
            container =
                &engine::Instantiate(*achievementContainer, {.parent = achievementsAnchor.Get(), .active = true});
            counter = 0;
        }
        engine::SceneObject& row =
            engine::Instantiate(*rowTemplate, {.parent = &container->GetTransform(), .active = true});
        auto ui = row.GetComponent<AchievementUI>();
        if (!ui) {
            engine::LogError("The achievement row template has no AchievementUI");
            continue;
        }
        // The row gets a plain pointer and does not share ownership; the handler's list has to
        // keep the achievement alive for as long as the row uses it.
        ui->achievement = achievement.get();
        // Rows are told apart by their achievement, for the scenarios that press a row's claim button.
        row.SetName(achievement->ID);
        achievementsUI.push_back(ui);
        ++counter;
    }
    if (window) {
        // Added ahead of the hide call, so that a Hidden event raised by that call would already
        // reach the handler.
        window->Hidden.Add(this, &AchievementsManager::OnWindowHidden);
        // The screen is shown on demand; until then the menu's page borrows its content.
        window->HideWithoutTransition();
        window->WillShow.Add(this, &AchievementsManager::Update_UI_Achievements);
    }
}

void AchievementsManager::OnWindowHidden() {
    // Drops whatever offset the rect had when the window closed, so the next showing starts from
    // its anchor.
    if (rect)
        rect->SetAnchoredPosition({0, 0});
}

void AchievementsManager::Subscribe() {
    GameManager::InstanceInit.Add(this, &AchievementsManager::TriggerGameplayAchievements);
    // A manager that is already running may have announced itself before the subscription above,
    // so it is hooked up directly.
    if (const auto running = GameManager::Instance())
        TriggerGameplayAchievements(*running);
    // The last chance to count a match that is left without finishing. After a finish or restart
    // that was counted, CanCollect is already false and this adds nothing.
    GameManager::Destroy.Add(this, &AchievementsManager::UpdateGameplayAchievementsEvent);
    CarSettingsHandler::CarUnlocked.Add(this, &AchievementsManager::OnCarUnlocked);
    CarStatUpgradePanel::UpgradeBought.Add(this, [] { AddMenu(AchievementMenu::CarUpgradeBought, 1); });
    TireStatUpgradePanel::UpgradeBought.Add(this, [] { AddMenu(AchievementMenu::WheelUpgradeBought, 1); });
    // This is the one place that subscribes to the store, so the store has to exist by OnStart for
    // currency gains to count.
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->CurrencyCountChangedFrom.Add(this, &AchievementsManager::Store_CurrencyCountChangedFrom);
    RandomizedItemDataBase::ItemGrantedToPlayer.Add(this, &AchievementsManager::OnItemGranted);
    EndScreen::EndScreenShow.Add(this, &AchievementsManager::OnEndScreenShow);
    EndScreen::EndScreenSequenceCompleted.Add(this, &AchievementsManager::OnEndScreenSequenceCompleted);
}

void AchievementsManager::TriggerGameplayAchievements(GameManager& manager) {
    // Opens the gate for one more collection. A level that finishes and is then restarted counts
    // at the finish; the restart finds the gate closed until the next level has loaded.
    manager.LevelLoaded.Add(this, [this] { CanCollect = true; });
    manager.GameFinished.Add(this, &AchievementsManager::UpdateGameplayAchievementsEvent);
    manager.GameRestart.Add(this, &AchievementsManager::UpdateGameplayAchievementsEvent);
    manager.GameStateChanged.Add(this, &AchievementsManager::OnGameStateChanged);
}

void AchievementsManager::OnGameStateChanged(GameState state) {
    // Covers a change of level that came with neither a finish nor a restart.
    if (state == GameState::LoadingLevel)
        UpdateGameplayAchievementsEvent();
}

void AchievementsManager::UpdateGameplayAchievementsEvent() {
    // Returning here for an unfinished tutorial leaves CanCollect as it was, so a later event of
    // the same match can still count it once the tutorial is complete.
    if (!CanCollect || !TutorialHandler::TutorialCompleted())
        return;
    if (const auto collections = CollectionsManager::Instance())
        AchievementsHandler::UpdateGameplayAchievements(collections->Collections());
    // Closed even when there was no collections manager to read from: an attempt without one uses
    // up the level's turn.
    CanCollect = false;
}

void AchievementsManager::UpdateMenuAchievementsEvent(const std::string& ID, int val) {
    AddMenu(ID, val);
}

void AchievementsManager::Store_CurrencyCountChangedFrom(const std::string& currencyID, std::int64_t count,
                                                         std::int64_t previousCount) {
    // Spending is ignored rather than subtracted: going from 500 to 650 adds 150, and going back
    // to 400 adds nothing.
    if (currencyID != CurrencyHelper::SoftCurrency || count <= previousCount)
        return;
    const std::int64_t gain = count - previousCount;
    // Store counts have 64 bits and achievement counts 32. A gain of 3,000,000,000 is held at
    // 2,147,483,647, where a plain cast could turn it negative.
    AddMenu(AchievementMenu::SoftCurrency, gain > INT32_MAX ? INT32_MAX : static_cast<int>(gain));
}

void AchievementsManager::OnCarUnlocked(const VehicleInfo&) {
    AddMenu(AchievementMenu::CarBought, 1);
}

void AchievementsManager::OnItemGranted(const std::shared_ptr<RandomizedItemData>& item) {
    if (!item)
        return;
    switch (item->Type) {
    case RandomizedItemTypes::Wheel: AddMenu(AchievementMenu::WheelsCollected, 1); break;
    case RandomizedItemTypes::WheelHub: AddMenu(AchievementMenu::HubsCollected, 1); break;
    case RandomizedItemTypes::Modifier: AddMenu(AchievementMenu::ModsCollected, 1); break;
    default: break;
    }
}

void AchievementsManager::OnEndScreenShow() {
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(CheckResults());
}

engine::Routine AchievementsManager::CheckResults() {
    for (int frame = 0; frame < FramesBeforeResults; ++frame)
        co_await engine::NextFrame();
    // Looked up after the wait, not before it, because the monitor may be gone by the time the
    // frames have passed.
    const auto monitor = GameplayMonitor::Instance();
    if (!monitor)
        co_return;
    const GameModeResult* result = monitor->GetResult(LocalPlayerResultID);
    // Objectives-based games are left to OnEndScreenSequenceCompleted, so a challenge never counts
    // as a battle. A race won in first place adds 1 to BattlesWon and 1 to RaceWon.
    if (!result || result->FinalPlace != 1 || monitor->ObjectivesBasedGame())
        co_return;
    AddMenu(AchievementMenu::BattlesWon, 1);
    if (const std::string_view mode = ModeCounter(monitor->CurrentGameMode()); !mode.empty())
        AddMenu(mode, 1);
}

void AchievementsManager::OnEndScreenSequenceCompleted() {
    const auto monitor = GameplayMonitor::Instance();
    if (!monitor || !monitor->ObjectivesBasedGame())
        return;
    // Completed or failed is counted on the first play of a level only, while a perfect score
    // counts whenever its flag is set. A perfect first play that is completed adds to two
    // counters; a perfect replay adds to one.
    if (ChallengesEndScreen::levelPlayedFirstTime)
        AddMenu(ChallengesEndScreen::challengeCompleted ? AchievementMenu::ChallengesCompleted
                                                        : AchievementMenu::ChallengesFailed,
                1);
    if (ChallengesEndScreen::perfectScore)
        AddMenu(AchievementMenu::ChallengesWonPerfect, 1);
}

void AchievementsManager::Update_UI_Achievements() {
    for (const auto& row : achievementsUI)
        if (row)
            row->UpdateAchievement();
    // Comes after the loop so that showing the claim button is the last change made to a row.
    CheckPrizes();
}

void AchievementsManager::CheckPrizes() {
    // Only shows buttons: a row with no prize waiting is left as it is, so hiding a button is not
    // done here.
    for (const auto& row : achievementsUI)
        if (row && row->achievement && row->achievement->IsPrizeToCollect())
            row->ShowPrizeButton();
}

void AchievementsManager::ResetAllAchievements() {
    for (const auto& achievement : AchievementsHandler::Achievements())
        achievement->Progress()->ResetProgress();
    engine::LogInfo("Achievements reset");
}

void AchievementsManager::AwardAllTest() {
    if (!Instance)
        return;
    // A threshold is reached only if the count plus 9999999 gets to it, so tiers configured above
    // that would stay open.
    for (const auto& achievement : AchievementsHandler::Achievements())
        achievement->Progress()->Update(9999999);
}

int AchievementsManager::LocalCarID() {
    return MultiplayerInitVoxel::GetLocalCarViewID();
}

void AchievementsManager::Describe(engine::TypeBuilder<AchievementsManager>& type) {
    using M = AchievementsManager;
    type.Name("VoxelAchievements.AchievementsManager");
    type.Base<engine::Component>();
    type.Field("rowTemplate", &M::rowTemplate);
    type.Field("achievementContainer", &M::achievementContainer);
    type.Field("achievementsAnchor", &M::achievementsAnchor);
    type.Field("window", &M::window);
    type.Field("rect", &M::rect);
    type.Command("Update_UI_Achievements", &M::Update_UI_Achievements);
    type.Command("ResetAllAchievements", &M::ResetAllAchievements);
    type.Command("AwardAllTest", &M::AwardAllTest);
}

} // namespace holdvane::VoxelAchievements
