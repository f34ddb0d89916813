/*
 * Checks how template files become object trees, and how those are extended, copied, released and
 * refused. The fixture writes a lamp template that many tests load, extend or point at, and its
 * components offer a field for each kind of reference, commands for bindings and a count of
 * creations. A template is loaded once per path and stays inert; Instantiate makes the copies that
 * live in a scene. References written with "@" are found within the file, and in a copy they must
 * lead to the copy's own objects. Errors are matched by file and field.
 */
#include "engine/core/match_memory.h"
#include "engine/resources/resources.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Has one reference of each kind a file can write: to a transform, to a component and to an
// object. The declared type decides what a text such as "@Body/Hinge" resolves to.
class Lamp : public Component {
public:
    float power = 1;
    Ref<Transform> aim;
    Ref<Lamp> partner;
    Ref<SceneObject> owner;
    // Counts OnCreate calls over all lamps, so that a test can see that loading a template runs
    // none.
    static inline int created = 0;

    static void Describe(TypeBuilder<Lamp>& type) {
        type.Base<Component>().Field("power", &Lamp::power).Field("aim", &Lamp::aim);
        type.Field("partner", &Lamp::partner).Field("owner", &Lamp::owner);
    }

private:
    void OnCreate() override { ++created; }
};

// Without fields, so its presence or absence is all that a test can see of it.
class Marker : public Component {
public:
    static void Describe(TypeBuilder<Marker>& type) { type.Base<Component>(); }
};

// Offers the three shapes of command a binding must handle: a member with an argument, a member
// without one, and a static function that needs no object.
class Panel : public Component {
public:
    int total = 0;
    std::vector<CommandBinding> onClick;
    // Static because Ping has no panel to write to. It is not emptied between tests, and the one
    // test that runs Ping expects exactly one entry.
    static inline std::vector<std::string> pings;

    void Add(int amount) { total += amount; }
    void Reset() { total = 0; }
    static void Ping(std::string_view what) { pings.emplace_back(what); }

    static void Describe(TypeBuilder<Panel>& type) {
        type.Base<Component>().Field("total", &Panel::total).Field("onClick", &Panel::onClick);
        type.Command("Add", &Panel::Add).Command("Reset", &Panel::Reset).Command("Ping", &Panel::Ping);
    }
};

class TemplateTest : public EngineTest {
protected:
    TemplateTest() { TypeRegistry::Add<Lamp, Marker, Panel>(); }

    void SetUp() override {
        EngineTest::SetUp();
        // "@" is the root, "@Body/Hinge" a path below it, ":Lamp" picks a component and "#glow"
        // the one with that label. The path after "@" starts at the root even when written in a
        // child, so "@:Lamp" in Bulb is the root's lamp. The two lamps name each other, so
        // references can be resolved only once both exist.
        WriteContent("Props/Lamp.template", R"({
            "tag": "Prop",
            "components": {"Lamp": {"power": 2, "aim": "@Body/Hinge", "owner": "@", "partner": "@Bulb:Lamp#glow"}},
            "children": [
                {"name": "Bulb", "components": {"Lamp#glow": {"power": 5, "partner": "@:Lamp"}}},
                {"name": "Body", "children": [{"name": "Hinge"}]}
            ]
        })");
    }

    // Loads the text as a template that must fail with exactly one error, and returns that error.
    // It can be called again and again on the same path because a refused template is not kept, so
    // the next load reads the rewritten file.
    std::string ErrorOf(std::string_view contents) {
        WriteContent("Props/Broken.template", contents);
        EXPECT_FALSE(Resources::LoadTemplate("Props/Broken"));
        const auto errors = log.Take(LogLevel::Error);
        EXPECT_EQ(errors.size(), 1u);
        // An empty text lets the caller's match fail, where front() on an empty list would be
        // undefined.
        return errors.empty() ? std::string() : errors.front();
    }
};

// Throws instead of returning null, so callers can chain from the result; a wrong path then fails
// the test with a message naming it.
Transform& Find(SceneObject& object, std::string_view path) {
    const Ref<Transform> found = object.GetTransform().Find(path);
    if (!found)
        throw std::runtime_error(fmt::format("{} has no {}", object.Name(), path));
    return *found;
}

