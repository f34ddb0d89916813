/*
 * Checks how a multiplayer spawn point reads and writes its level parameters, and how it picks and
 * places a camera intro. The first fixture only registers the game types and hands parameter maps
 * straight to the component. The second launches the game to its menu, because the intros come
 * from the loaded visual settings. The registry of points, the default level intro and the list of
 * intros are shared beyond a single point, so the intro test takes back its own changes to the
 * last two.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

class SpawnPointParametersTest : public engine::EngineTest {
protected:
    SpawnPointParametersTest() { RegisterGameTypes(); }

    // The component exists with its defaults first and gets the parameters through
    // SetElementSerializable, so the fields are already parsed when the caller receives the
    // reference.
    MultiplayerSpawnPointVoxel& Place(ParameterMap parameters) {
        auto& point = engine::SceneObject::Create("Point").AddComponent<MultiplayerSpawnPointVoxel>();
        auto record = std::make_shared<LevelElementSerializable>();
        record->ElementParameters = std::move(parameters);
        point.SetElementSerializable(record);
        return point;
    }
    static engine::Boxed Key(const char* name) { return engine::Boxed::Of(std::string(name)); }
};

TEST_F(SpawnPointParametersTest, ReadsItsIndexAndIntrosAndWritesTheIntrosOnlyWhenThereAreAny) {
    ParameterMap parameters;
    parameters[Key("index")] = engine::Boxed::Of(5);
    parameters[Key("intros")] = engine::Boxed::Of(std::string("Sweep;;Orbit"));
    MultiplayerSpawnPointVoxel& point = Place(parameters);
    EXPECT_EQ(point.index, 5);
    EXPECT_EQ(point.intros, (std::vector<std::string>{"Sweep", "", "Orbit"})) << "an empty name between two is kept";
    // The exact count holds only here, before the other two points of this test are placed.
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints.size(), 1u) << "a point joins the registry once";

    ParameterMap indexOnly;
    indexOnly[Key("index")] = engine::Boxed::Of(2);
    MultiplayerSpawnPointVoxel& plain = Place(indexOnly);
    // With no intros the record must lack the key altogether, not carry it with an empty string,
    // while the index of 2 is still written.
    const LevelElementSerializable saved = plain.ElementSerializable();
    ASSERT_TRUE(saved.ElementParameters);
    EXPECT_TRUE(saved.ElementParameters->contains(Key("index")));
    EXPECT_FALSE(saved.ElementParameters->contains(Key("intros")));

    ParameterMap withoutIndex;
    withoutIndex[Key("intros")] = engine::Boxed::Of(std::string("Sweep"));
    // A missing index is reported but does not stop the loading: the point ends up with index 0
    // and exactly one error that names the key.
    MultiplayerSpawnPointVoxel& broken = Place(withoutIndex);
    EXPECT_EQ(broken.index, 0);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre(::testing::HasSubstr("\"index\"")));
}

class SpawnPointIntroTest : public LaunchedMatchTest {};

TEST_F(SpawnPointIntroTest, OnlyAnIntroWithItsDirectorIsPlacedAtThePointAndPlayed) {
    // A fatal failure inside a helper returns only from that helper, so the macro is needed to end
    // the test before it uses settings that did not load.
    ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
    const auto& config = GameplayVisualSettings::ConfigNode();
    ASSERT_TRUE(config);
    // A shipped effect stands in for an intro that lost its director.
    TimelinePlayableReference bare;
    bare.ID = "Bare";
    bare.path = "Effects/Particles/Explosion";
    // Appended last, which is why the pop_back at the end removes exactly this entry.
    config->cameraIntros.objects.push_back(bare);
    auto& point = engine::SceneObject::Create("Point").AddComponent<MultiplayerSpawnPointVoxel>();

    point.intros = {"Bare"};
    point.TrySetupIntro();
    // The intro is selected, as the log check below shows, yet it must not become the default
    // level intro.
    EXPECT_FALSE(TimelineDirectorController::DefaultLevelIntro());
    const auto made = config->cameraIntros.GetInstance("Bare", false);
    ASSERT_TRUE(made);
    EXPECT_NE(made->GetTransform().Parent().Get(), &point.GetTransform()) << "it stays where it was made";

    point.intros = {"ArenaIntro"};
    point.TrySetupIntro();
    const auto intro = TimelineDirectorController::DefaultLevelIntro();
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->GetTransform().Parent().Get(), &point.GetTransform());
    // Both selection messages are logged at error severity and collected by this one call. A
    // superset is enough because launching may log other errors too.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::IsSupersetOf({"Intro selected: Bare", "Intro selected: ArenaIntro"}));
    TimelineDirectorController::SetDefaultLevelIntro({});
    config->cameraIntros.objects.pop_back();
}

} // namespace
} // namespace holdvane
