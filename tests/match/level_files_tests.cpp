/*
 * Checks how levels, sceneries and their elements are read from content files, placed in the
 * scene, saved back and taken away. Most tests write binary data and element templates with the
 * MatchTest helpers, load them through LevelDataManager or SceneryDataManager, and then look at
 * the managers' lists of placed elements and at the log. A further level load adds to the list
 * that the earlier one left, so the expected counts grow within a test; MatchTest resets the level
 * manager afterwards. Removed elements leave the list at once, but their objects live until the
 * frame ends.
 */
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "foundation/util/object_reference.h"
#include "framework/serialization/binary_serializer.h"
#include "match/game_manager.h"
#include "match/level_element.h"
#include "match/scenery_data_manager.h"
#include "match_test.h"

namespace holdvane {
namespace {

using ::testing::ElementsAre;
using LevelFilesTest = MatchTest;

TEST_F(LevelFilesTest, ALevelPlacesEveryElementOfItsTemplatesAndSkipsOnlyTheMissingOnes) {
    WriteElementTemplate("Props/Box");
    LevelData level;
    level.Settings.LevelName = "L1";
    level.Settings.TargetTime = 90;
    level.Elements["Props/Box"] = {At({1, 2, 3}), At({4, 5, 6})};
    level.Elements["Props/Missing"] = {At({0, 0, 0}), At({0, 0, 1})};
    // A new record already has a parameter list, as the two boxes from At show below, so it is
    // taken off here to get a record with none.
    auto bare = std::make_shared<LevelElementSerializable>();
    bare->ElementParameters.reset();
    level.Elements["Props/Box"].push_back(bare);
    WriteData("Levels/G/L1", level);

    int started = 0;
    LevelDataManager::Instance().LevelLoadingStarted.Add(&owner, [&] { ++started; });
    const auto settings = LevelDataManager::Instance().LoadLevel("L1", "G", "", "Normal");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->TargetTime, 90);
    EXPECT_EQ(started, 1);
    // Three of the five records are placed: the two under "Props/Missing" are skipped without
    // failing the load.
    EXPECT_EQ(Count("Box"), 3u);
    const auto& placed = LevelDataManager::Instance().CurrentLevelElements();
    EXPECT_EQ(placed[1]->GetTransform().Position(), engine::Vector3(4, 5, 6));
    EXPECT_EQ(placed[1]->elementPath, "Props/Box");
    // A record without a parameter list reads none, which differs from an empty one.
    EXPECT_NE(placed[0]->Parameters(), nullptr);
    EXPECT_EQ(placed[2]->Parameters(), nullptr);
    // With no parameters to name a performance class, the element keeps -1.
    EXPECT_EQ(placed[2]->disabledPerformanceClass, -1);
    const auto warnings = log.Take(engine::LogLevel::Warning);
    // The template is looked up once for its path, but each record under it is reported: one path
    // with two records gives one line of the first kind and two of the second.
    EXPECT_EQ(std::ranges::count(warnings, std::string("Element not found at Props/Missing")), 1);
    EXPECT_EQ(std::ranges::count(warnings, std::string("Element instance not found Props/Missing")), 2);

