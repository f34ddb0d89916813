/*
 * Checks how a level record's parameters become pools, standing props and scripted objects, and
 * how a scene is written back into such a record. The loading tests pass the record through
 * LevelDataManager and step frame by frame, because a container makes its pools one frame before
 * the copies stand in the world. The parameter tests skip the level loader: they hand a record
 * straight to a component and read the result without running a frame.
 * VoxelLevelElement::container and the map box are static, so they are shared by every container
 * in the process and have to be empty or put back between tests.
 */
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "foundation/timing/timing_update.h"
#include "level/spawn_manager.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/match_test.h"
#include "match/scenery_data_manager.h"
#include "multiplayer/pool_container.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

// Parameter maps are keyed by boxed values, so the text is made a std::string first; otherwise Of
// would be handed a bare char pointer.
engine::Boxed Key(const char* name) {
    return engine::Boxed::Of(std::string(name));
}

// Builds one line of a prop list. The name is taken by value so that it can be moved in, and the
// position is converted to the form that is serialized.
VoxelLevelElementEntry Entry(std::string name, engine::Vector3 at) {
    VoxelLevelElementEntry entry;
    entry.name = std::move(name);
    entry.position = Velmoran::Float3(at);
    return entry;
}

/// A running voxel world, and a level whose container holds three crates and a barrel.
class ContainerTest : public MatchTest {
protected:
    // Puts the voxel world and the container's template in place before a test loads a level. The
    // frame at the end gives the collector one update of its own first.
    void SetUp() override {
        MatchTest::SetUp();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = engine::Resources::Load<ColorPalette>("ColorPalettes/Default");
        });
        // Level records name an element by its path below "Prefabs/PerLevel/", so this file
        // answers to "Level/Container". Its component sets no fields: what a container does comes
        // from its record.
        WriteContent("Prefabs/PerLevel/Level/Container.template",
                     R"({"name": "Container", "components": {"VoxelLevelElementContainer": {}}})");
        RunFrames(1);
    }

    // Packs the props as one binary blob under "ve_2", the key a container reads them from and
    // saves them to. The parameter map is dereferenced at once, so a new record must come with
    // one.
    static std::shared_ptr<LevelElementSerializable> Holding(const std::vector<VoxelLevelElementEntry>& props) {
        auto record = std::make_shared<LevelElementSerializable>();
        (*record->ElementParameters)[Key("ve_2")] = engine::Boxed::Of(Velmoran::BinarySerializer::Serialize(props));
        return record;
    }
    // The list under "Level/Container" has a single record, so loading the level makes a single
    // container.
    static std::shared_ptr<LevelData> Level(const std::vector<VoxelLevelElementEntry>& props) {
        auto level = std::make_shared<LevelData>();
        level->Settings.LevelName = "L";
        level->Elements["Level/Container"] = {Holding(props)};
        return level;
    }
    // Finds standing copies only. Those waiting in a pool are not returned, which is why this list
    // can be empty while the pools report free copies.
    static std::vector<engine::Ref<VoxelLevelElement>> Props() {
        return engine::Scenes::FindComponents<VoxelLevelElement>();
    }
    // Sorted by x so that the checks don't hang on the order in which the scene is searched. The
    // positions used here all differ in x, which makes the order definite.
    static std::vector<engine::Vector3> PropPositions() {
        std::vector<engine::Vector3> positions;
        for (const auto& prop : Props())
            positions.push_back(prop->GetTransform().Position());
        std::ranges::sort(positions, [](auto a, auto b) { return a.x < b.x; });
        return positions;
    }
    static engine::Ref<VoxelLevelElementContainer> Container() {
        return engine::Scenes::FindComponent<VoxelLevelElementContainer>();
    }

    // The barrel sits between crates on purpose of the grouping check: the crates have the indexes
    // 0, 2 and 3, so a group can't be treated as one unbroken range.
    const std::vector<VoxelLevelElementEntry> crates{Entry("Crate", {10, 5, 0}), Entry("Barrel", {20, 5, 0}),
                                                     Entry("Crate", {30, 5, 0}), Entry("Crate", {40, 5, 0})};
};

