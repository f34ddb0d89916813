/*
 * Plays effects, single effectors and effect groups on live scene objects and checks the alpha,
 * position, rotation and scale that result. An effect is given effector records and timeline
 * segments; as its progress moves, the segments pass a curved value to the effectors, which write
 * to the canvas group. Tests of a single effector leave the effect out: they assign a record,
 * process a progress between 0 and 1 and let one frame run before reading the transform. The
 * fixture starts Core before the test body and empties the log, so exact log checks see only
 * messages from the test itself.
 */
#include "engine/canvas/canvas.h"
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/effects/effectors.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/util/engine_host_service.h"
#include "support/engine_test.h"
#include "ui/core/ui_element.h"

#include <gmock/gmock.h>

namespace Velmoran::Effects {
namespace {

using Internal::BehaviourType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Values are set on the typed record first and then packed into the general EffectorData, the form
// an effect's data holds. The default span 0 to 1 makes the fade cover its whole segment; a later
// spanStart delays it.
Internal::EffectorData AlphaRecord(float from, float to, float spanStart = 0, float spanEnd = 1) {
    Internal::AlphaEffectorData record;
    record.SetStartAlpha(from);
    record.SetEndAlpha(to);
    record.spanStart = spanStart;
    record.spanEnd = spanEnd;
    Internal::EffectorData stored;
    stored.InitializeWithData(record);
    return stored;
}

// The default loopCount of 0 has a meaning for Loop segments: such a loop goes on until StopLoop
// is called. A positive count is used up pass by pass.
Internal::BehaviourData Segment(BehaviourType type, float start = 0, float end = 1, int loopCount = 0) {
    Internal::BehaviourData segment;
    segment.behaviour = type;
    segment.lifetimeStart = start;
    segment.lifetimeEnd = end;
    segment.loopCount = loopCount;
    return segment;
}

/// Two classes of UI element, as a window and a panel of its own inside it.
struct Panel : UI::UIElement {
    static void Describe(engine::TypeBuilder<Panel>& type) {
        type.Name("Test.Panel");
        type.Base<UI::UIElement>();
    }
};
// Derives from Panel so that the nesting test can put a Panel inside an element of another class.
// A group that looked only for its root's own class would miss that boundary.
struct Dialog : Panel {
    static void Describe(engine::TypeBuilder<Dialog>& type) {
        type.Name("Test.Dialog");
        type.Base<Panel>();
    }
};

class EffectTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        const std::string_view config = R"({"servicesFacade":{"initializeCoreAutomatically":false}})";
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        // The optional tells a callback that has not run from one that reported failure. The
        // assertion straight after Initialize also requires the callback to run before Initialize
        // returns.
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_EQ(started, true);
        // Take removes what it returns, so start-up messages are dropped here. Left in place, they
        // would break the ElementsAre checks, which demand an exact list.
        log.Take(engine::LogLevel::Warning);
        log.Take(engine::LogLevel::Error); // no text resources are written for the localization service
        object = &engine::SceneObject::Create("Animated");
        group = &object->AddComponent<engine::CanvasGroup>();
    }
    void TearDown() override {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    /// An independent effect fading the canvas group with the effector's own curve, so values are easy to read.
    Effect& AddFade(std::vector<Internal::BehaviourData> segments, ControlMode mode = ControlMode::Independent) {
        // The effect is filled in through the callback given to AddComponent. It captures this
        // function's parameters by reference and moves the segments out, so it has to run before
        // AddComponent returns.
        return object->AddComponent<Effect>([&](Effect& effect) {
            Internal::EffectorData fade = AlphaRecord(0, 1);
            fade.overrideAnimationCurve = true;
            fade.animationCurve = engine::Curve({{0, 0, 1, 1}, {1, 1, 1, 1}});
            effect.data.effectorData.push_back(fade);
            effect.data.behaviour = std::move(segments);
            effect.controlMode = mode;
        });
    }

    // Handlers on the finished events are added under this owner.
    engine::Tracked owner;
    // Both pointers are filled by SetUp and point to objects the scene made; the fixture never
    // deletes them.
    engine::SceneObject* object = nullptr;
    engine::CanvasGroup* group = nullptr;
};

// Each case sets the progress directly, without playing, and compares the alpha. PlayReverse at
// 0.25 reads the curve at 0.75, which is 1.6875 - 0.84375 = 0.84375, or 1 - 0.15625. In the last
// case 0.4 lies before the span's start at 0.5, so alpha stays at its start value 0.
TEST_F(EffectTest, AlphaFollowsTheSegmentThroughSpanAndCurve) {
    struct Case {
        BehaviourType type;
        float spanStart;
        float progress;
        float alpha;
    };
    // The default effector curve is 3t² - 2t³: 0.15625 at 0.25, 0.5 at 0.5.
    for (const Case& test :
         {Case{BehaviourType::Play, 0, 0.5f, 0.5f}, Case{BehaviourType::PlayReverse, 0, 0.5f, 0.5f},
          Case{BehaviourType::Play, 0, 0.25f, 0.15625f}, Case{BehaviourType::PlayReverse, 0, 0.25f, 1 - 0.15625f},
          Case{BehaviourType::Play, 0.5f, 0.4f, 0}}) {
        // A new object for each case keeps one case's alpha from leaking into the next.
        engine::SceneObject& target = engine::SceneObject::Create("Faded");
        auto& canvasGroup = target.AddComponent<engine::CanvasGroup>();
        auto& effect = target.AddComponent<Effect>([&](Effect& added) {
            Internal::EffectorData fade = AlphaRecord(0, 1, test.spanStart, 1);
            // The override is switched on but no curve is given, so the effector's default curve
            // applies instead of the effect's main curve.
            fade.overrideAnimationCurve = true;
            added.data.effectorData.push_back(fade);
            added.data.behaviour = {Segment(test.type)};
        });
        effect.SetProgress(test.progress);
        EXPECT_NEAR(canvasGroup.Alpha(), test.alpha, 1e-4f) << static_cast<int>(test.type) << " at " << test.progress;
    }
}

TEST_F(EffectTest, AForwardPlayTakesItsDurationInUnscaledTimeAndReportsOnce) {
    Effect& effect = AddFade({Segment(BehaviourType::Play)});
    int forward = 0;
    int reverse = 0;
    effect.PlayFinished.Add(&owner, [&] { ++forward; });
    effect.PlayReverseFinished.Add(&owner, [&] { ++reverse; });
    engine::Time::SetScale(0.25f);
    effect.Play();
    EXPECT_TRUE(effect.IsPlaying());
    RunSeconds(0.5f);
    EXPECT_NEAR(effect.Progress(), 0.5f, 0.05f);
    // Together with the first half second this makes 1.1 seconds, enough to pass the end and to
    // show that the finished event does not fire a second time.
    RunSeconds(0.6f);
    engine::Time::SetScale(1);
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(reverse, 0);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_EQ(effect.State(), EffectState::Idle);
    EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(EffectTest, ReversingMidPlayTurnsBackFromWhereItStands) {
    Effect& effect = AddFade({Segment(BehaviourType::Play)});
    int forward = 0;
    int reverse = 0;
    effect.PlayFinished.Add(&owner, [&] { ++forward; });
    effect.PlayReverseFinished.Add(&owner, [&] { ++reverse; });
    effect.Play();
    // Frames are discrete, so progress may pass 0.3 before the condition is seen. The value
    // actually reached is read afterwards and used in the comparisons.
    ASSERT_TRUE(RunUntil([&] { return effect.Progress() >= 0.3f; }, 2));
    const float reached = effect.Progress();
    effect.Play(); // the same direction keeps its place
    EXPECT_FLOAT_EQ(effect.Progress(), reached);
    effect.PlayReverse();
    EXPECT_FLOAT_EQ(effect.Progress(), 1 - reached);
    RunSeconds(1.5f);
    EXPECT_EQ(forward, 0);
    EXPECT_EQ(reverse, 1);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
}

// Progress is held in two ways: by Pause, after which Play goes on from the same place, and by
// switching the object off.
TEST_F(EffectTest, PauseAndDisablingKeepTheProgressForTheNextPlay) {
    Effect& effect = AddFade({Segment(BehaviourType::Play)});
    effect.Play();
    RunSeconds(0.3f);
    effect.Pause();
    const float paused = effect.Progress();
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(effect.Progress(), paused);
    effect.Play();
    RunFrames(2);
    EXPECT_GT(effect.Progress(), paused);

    object->SetActive(false);
    const float disabled = effect.Progress();
    RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(effect.Progress(), disabled);
    // No new Play is needed here: the effect was still playing when its object was disabled, and
    // it goes on once the object is active again.
    object->SetActive(true);
    RunFrames(2);
    EXPECT_GT(effect.Progress(), disabled);
}

// One SetProgress call may move several segments, but only the first one that changed writes to
// the effectors. The others still record their new progress, as the check on the second segment
// shows.
TEST_F(EffectTest, OnlyTheFirstChangedSegmentIsAppliedInOneCall) {
    Effect& effect = object->AddComponent<Effect>([&](Effect& added) {
        added.data.effectorData = {AlphaRecord(0, 1)};
        added.data.behaviour = {Segment(BehaviourType::Play, 0, 0.5f), Segment(BehaviourType::Play, 0.5f, 1)};
    });
    effect.SetProgress(1); // both move; only the first, now at its end, writes
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_FLOAT_EQ(effect.Behaviours()[1].Progress, 1);
    // 0.75 is halfway through the segment from 0.5 to 1, so its own progress is 0.5 and the main
    // curve gives 0.25. The effector sets no curve override here, which is why the main curve
    // counts.
    effect.SetProgress(0.75f); // the first stays at 1, so the second writes, through the main curve t²
    EXPECT_FLOAT_EQ(group->Alpha(), 0.25f);
}

// The Loop segment covers the same one-second timeline as the Play segment and sends it round
// again. With a count of 2 the whole lasts two seconds: unfinished after 1.5, finished by 2.2, and
// reported once, not once per pass.
TEST_F(EffectTest, ALoopSegmentRepeatsTheTimelineItsCountOfTimes) {
    Effect& counted = AddFade({Segment(BehaviourType::Play), Segment(BehaviourType::Loop, 0, 1, 2)});
    int finished = 0;
    counted.PlayFinished.Add(&owner, [&] { ++finished; });
    counted.Play();
    RunSeconds(1.5f);
    EXPECT_EQ(finished, 0);
    RunSeconds(0.7f);
    EXPECT_EQ(finished, 1);
    // The running segment counts its loops down, so a finished effect shows 0 here instead of the
    // 2 it was given.
    EXPECT_EQ(counted.Behaviours()[1].LoopCount, 0);

    engine::SceneObject& other = engine::SceneObject::Create("Looping");
    other.AddComponent<engine::CanvasGroup>();
    Effect& endless = other.AddComponent<Effect>([&](Effect& added) {
        added.data.effectorData = {AlphaRecord(0, 1)};
        added.data.behaviour = {Segment(BehaviourType::Play), Segment(BehaviourType::Loop)};
    });
    int endlessFinished = 0;
    endless.PlayFinished.Add(&owner, [&] { ++endlessFinished; });
    endless.Play();
    RunSeconds(3.5f);
    EXPECT_EQ(endlessFinished, 0);
    // After 3.5 seconds the fourth pass is half done. Its remaining half second fits into the 1.1
    // seconds that follow, but another full pass would not, so StopLoop must not allow one more
    // round.
    endless.StopLoop();
    RunSeconds(1.1f);
    EXPECT_EQ(endlessFinished, 1);
}

// Covers three refusals: Play on a transition effect, a record without an effector type, and a
// record of the wrong type for an effector. They leave a log message instead of throwing, and the
// exact matches prove there is just one for each.
TEST_F(EffectTest, TransitionEffectsRefuseCommandsAndBadRecordsAreReportedOnce) {
    Effect& transition = AddFade({}, ControlMode::Transition);
    transition.Play();
    EXPECT_FALSE(transition.IsPlaying());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ElementsAre(HasSubstr("it's a transition effect instance")));

    engine::SceneObject& other = engine::SceneObject::Create("Wrong");
    Effect& wrong = other.AddComponent<Effect>([&](Effect& added) {
        Internal::EffectorData unsupported; // the base record names no effector
        added.data.effectorData = {unsupported};
        added.data.behaviour = {Segment(BehaviourType::Play)};
    });
    // The record is left out while the effectors are built, so the effect ends up with none and
    // the rest of Initialize goes on.
    wrong.Initialize();
    EXPECT_TRUE(wrong.Effectors().empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ElementsAre(HasSubstr("effector type is not supported")));

    auto& rotate = other.AddComponent<RotateEffector>();
    // AssignData accepts a pointer to any record and checks the type itself. On a mismatch it
    // returns false, so callers have to look at the result.
    EXPECT_FALSE(rotate.AssignData(std::make_shared<Internal::AlphaEffectorData>()));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("can't be cast to RotateEffectorData")));
}