    // A restart places the same data again.
    LevelDataManager::Instance().LoadLevel();
    // Loading without arguments repeats the last level and does not clear what is placed: 3 + 3 =
    // 6.
    EXPECT_EQ(Count("Box"), 6u);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(LevelFilesTest, ALevelPlayedAgainAfterItsTemplatesWereReleasedPlacesItsElementsFromFreshOnes) {
    WriteElementTemplate("Props/Box");
    LevelData level;
    level.Settings.LevelName = "L1";
    level.Elements["Props/Box"] = {At({1, 2, 3})};
    level.Elements["Props/Missing"] = {At({0, 0, 0})};
    WriteData("Levels/G/L1", level);
    ASSERT_TRUE(LevelDataManager::Instance().LoadLevel("L1", "G", "", "Normal"));
    const engine::Ref<engine::SceneObject> first = engine::Resources::LoadTemplate("Prefabs/PerLevel/Props/Box");
    ASSERT_TRUE(first);

    // The match is over: what only its level used is let go.
    engine::Resources::UnloadTemplates(LevelDataManager::TemplatesFolder);
    // The Ref does not keep the template alive. It turns false with the unloading, so the next
    // load cannot be using the same template object.
    EXPECT_FALSE(first);
    log.Take(engine::LogLevel::Warning);
    ASSERT_TRUE(LevelDataManager::Instance().LoadLevel("L1", "G", "", "Normal"));
    EXPECT_EQ(Count("Box"), 2u) << "the first match's box and the new one";
    // A template that was missing is not looked for again.
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ElementsAre("Element instance not found Props/Missing"));
}

TEST_F(LevelFilesTest, NamesThatReachOutOfTheLevelsFolderNameNoLevel) {
    LevelData level;
    WriteData("Levels/G/L1", level);
    WriteData("Levels/Secret", level);
    auto& manager = LevelDataManager::Instance();
    // Both files exist and a plain name loads, so the refusals below come from the names
    // themselves. "../Secret" in group "G" would lead to the file Levels/Secret.data written
    // above.
    EXPECT_TRUE(manager.GetLevelData("L1", "G"));
    // The pair "L1" and "G/../G" would lead back to a level that exists and is still refused, so
    // it is the form of the name that counts, not where it ends up. Backslashes are treated like
    // slashes, and an empty name is refused too.
    for (const auto& [name, group] : std::vector<std::pair<std::string, std::string>>{
             {"../Secret", "G"}, {"Secret", ".."}, {"L1", "G/../G"}, {"..\\Secret", "G"}, {"", "G"}})
        EXPECT_FALSE(manager.GetLevelData(name, group)) << group << " " << name;
    EXPECT_FALSE(manager.LoadLevel("../Secret", "G", "", ""));
    // A refused group gives an empty list, so callers can go through the result without a check.
    EXPECT_TRUE(manager.GetLevelList("..").empty());
    log.Take(engine::LogLevel::Warning);
}

using LevelFilesHostileTest = MatchTest;

TEST_F(LevelFilesHostileTest, AMissingEmptyCutOrDamagedLevelFileIsNamedWithItsFault) {
    WriteElementTemplate("Props/Box");
    LevelData level;
    level.Settings.LevelName = "L1";
    level.Elements["Props/Box"] = {At({1, 2, 3}), At({4, 5, 6})};
    const engine::Bytes whole = Velmoran::BinarySerializer::Serialize(level);
    const std::string text(reinterpret_cast<const char*>(whole.data()), whole.size());
    WriteContent("Levels/G/Empty.data", "");
    // Half of a valid level: the reading begins on good data and runs out of bytes on the way.
    WriteContent("Levels/G/Cut.data", text.substr(0, text.size() / 2));
    WriteContent("Levels/G/Garbage.data", std::string(200, '\x7f'));
    // The errors are taken in each round, so a line logged for one name cannot be counted for the
    // next.
    for (const char* name : {"Missing", "Empty", "Cut", "Garbage"}) {
        EXPECT_FALSE(LevelDataManager::Instance().LoadLevel(name, "G", "", "Normal")) << name;
        const auto errors = log.Take(engine::LogLevel::Error);
        const std::string named = fmt::format("The level file Levels/G/{}.data cannot be played: ", name);
        // Only the start of the line is compared, since the fault named after the colon differs
        // from file to file. Exactly one such line is expected for each failed load.
        ASSERT_EQ(std::ranges::count_if(errors, [&](const std::string& line) { return line.starts_with(named); }), 1)
            << name << ": " << ::testing::PrintToString(errors);
        // A data file that is missing or empty is told of before its text form is tried.
        const std::string_view told = name == std::string_view("Missing") ? "d == null True"
                                      : name == std::string_view("Empty") ? "d == null False"
                                                                          : "";
        EXPECT_EQ(std::ranges::count(errors, std::string(told)), told.empty() ? 0 : 1) << name;
    }
    // The template exists, so the count of 0 shows that a level which fails to load leaves no
    // boxes behind, not even the half-readable one.
    EXPECT_EQ(Count("Box"), 0u);
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Info);
}