// Follows one level through load, clear and reload. The same two pools must serve both runs, so
// the references taken in the first run are checked again at the end.
TEST_F(ContainerTest, PropsComeFromOnePoolPerNameAndStandAFrameAfterTheStart) {
    LevelDataManager::Instance().LoadLevel(Level(crates));
    RunFrames(1);
    const auto container = Container();
    ASSERT_TRUE(container);
    EXPECT_EQ(VoxelLevelElement::container, container) << "a level's own container hosts the level";
    EXPECT_TRUE(Props().empty()) << "nothing stands at the start";
    // Four entries with two different names give two pools, in the order in which the names first
    // appear: Crate from entry 0, Barrel from entry 1.
    ASSERT_EQ(container->SpawnedObjects().size(), 2u);
    const auto crate = container->SpawnedObjects()[0]->GetComponent<SpawnManager>();
    const auto barrel = container->SpawnedObjects()[1]->GetComponent<SpawnManager>();
    EXPECT_EQ(crate->ID, "Crate");
    EXPECT_EQ(crate->spawnAmount, 3);
    EXPECT_EQ(barrel->ID, "Barrel");
    EXPECT_EQ(barrel->spawnAmount, 1);
    // The indexes point back into the prop list, which is how each copy of a shared pool finds its
    // own position.
    EXPECT_THAT(container->UniqueElements()[0].indexes, ElementsAre(0, 2, 3));

    // The second frame is the one that takes the copies out of their pools and sets them at the
    // recorded places.
    RunFrames(1);
    EXPECT_THAT(PropPositions(), ElementsAre(engine::Vector3(10, 5, 0), engine::Vector3(20, 5, 0),
                                             engine::Vector3(30, 5, 0), engine::Vector3(40, 5, 0)));
    EXPECT_EQ(crate->GetPoolContainer()->Count(), 3);
    EXPECT_EQ(barrel->GetPoolContainer()->Count(), 1);

    // A restart sends every copy back and places the same copies again.
    SceneryDataManager::Instance().ClearElementsOfAllTypes();
    // No frame has run since the clearing, so the copies must go back at once and not with the
    // container's later destruction.
    EXPECT_TRUE(Props().empty());
    EXPECT_EQ(crate->GetPoolContainer()->FreeCount(), 3);
    EXPECT_EQ(barrel->GetPoolContainer()->FreeCount(), 1);
    // The container itself goes only with this frame. Without it the old container would still be
    // the host when the level is loaded again.
    RunFrames(1);
    EXPECT_FALSE(VoxelLevelElement::container);
    // Called without an argument, this loads the level that was given before; four props standing
    // again show that its data was kept.
    LevelDataManager::Instance().LoadLevel();
    RunFrames(3);
    EXPECT_EQ(Props().size(), 4u);
    // Still three: the second run took the three returned crates. A pool that made new ones would
    // stand at six.
    EXPECT_EQ(crate->GetPoolContainer()->Count(), 3);
    // The old container must sign off when it goes and the new one sign on. A count of two would
    // mean that the first registration was left behind.
    EXPECT_EQ(crate->RegisteredUsers(), 1);
}

// The record has "cs_2" but no "ve_2". A missing prop list counts as no props and must not stop
// the scripted objects from being made.
TEST_F(ContainerTest, AContainerWithoutAPropListStillMakesItsScriptedObjects) {
    CustomSpawnSerialized gate;
    gate.idKey = "Gate";
    gate.position = Velmoran::Float3(engine::Vector3(3, 4, 5));
    auto record = std::make_shared<LevelElementSerializable>();
    (*record->ElementParameters)[Key("cs_2")] =
        engine::Boxed::Of(Velmoran::BinarySerializer::Serialize(std::vector<CustomSpawnSerialized>{gate}));
    auto level = std::make_shared<LevelData>();
    level->Settings.LevelName = "L";
    level->Elements["Level/Container"] = {record};
    LevelDataManager::Instance().LoadLevel(level);
    RunFrames(2);
    const auto container = Container();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->SpawnedObjects().empty()) << "no props, no pools";
    ASSERT_EQ(container->SpawnedCustomSpawns().size(), 1u);
    EXPECT_EQ(container->SpawnedCustomSpawns()[0]->IdKey(), "Gate");
    EXPECT_TRUE(Props().empty());
}

