#include "engine/resources/content_reader.h"
#include "engine/scene/layers.h"
#include "scene_test_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace engine {
namespace {

using ScenesTest = SceneTest;

TEST_F(ScenesTest, NewRootsGoToTheActiveScene) {
    Scene& kept = Scenes::Active();
    EXPECT_TRUE(Scenes::All().empty());
    Scene& garage = Scenes::Create("garage");
    EXPECT_EQ(&Scenes::Active(), &garage) << "the first scene becomes the active one";
    Scene& arena = Scenes::Create("arena");
    EXPECT_EQ(&Scenes::Active(), &garage);
    Scenes::SetActive(arena);
    SceneObject& car = SceneObject::Create("Car");
    EXPECT_EQ(&car.GetScene(), &arena);
    EXPECT_EQ(Scenes::Find("arena"), &arena);
    EXPECT_THAT(Scenes::All(), ElementsAre(Ref<Scene>(garage), Ref<Scene>(arena)));

    SceneObject& wheel = SceneObject::Create("Wheel", car.GetTransform());
    Scenes::Move(wheel, garage);
    EXPECT_FALSE(wheel.GetTransform().Parent());
    EXPECT_EQ(&wheel.GetScene(), &garage);
    EXPECT_EQ(garage.RootObjects().size(), 1u);

    Scenes::SetActive(kept);
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("cannot be the active one")));
}

TEST_F(ScenesTest, UnloadingDestroysTheScenesObjectsButNotTheKeptOnes) {
    Scene& garage = Scenes::Create("garage");
    Scene& arena = Scenes::Create("arena");
    SceneObject& car = SceneObject::Create("Car");
    car.AddComponent<Recorder>([](Recorder& recorder) { recorder.label = "Car"; });
    SceneObject& music = SceneObject::Create("Music");
    SceneObject& note = SceneObject::Create("Note", music.GetTransform());
    Scenes::KeepAcrossLoads(note);
    Scenes::Move(SceneObject::Create("Crowd"), arena);
    TakeJournal();

    std::vector<std::string> unloaded;
    struct Listener : Tracked {
    } listener;
    Scenes::Unloaded.Add(&listener, [&](Scene& scene) { unloaded.push_back(scene.Name()); });
    const Ref<SceneObject> carRef = car, musicRef = music;
    Scenes::Unload(garage);
    EXPECT_THAT(TakeJournal(), ElementsAre("Car.Disable", "Car.Destroy"));
    EXPECT_THAT(unloaded, ElementsAre("garage"));
    EXPECT_FALSE(carRef);
    EXPECT_TRUE(musicRef) << "kept with its child";
    EXPECT_EQ(&Scenes::Active(), &arena);
    EXPECT_THAT(Scenes::All(), ElementsAre(Ref<Scene>(arena)));
    RunFrames(1);

    Scenes::Unload(arena);
    EXPECT_TRUE(Scenes::All().empty());
    EXPECT_TRUE(musicRef);
    EXPECT_TRUE(Scenes::FindObject("Music/Note"));
    EXPECT_EQ(&SceneObject::Create("Later").GetScene(), &music.GetScene());
    Scenes::Unload(music.GetScene());
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("never unloaded")));
}

TEST_F(ScenesTest, UnloadingOverFramesReportsProgress) {
    Scene& crowded = Scenes::Create("crowded");
    for (int i = 0; i < 200; ++i)
        SceneObject::Create(fmt::format("Fan {}", i));
    const Ref<Scene> ref = crowded;
    const std::shared_ptr<AsyncOperation> unloading = Scenes::UnloadAsync(crowded);
    bool completed = false;
    struct Listener : Tracked {
    } listener;
    unloading->Completed.Add(&listener, [&] { completed = true; });

    std::vector<float> progress;
    while (!unloading->isDone) {
        RunFrames(1);
        progress.push_back(unloading->progress);
    }
    EXPECT_GT(progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(unloading->failed);
}

/// Points at another root of its scene.
class Pointer : public Component {
public:
    Ref<SceneObject> target;

    static void Describe(TypeBuilder<Pointer>& type) {
        type.Base<Component>();
        type.Field("target", &Pointer::target);
    }
};

class SceneLoadingTest : public SceneTest {
protected:
    SceneLoadingTest() {
        TypeRegistry::Add<Recorder, Pointer>();
        WriteContent("Scenes/garage.scene", R"({"children": [
            {"name": "Floor", "components": {"Recorder": {"label": "Floor"}}},
            {"name": "Sign", "components": {"Pointer": {"target": "@Floor"}}}
        ]})");
        WriteContent("Scenes/arena.scene", R"({"children": [{"name": "Ramp"}]})");
    }
};