// Blending straight from 0 to 350 degrees would take the short way, 10 degrees backwards. Five
// control points split the turn into four steps of 87.5 degrees, each short enough to keep its
// direction. Progress 0.5 must therefore show 175 degrees.
TEST_F(EffectTest, ARotationOfMoreThan160DegreesTurnsThroughIntermediatePoints) {
    auto record = std::make_shared<Internal::RotateEffectorData>();
    record->SetStartRotation({0, 0, 0});
    record->SetTargetRotation({0, 350, 0});
    auto& rotate = object->AddComponent<RotateEffector>();
    ASSERT_TRUE(rotate.AssignData(record));
    ASSERT_EQ(rotate.ControlPoints().size(), 5u);
    for (int i = 0; i <= 4; ++i) {
        rotate.ProcessPlayForward(static_cast<float>(i) / 4, false);
        RunFrames(1);
        const engine::Quaternion expected = engine::FromEuler({0, 87.5f * static_cast<float>(i), 0});
        const engine::Quaternion actual = object->GetTransform().LocalRotation();
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared: it is 1 when the two rotations agree.
        EXPECT_NEAR(
            std::abs(expected.w * actual.w + expected.x * actual.x + expected.y * actual.y + expected.z * actual.z),
            1.0f, 1e-4f)
            << i;
    }
}