TEST_F(LevelFilesTest, ALevelWithoutItsDataFileIsReadFromTheSameBytesAsText) {
    LevelData level;
    level.Settings.LevelName = "Plain";
    level.Settings.TargetTime = 75;
    const engine::Bytes bytes = Velmoran::BinarySerializer::Serialize(level);
    // The bytes are the same as a ".data" file would hold; only the extension differs. The missing
    // data file is still tried first, which is why one "d == null True" is expected although the
    // load succeeds.
    WriteContent("Levels/G/Plain.bytes", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto settings = LevelDataManager::Instance().LoadLevel("Plain", "G", "", "Normal");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->TargetTime, 75);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre("d == null True"));
}

TEST_F(LevelFilesTest, APartOfAPlacedElementFindsTheElementAmongItsParents) {
    engine::SceneObject& element = engine::SceneObject::Create("Element");
    element.AddComponent<LevelElement>();
    engine::SceneObject& part = engine::SceneObject::Create("Part");
    part.GetTransform().SetParent(engine::Ref<engine::Transform>(&element.GetTransform()));
    engine::SceneObject& bolt = engine::SceneObject::Create("Bolt");
    bolt.GetTransform().SetParent(engine::Ref<engine::Transform>(&part.GetTransform()));
    // The search climbs from Bolt past Part, which carries no LevelElement, to Element. It begins
    // at the parent, so asking with the element's own transform finds nothing.
    EXPECT_EQ(GameManager::GetLevelElementRoot(bolt.GetTransform()).Get(), &element.GetTransform());
    EXPECT_FALSE(GameManager::GetLevelElementRoot(element.GetTransform())) << "only the parents count";
}

TEST_F(LevelFilesTest, TheLevelListIsInTextOrderAndListedOncePerGroup) {
    for (const char* name : {"level2", "level10", "level01"})
        WriteData(std::string("Levels/G/") + name, LevelData{});
    const auto& levels = LevelDataManager::Instance().GetLevelList("G");
    // Names are compared as text, not by number: "level10" comes before "level2" because '1' sorts
    // before '2'.
    EXPECT_EQ(levels, (std::vector<std::string>{"level01", "level10", "level2"}));
    WriteData("Levels/G/level03", LevelData{});
    // The list is kept after the first call and returned by reference, so "level03", written in
    // between, does not appear and the size stays 3.
    EXPECT_EQ(&LevelDataManager::Instance().GetLevelList("G"), &levels);
    EXPECT_EQ(levels.size(), 3u);
}

TEST_F(LevelFilesTest, ASavedElementCarriesItsPerformanceClassAndAppliedParametersReachTheElement) {
    WriteElementTemplate("Props/Box");
    auto record = At({0, 1, 0});
    record->TransformValue.rotation = {0, 90, 0};
    (*record->ElementParameters)[engine::Boxed::Of(LevelElementParameters::MinimumPerformanceClass)] =
        engine::Boxed::Of(-1);
    (*record->ElementParameters)[engine::Boxed::Of(std::string("index"))] = engine::Boxed::Of(5);
    const auto element = LevelDataManager::Instance().LoadLevelElement(record, "Props/Box");
    ASSERT_TRUE(element);
    EXPECT_EQ(*element->Parameter(engine::Boxed::Of(std::string("index"))).As<int>(), 5);
    // The angle is compared with a tolerance, since a rotation set and read back in floating point
    // need not come out as exactly 90.
    EXPECT_NEAR(element->GetTransform().LocalEulerAngles().y, 90, 1e-3);

    // The class is changed on the element, not in the record, so the saved list must show the
    // element's current 2 in place of the -1 it was loaded with.
    element->disabledPerformanceClass = 2;
    const LevelElementSerializable saved = element->ElementSerializable();
    ASSERT_TRUE(saved.ElementParameters);
    const auto stored =
        saved.ElementParameters->find(engine::Boxed::Of(LevelElementParameters::MinimumPerformanceClass));
    ASSERT_NE(stored, saved.ElementParameters->end());
    // The value is saved boxed as the enum, although the record above gave it as a plain int;
    // reading it back as an int would be asking for the wrong type.
    EXPECT_EQ(static_cast<int>(*stored->second.As<Velmoran::DevicePerformanceClass>()), 2);
    // The class replaced the old entry under its key instead of being added beside it, which
    // leaves that one and "index".
    EXPECT_EQ(saved.ElementParameters->size(), 2u);
}