// The same restart as above, but run by the GameManager on level data read from files, with no
// clearing or loading by hand.
TEST_F(ContainerTest, AMatchRestartPlacesTheSameCopiesOnceAndNoPoolGrows) {
    engine::LogRecorder log;
    // The group and level names in the settings must match the path "Levels/G/L", since the
    // manager gets no level object, only these two names.
    WriteData("GameConfig/GameConfig", GameConfig());
    auto level = Level(crates);
    WriteData("Levels/G/L", *level);
    GameplaySettings::LevelGroup.SetValue("G");
    GameplaySettings::LevelName.SetValue("L");
    GameManager& manager = engine::SceneObject::Create("Match").AddComponent<GameManager>(
        [](GameManager& added) { added.loadOnCreate = true; });
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    // The level counts as loaded before its props stand, so the frames between pools and copies
    // have to be run as well.
    RunFrames(2);
    ASSERT_EQ(Props().size(), 4u);
    const auto crate = SpawnManager::FindSpawnManager("Crate");
    ASSERT_TRUE(crate);

    manager.RestartLevel();
    ASSERT_TRUE(RunUntil([&] { return manager.IsLevelLoaded(); }, 30));
    RunFrames(2);
    EXPECT_EQ(Props().size(), 4u);
    EXPECT_EQ(engine::Scenes::FindComponents<VoxelLevelElementContainer>().size(), 1u);
    // Compares the references themselves: a new pool under the same name would have the right
    // counts and still fail here.
    EXPECT_EQ(SpawnManager::FindSpawnManager("Crate"), crate) << "the pool outlives the restart";
    EXPECT_EQ(crate->GetPoolContainer()->Count(), 3);
    EXPECT_EQ(crate->RegisteredUsers(), 1);
    // Takes the errors logged on the way out of the recorder without checking them; the test makes
    // no claim about them.
    log.Take(engine::LogLevel::Error);
}

// Both tiers hold a prop named "Barrel", so a container that took props down by name alone would
// remove the other tier's barrel too.
TEST_F(ContainerTest, EachTierTakesDownOnlyItsOwnPropsAndOnlyTheLevelsContainerHostsTheLevel) {
    auto sceneryRecord = Holding({Entry("Barrel", {50, 5, 0})});
    engine::SceneObject& sceneryObject = engine::SceneObject::Create("SceneryContainer");
    auto& scenery = sceneryObject.AddComponent<VoxelLevelElementContainer>();
    // The tier is set before the record is handed over, because reading the record already depends
    // on it.
    scenery.SceneryTier = true;
    scenery.SetElementSerializable(sceneryRecord);
    RunFrames(2);
    EXPECT_FALSE(VoxelLevelElement::container) << "a scenery's container hosts nothing";
    LevelDataManager::Instance().LoadLevel(Level(crates));
    RunFrames(2);
    // Four props from the level and one from the scenery.
    ASSERT_EQ(Props().size(), 5u);
    ASSERT_TRUE(VoxelLevelElement::container);
    EXPECT_FALSE(VoxelLevelElement::container->SceneryTier);

    // Adds up the tier flags, each true counting as one, to give the number of standing scenery
    // props.
    const auto tagged = [] {
        std::size_t count = 0;
        for (const auto& prop : Props())
            count += prop->SceneryTier();
        return count;
    };
    EXPECT_EQ(tagged(), 1u);
    // Only the barrel at x = 50 may go with the scenery; the level's four stay, and none of them
    // carries the scenery flag.
    engine::Destroy(engine::Ref<engine::SceneObject>(sceneryObject));
    RunFrames(1);
    EXPECT_EQ(Props().size(), 4u);
    EXPECT_EQ(tagged(), 0u);
    LevelDataManager::Instance().ClearLevel();
    RunFrames(1);
    EXPECT_TRUE(Props().empty());
    EXPECT_FALSE(VoxelLevelElement::container);
}

// The name is cut at its first bracket and loses the space before it. A name that begins with the
// bracket has nothing left and gives an empty string, not the whole name.
TEST(ContainerNames, APropIsStoredUnderItsTemplatesName) {
    for (const auto& [name, stored] : std::vector<std::pair<std::string, std::string>>{
             {"Crate", "Crate"}, {"Crate(Clone)", "Crate"}, {"Crate (2)", "Crate"}, {"(odd)", ""}})
        EXPECT_EQ(VoxelLevelElementContainer::StoredName(name), stored) << name;
}