TEST_F(TemplateTest, ReadsObjectsComponentsAndReferences) {
    const Ref<SceneObject> lamp = Resources::LoadTemplate("Props/Lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(Resources::LoadTemplate("Props/Lamp"), lamp);
    EXPECT_TRUE(lamp->IsTemplate());
    EXPECT_EQ(lamp->Name(), "Lamp") << "a root without a name is named after its file";
    EXPECT_EQ(lamp->Tag(), "Prop");

    const Ref<Lamp> main = lamp->GetComponent<Lamp>();
    EXPECT_EQ(main->power, 2);
    EXPECT_EQ(main->aim.Get(), &Find(*lamp, "Body/Hinge"));
    EXPECT_EQ(main->owner.Get(), lamp.Get());
    const Ref<Lamp> glow = Find(*lamp, "Bulb").Object().GetComponent<Lamp>();
    EXPECT_EQ(glow->power, 5);
    EXPECT_EQ(glow->partner.Get(), main.Get()) << "\"@:Lamp\" is the root's";
    EXPECT_EQ(main->partner.Get(), glow.Get());

    // Frames have to pass before the count means anything, as a component that was to run would
    // get its chance in them.
    RunFrames(2);
    EXPECT_EQ(Lamp::created, 0) << "templates never run";
}

TEST_F(TemplateTest, ExtendingEditsRemovesAndIncludes) {
    // An entry that matches something inherited edits it, and any other adds something new. "Lamp"
    // and "Body/Hinge" are edits; "Marker", "Lamp#second" and "Spare" are additions. A child's
    // name may be a path, which reaches Hinge without repeating Body.
    WriteContent("Props/Crate.template", R"({
        "extends": "Props/Lamp", "layer": 3,
        "components": {"Marker": {}, "Lamp": {"power": 3}, "Lamp#second": {"aim": "@.", "partner": "@Spare:Lamp"}},
        "children": [
            {"name": "Body/Hinge", "position": [0, 0, 1]},
            {"name": "Bulb", "remove": true},
            {"name": "Spare", "extends": "Props/Lamp", "rotation": [0, 90, 0]},
            {"name": "Plain", "children": [{"name": "Leaf", "components": {"Lamp": {"aim": "@../../Body"}}}]}
        ]
    })");
    const Ref<SceneObject> crate = Resources::LoadTemplate("Props/Crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->Name(), "Crate");
    EXPECT_EQ(crate->Tag(), "Prop");

    const auto lamps = crate->GetComponents<Lamp>();
    ASSERT_EQ(lamps.size(), 2u);
    // The inherited lamp comes first and keeps the fields the file does not mention: power changes
    // from 2 to 3 while aim and owner stay set.
    EXPECT_EQ(lamps[0]->power, 3);
    EXPECT_EQ(lamps[0]->aim.Get(), &Find(*crate, "Body/Hinge")) << "inherited references point into the copy";
    EXPECT_EQ(lamps[0]->owner.Get(), crate.Get());
    // "@." is the object that holds the component, here the root itself.
    EXPECT_EQ(lamps[1]->aim.Get(), &crate->GetTransform());
    EXPECT_EQ(lamps[1]->partner.Get(), Find(*crate, "Spare").Object().GetComponent<Lamp>().Get());
    EXPECT_TRUE(crate->GetComponent<Marker>());

    EXPECT_EQ(Find(*crate, "Body/Hinge").LocalPosition(), Vector3(0, 0, 1));
    EXPECT_FALSE(crate->GetTransform().Find("Bulb"));
    SceneObject& spare = Find(*crate, "Spare").Object();
    // An included template's references stay within its own part: Spare's lamp aims at
    // Spare/Body/Hinge and not at the hinge of the crate.
    EXPECT_EQ(spare.GetComponent<Lamp>()->aim.Get(), &Find(spare, "Body/Hinge"));
    // A turn of 90 degrees about y takes forward to right, compared loosely because the rotation
    // is computed in floating point.
    EXPECT_TRUE(Approximately(spare.GetTransform().LocalRotation() * Axis::forward, Axis::right));
    EXPECT_EQ(Find(*crate, "Plain").Object().Layer(), 3) << "a new child takes its parent's layer";
    // Steps up from Plain/Leaf: ".." is Plain, "../.." the root, and from there Body.
    EXPECT_EQ(Find(*crate, "Plain/Leaf").Object().GetComponent<Lamp>()->aim.Get(), &Find(*crate, "Body"));

    const Ref<SceneObject> lamp = Resources::LoadTemplate("Props/Lamp");
    EXPECT_EQ(Find(*lamp, "Body/Hinge").LocalPosition(), Vector3(0)) << "the base is left as it was";
    EXPECT_TRUE(lamp->GetTransform().Find("Bulb"));
}

TEST_F(TemplateTest, NullRemovesAnInheritedComponentAndOrderIsAsWritten) {
    // The null takes away the inherited lamp before "Lamp#late" adds another, so the new lamp
    // stands after Marker and not in the old one's place.
    WriteContent("Props/Bare.template", R"({
        "extends": "Props/Lamp",
        "components": {"Lamp": null, "Marker": {}, "Lamp#late": {}}
    })");
    SceneObject& bare = Resources::RequireTemplate("Props/Bare");
    std::vector<std::string> order;
    // Returning false keeps the search going, so the callback sees every component. The transform
    // is left out because the file does not write it.
    bare.Search(SceneObject::Scope::Own, Inactive::Include, [&](Component& component) {
        if (&component != &bare.GetTransform())
            order.push_back(component.GetType().name);
        return false;
    });
    EXPECT_THAT(order, ElementsAre("Marker", "Lamp"));
    // 1 is the default of the field; 2 would mean that the inherited lamp had survived.
    EXPECT_EQ(bare.GetComponent<Lamp>()->power, 1);
}

