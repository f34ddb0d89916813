/*
 * Checks that a manager gives each participant a panel and that the panel follows placement,
 * health, maximum health, EMP, highlight and car changes. SetUp builds the cars first and the
 * manager after them, so that the manager finds the participants. Tests reach a panel by entity
 * id, 0 to 3, while the damage manager is spoken to by view id, which is 10 plus the entity for
 * the cars of SetUp. Mode, camera and the gameplay flag are statics shared by the tests, and
 * TearDown resets them.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/util/engine_host_service.h"
#include "game_types.h"
#include "hud/panels/car_gui_panel.h"
#include "hud/placement.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

namespace holdvane {
namespace {

/// A deathmatch of four, the player (entity 0) and three bots, with the shipped car panels.
class CarPanelsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        host.AddComponent<GameplayMonitor>();
        damage = host.AddComponent<CarDamageManager>();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        for (int entity = 0; entity < 4; ++entity)
            AddCar(entity, 10 + entity);
        // Two frames let the cars register as participants, which the assertion confirms before
        // panels are built on them.
        RunFrames(2);
        ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 4u);
        auto& view = engine::SceneObject::Create("Camera");
        view.GetTransform().SetPosition({0, 10, -30});
        MultiplayerInitVoxel::GameplayCamera = view.AddComponent<engine::Camera>();
        GameManager::GameplayActive = true;
        MakeManager();
        placement = engine::SceneObject::Create("Placement").AddComponent<Placement>();
        RunFrames(1);
    }
    void TearDown() override {
        GameManager::GameplayActive = false;
        MultiplayerInitVoxel::GameplayCamera = {};
        GameRules::SetGameModeType(GameModeType::Race);
        EngineTest::TearDown();
    }

    // Separate from SetUp because a mode test throws the manager away and makes it anew.
    void MakeManager() {
        auto& panels = engine::SceneObject::Create("CarPanels");
        panels.AddComponent<engine::RectTransform>();
        manager = panels.AddComponent<CarGUIPanelManager>(
            [](CarGUIPanelManager& m) { m.panelPrefab = engine::Resources::LoadTemplate("Match/HUD/CarPanel"); });
        RunFrames(1);
    }
    engine::Ref<MultiplayerCarControllerVoxel> AddCar(int entity, int viewID) {
        auto& car =
            engine::SceneObject::Create("Car " + std::to_string(viewID)).AddComponent<MultiplayerCarControllerVoxel>();
        car.myID = viewID;
        car.entityID = entity;
        car.AI = entity != 0;
        // Health changes are addressed by view id, so the car is made known to the damage manager
        // under that id.
        damage->RegisterMultiplayerCar(viewID, 100, 1);
        return &car;
    }
    // Empty when the entity has no panel, so Badge may be called only for one that has.
    engine::Ref<CarGUIPanel> Panel(int entity) { return manager->GetPanelByOwnerID(entity); }
    std::string Badge(int entity) { return Panel(entity)->placeLabel->nonLocalizedText; }

    engine::Ref<GameManager> match;
    engine::Ref<CarDamageManager> damage;
    engine::Ref<CarGUIPanelManager> manager;
    engine::Ref<Placement> placement;
};

TEST_F(CarPanelsTest, EveryParticipantGetsAPanelWhoseBadgeFollowsTheLivePlacement) {
    ASSERT_EQ(manager->Panels().size(), 4u);
    // Indexed by entity: 3 beats 2 beats 1 beats 0, which ranks the entities 2, 3, 0, 1.
    const float progress[] = {1, 0, 3, 2};
    for (int entity = 0; entity < 4; ++entity)
        MultiplayerInitVoxel::GetEntity(entity)->SetGameProgress(progress[entity]);
    StartLights::OnFirstLight.Raise();
    RunSeconds(0.3f);
    EXPECT_EQ(Badge(2), "#1");
    EXPECT_EQ(Badge(3), "#2");
    EXPECT_EQ(Badge(0), "#3");
    EXPECT_EQ(Badge(1), "#4");
    EXPECT_TRUE(Panel(2)->placementBck->ActiveSelf());
    // The local player's panel is drawn over the others.
    EXPECT_EQ(&Panel(0)->GetTransform(), &manager->GetTransform().Child(manager->GetTransform().ChildCount() - 1));

    // 9 passes the leader's 3, so entity 2 drops from first to second.
    MultiplayerInitVoxel::GetEntity(1)->SetGameProgress(9);
    RunSeconds(0.3f);
    EXPECT_EQ(Badge(1), "#1");
    EXPECT_EQ(Badge(2), "#2");
}

TEST_F(CarPanelsTest, ModesWithoutPlacesWriteNoBadge) {
    for (const GameModeType mode : {GameModeType::LastManStanding, GameModeType::Challenge, GameModeType::FreeDrive,
                                    GameModeType::DailyChallenge}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameRules::SetGameModeType(mode);
        // The referee takes up the new mode when the game starts; the assertion makes sure of it
        // before panels are built.
        match->GameStarted.Raise();
        ASSERT_EQ(GameplayMonitor::Instance()->CurrentGameMode(), mode);
        // Destroyed at once, so the old panels are gone before the new manager makes its own under
        // the new mode.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&manager->Object()));
        MakeManager();
        StartLights::OnFirstLight.Raise();
        RunSeconds(0.3f);
        EXPECT_FALSE(Panel(1)->placementBck->ActiveSelf());
    }
}

TEST_F(CarPanelsTest, ALossTrailsBehindTheHealthBarAndAHealLeadsIt) {
    const auto panel = Panel(1);
    damage->OnCarHealthChange(11, 1);
    damage->OnCarHealthChange(11, 0.7f);
    EXPECT_FLOAT_EQ(panel->healthBar->FillAmount(), 0.7f);
    EXPECT_FLOAT_EQ(panel->healBar->FillAmount(), 0.7f);
    EXPECT_FLOAT_EQ(panel->damageBar->FillAmount(), 1);
    // Another car's value leaves this panel alone.
    damage->OnCarHealthChange(12, 0.1f);
    EXPECT_FLOAT_EQ(panel->healthBar->FillAmount(), 0.7f);
    // The trailing bar waits about a second: untouched after 0.9 s, on its way to 0.7 after 1.1 s.
    RunSeconds(0.9f);
    EXPECT_FLOAT_EQ(panel->damageBar->FillAmount(), 1);
    RunSeconds(0.2f);
    EXPECT_LT(panel->damageBar->FillAmount(), 1);
    EXPECT_GT(panel->damageBar->FillAmount(), 0.7f);
    ASSERT_TRUE(RunUntil([&] { return panel->Trend() == CarGUIPanel::HealthTrend::None; }, 5));
    EXPECT_NEAR(panel->damageBar->FillAmount(), 0.7f, 1e-4f);

    damage->OnCarHealthChange(11, 0.5f);
    // Long enough for the loss to settle, so the heal starts with the health bar at 0.5.
    RunSeconds(3);
    damage->OnCarHealthChange(11, 0.8f);
    EXPECT_FLOAT_EQ(panel->healBar->FillAmount(), 0.8f);
    EXPECT_FLOAT_EQ(panel->damageBar->FillAmount(), 0.8f);
    // On a heal the roles swap: the other two bars jump to 0.8 and this one climbs after them from
    // 0.5.
    EXPECT_NEAR(panel->healthBar->FillAmount(), 0.5f, 1e-4f);
    ASSERT_TRUE(RunUntil([&] { return panel->Trend() == CarGUIPanel::HealthTrend::None; }, 5));
    EXPECT_NEAR(panel->healthBar->FillAmount(), 0.8f, 1e-4f);
}

TEST_F(CarPanelsTest, HitPointMarksSplitTheBarEvery2000Points) {
    const auto panel = Panel(1);
    const float width = panel->hpSeparatorsAnchor->Size().x;
    ASSERT_GT(width, 0);
    damage->GetCarByViewID(11)->carMaxHealth = 5000;
    panel->UpdateValues();
    const auto& marks = panel->HPSeparators();
    // 5000 points take marks at 0, 2000 and 4000, the last two at 2000 / 5000 = 0.4 and 4000 /
    // 5000 = 0.8 of the width.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_NEAR(marks[1]->AnchoredPosition().x, 0.4f * width, 1e-3f);
    EXPECT_NEAR(marks[2]->AnchoredPosition().x, 0.8f * width, 1e-3f);
    // Fewer points reuse the marks and hide those beyond; the first mark stays where the template put it.
    damage->GetCarByViewID(11)->carMaxHealth = 1999;
    // 1999 stays short of the first step of 2000, so only the mark at the start is left.
    panel->UpdateValues();
    EXPECT_EQ(marks.size(), 3u);
    EXPECT_FALSE(marks[1]->Object().ActiveSelf());
    EXPECT_FALSE(marks[2]->Object().ActiveSelf());
}

TEST_F(CarPanelsTest, ASecondEmpRestartsTheRunningCountdown) {
    const auto panel = Panel(2);
    const auto& bar = panel->empImage->GetTransform();
    panel->ApplyEMP(2);
    RunSeconds(1);
    EXPECT_NEAR(bar.LocalScale().x, 0.5f, 0.05f);
    // A new EMP replaces the remaining second instead of adding to it: back to full, then zero
    // after 2 seconds, not 3.
    panel->ApplyEMP(2);
    RunFrames(1);
    EXPECT_GT(bar.LocalScale().x, 0.95f);
    RunSeconds(2.1f);
    EXPECT_FLOAT_EQ(bar.LocalScale().x, 0);
}

TEST_F(CarPanelsTest, ThePlayersHighlightGoesOnWhileItsPanelIsHiddenAndStopsWithIt) {
    // The host service is held in a static pointer, set for this test only and cleared at its end,
    // after Deinitialize.
    auto host = std::make_shared<Velmoran::Ombrel::EngineHostService>();
    Velmoran::Core::EngineHost = host;
    host->Initialize();
    const auto panel = Panel(0);
    ASSERT_TRUE(panel && panel->shineEffect);
    engine::SceneObject& shine = panel->shineEffect->Object();
    CarGUIPanel::StartBarShine();
    // Hidden as the bonnet view hides it, before the highlight comes on.
    panel->Object().SetActive(false);
    RunSeconds(0.5f);
    // ActiveSelf reads the effect's own switch, which can be on while the panel around it is off.
    EXPECT_TRUE(shine.ActiveSelf()) << "the highlight came on behind the hidden panel";
    panel->Object().SetActive(true);
    CarGUIPanel::StopBarShine();
    EXPECT_FALSE(shine.ActiveSelf());
    host->Deinitialize();
    Velmoran::Core::EngineHost = {};
}

TEST_F(CarPanelsTest, ACarThatLeavesTakesItsPanelAndTheParticipantsNextCarGetsANewOne) {
    const auto car = MultiplayerInitVoxel::GetCar(13);
    const auto entity = MultiplayerInitVoxel::GetEntity(3);
    MultiplayerInitVoxel::UnregisterCar(*car);
    EXPECT_FALSE(Panel(3));
    EXPECT_EQ(manager->Panels().size(), 3u);

    // The participant stays the same, entity 3, but its car has a new view id, 23; the panel is
    // still found by entity.
    const auto next = AddCar(3, 23);
    RunFrames(2);
    // The previous car is given as empty, since it has already been unregistered.
    MultiplayerInitVoxel::NewCarAssigned(*entity, {}, next);
    ASSERT_TRUE(Panel(3));
    EXPECT_EQ(Panel(3)->CarControllerVoxel(), next);
    EXPECT_EQ(manager->Panels().size(), 4u);
}

} // namespace
} // namespace holdvane