TEST_F(LevelFilesTest, AnElementWithPartsKeepsThePosesOfItsActivePartsAndMovesOnlyThoseItsFileNames) {
    engine::SceneObject& root = engine::SceneObject::Create("Gate");
    auto& element = root.AddComponent<LevelElementWithChildsTransform>();
    const auto part = [&](const char* name, engine::Vector3 at) -> engine::SceneObject& {
        engine::SceneObject& child = engine::SceneObject::Create(name, root.GetTransform());
        child.AddComponent<SerializableTransformElement>();
        child.GetTransform().SetPosition(at);
        return child;
    };
    engine::SceneObject& left = part("Left", {1, 0, 0});
    // Hidden is created between the two shown parts so that the numbering is put to the test: if
    // it were counted, Right would be saved as childTransform3 instead of childTransform2.
    part("Hidden", {5, 5, 5}).SetActive(false);
    engine::SceneObject& right = part("Right", {-1, 0, 0});

    const LevelElementSerializable saved = element.ElementSerializable();
    const auto key = [](const char* name) { return engine::Boxed::Of(std::string(name)); };
    ASSERT_TRUE(saved.ElementParameters);
    // The element, then its two shown parts: the hidden one takes no number.
    EXPECT_NE(saved.ElementParameters->find(key("childTransform2")), saved.ElementParameters->end());
    EXPECT_EQ(saved.ElementParameters->find(key("childTransform3")), saved.ElementParameters->end());
    const auto stored = saved.ElementParameters->find(key("childTransform2"));
    ASSERT_NE(stored, saved.ElementParameters->end());
    ASSERT_TRUE(stored->second.As<TransformValue>());
    EXPECT_EQ(stored->second.As<TransformValue>()->position, engine::Vector3(-1, 0, 0));

    // A file that names only the second part moves only that one, also after a trip through the file format.
    LevelElementSerializable record;
    TransformValue moved;
    moved.position = {3, 4, 5};
    // Number 0 is the element itself, so childTransform1 is Left. The numbers follow the active
    // parts, so a part switched on or off between saving and loading shifts those after it.
    record.ElementParameters->insert_or_assign(key("childTransform1"), engine::Boxed::Of(moved));
    const auto bytes = Velmoran::BinarySerializer::Serialize(record);
    element.SetElementSerializable(std::make_shared<LevelElementSerializable>(
        Velmoran::BinarySerializer::Deserialize<LevelElementSerializable>(bytes)));
    EXPECT_EQ(left.GetTransform().Position(), engine::Vector3(3, 4, 5));
    EXPECT_EQ(right.GetTransform().Position(), engine::Vector3(-1, 0, 0));
    // The record has no entry for the element itself, so its own pose is left alone as well.
    EXPECT_EQ(root.GetTransform().Position(), engine::Vector3(0, 0, 0));
}