TEST_F(TemplateTest, BrokenTemplatesAreRefusedWithTheirFileAndField) {
    struct Case {
        const char* contents;
        const char* expected;
    };
    // Each message leads from the file through the fields to the fault. Reading ends at the first
    // one: the case with an unnamed child also has a "Ghost" that cannot be removed, yet ErrorOf
    // expects a single error.
    const Case cases[]{
        {R"({"components": {"Nope": {}}})", "Props/Broken.template: components.Nope: there is no type Nope"},
        {R"({"components": {"Lamp": {"power": "x"}}})",
         "Props/Broken.template: components.Lamp.power: expected a number"},
        {R"({"components": {"Lamp": {"aim": "@Nowhere"}}})",
         "components.Lamp.aim: \"@Nowhere\": the file has no such object"},
        {R"({"components": {"Lamp": {"partner": "@Body"}}, "children": [{"name": "Body"}]})",
         "components.Lamp.partner: \"@Body\" has no Lamp"},
        {R"({"components": {"Transform": {}}})", "components.Transform"},
        {R"({"children": [{}, {"name": "Ghost", "remove": true}]})",
         "Props/Broken.template: children[0]: a new child needs a \"name\""},
        {R"({"children": [{"name": "Ghost", "remove": true}]})",
         "children[0]: there is no inherited object \"Ghost\" to remove"},
        {R"({"extends": "Props/Lamp", "components": {"Marker": null}})",
         "components.Marker: there is no inherited Marker to remove"},
        {R"({"extends": "Props/Missing"})", "Props/Broken.template: extends: there is no template \"Props/Missing\""},
        {R"({"extends": "Props/Broken"})", "extends: Props/Broken.template: extends or includes itself"},
        {R"({"colour": 1})", "Props/Broken.template: colour: an object has no field \"colour\""},
        {R"({"layer": "Nonexistent"})", "layer: there is no layer \"Nonexistent\""},
        {"{\n  \"tag\": \"x\",\n  \"tag\": \"y\"\n}", "Props/Broken.template: line 3"},
        {R"({"components": {"Panel": {"onClick": [{"target": "@:Panel", "command": "Fly"}]}}})",
         "onClick[0]: Panel has no command Fly"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.contents);
        EXPECT_THAT(ErrorOf(test.contents), HasSubstr(test.expected));
    }
    // The file still holds the last case's text. Require throws the reason that Load would log.
    EXPECT_THAT([] { Resources::RequireTemplate("Props/Broken"); },
                ::testing::ThrowsMessage<ContentError>(HasSubstr("Props/Broken.template")));
}

TEST_F(TemplateTest, ReferencesMayNameOtherTemplates) {
    WriteContent("Props/Pointer.template",
                 R"({"components": {"Lamp": {"partner": "Props/Lamp", "owner": "Props/Lamp"}}})");
    // Without "@" the text is a resource path. The field's type again decides the target: the Lamp
    // on the other template's root for partner, the root object itself for owner.
    SceneObject& pointer = Resources::RequireTemplate("Props/Pointer");
    SceneObject& lamp = Resources::RequireTemplate("Props/Lamp");
    EXPECT_EQ(pointer.GetComponent<Lamp>()->partner.Get(), lamp.GetComponent<Lamp>().Get());
    EXPECT_EQ(pointer.GetComponent<Lamp>()->owner.Get(), &lamp);
}