// Four octaves split progress into quarters. In each the position moves from the previous target
// to a new one, and the targets shrink as progress grows. The object rests at (1, 1, 1) instead of
// the origin to show that the shake is an offset from rest.
TEST_F(EffectTest, AShakeDampsEachOctaveAndEndsAtRest) {
    auto record = std::make_shared<Internal::ShakeEffectorData>();
    record->SetOctaveCount(4);
    record->SetPositionAmplitude({10, 10, 10});
    record->SetRotationAmplitude({0, 0, 0});
    object->GetTransform().SetLocalPosition({1, 1, 1});
    auto& shake = object->AddComponent<ShakeEffector>();
    ASSERT_TRUE(shake.AssignData(record));
    // The first octave of the first play stands still: its target is the zero point.
    shake.ProcessPlayForward(0.2f, false);
    RunFrames(1);
    EXPECT_EQ(object->GetTransform().LocalPosition(), (engine::Vector3{1, 1, 1}));
    for (float t : {0.3f, 0.6f, 0.9f}) {
        shake.ProcessPlayForward(t, false);
        RunFrames(1);
        // The limit comes from the older of the two targets, which may be the larger. At t = 0.3
        // it is 10, at 0.6 it is 7.5 and at 0.9 it is 5.
        const engine::Vector3 offset = object->GetTransform().LocalPosition() - engine::Vector3{1, 1, 1};
        // Between the targets of the octave before and this one, each damped by the progress it was drawn at.
        EXPECT_LE(std::abs(offset.x), 10 * (1 - (std::floor(t * 4) - 1) / 4) + 1e-4f) << t;
    }
    shake.ProcessPlayForward(1, false);
    RunFrames(1);
    EXPECT_EQ(object->GetTransform().LocalPosition(), (engine::Vector3{1, 1, 1}));
}