TEST_F(SceneLoadingTest, ALoadedSceneRunsCopiesOfItsRoots) {
    std::vector<std::string> notices;
    struct Listener : Tracked {
    } listener;
    Scenes::Loaded.Add(&listener, [&](Scene& scene) {
        notices.push_back("loaded " + scene.Name());
        journal.push_back("Loaded");
    });
    Scenes::Unloaded.Add(&listener, [&](Scene& scene) { notices.push_back("unloaded " + scene.Name()); });

    const Ref<Scene> garage = Scenes::Load("garage");
    ASSERT_TRUE(garage);
    EXPECT_EQ(&Scenes::Active(), garage.Get());
    EXPECT_THAT(TakeJournal(), ElementsAre("Floor.Create", "Floor.Enable", "Loaded"));
    const Ref<SceneObject> floor = Scenes::FindObject("Floor");
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->Name(), "Floor");
    EXPECT_EQ(&floor->GetScene(), garage.Get());
    EXPECT_EQ(Scenes::FindObject("Sign")->GetComponent<Pointer>()->target, floor) << "into the scene, not the template";
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Floor.Start", "Floor.Frame", "Floor.Late"));

    const Ref<Scene> second = Scenes::Load("garage");
    EXPECT_NE(second, garage) << "additive loads add another";
    EXPECT_EQ(Scenes::FindComponents<Pointer>().size(), 2u);

    const Ref<Scene> arena = Scenes::Load("arena", LoadMode::Single);
    EXPECT_FALSE(garage);
    EXPECT_FALSE(second);
    EXPECT_EQ(&Scenes::Active(), arena.Get());
    EXPECT_THAT(notices,
                ElementsAre("loaded garage", "loaded garage", "unloaded garage", "unloaded garage", "loaded arena"));

    EXPECT_FALSE(Scenes::Load("attic"));
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("attic")));
}

TEST_F(SceneLoadingTest, LoadingOverFramesCompletesLater) {
    const std::shared_ptr<AsyncOperation> loading = Scenes::LoadAsync("arena");
    EXPECT_FALSE(loading->isDone);
    EXPECT_FALSE(Scenes::Find("arena"));
    EXPECT_TRUE(RunUntil([&] { return loading->isDone; }, 1));
    EXPECT_EQ(loading->progress, 1);
    EXPECT_FALSE(loading->failed);
    EXPECT_TRUE(Scenes::FindObject("Ramp"));

    const std::shared_ptr<AsyncOperation> failing = Scenes::LoadAsync("attic");
    EXPECT_TRUE(RunUntil([&] { return failing->isDone; }, 1));
    EXPECT_TRUE(failing->failed);
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 1u);
}

TEST_F(SceneLoadingTest, LayersAreNamedByTheSettings) {
    WriteContent("Settings/Layers.json", R"(["Default", null, "Vehicle", "Destructible"])");
    EXPECT_EQ(Layers::Index("Vehicle"), 2);
    EXPECT_EQ(Layers::Name(3), "Destructible");
    EXPECT_EQ(Layers::Index("UI"), -1);
    EXPECT_EQ(LayerMask::Of({"Vehicle", "Destructible"}).bits, 0b1100u);

    ContentReader reader("test.template");
    LayerMask mask;
    reader.Read(JsonValue::Parse(R"(["Vehicle"])"), mask);
    EXPECT_EQ(mask, LayerMask::Only(2));
    reader.Read(JsonValue::Parse(R"({"except": ["Default"]})"), mask);
    EXPECT_EQ(mask, ~LayerMask::Only(0));
    reader.Read(JsonValue::Parse(R"("all")"), mask);
    EXPECT_EQ(mask, LayerMask::All());
    EXPECT_THROW(reader.Read(JsonValue::Parse(R"(["Nowhere"])"), mask), ContentError);
}

TEST_F(SceneLoadingTest, BrokenLayerSettingsLeaveTheDefaults) {
    WriteContent("Settings/Layers.json", R"({"Vehicle": 40})");
    EXPECT_EQ(Layers::Index("Default"), 0);
    EXPECT_EQ(Layers::Index("Vehicle"), -1);
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("Settings/Layers")));
}

} // namespace
} // namespace engine