TEST_F(TemplateTest, ReleasingAFolderDestroysItsTemplatesAndLetsTheirAssetsGo) {
    WriteContent("Levels/Props/Lamp.template", R"({"components": {"Lamp": {"power": 2}}})");
    // The child may leave out its name because it extends a template; a new child with neither is
    // refused.
    WriteContent("Levels/Props/Deep/Post.template", R"({"children": [{"extends": "Levels/Props/Lamp"}]})");
    WriteContent("Levels/Notes/Tip.txt", "hello");
    WriteContent("Kept/Sign.template", R"({"components": {"Marker": {}}})");
    // Taken before any load, because templates count as objects too.
    const std::size_t before = Scenes::ObjectCount();
    const Ref<SceneObject> lamp = Resources::LoadTemplate("Levels/Props/Lamp");
    const Ref<SceneObject> post = Resources::LoadTemplate("Levels/Props/Deep/Post");
    const Ref<SceneObject> sign = Resources::LoadTemplate("Kept/Sign");
    ASSERT_TRUE(lamp && post && sign);
    SceneObject& copy = Instantiate(*post);
    std::weak_ptr<TextAsset> tip = Resources::Load<TextAsset>("Levels/Notes/Tip");

    // Templates go first, since an asset they still refer to would count as used in UnloadUnused.
    // Post lies in a subfolder and is released as well.
    Resources::UnloadTemplates("Levels/Props/");
    Resources::UnloadUnused();
    EXPECT_FALSE(lamp);
    EXPECT_FALSE(post);
    EXPECT_TRUE(tip.expired());
    EXPECT_EQ(Resources::LoadTemplate("Kept/Sign"), sign) << "another folder's template stays";
    ASSERT_TRUE(copy.GetComponentInChildren<Lamp>()) << "a copy lives on";
    EXPECT_EQ(copy.GetComponentInChildren<Lamp>()->power, 2);
    // Sign is one object and the copy of Post has a root and one child, which makes 3. The
    // released templates, one object for Lamp and two for Post, no longer count.
    EXPECT_EQ(Scenes::ObjectCount(), before + 3) << "the kept template and the copy's two objects";

    const Ref<SceneObject> again = Resources::LoadTemplate("Levels/Props/Lamp");
    ASSERT_TRUE(again) << "read anew";
    EXPECT_NE(again, lamp);
    EXPECT_EQ(again->GetComponent<Lamp>()->power, 2);
    Resources::UnloadTemplates("../Levels");
    EXPECT_TRUE(again) << "no resource path releases nothing";
    EXPECT_TRUE(log.Take(LogLevel::Error).empty());
}

TEST_F(TemplateTest, WhileAMatchRunsOnlyTheTemplatesOfTheFoldersThatGoWithItAreBuiltInItsMemory) {
    if (!MatchMemory::Available())
        GTEST_SKIP() << "this build leaves allocations to its sanitizer";
    WriteContent("Levels/Props/Lamp.template",
                 R"({"components": {"Lamp": {"power": 2}}, "children": [{"name": "A"}, {"name": "B"}]})");
    // Built to the same shape as the lamp file, a root with one component and two children, so a
    // difference in memory comes from the folder and not from the size.
    WriteContent("Kept/Sign.template", R"({"components": {"Marker": {}}, "children": [{"name": "A"}, {"name": "B"}]})");
    Resources::KeepInMatchMemory("Levels/Props");
    // Routing is on just for the loads and readings. It is switched off before the assertions, as
    // a failed ASSERT returns at once and would otherwise leave it on for later tests.
    MatchMemory::Route(true);
    const std::size_t before = MatchMemory::Read().inUse;
    const Ref<SceneObject> sign = Resources::LoadTemplate("Kept/Sign");
    const std::size_t afterSign = MatchMemory::Read().inUse;
    const Ref<SceneObject> lamp = Resources::LoadTemplate("Levels/Props/Lamp");
    const std::size_t afterLamp = MatchMemory::Read().inUse;
    MatchMemory::Route(false);
    ASSERT_TRUE(sign && lamp);
    EXPECT_EQ(afterSign, before) << "the store keeps it beyond the match";
    EXPECT_GT(afterLamp, afterSign + 1000) << "its objects and components";
}

