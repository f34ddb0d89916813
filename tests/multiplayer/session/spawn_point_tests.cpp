#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

class SpawnPointParametersTest : public engine::EngineTest {
protected:
    SpawnPointParametersTest() { RegisterGameTypes(); }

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
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints.size(), 1u) << "a point joins the registry once";

    ParameterMap indexOnly;
    indexOnly[Key("index")] = engine::Boxed::Of(2);
    MultiplayerSpawnPointVoxel& plain = Place(indexOnly);
    const LevelElementSerializable saved = plain.ElementSerializable();
    ASSERT_TRUE(saved.ElementParameters);
    EXPECT_TRUE(saved.ElementParameters->contains(Key("index")));
    EXPECT_FALSE(saved.ElementParameters->contains(Key("intros")));

    ParameterMap withoutIndex;
    withoutIndex[Key("intros")] = engine::Boxed::Of(std::string("Sweep"));
    MultiplayerSpawnPointVoxel& broken = Place(withoutIndex);
    EXPECT_EQ(broken.index, 0);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre(::testing::HasSubstr("\"index\"")));
}

} // namespace
} // namespace holdvane