// The group finds the fade through the root element and drives it itself, so the effect needs no
// segments. A show that interrupts a hide mirrors the progress, just as a reversed effect does.
TEST_F(EffectTest, AShowDuringAHideTurnsBackAndFailsTheHide) {
    auto& root = object->AddComponent<ComponentWatcher>();
    Effect& show = AddFade({}, ControlMode::Transition);
    EffectGroup effects(&root);
    effects.ShowTransitionTime = 1;
    effects.HideTransitionTime = 1;
    // The hide needs a fully shown element to start from; this call puts alpha at 1 without
    // waiting for frames.
    effects.PlayImmediateShowTransition();
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_THAT(effects.Effects(), ElementsAre(engine::Ref<Effect>(&show)));

    std::vector<std::string> calls;
    effects.PlayHideTransition([&] { calls.push_back("hide done"); }, [&] { calls.push_back("hide failed"); });
    ASSERT_TRUE(RunUntil([&] { return effects.Progress() >= 0.25f; }, 2));
    const float hidden = effects.Progress();
    effects.PlayShowTransition([&] { calls.push_back("show done"); }, [&] { calls.push_back("show failed"); });
    EXPECT_FLOAT_EQ(effects.Progress(), 1 - hidden);
    // The hide's failure callback has already run when PlayShowTransition returns, before the show
    // has finished.
    EXPECT_THAT(calls, ElementsAre("hide failed"));
    // Only the part already hidden has to be shown again, so a hide turned back at 0.25 needs
    // about a quarter of a second, well within this wait.
    RunSeconds(1);
    EXPECT_THAT(calls, ElementsAre("hide failed", "show done"));
    EXPECT_EQ(effects.Mode(), EffectState::Idle);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

// The search goes down from the root and stops at a child that is itself a UI element. The child
// named Plain has no such component, so its fade belongs to the root; the fades on Panel and on
// the object below it do not.
TEST_F(EffectTest, AGroupLeavesTheEffectsOfNestedElementsOfAnyClassToTheirOwnGroups) {
    engine::TypeRegistry::Add<Panel, Dialog>();
    auto& root = object->AddComponent<Dialog>();
    Effect& own = AddFade({}, ControlMode::Transition);
    auto addFadeTo = [](engine::SceneObject& carrier) -> Effect& {
        return carrier.AddComponent<Effect>([](Effect& effect) {
            effect.data.effectorData.push_back(AlphaRecord(0, 1));
            effect.controlMode = ControlMode::Transition;
        });
    };
    engine::SceneObject& plain = engine::SceneObject::Create("Plain", object->GetTransform());
    Effect& plainFade = addFadeTo(plain);
    engine::SceneObject& panel = engine::SceneObject::Create("Panel", object->GetTransform());
    panel.AddComponent<Panel>();
    addFadeTo(panel);
    addFadeTo(engine::SceneObject::Create("Inside", panel.GetTransform()));

    EffectGroup effects(&root);
    effects.PlayImmediateShowTransition();
    // The order is part of the check: the root's own effect comes before the one on its child.
    EXPECT_THAT(effects.Effects(), ElementsAre(engine::Ref<Effect>(&own), engine::Ref<Effect>(&plainFade)));
}

// The effect has no effectors or segments of its own, so what happens here comes from the loaded
// container. With overrideDataTime off, its duration of 0.25 seconds is taken from there too.
TEST_F(EffectTest, ASharedPresetDrivesTheEffectInPlaceOfItsOwnData) {
    auto preset = engine::Resources::Load<Internal::EffectDataContainer>("Effects/FadeIn");
    ASSERT_TRUE(preset && preset->data);
    Effect& effect = object->AddComponent<Effect>([&](Effect& added) {
        added.container = preset;
        added.overrideDataTime = false;
    });
    EXPECT_FLOAT_EQ(effect.DurationTime(), 0.25f);
    effect.Initialize();
    EXPECT_FLOAT_EQ(group->Alpha(), 0); // initializing puts it at its start
    effect.Play();
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

// The progress given to an effector runs from 0 to 1 in both directions, so a reversed slide at 1
// is complete. In a transition that means being out at y = 10; for an independent slide it means
// being back at 0.
TEST_F(EffectTest, SlidesComeInFromTheirOriginOnlyInTransitions) {
    struct Case {
        bool transition;
        bool forward;
        float t;
        float y;
    };
    // An independent slide goes out to its offset and back; a transition slides in from it and out to it.
    for (const Case& test : {Case{false, true, 1, 10}, Case{false, false, 1, 0}, Case{true, true, 0, 10},
                             Case{true, true, 1, 0}, Case{true, false, 1, 10}}) {
        engine::SceneObject& target = engine::SceneObject::Create("Sliding");
        auto record = std::make_shared<Internal::SlideEffectorData>();
        record->SetDirection(Internal::SlideDirection::Top);
        record->SetOffScreen(false);
        record->SetOffset({0, 10, 0});
        auto& slide = target.AddComponent<SlideEffector>();
        ASSERT_TRUE(slide.AssignData(record));
        if (test.forward)
            slide.ProcessPlayForward(test.t, test.transition);
        else
            slide.ProcessPlayReversed(test.t, test.transition);
        RunFrames(1);
        EXPECT_FLOAT_EQ(target.GetTransform().LocalPosition().y, test.y)
            << test.transition << test.forward << " at " << test.t;
    }
}

// Both effectors act on the same transform under ids of their own. The relative one alone doubles
// the resting scale of 1 to 2.
TEST_F(EffectTest, ARelativeScaleMultipliesAnotherEffectorsAbsoluteScale) {
    auto relative = std::make_shared<Internal::ScaleEffectorData>();
    relative->SetUseUnifiedScale(true);
    relative->SetUseRelativeScale(true);
    relative->SetUnifiedFrom(1);
    relative->SetUnifiedTo(2);
    auto absolute = std::make_shared<Internal::ScaleEffectorData>();
    absolute->SetUseUnifiedScale(false);
    absolute->SetCustomFrom({1, 1, 1});
    absolute->SetCustomTo({3, 3, 3});
    auto& first = object->AddComponent<ScaleEffector>();
    auto& second = object->AddComponent<ScaleEffector>();
    ASSERT_TRUE(first.AssignData(relative));
    ASSERT_TRUE(second.AssignData(absolute));
    first.ProcessPlayForward(1, false);
    RunFrames(1);
    EXPECT_EQ(object->GetTransform().LocalScale(), (engine::Vector3{2, 2, 2}));
    // Only the second effector reports now. The factor of 2 from the first is still kept, so the
    // result is 3 * 2 = 6.
    second.ProcessPlayForward(1, false);
    RunFrames(1);
    EXPECT_EQ(object->GetTransform().LocalScale(), (engine::Vector3{6, 6, 6}));
    EXPECT_NE(first.TransformationId, second.TransformationId);
}

TEST_F(EffectTest, AParticleEffectorFiresOncePerRiseAboveZero) {
    engine::SceneObject& emitter = engine::SceneObject::Create("Sparks");
    auto& particles = emitter.AddComponent<engine::ParticleSystem>();
    particles.Stop(true);
    auto record = std::make_shared<Internal::PlayParticleEffectorData>();
    record->SetParticleSystemObject(&emitter);
    auto& effector = object->AddComponent<PlayParticleEffector>();
    ASSERT_TRUE(effector.AssignData(record));
    effector.ProcessPlayForward(0.5f, false);
    EXPECT_TRUE(particles.IsPlaying());
    particles.Stop(true);
    effector.ProcessPlayForward(0.8f, false);
    EXPECT_FALSE(particles.IsPlaying());
    effector.ProcessPlayForward(0, false);
    effector.ProcessPlayForward(0.1f, false);
    EXPECT_TRUE(particles.IsPlaying());

    record->SetParticleSystemObject({});
    // The effector shares the record, so clearing the object there reaches it without a new
    // AssignData. The last progress was 0.1, so Reset comes first to let the next value count as a
    // fresh rise.
    effector.Reset();
    effector.ProcessPlayForward(0.5f, false);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre("Particle system object is null"));
}

// A record with a type name but no values still yields an effector; it fails only when a value is
// to be applied. The exception leaves SetProgress and ends the pass over the remaining effectors.
TEST_F(EffectTest, AnEffectorWithoutItsValuesStopsThePassThroughTheExceptionSwitch) {
    Effect& effect = object->AddComponent<Effect>([&](Effect& added) {
        Internal::EffectorData empty;
        empty.instanceTypeClass = engine::TypeOf<Internal::AlphaEffectorData>().name; // no start or end alpha
        added.data.effectorData = {empty, AlphaRecord(0.5f, 0.5f)};
        added.data.behaviour = {Segment(BehaviourType::Play)};
    });
    // The second record would set alpha to 0.5 at any progress. Starting from 1 makes it plain
    // whether it ran.
    group->SetAlpha(1);
    EXPECT_THROW(effect.SetProgress(0.5f), std::runtime_error);
    EXPECT_EQ(effect.Effectors().size(), 2u);
    EXPECT_FLOAT_EQ(group->Alpha(), 1); // the second effector was never reached
}

} // namespace
} // namespace Velmoran::Effects