TEST_F(LevelFilesTest, TheLevelChecksPairElementsThatStandTogetherOrWhoseBoxesOverlap) {
    WriteElementTemplate("Props/Box");
    LevelData level;
    level.Settings.LevelName = "L1";
    // The third box stands 0.005 from the first along x and counts as the same place; the second
    // is far from both.
    level.Elements["Props/Box"] = {At({1, 2, 3}), At({9, 0, 0}), At({1.005f, 2, 3})};
    WriteData("Levels/G/L1", level);
    ASSERT_TRUE(LevelDataManager::Instance().LoadLevel("L1", "G", "", "Normal"));
    const auto& placed = LevelDataManager::Instance().CurrentLevelElements();
    const auto duplicates = LevelElementManager::GetDuplicates();
    // A pair is reported once, with the element placed earlier first, not a second time the other
    // way round.
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].first.Get(), placed[0].Get());
    EXPECT_EQ(duplicates[0].second.Get(), placed[2].Get());

    // The drawn boxes of the gathered elements: unit cubes 0.5 m apart overlap, one 10 m off does not.
    auto& manager = LevelElementManager::Instance();
    const auto cube = [](const char* name, engine::Vector3 at) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::MeshRenderer>().SetMesh(engine::Mesh::Cube());
        return engine::Ref<LevelElement>(&object.AddComponent<LevelElement>());
    };
    // Along x, A and B are 0.5 apart, less than their width of 1, so they share half a cube. C is
    // 9.5 from B and 10 from A, so it touches neither.
    manager.elements = {cube("A", {0, 0, 0}), cube("B", {0.5f, 0, 0}), cube("C", {10, 0, 0})};
    const auto overlaps = manager.GetIntersections();
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_EQ(overlaps[0].first->Object().Name(), "A");
    EXPECT_EQ(overlaps[0].second->Object().Name(), "B");
    // The manager is a shared instance, so its list is emptied to keep this test's elements out of
    // later ones.
    manager.elements.clear();
}