TEST_F(TemplateTest, ScenesAreTemplatesOfTheirRoots) {
    WriteContent("Scenes/garage.scene",
                 R"({"children": [{"name": "Floor"}, {"name": "Light", "extends": "Props/Lamp"}]})");
    // A scene is named without folder and extension: "garage" is the file Scenes/garage.scene.
    const Ref<SceneObject> garage = Resources::LoadSceneTemplate("garage");
    ASSERT_TRUE(garage);
    ASSERT_EQ(garage->GetTransform().ChildCount(), 2);
    EXPECT_EQ(garage->GetTransform().Child(0).Object().Name(), "Floor");
    EXPECT_EQ(garage->GetTransform().Child(1).Object().Tag(), "Prop");
    EXPECT_FALSE(Resources::LoadSceneTemplate("attic"));
    // Joined to the scene folder this would reach the real file, so it is the spelling that is
    // refused.
    EXPECT_FALSE(Resources::LoadSceneTemplate("../Scenes/garage"));

    // Released by the start of their names, as a match's scenes are after it.
    WriteContent("Scenes/game.scene", R"({"children": [{"name": "Track"}]})");
    WriteContent("Scenes/game_Frost.scene", R"({"children": [{"name": "Snow"}]})");
    const Ref<SceneObject> game = Resources::LoadSceneTemplate("game");
    const Ref<SceneObject> frost = Resources::LoadSceneTemplate("game_Frost");
    ASSERT_TRUE(game && frost);
    // "game" is matched as a prefix: it covers "game" and "game_Frost", while "garage" differs at
    // its third letter and stays.
    Resources::UnloadScenes("game");
    EXPECT_FALSE(game);
    EXPECT_FALSE(frost);
    EXPECT_EQ(Resources::LoadSceneTemplate("garage"), garage) << "another scene's template stays";
    const Ref<SceneObject> again = Resources::LoadSceneTemplate("game");
    ASSERT_TRUE(again) << "read anew";
    EXPECT_EQ(again->GetTransform().Child(0).Object().Name(), "Track");
}

TEST_F(TemplateTest, BindingsCallCommandsOfCopiesAndStaticTypes) {
    WriteContent("Ui/Button.template", R"({
        "components": {"Panel": {"onClick": [
            {"target": "@:Panel", "command": "Add", "argument": 2},
            {"target": "@:Panel", "command": "Add"},
            {"type": "Panel", "command": "Ping", "argument": "static"}
        ]}}
    })");
    SceneObject& button = Instantiate(Resources::RequireTemplate("Ui/Button"));
    Panel& panel = *button.GetComponent<Panel>();
    // The first binding adds its own argument 2, the second has none and takes the 5 passed here,
    // which gives 7. Ping likewise gets its written "static" and not the 5.
    InvokeAll(panel.onClick, Boxed::Of(std::int64_t{5}));
    EXPECT_EQ(panel.total, 7);
    EXPECT_THAT(Panel::pings, ElementsAre("static"));
    EXPECT_EQ(Resources::RequireTemplate("Ui/Button").GetComponent<Panel>()->total, 0)
        << "the copy's own panel is called";

    DestroyImmediately(Ref<Component>(&panel));
    EXPECT_NO_THROW(panel.onClick.front().Invoke()) << "a binding to a gone target does nothing";
}

TEST_F(TemplateTest, BindingsThatCannotWorkAreRefusedWhenRead) {
    struct Case {
        const char* binding;
        const char* expected;
    };
    // Arguments and targets are checked against the command's signature as the file is read, so a
    // bad binding is found before any click. Reset is a member function, so naming just the type
    // is not enough.
    const Case cases[]{
        {R"({"target": "@:Panel", "command": "Add", "argument": "many"})", "Panel.Add takes a int, not many"},
        {R"({"target": "@:Panel", "command": "Reset", "argument": 1})", "Panel.Reset cannot take an argument"},
        {R"({"type": "Nowhere", "command": "Ping"})", "there is no type Nowhere"},
        {R"({"type": "Panel", "command": "Reset"})", "Panel.Reset needs an object"},
        {R"({"command": "Reset"})", "neither a target nor a type"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.binding);
        // Doubled braces are literal ones for fmt; the single pair inside the brackets takes the
        // binding.
        EXPECT_THAT(ErrorOf(fmt::format(R"({{"components": {{"Panel": {{"onClick": [{}]}}}}}})", test.binding)),
                    HasSubstr(test.expected));
    }
}

} // namespace
} // namespace engine
