/*
 * Pins down when component callbacks run and in which order, from creation through frames to
 * destruction and quitting. Recorders write their callbacks to the shared journal; a test performs
 * an action or runs frames, then takes the journal and compares it, and each take also empties it
 * for the next step. Start is held back until a frame, while Create, Enable and Disable follow at
 * once from the calls that cause them. Further tests cover objects that go away during callbacks,
 * faults inside them, delayed destruction and templates.
 */
#include "engine/core/time.h"
#include "scene_test_support.h"

#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace engine {
namespace {

using LifecycleTest = SceneTest;

/// Writes "Routine" after each frame, "EndOfFrame" after each drawing.
class Waiter : public Recorder {
    // The base is called first so that Start is still noted. Both routines begin here, in the
    // first frame: the end-of-frame one resumes in that same frame, the other only in the next,
    // after the Frame callbacks.
    void OnStart() override {
        Recorder::OnStart();
        StartRoutine(EachFrame());
        StartRoutine(EachEndOfFrame());
    }
    Routine EachFrame() {
        while (true) {
            co_await NextFrame();
            Note("Routine");
        }
    }
    Routine EachEndOfFrame() {
        while (true) {
            co_await EndOfFrame();
            Note("EndOfFrame");
        }
    }
};

TEST_F(LifecycleTest, CallbacksComeInTheDesignedOrder) {
    SceneObject& object = SceneObject::Create("Object");
    object.SetActive(false);
    object.AddComponent<Waiter>([](Waiter& added) { added.label = "A"; });
    // Added second, yet created, enabled and called first: its priority of -5 puts it ahead of A.
    object.AddComponent<EarlyRecorder>([](Recorder& added) { added.label = "B"; });
    EXPECT_THAT(TakeJournal(), IsEmpty()) << "an inactive object creates nothing";

    object.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("B.Create", "A.Create", "B.Enable", "A.Enable"));

    // The unary plus turns the lambda into a plain function pointer. That works only without
    // captures, which the journal, being global, does not need.
    Engine::FrameStarted.AddStatic(+[] { journal.push_back("FrameStarted"); });
    Engine::FrameEnded.AddStatic(+[] { journal.push_back("FrameEnded"); });
    // The first frame is 1/60 s, shorter than a step; the second holds one.
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("FrameStarted", "B.Start", "A.Start", "B.Frame", "A.Frame", "B.Late",
                                           "A.Late", "A.EndOfFrame", "FrameEnded"));
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("FrameStarted", "B.Step", "A.Step", "B.Frame", "A.Frame", "A.Routine",
                                           "B.Late", "A.Late", "A.EndOfFrame", "FrameEnded"));
    Engine::FrameStarted.Clear();
    Engine::FrameEnded.Clear();

    DestroyImmediately(object);
    // Taking down follows the order of adding here, not priority, and both are disabled before
    // either is destroyed.
    EXPECT_THAT(TakeJournal(), ElementsAre("A.Disable", "B.Disable", "A.Destroy", "B.Destroy"));
}

TEST_F(LifecycleTest, EqualPrioritiesAreCalledInTheOrderOfEnabling) {
    Recorder& a = SceneObject::Create("A").AddComponent<Recorder>([](Recorder& added) {
        added.label = "A";
        added.SetEnabled(false);
    });
    SceneObject::Create("B").AddComponent<Recorder>([](Recorder& added) { added.label = "B"; });
    RunFrames(1);
    // A was made first but is enabled after B, so B is called before A; C, made last, leads by its
    // priority. B has no Start below because it started in the frame before.
    a.SetEnabled(true);
    SceneObject::Create("C").AddComponent<EarlyRecorder>([](Recorder& added) { added.label = "C"; });
    TakeJournal();
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("C.Start", "A.Start", "C.Step", "B.Step", "A.Step", "C.Frame", "B.Frame",
                                           "A.Frame", "C.Late", "B.Late", "A.Late"));
}