/// A container placed from a record, at either tier, whose parameters the test reads back.
class ContainerParametersTest : public ContainerTest {
protected:
    // Sets the tier, then the record, and runs no frame, so what a test reads afterwards was done
    // inside SetElementSerializable. The record is shared: a caller that keeps its pointer sees
    // the changes made to it.
    VoxelLevelElementContainer& Place(std::shared_ptr<LevelElementSerializable> record, bool scenery) {
        engine::SceneObject& object = engine::SceneObject::Create("Container");
        auto& container = object.AddComponent<VoxelLevelElementContainer>();
        container.SceneryTier = scenery;
        container.SetElementSerializable(std::move(record));
        return container;
    }
    // The map box is static and would otherwise carry over into the next test.
    void TearDown() override {
        VoxelLevelElementContainer::MapMaxPosition = engine::Vector3(0);
        VoxelLevelElementContainer::MapMinPosition = engine::Vector3(0);
        ContainerTest::TearDown();
    }
};

// Starts from a box of its own so that an override can be told from the default. The maximum and
// the minimum follow different rules for zero.
TEST_F(ContainerParametersTest, OnlyASceneryOverridesTheMapBoxAndAZeroMaximumLeavesItAlone) {
    VoxelLevelElementContainer::MapMaxPosition = engine::Vector3(128, 48, 128);
    VoxelLevelElementContainer::MapMinPosition = engine::Vector3(1);
    const auto box = [](engine::Vector3 maximum, engine::Vector3 minimum) {
        auto record = std::make_shared<LevelElementSerializable>();
        (*record->ElementParameters)[Key("mapSizeOverride")] = engine::Boxed::Of(maximum);
        (*record->ElementParameters)[Key("mapMinOverride")] = engine::Boxed::Of(minimum);
        return record;
    };
    // At level tier both values are ignored, although neither is zero.
    Place(box({50, 50, 50}, {2, 2, 2}), false);
    EXPECT_EQ(VoxelLevelElementContainer::MapMaxPosition, engine::Vector3(128, 48, 128));
    EXPECT_EQ(VoxelLevelElementContainer::MapMinPosition, engine::Vector3(1));

    // The zero maximum is skipped and leaves 128, 48, 128, while the zero minimum is applied and
    // moves the corner from 1 to 0.
    Place(box({0, 0, 0}, {0, 0, 0}), true);
    EXPECT_EQ(VoxelLevelElementContainer::MapMaxPosition, engine::Vector3(128, 48, 128));
    EXPECT_EQ(VoxelLevelElementContainer::MapMinPosition, engine::Vector3(0)) << "a zero minimum still counts";

    Place(box({64, 20, 64}, {4, 0, 4}), true);
    EXPECT_EQ(VoxelLevelElementContainer::MapMaxPosition, engine::Vector3(64, 20, 64));
    EXPECT_EQ(VoxelLevelElementContainer::MapMinPosition, engine::Vector3(4, 0, 4));
}

