/*
 * Builds a deathmatch of four cars directly in a scene, without launching the game, and checks the
 * player rows of the HUD: their order, colours, scores, health and highlight. SetUp creates the
 * managers, then the cars, and the rows last, when the entities they show exist. A test calls
 * SetPanel, lets the ranking run for a moment, changes progress, scores or health, and reads the
 * rows back. Rows and progress are addressed by entity, 0 to 3, but scores and health by car id,
 * 10 to 13. A second fixture checks how colours are dealt out.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "hud/frame/player_status_panel.h"
#include "hud/placement.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/reset/reset_platform_manager.h"

#include <set>

namespace holdvane {
namespace {

/// A deathmatch of four (the player, entity 0, and three bots) with the shipped player rows.
class PlayerRowsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        auto& colours = engine::SceneObject::Create("PlayerColors");
        colours.AddComponent<MultiplayerColor>([](MultiplayerColor& c) {
            // Five colours for four cars, because the last entry is not dealt to a participant:
            // with four entries one car would end up with the leftover colour.
            c.playerColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}};
        });
        auto& host = engine::SceneObject::Create("Match");
        match = host.AddComponent<GameManager>();
        collections = host.AddComponent<CollectionsManager>();
        host.AddComponent<ResetPlatformManager>();
        damage = host.AddComponent<CarDamageManager>();
        // The cars are added only once the level counts as loaded.
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 5));
        for (int entity = 0; entity < 4; ++entity) {
            auto& car = engine::SceneObject::Create("Car " + std::to_string(entity))
                            .AddComponent<MultiplayerCarControllerVoxel>();
            // The id and the entity index differ by 10, so "DMScore" for id 13 belongs to the row
            // of entity 3.
            car.myID = 10 + entity;
            car.entityID = entity;
            car.AI = entity != 0;
        }
        RunFrames(2);
        // Checked before the rows are created, so that a missing entity is reported here and not
        // as a missing row later.
        ASSERT_EQ(MultiplayerInitVoxel::PlayerEntities.size(), 4u);
        rows = &engine::Instantiate(*engine::Resources::LoadTemplate("Match/HUD/PlayerRows"));
        RunFrames(1);
        panel = rows->GetComponentInChildren<GameplayStatusPanel>();
        ASSERT_TRUE(panel);
    }
    void TearDown() override {
        // The mode is static and would otherwise carry over into the next test.
        GameRules::SetGameModeType(GameModeType::Race);
        EngineTest::TearDown();
    }

    engine::Ref<GameplayPlayerPanelEntry> Row(int entity) { return panel->GetPanel(entity); }
    // Slots count from 0 while places count from 1, so the leader stands on slot 0.
    engine::Vector2 SlotPosition(int slot) const { return panel->anchors[slot]->AnchoredPosition(); }
    engine::Vector2 RowPosition(int entity) {
        return Row(entity)->GetComponent<engine::RectTransform>()->AnchoredPosition();
    }
    void SetProgress(int entity, float progress) { MultiplayerInitVoxel::GetEntity(entity)->SetGameProgress(progress); }

    engine::Ref<GameManager> match;
    engine::Ref<CollectionsManager> collections;
    engine::Ref<CarDamageManager> damage;
    engine::SceneObject* rows = nullptr;
    engine::Ref<GameplayStatusPanel> panel;
};

TEST_F(PlayerRowsTest, FourColouredRowsStandByPlaceWithTheLeaderOnTheFirstSlot) {
    SetProgress(0, 1);
    SetProgress(1, 0);
    SetProgress(2, 3);
    SetProgress(3, 2);
    // The progress is set beforehand, so the first ranking already sees four different values and
    // there are no ties to settle.
    rows->GetComponent<HUDModeManager>()->SetPanel();
    RunSeconds(0.3f);

    ASSERT_EQ(panel->Entries().size(), 4u);
    std::set<std::tuple<float, float, float>> colours;
    for (int entity = 0; entity < 4; ++entity) {
        const engine::Color c = MultiplayerInitVoxel::GetEntity(entity)->EntityColor;
        // White is the last of the configured colours, the one a participant gets when no other is
        // left.
        EXPECT_NE(c, engine::Color(1, 1, 1, 1)) << entity;
        colours.insert({c.r, c.g, c.b});
    }
    // The set drops equal entries, so a size of 4 means that no two cars share a colour.
    EXPECT_EQ(colours.size(), 4u);

    // Slot k holds place k + 1: entity 2 leads, then 3, 0, 1.
    const int order[] = {2, 3, 0, 1};
    for (int place = 0; place < 4; ++place) {
        SCOPED_TRACE(place);
        EXPECT_EQ(RowPosition(order[place]), SlotPosition(place));
        EXPECT_EQ(Row(order[place])->PlaceText(), std::to_string(place + 1));
    }
}

TEST_F(PlayerRowsTest, RowsFollowScoresAndHealthAndStandByTheScoresTheyShowAtEveryFrame) {
    rows->GetComponent<HUDModeManager>()->SetPanel();
    RunSeconds(0.3f);
    // Only the row of the car that scored shows its new count.
    collections->ReceiveCollect(13, "DMScore", 3);
    EXPECT_EQ(Row(3)->ScoreText(), "3");
    EXPECT_EQ(Row(1)->ScoreText(), "0");
    damage->OnCarHealthChange(12, 0.25f);
    EXPECT_FLOAT_EQ(Row(2)->Health(), 0.25f);
    // The car with id 11 was not hit, so its row stays at the full value of 1.
    EXPECT_FLOAT_EQ(Row(1)->Health(), 1);

    // A score moves its row in the frame that it comes, before the ranking's next pass has seen it, and the place
    // that the ranking gives later keeps it there.
    collections->ReceiveCollect(11, "DMScore", 5);
    // One frame only, and the progress is still untouched, so the move can come from the score
    // alone: 5 points put entity 1 before entity 3 with its 3.
    RunFrames(1);
    EXPECT_EQ(RowPosition(1), SlotPosition(0));
    EXPECT_EQ(Row(1)->PlaceText(), "1");
    EXPECT_EQ(RowPosition(3), SlotPosition(1));
    EXPECT_TRUE(panel->RowsInOrder());
    // The progress is now brought to the same values as the scores, so the ranking comes to the
    // same order and the rows must stay where they are.
    SetProgress(1, 5);
    SetProgress(3, 3);
    RunSeconds(0.3f);
    EXPECT_EQ(RowPosition(1), SlotPosition(0));
    EXPECT_EQ(RowPosition(3), SlotPosition(1));
}

TEST_F(PlayerRowsTest, ARaceRowCarriesNoTrophyThatWouldStandBesideNoScore) {
    // Changed after SetUp but before SetPanel, which sets the rows up for the mode in force.
    GameRules::SetGameModeType(GameModeType::Race);
    rows->GetComponent<HUDModeManager>()->SetPanel();
    RunSeconds(0.3f);
    const auto row = Row(0);
    ASSERT_TRUE(row);
    // ActiveInHierarchy also covers a label that is hidden through one of its parents. The icon is
    // judged by its own component.
    EXPECT_FALSE(row->scoreLabel->Object().ActiveInHierarchy());
    EXPECT_FALSE(row->modeImage->Enabled());
}

TEST_F(PlayerRowsTest, AScoreInTheThousandsStaysBesideTheModeIconAndNotUnderIt) {
    rows->GetComponent<HUDModeManager>()->SetPanel();
    RunSeconds(0.3f);
    collections->ReceiveCollect(13, "DMScore", 1250);
    RunFrames(1);
    // Gives world rectangles, so that the two children can be compared whatever their own anchors
    // are.
    const auto rect = [&](const char* child) {
        return Row(3)->GetTransform().Find(child)->Object().GetComponent<engine::RectTransform>()->WorldRect();
    };
    EXPECT_EQ(Row(3)->ScoreText(), "1,250");
    EXPECT_FALSE(rect("Score").Overlaps(rect("ModeIcon")));
}

TEST_F(PlayerRowsTest, AThreeFigureScoreStaysClearOfTheTrophyBeforeIt) {
    rows->GetComponent<HUDModeManager>()->SetPanel();
    RunSeconds(0.3f);
    collections->ReceiveCollect(13, "DMScore", 888);
    RunFrames(1);
    const auto row = Row(3);
    ASSERT_EQ(row->ScoreText(), "888");
    const engine::Rect score = row->scoreLabel->GetComponent<engine::RectTransform>()->WorldRect();
    const engine::Rect trophy = row->modeImage->GetComponent<engine::RectTransform>()->WorldRect();
    // The figures are drawn against the right edge of the score's box.
    EXPECT_LE(row->scoreLabel->PreferredWidth(), score.width);
    // The left edge of the figures is the right edge of the box less the text's width. With a box
    // that ends at 200 and figures 60 wide they begin at 140, and the trophy may reach 140 at
    // most.
    EXPECT_LE(trophy.Max().x, score.Max().x - row->scoreLabel->PreferredWidth());
}

TEST_F(PlayerRowsTest, TheLocalRowFlashesForASecondWhenItsPlaceChangesAndNotForOthers) {
    // Entity 0, the local player, gets the lowest progress and so starts in fourth place.
    for (int entity = 0; entity < 4; ++entity)
        SetProgress(entity, static_cast<float>(entity));
    rows->GetComponent<HUDModeManager>()->SetPanel();
    RunSeconds(0.3f);
    const auto local = Row(0);
    const engine::Color rest = local->background->GetColor();

    // Another participant overtakes: the local row stays as it is.
    SetProgress(1, 10);
    RunSeconds(0.3f);
    EXPECT_EQ(local->background->GetColor(), rest);

    // Passes the 10 of entity 1, so the local row goes from fourth to first place.
    SetProgress(0, 20);
    ASSERT_TRUE(RunUntil([&] { return local->background->GetColor() != rest; }, 0.5f));
    EXPECT_EQ(local->PlaceText(), "1");
    // Slightly longer than the flash lasts, so the resting colour must be back.
    RunSeconds(1.1f);
    EXPECT_EQ(local->background->GetColor(), rest);
}

class MultiplayerColorTest : public engine::EngineTest {};

TEST_F(MultiplayerColorTest, EachParticipantKeepsItsColourAndTheLastColourIsNeverDealt) {
    RegisterGameTypes();
    const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
    engine::SceneObject::Create("PlayerColors").AddComponent<MultiplayerColor>([&](MultiplayerColor& c) {
        c.playerColors = {red, green, blue};
    });
    // Colours are dealt in the order of asking, not by id: 7 asks first and gets red, 3 gets
    // green. Blue is the last entry and is held back, so 5 and 9 both get white. Asking for 7
    // again gives its first colour and uses up no further one.
    EXPECT_EQ(MultiplayerColor::GetColor(7), red);
    EXPECT_EQ(MultiplayerColor::GetColor(3), green);
    EXPECT_EQ(MultiplayerColor::GetColor(5), white);
    EXPECT_EQ(MultiplayerColor::GetColor(9), white);
    EXPECT_EQ(MultiplayerColor::GetColor(7), red);
}

} // namespace
} // namespace holdvane
