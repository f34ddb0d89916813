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

} // namespace
} // namespace engine