TEST_F(LifecycleTest, AnEarlierComponentJoinsAFullListInFront) {
    // Enough late ones that the lists grow their storage at least once when the early one squeezes in front.
    for (int count = 1; count <= 17; ++count) {
        std::vector<Ref<SceneObject>> made;
        for (int i = 0; i < count; ++i) {
            made.emplace_back(SceneObject::Create("Late"));
            made.back()->AddComponent<Recorder>([](Recorder& added) { added.label = "L"; });
        }
        made.emplace_back(SceneObject::Create("Early"));
        made.back()->AddComponent<EarlyRecorder>([](Recorder& added) { added.label = "E"; });
        // This frame uses up the Start notes, so that the next one opens with Step, whose order is
        // being checked.
        RunFrames(1);
        TakeJournal();
        RunFrames(1);
        const std::vector<std::string> journal = TakeJournal();
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.front(), "E.Step") << count << " late ones";
        for (const Ref<SceneObject>& object : made)
            DestroyImmediately(object);
        TakeJournal();
    }
}

TEST_F(LifecycleTest, WorkBegunAtTheQuitKeepsFramesGoingUntilItEnds) {
    // Handlers without captures can reach these only because they are static. The counter is then
    // set to 0 by hand, as a static's initialiser runs just once even if the test is run again.
    static std::optional<Engine::QuitHold> hold;
    static int framesAfterQuit = 0;
    framesAfterQuit = 0;
    Engine::Quitting.AddStatic(+[] { hold.emplace(); });
    Engine::FrameStarted.AddStatic(+[] {
        // Frames count only while the hold exists: the two frames before the quit leave 0, and the
        // third one after it drops the hold and lets the engine end.
        if (hold && ++framesAfterQuit == 3)
            hold.reset();
    });
    RunFrames(2);
    EXPECT_EQ(framesAfterQuit, 0);
    running.reset();
    EXPECT_EQ(framesAfterQuit, 3) << "the frames run until the work lets go, and no longer";
    Engine::Quitting.Clear();
    Engine::FrameStarted.Clear();
}

TEST_F(LifecycleTest, AComponentIsCreatedOnceAndStartedOnlyWhileEnabled) {
    SceneObject& object = SceneObject::Create("Object");
    // Create depends on the object being active, not on the component being enabled. Start waits
    // for the first frame that finds it enabled, so the switching below brings Enable and Disable
    // but no Start.
    Recorder& recorder = object.AddComponent<Recorder>([](Recorder& added) { added.SetEnabled(false); });
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Create"));
    RunFrames(2);
    EXPECT_THAT(TakeJournal(), IsEmpty());

    recorder.SetEnabled(true);
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Enable", "R.Disable", "R.Enable"));
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Start", "R.Step", "R.Frame", "R.Late"));
}

TEST_F(LifecycleTest, ChildrenFollowTheirParentsActivity) {
    SceneObject& parent = SceneObject::Create("Parent");
    SceneObject& child = SceneObject::Create("Child", parent.GetTransform());
    child.AddComponent<Recorder>();
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    // Silent, as the parent has already disabled the recorder. It does count when the parent comes
    // back: the child's own flag now holds the recorder off until it is set again.
    child.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Create", "R.Enable", "R.Disable"));
    child.SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Enable"));
}

/// Does what it is told in its frame callback.
class Actor : public Recorder {
public:
    std::function<void(Actor&)> act;

private:
    void OnFrame() override {
        Recorder::Note("Frame");
        if (act)
            act(*this);
    }
};