TEST_F(LevelFilesTest, ClearingTheElementsTakesDownTheActiveLevelElementsAtTheEndOfTheFrame) {
    const auto element = [](const char* name, bool scenery, bool active) {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.AddComponent<LevelElement>().SceneryTier = scenery;
        object.SetActive(active);
        return engine::Ref<engine::SceneObject>(&object);
    };
    // One object for each case: two active level elements that must go, a scenery element, and an
    // inactive level element. The last two must stay, so both flags are checked apart from each
    // other.
    const auto first = element("First", false, true), second = element("Second", false, true);
    const auto scenery = element("Scenery", true, true), stored = element("Stored", false, false);
    LevelElementManager::ClearElements();
    EXPECT_TRUE(first && second) << "gone only at the end of the frame";
    RunFrames(1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(scenery);
    EXPECT_TRUE(stored);
}

TEST_F(LevelFilesTest, SceneriesFallBackFromAMissingVariantAndTakeTheRequestedName) {
    WriteElementTemplate("Deco/Tree");
    SceneryData scenery;
    scenery.Settings.Name = "OldName";
    scenery.Elements["Deco/Tree"] = {At({1, 0, 1})};
    // Only the plain scenery is written. The request for the variant "Night" therefore logs an
    // error and loads "Park" instead of failing.
    WriteData("Sceneries/Park", scenery);

    auto& manager = SceneryDataManager::Instance();
    const auto settings = manager.LoadScenery("Park", "Night");
    ASSERT_TRUE(settings);
    // The name asked for replaces the "OldName" stored in the file, so the settings match the
    // request even where a file was renamed.
    EXPECT_EQ(settings->Name, "Park");
    const auto errors = log.Take(engine::LogLevel::Error);
    EXPECT_EQ(std::ranges::count(errors, std::string("Scenery Variant Night NOT FOUND! Loading default")), 1);
    ASSERT_EQ(manager.CurrentLevelElements().size(), 1u);
    EXPECT_TRUE(manager.CurrentLevelElements()[0]->SceneryTier);
    // Scenery elements are not level elements: clearing the level leaves them.
    EXPECT_TRUE(LevelElementManager::GetAllElements().empty());

    // Here the plain scenery is missing too, so there is nothing to fall back on and no settings
    // come back.
    EXPECT_FALSE(manager.LoadScenery("Nowhere", ""));
    EXPECT_TRUE(log.Contains("sceneryData == null"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(LevelFilesTest, TheSceneriesAreListedAndOneOfTheirElementsCanBeTakenAway) {
    WriteElementTemplate("Deco/Tree");
    SceneryData scenery;
    scenery.Elements["Deco/Tree"] = {At({1, 0, 1}), At({3, 0, 1})};
    WriteData("Sceneries/Park", scenery);
    WriteData("Sceneries/Park_Night", scenery);
    WriteData("Sceneries/Beach", scenery);
    // The game's own sceneries are listed too, each once.
    const auto names = SceneryDataManager::GetSceneryList();
    EXPECT_THAT(names, ::testing::IsSupersetOf({"Park", "Park_Night", "Beach"}));
    // Whole names are compared, so "Park_Night" is an entry of its own and does not add to the
    // count of "Park".
    EXPECT_EQ(std::ranges::count(names, std::string("Park")), 1);

    auto& manager = SceneryDataManager::Instance();
    ASSERT_TRUE(manager.LoadScenery("Park", ""));
    ASSERT_EQ(SceneryDataManager::GetAllElements().size(), 2u);
    // The size is noted before the removal because the manager's list shrinks at once, while
    // GetAllElements is asked only after a frame, when the object itself is gone.
    const std::size_t kept = manager.CurrentLevelElements().size();
    const engine::Ref<LevelElement> first = manager.CurrentLevelElements().back();
    manager.DestroySceneryElement(first);
    ASSERT_EQ(manager.CurrentLevelElements().size(), kept - 1);
    EXPECT_TRUE(std::ranges::none_of(manager.CurrentLevelElements(),
                                     [&](const auto& element) { return element.Get() == first.Get(); }));
    RunFrames(1);
    EXPECT_EQ(SceneryDataManager::GetAllElements().size(), 1u);
}

TEST_F(LevelFilesTest, TheVehiclePlacementIsPlacedAgainFromTheLastCarsTemplateAndOneElementCanBeTakenAway) {
    WriteElementTemplate("Props/Box");
    // No template is written for "Start/Car". Its records are placed from this one, whose path is
    // made with the vehicle "Truck" and the difficulty "Hard" given to LoadLevel.
    WriteElementTemplate("Vehicles/Truck/Hard/Car");
    LevelData level;
    level.Elements["Props/Box"] = {At({1, 2, 3})};
    level.Elements["Start/Car"] = {At({7, 0, 7}), At({9, 0, 9})};
    WriteData("Levels/G/L1", level);
    auto& manager = LevelDataManager::Instance();
    EXPECT_FALSE(manager.ReloadVehicle()) << "no level loaded yet";
    ASSERT_TRUE(manager.LoadLevel("L1", "G", "Truck", "Hard"));
    ASSERT_EQ(Count("Car"), 2u);

    // Only the first placement of the vehicle's list comes again, where its record puts it.
    const engine::Ref<LevelElement> again = manager.ReloadVehicle();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Object().Name(), "Car");
    EXPECT_EQ(again->GetTransform().Position(), engine::Vector3(7, 0, 7));
    // The two cars from the load stay in the list, so the one placed again makes three.
    EXPECT_EQ(Count("Car"), 3u);

    // An element by its template path alone stands at the origin and reads no parameters.
    const engine::Ref<LevelElement> box = manager.LoadLevelElement("Props/Box", "Race", "Truck");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetTransform().Position(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(box->Parameters(), nullptr);
    EXPECT_EQ(box->elementPath, "Props/Box");
    EXPECT_EQ(Count("Box"), 2u);

    manager.DestroyLevelElement(box);
    EXPECT_EQ(Count("Box"), 1u);
    // The object still exists until the frame ends, so box.Get() is a real address here and the
    // search would find the element if it were still listed.
    EXPECT_TRUE(std::ranges::none_of(manager.CurrentLevelElements(),
                                     [&](const auto& element) { return element.Get() == box.Get(); }));
    RunFrames(1);
    EXPECT_FALSE(box) << "its object is gone";
}

} // namespace
} // namespace holdvane