// The four props must load although the list beside them fails: each list is read on its own.
TEST_F(ContainerParametersTest, OldKeysAreDroppedAndAListThatIsNoBlobIsReportedAndLeftAlone) {
    engine::LogRecorder log;
    auto record = Holding(crates);
    // Refers to the map inside the shared record, so keys that the container erases are missing
    // here too.
    auto& parameters = *record->ElementParameters;
    parameters[Key("voxelElements")] = engine::Boxed::Of(1);
    parameters[Key("customSpawns")] = engine::Boxed::Of(2);
    parameters[Key("gameplayObjectives")] = engine::Boxed::Of(3);
    parameters[Key("cs_2")] = engine::Boxed::Of(std::string("not bytes"));
    VoxelLevelElementContainer& container = Place(record, false);

    EXPECT_FALSE(parameters.find(Key("voxelElements")) != parameters.end());
    EXPECT_FALSE(parameters.find(Key("customSpawns")) != parameters.end());
    EXPECT_FALSE(parameters.find(Key("gameplayObjectives")) != parameters.end());
    ASSERT_TRUE(container.voxelElements);
    EXPECT_EQ(container.voxelElements->size(), 4u);
    EXPECT_FALSE(container.customSpawns);
    EXPECT_TRUE(log.Contains("LEVEL LOADING WARNING: Custom Spawn Loading failed, reason: \n"));
    // One error, for the text under "cs_2". Dropping the old keys and finding no "gObj_2" are not
    // errors.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

// Here the values are bytes, as they should be, but too short to decode. The outcome matches that
// of a wrong type: the list stays unset, a warning is logged and loading goes on.
TEST_F(ContainerParametersTest, ABlobThatCannotBeReadIsReportedAndTheLevelPlaysWithoutIt) {
    engine::LogRecorder log;
    auto record = Holding(crates);
    (*record->ElementParameters)[Key("cs_2")] = engine::Boxed::Of(engine::Bytes{1, 2, 3});
    (*record->ElementParameters)[Key("gObj_2")] = engine::Boxed::Of(engine::Bytes{7});
    VoxelLevelElementContainer& container = Place(record, false);

    EXPECT_FALSE(container.customSpawns);
    EXPECT_FALSE(container.gameplayObjectives);
    EXPECT_TRUE(log.Contains("LEVEL LOADING WARNING: Custom Spawn Loading failed, reason: \n"));
    EXPECT_TRUE(log.Contains("LEVEL LOADING WARNING: Gameplay Objective Loading failed, reason: \n"));
}

// Both props stand in the same scene while each tier saves in turn, so a container has to choose
// by the flag on the prop. The suffixes in the names show that the stored name is the trimmed one.
TEST_F(ContainerParametersTest, SavingStoresTheTiersOwnPropsAndDropsWhatTheTierDoesNotKeep) {
    const auto prop = [](const char* name, engine::Vector3 at, bool scenery) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<VoxelLevelElement>().SetSceneryTier(scenery);
    };
    prop("Crate(Clone)", {1, 2, 3}, false);
    prop("Barrel (2)", {4, 5, 6}, true);
    for (const bool scenery : {false, true}) {
        SCOPED_TRACE(scenery ? "scenery" : "level");
        // The record starts with old blobs under both keys, which makes it visible whether saving
        // keeps, replaces or drops them.
        auto record = std::make_shared<LevelElementSerializable>();
        (*record->ElementParameters)[Key("cs_2")] = engine::Boxed::Of(engine::Bytes{1});
        (*record->ElementParameters)[Key("gObj_2")] = engine::Boxed::Of(engine::Bytes{1});
        VoxelLevelElementContainer& container = Place(record, scenery);
        const LevelElementSerializable saved = container.ElementSerializable();
        const ParameterMap& stored = *saved.ElementParameters;

        const auto props = Velmoran::BinarySerializer::Deserialize<std::vector<VoxelLevelElementEntry>>(
            *stored.find(Key("ve_2"))->second.As<engine::Bytes>());
        ASSERT_EQ(props.size(), 1u);
        EXPECT_EQ(props[0].name, scenery ? "Barrel" : "Crate");
        EXPECT_EQ(props[0].position.ToVector3(), scenery ? engine::Vector3(4, 5, 6) : engine::Vector3(1, 2, 3));
        // The old blob must not survive when there is nothing to save; it would bring back objects
        // that are no longer in the scene.
        EXPECT_EQ(stored.find(Key("cs_2")), stored.end()) << "no scripted objects, no key";
        EXPECT_EQ(stored.find(Key("gObj_2")) != stored.end(), !scenery) << "a scenery keeps no objectives";
        // Written at both tiers, though the starting record had no such key.
        EXPECT_NE(stored.find(Key("mapSizeOverride")), stored.end());
    }
}

// An object that is also an Obstacle is left out of "cs_2". If it were stored there as well,
// loading would make it twice.
TEST_F(ContainerParametersTest, SavingLeavesAnObstaclesScriptedObjectToItsOwnElement) {
    const auto scripted = [](const char* id, bool obstacle) {
        engine::SceneObject& object = engine::SceneObject::Create(id);
        if (obstacle)
            object.AddComponent<Obstacle>();
        object.AddComponent<CustomObject>().SetIdKey(id);
    };
    scripted("Door", false);
    scripted("Wind", true);
    VoxelLevelElementContainer& container = Place(std::make_shared<LevelElementSerializable>(), false);
    const LevelElementSerializable saved = container.ElementSerializable();
    const auto found = saved.ElementParameters->find(Key("cs_2"));
    // The iterator is dereferenced below, so a missing key has to end the test here.
    ASSERT_NE(found, saved.ElementParameters->end());
    const auto records =
        Velmoran::BinarySerializer::Deserialize<std::vector<CustomSpawnSerialized>>(*found->second.As<engine::Bytes>());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].idKey, "Door");
}

} // namespace
} // namespace holdvane
