/*
 * Checks how scripted elements get type numbers and ids, how actions are looked up by id with and
 * without presets, and how stored parameters are read back. SetUp fills the shared ActionsData
 * table with two test actions and TearDown empties it, so the numbers 7 and 9 hold only within
 * this fixture. The spawner owns the trigger and action lists that the id search and the lookups
 * work on.
 */
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/custom_object.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

// Has no behaviour, as does its sibling below: the tests need only two distinct classes under
// CustomAction to tell apart by type.
struct SpawnLike : CustomAction {
    static void Describe(engine::TypeBuilder<SpawnLike>& type) {
        type.Name("Test.SpawnLike");
        type.Base<CustomAction>();
    }
};
struct OtherAction : CustomAction {
    static void Describe(engine::TypeBuilder<OtherAction>& type) {
        type.Name("Test.OtherAction");
        type.Base<CustomAction>();
    }
};

// Makes an element with an id but adds it to no object; the caller puts it into a list.
template <class T>
std::shared_ptr<T> Named(std::string id) {
    auto element = std::make_shared<T>();
    element->idKey = std::move(id);
    return element;
}

std::shared_ptr<PresetModification> Preset(std::string id, std::shared_ptr<CustomAction> wrapped) {
    auto preset = Named<PresetModification>(std::move(id));
    preset->action = std::move(wrapped);
    return preset;
}

class CustomElementDataTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        engine::TypeRegistry::Add<SpawnLike, OtherAction>();
        // Only number 7 also gets a default name, from which new ids such as "Spawn0" are formed.
        ActionsData::Table().typeToEnum = {{&engine::TypeOf<SpawnLike>(), 7}, {&engine::TypeOf<OtherAction>(), 9}};
        ActionsData::Table().defaultNames = {{7, "Spawn"}};
        spawner = engine::SceneObject::Create("Spawner").AddComponent<CustomObject>();
    }
    void TearDown() override {
        // The table is shared state that outlives the fixture, so it is emptied here rather than
        // left to the next test.
        ActionsData::Table() = {};
        EngineTest::TearDown();
    }
    engine::Ref<CustomObject> spawner;
};

TEST_F(CustomElementDataTest, TypeNumbersFollowThePresetsWrappedActionAndUnknownClassesGiveZero) {
    EXPECT_EQ(CustomElementData::TranslateTypeToEnumValue<CustomAction>(SpawnLike()), 7);
    EXPECT_EQ(CustomElementData::TranslateTypeToEnumValue<CustomAction>(*Preset("P", std::make_shared<SpawnLike>())),
              7);
    EXPECT_EQ(CustomElementData::TranslateTypeToEnumValue<CustomAction>(*Preset("P", std::make_shared<CustomAction>())),
              0)
        << "a preset of the plain base counts as itself, which has no number";
    EXPECT_EQ(CustomElementData::TranslateTypeToEnumValue<CustomTrigger>(CustomTrigger()), 0);
}

TEST_F(CustomElementDataTest, ANewElementGetsTheFirstFreeIdOfItsKind) {
    // Event0 and Event2 are taken, so the gap at 1 is filled instead of counting on from the
    // highest.
    spawner->customTriggers = {Named<CustomTrigger>("Event0"), Named<CustomTrigger>("Event2")};
    EXPECT_EQ(spawner->GetUnusedID<CustomTrigger>("Event"), "Event1");
    // GetInstance also appends the new element to the spawner's list, which is why the second call
    // below finds Spawn0 taken and gives Spawn1.
    const auto made = CustomElementData::GetInstance<CustomAction>(7, *spawner);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->idKey, "Spawn0");
    EXPECT_EQ(CustomElementData::GetInstance<CustomAction>(7, *spawner)->idKey, "Spawn1");
    EXPECT_EQ(spawner->customActions.size(), 2u);
    // An unknown number gives null, and so does a known number asked for as a kind that is neither
    // action nor trigger.
    EXPECT_FALSE(CustomElementData::GetInstance<CustomAction>(99, *spawner));
    EXPECT_FALSE(CustomElementData::GetInstance<CustomObject>(7, *spawner));
}

TEST_F(CustomElementDataTest, ActionsAreFoundByIdIncludingThoseThatPresetsWrap) {
    const auto spawn = Named<SpawnLike>("A");
    const auto wrapped = Named<SpawnLike>("W");
    // The null entry checks that lookups step over empty slots. Q wraps the other class and must
    // be filtered out.
    spawner->customActions = {spawn, Preset("P", wrapped), Preset("Q", Named<OtherAction>("O")), nullptr};
    EXPECT_THAT(MultiselectHelper::ConvertType<SpawnLike>(spawner->customActions),
                ElementsAre(std::shared_ptr<CustomElement>(spawn), std::shared_ptr<CustomElement>(wrapped)));

    CustomTrigger trigger;
    EXPECT_TRUE(trigger.FindActions<SpawnLike>(spawner.Get(), std::nullopt).empty()) << "no list at all";
    trigger.triggeredIDs = std::vector<std::string>{"W", "missing", "A"};
    // The result follows the order of the ids, not of the object's list, and an id that matches
    // nothing is skipped.
    EXPECT_THAT(trigger.FindActions<SpawnLike>(spawner.Get(), std::nullopt), ElementsAre(wrapped, spawn));
    // The ids passed in replace the trigger's own. An action that is found but has the wrong class
    // throws instead of being skipped.
    EXPECT_THROW(trigger.FindActions<SpawnLike>(spawner.Get(), std::vector<std::string>{"O"}), std::bad_cast);
    EXPECT_THAT(CustomObject::FindActions<SpawnLike>(*spawner, {"A", "W"}), ElementsAre(spawn))
        << "the object's own lookup does not look into presets";
}

TEST_F(CustomElementDataTest, AParameterIsReadOnlyAsTheClassItWasStoredAs) {
    CustomElementParameters parameters;
    parameters.SetObject("count", engine::Boxed::Of(5));
    int count = -1;
    EXPECT_TRUE(parameters.TryGetObject("count", count));
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(parameters.TryGetObject("missing", count));
    // A failed lookup overwrites the output with zero, so a caller cannot preset a default and
    // expect it to survive.
    EXPECT_EQ(count, 0);
    float wrong = 0;
    // The stored int is not converted to float; the class must match exactly.
    EXPECT_THROW(parameters.TryGetObject("count", wrong), std::bad_cast);
}

} // namespace
} // namespace holdvane