TEST_F(LifecycleTest, ACallbackMayDestroyOrDeactivateItsObject) {
    SceneObject& first = SceneObject::Create("First");
    Actor& destroyer = first.AddComponent<Actor>([](Actor& actor) { actor.label = "A"; });
    first.AddComponent<Recorder>([](Recorder& added) { added.label = "B"; });
    SceneObject& second = SceneObject::Create("Second");
    Actor& deactivator = second.AddComponent<Actor>([](Actor& actor) { actor.label = "C"; });
    RunFrames(1);
    TakeJournal();

    // A ends its object from inside its own Frame, so B, on the same object, is dropped from the
    // walk and gets no Frame although it had its Step. C then still runs, deactivates its object,
    // and so gets no Late.
    destroyer.act = [](Actor& self) { DestroyImmediately(self.Object()); };
    deactivator.act = [](Actor& self) { self.Object().SetActive(false); };
    const Ref<SceneObject> firstRef = first, secondRef = second;
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("A.Step", "B.Step", "C.Step", "A.Frame", "A.Disable", "B.Disable",
                                           "A.Destroy", "B.Destroy", "C.Frame", "C.Disable"));
    EXPECT_FALSE(firstRef);
    EXPECT_TRUE(secondRef);
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), IsEmpty());
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameWhenItsTimeHasCome) {
    SceneObject& object = SceneObject::Create("Object");
    const Ref<Component> recorder = object.AddComponent<Recorder>();
    const Ref<SceneObject> ref = object;
    RunFrames(1);
    TakeJournal();

    Destroy(ref, 0.1f);
    Destroy(ref, 0.1f);
    EXPECT_TRUE(RunUntil([&] { return !ref; }, 1));
    // Objects go at the end of a frame, so the moment may lie up to 1/60 s away from 0.1; the 1e-4
    // is for rounding.
    EXPECT_NEAR(Time::Now(), 0.1, 1.0 / 60 + 1e-4);
    const std::vector<std::string> lines = TakeJournal();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_THAT(std::vector(lines.end() - 3, lines.end()), ElementsAre("R.Late", "R.Disable", "R.Destroy"));

    // Destroying what is gone does nothing.
    Destroy(recorder);
    DestroyImmediately(ref);
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), IsEmpty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    SceneObject& object = SceneObject::Create("Object");
    Recorder& recorder = object.AddComponent<Recorder>();
    DestroyImmediately(Ref<Component>(recorder));
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Create", "R.Enable", "R.Disable", "R.Destroy"));
    EXPECT_FALSE(object.GetComponent<Recorder>());
    RunFrames(1);
    EXPECT_THAT(TakeJournal(), IsEmpty());

    // An object keeps its Transform for as long as it lives, so this is refused with an error.
    DestroyImmediately(Ref<Component>(object.GetTransform()));
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(::testing::HasSubstr("goes only with its object")));
}

TEST_F(LifecycleTest, OnlyComponentsThatCanBeMadeAreAdded) {
    SceneObject& object = SceneObject::Create("Object");
    EXPECT_THROW(object.AddComponent(TypeOf<int>()), TypeError);
    EXPECT_THROW(object.AddComponent(TypeOf<Transform>()), TypeError);
    // The configuration runs before Create, so when it throws, the component is not kept, the
    // journal stays empty and the exception reaches the caller.
    EXPECT_THROW(object.AddComponent<Recorder>([](Recorder&) { throw std::runtime_error("bad setting"); }),
                 std::runtime_error);
    EXPECT_FALSE(object.GetComponent<Recorder>()) << "a failed configuration leaves nothing behind";
    EXPECT_THAT(TakeJournal(), IsEmpty());
}

/// Uses a reference that may have died.
class Follower : public Component {
public:
    Ref<SceneObject> leader;
    int frames = 0;

private:
    void OnFrame() override {
        // Counted before the reference is used, so the count goes up even when the use fails.
        ++frames;
        (void)leader->Name();
    }
};

TEST_F(LifecycleTest, ADeadReferenceIsLoggedAndTheGameGoesOn) {
    SceneObject& leader = SceneObject::Create("Leader");
    Follower& follower =
        SceneObject::Create("Follower").AddComponent<Follower>([&](Follower& added) { added.leader = leader; });
    Recorder& bystander = SceneObject::Create("Bystander").AddComponent<Recorder>();
    RunFrames(1);
    EXPECT_THAT(log.Take(LogLevel::Fault), IsEmpty());

    DestroyImmediately(leader);
    TakeJournal();
    // Each of these frames faults once, and the component stays enabled: one good frame and two
    // bad ones make 3. The bystander's lines show that the rest of the frame goes on.
    RunFrames(2);
    const std::vector<std::string> faults = log.Take(LogLevel::Fault);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_THAT(faults[0], ::testing::AllOf(::testing::HasSubstr("OnFrame of"), ::testing::HasSubstr("Follower"),
                                            ::testing::HasSubstr("destroyed")));
    EXPECT_EQ(follower.frames, 3);
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Step", "R.Frame", "R.Late", "R.Step", "R.Frame", "R.Late"));
    (void)bystander;
}

TEST_F(LifecycleTest, PauseFocusAndQuitReachComponentsBeforeTheEvents) {
    SceneObject::Create("Object").AddComponent<Recorder>();
    TakeJournal();
    Engine::PauseChanged.AddStatic(+[](bool paused) { journal.push_back(paused ? "PauseChanged" : "Resumed"); });
    Engine::FocusChanged.AddStatic(+[](bool) { journal.push_back("FocusChanged"); });
    Engine::Quitting.AddStatic(+[] { journal.push_back("Quitting"); });

    Engine::SetPaused(true);
    // Setting the same state again brings no callback and no event.
    Engine::SetPaused(true);
    Engine::SetFocused(false);
    Engine::SetPaused(false);
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Pause", "PauseChanged", "R.Blur", "FocusChanged", "R.Resume", "Resumed"));

    // Quitting pauses first, since the engine had been resumed, then tells of the quit, and only
    // afterwards disables and destroys.
    running.reset();
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Pause", "PauseChanged", "R.Quit", "Quitting", "R.Disable", "R.Destroy"));
    Engine::PauseChanged.Clear();
    Engine::FocusChanged.Clear();
    Engine::Quitting.Clear();
}

TEST_F(LifecycleTest, AHandlerThatDestroysItsOwnerEndsItsOtherHandlersAtOnce) {
    Event<> event;
    Recorder& first = SceneObject::Create("First").AddComponent<Recorder>();
    Recorder& second = SceneObject::Create("Second").AddComponent<Recorder>();
    int heard = 0;
    event.Add(&first, [&] {
        ++heard;
        // The first raise counts 1 here, skips this owner's other handler, and counts 2 at the
        // second owner's. The next raise finds only that last one, giving 3.
        DestroyImmediately(first.Object());
    });
    event.Add(&first, [&] { ++heard; });
    event.Add(&second, [&] { ++heard; });
    event.Raise();
    EXPECT_EQ(heard, 2);
    event.Raise();
    EXPECT_EQ(heard, 3);
}

TEST_F(LifecycleTest, TemplatesNeverRun) {
    SceneObject& root = World::CreateTemplate("Crate");
    SceneObject& lid = SceneObject::Create("Lid", root.GetTransform());
    lid.AddComponent<Recorder>();
    EXPECT_TRUE(root.IsTemplate());
    EXPECT_TRUE(lid.IsTemplate());
    EXPECT_FALSE(lid.ActiveInHierarchy());
    EXPECT_TRUE(Scenes::Active().RootObjects().empty());
    RunFrames(2);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    // Templates lie outside the scene, so not even a search that includes inactive objects reaches
    // them.
    EXPECT_FALSE(Scenes::FindObject("Crate/Lid", Inactive::Include));

    SceneObject& copy = Instantiate(root);
    EXPECT_EQ(copy.Name(), "Crate(Clone)");
    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_EQ(copy.GetTransform().Child(0).Object().Name(), "Lid");
    // The copied lid wakes during Instantiate itself; no frame is needed.
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Create", "R.Enable"));
    EXPECT_TRUE(Scenes::FindObject("Crate(Clone)/Lid"));
}

} // namespace
} // namespace engine
