/*
 * Runs the scale, position, fog and particle effects frame by frame and checks both their course
 * and the state they leave behind. The recurring rule is that an effect which ends or is
 * interrupted puts its object back: scale at one, fog off, smoke under its parent. Several tests
 * also follow what happens at the end, where an object is switched off, left on or sent back to
 * its pool, depending on what sits above it. The timings leave a margin past the nominal length,
 * since time advances in whole frames.
 */
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/voxel_level_element.h"
#include "level/voxel_level_element_container.h"
#include "match/rules/collection_object.h"
#include "multiplayer/pool_object.h"
#include "presentation/effects/custom_animations.h"
#include "presentation/effects/disable_controller.h"
#include "presentation/effects/effect_transition.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

class CustomAnimationTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
    // One axis stands for the whole scale in these tests.
    float ScaleOf(const engine::SceneObject& object) const { return object.GetTransform().LocalScale().x; }
};

TEST_F(CustomAnimationTest, ScaleDownWithoutAPoolSwellsShrinksAndSwitchesOffAtFullScale) {
    auto& thing = engine::SceneObject::Create("Thing");
    auto& shrink = thing.AddComponent<ScaleDownAndDisable>();
    RunFrames(1);
    shrink.Play();
    float largest = 0;
    // The size is sampled before each frame, and the loop ends when the object goes off or the
    // animation stops. The peak above 1.05 shows that the object swells before it shrinks.
    while (thing.ActiveSelf() && shrink.Playing()) {
        largest = std::max(largest, ScaleOf(thing));
        RunFrames(1);
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_FALSE(thing.ActiveSelf());
    // The scale is back at one although the object is off, so the next time it is switched on it
    // appears at full size.
    EXPECT_FLOAT_EQ(ScaleOf(thing), 1);
}

TEST_F(CustomAnimationTest, ScaleUpSwitchesOnAtZeroSpringsToOneAndAnInterruptionLeavesOne) {
    auto& thing = engine::SceneObject::Create("Thing");
    auto& grow = thing.AddComponent<ScaleUpAndEnable>();
    RunFrames(1);
    // The object is switched off first, so that Play itself has to switch it on.
    thing.SetActive(false);
    grow.Play();
    EXPECT_TRUE(thing.ActiveSelf());
    // No frame has run since Play, so the small scale is set within the call and the object is not
    // shown at full size first.
    EXPECT_LT(ScaleOf(thing), 0.2f);
    RunSeconds(0.15f);
    // The spring overshoots on the way.
    EXPECT_GT(ScaleOf(thing), 1.2f);
    RunSeconds(0.95f);
    EXPECT_FLOAT_EQ(ScaleOf(thing), 1);

    grow.Play();
    RunSeconds(0.05f);
    // This cuts the spring off after about 0.05 seconds, far from its rest. Without a reset on
    // disable the object would keep that scale.
    thing.SetActive(false);
    EXPECT_FLOAT_EQ(ScaleOf(thing), 1);
}

TEST_F(CustomAnimationTest, ACurveOfNoLengthLandsOnItsEndAndTheDisableControllerSkipsWhatIsNoAnimation) {
    auto& thing = engine::SceneObject::Create("Projectile");
    auto& slide = thing.AddComponent<CustomPositionAnimation>([](CustomPositionAnimation& a) {
        a.duration = 0;
        a.curve = engine::Curve::Linear(0, 0, 1, 2);
        a.endPosition = {0, 3, 0};
    });
    auto& controller = thing.AddComponent<OnDisableController>([&](OnDisableController& c) {
        // Of the three entries only the slide is to be played. The ScaleUpOnEnable component and
        // the empty reference must be passed over without stopping the rest.
        c.animations = {engine::Ref<engine::Component>(&thing.GetTransform().Object().AddComponent<ScaleUpOnEnable>()),
                        engine::Ref<engine::Component>(&slide),
                        {}};
    });
    RunFrames(1);
    controller.Disable();
    RunFrames(1);
    // curve(1) is 2: twice the way to the end.
    EXPECT_NEAR(thing.GetTransform().LocalPosition().y, 6, 1e-4f);
    EXPECT_FALSE(slide.Playing());
}

TEST_F(CustomAnimationTest, AnObjectSwitchedOffThroughItsDisableControllerPlaysItsDisableAnimations) {
    auto& thing = engine::SceneObject::Create("Highlight");
    auto& slide = thing.AddComponent<CustomPositionAnimation>([](CustomPositionAnimation& a) {
        a.duration = 0;
        a.curve = engine::Curve::Linear(0, 0, 1, 1);
        a.endPosition = {0, 3, 0};
    });
    thing.AddComponent<OnDisableController>(
        [&](OnDisableController& c) { c.animations = {engine::Ref<engine::Component>(&slide)}; });
    RunFrames(1);
    // The lookup goes by interface, so code that switches objects off need not know the concrete
    // controller.
    IDisableController* disable = thing.GetComponent<IDisableController>().Get();
    ASSERT_TRUE(disable) << "found as the object's disable controller";
    disable->Disable();
    RunFrames(1);
    EXPECT_NEAR(thing.GetTransform().LocalPosition().y, 3, 1e-4f);
}

TEST_F(CustomAnimationTest, FogThickensOverASecondAndClearsAgainSwitchingOffOnlyAtNothing) {
    engine::RenderSettings& air = engine::RenderSettings::Current();
    // This is the live shared setting. Fog starts off, so the transition has to switch it on
    // itself.
    air.fog = false;
    FogEffectTransition fog;
    fog.color = {0.2f, 0.4f, 0.6f, 1};
    fog.density = 0.04f;
    engine::Transform& host = engine::SceneObject::Create("Host").GetTransform();
    // The transition is a plain object and not a component, so its routine needs a transform to
    // run on.
    host.StartRoutine(fog.GetTransition(true));
    RunFrames(1);
    EXPECT_TRUE(air.fog);
    EXPECT_EQ(air.fogColor, fog.color);
    RunSeconds(0.5f);
    // Half of the one-second fade gives half the density: 0.04 times 0.5 is 0.02. The tolerance of
    // 0.002 is worth 0.05 seconds of fading.
    EXPECT_NEAR(air.fogDensity, 0.02f, 0.002f);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(fog.transitionValue, 1);
    EXPECT_TRUE(air.fog);

    host.StartRoutine(fog.GetTransition(false));
    RunSeconds(0.5f);
    EXPECT_TRUE(air.fog) << "still fading";
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(fog.transitionValue, 0);
    EXPECT_FALSE(air.fog);
}

TEST_F(CustomAnimationTest, AFogSwitchedOffAndOnAgainLetsItsFirstFadeOutRunToItsEnd) {
    engine::SceneObject::Create("Level").AddComponent<VoxelLevelElementContainer>();
    RunFrames(1);
    ASSERT_TRUE(VoxelLevelElement::container);
    engine::RenderSettings::Current().fog = false;
    auto& zone = engine::SceneObject::Create("FogZone");
    zone.AddComponent<SetTransitionEffect>();
    RunSeconds(1.2f);
    // A weak pointer keeps the test from holding the effect alive, so its expiry later shows that
    // nothing else holds it either.
    const std::weak_ptr<FogEffectTransition> first = zone.GetComponent<SetTransitionEffect>()->Effect();
    ASSERT_FLOAT_EQ(first.lock()->transitionValue, 1);

    zone.SetActive(false);
    RunFrames(2);
    zone.SetActive(true);
    // The zone goes while its first fog is still fading, so the fade must be kept alive by
    // something other than the zone.
    engine::DestroyImmediately(zone);
    ASSERT_FALSE(first.expired()) << "the first fog is still fading out";
    EXPECT_LT(first.lock()->transitionValue, 1);
    RunSeconds(1.2f);
    EXPECT_TRUE(first.expired()) << "its fade is over";
}

TEST_F(CustomAnimationTest, ReleasedSmokeStaysBehindWhileTheCopyWaitsOutOfUseAndIsPutBackAfterTheDelay) {
    auto& shell = engine::SceneObject::Create("Shell");
    shell.GetTransform().SetPosition({10, 0, 0});
    auto& smoke = engine::SceneObject::Create("Smoke", shell.GetTransform());
    smoke.GetTransform().SetLocalPosition({0, 1, 0});
    auto& particles = smoke.AddComponent<engine::ParticleSystem>();
    auto& pooled = shell.AddComponent<PoolObject>();
    auto& release = shell.AddComponent<ParticleDelayAndDisable>([&](ParticleDelayAndDisable& r) {
        // The second entry is empty and must be skipped.
        r.particles = {&smoke.GetTransform(), {}};
        r.Delay = 1;
        r.disableLoop = true;
        r.disableSimulationSpeed = 0.5f;
    });
    RunFrames(1);
    release.Play();
    shell.GetTransform().SetPosition({50, 0, 0}); // the copy moves on; the smoke stays where it was
    RunFrames(1);
    // The shell stood at (10, 0, 0) with the smoke one unit above it, which makes (10, 1, 0). The
    // shell's move to 50 must not carry the smoke along.
    EXPECT_EQ(smoke.GetTransform().Position(), engine::Vector3(10, 1, 0));
    EXPECT_FALSE(particles.looping);
    EXPECT_FLOAT_EQ(particles.timeScale, 0.5f);
    // The copy must not be handed out again while its smoke is still away, or it would be reused
    // without it.
    EXPECT_FALSE(pooled.ReadyToUse());

    RunSeconds(1.1f);
    EXPECT_EQ(smoke.GetTransform().Parent().Get(), &shell.GetTransform());
    EXPECT_EQ(smoke.GetTransform().LocalPosition(), engine::Vector3(0, 1, 0));
    // The loop flag and the speed changed at release are restored, so the next use starts with the
    // particles as they were set up.
    EXPECT_TRUE(particles.looping);
    EXPECT_FLOAT_EQ(particles.timeScale, 1);
    EXPECT_TRUE(pooled.ReadyToUse());
    EXPECT_FALSE(shell.ActiveSelf());
}

TEST_F(CustomAnimationTest, ACollectedThingShrinksAndIsSwitchedOffOnlyWhenItBelongsToACollectible) {
    // Both rows play the same shrink and end at scale one. They differ in whether the thing is
    // switched off afterwards.
    const struct {
        bool collectible;
        bool activeAfter;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        auto& holder = engine::SceneObject::Create("Holder");
        auto* collectible = c.collectible ? &holder.AddComponent<CollectionObject>() : nullptr;
        auto& thing = engine::SceneObject::Create("Thing", holder.GetTransform());
        auto& shrink = thing.AddComponent<ScaleDownOnCollected>();
        RunFrames(1);
        // With a collectible above it the animation is started by the collected event. Without one
        // there is no event to raise, so it is played directly.
        if (collectible)
            collectible->Collected().Raise(holder);
        else
            shrink.Play();
        RunFrames(2);
        EXPECT_GT(ScaleOf(thing), 1.f) << "it swells before it shrinks, collectible " << c.collectible;
        RunSeconds(0.4f);
        EXPECT_EQ(thing.ActiveSelf(), c.activeAfter) << "collectible " << c.collectible;
        EXPECT_FLOAT_EQ(ScaleOf(thing), 1) << "collectible " << c.collectible;
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&holder));
    }
}

/// A pooled copy that counts how often it is sent back.
class CountedCopy : public PoolObject {
public:
    // The base version is not called, so recycling here counts and does nothing else to the
    // object.
    void PoolRecycle() override { ++recycled; }
    int recycled = 0;
    static void Describe(engine::TypeBuilder<CountedCopy>& type) { type.Base<PoolObject>(); }
};

TEST_F(CustomAnimationTest, ACollectedThingGoesBackToThePoolThatHoldsItsCollectible) {
    // The type is local to these tests, so it is registered here before a component of it is
    // added.
    engine::TypeRegistry::Add<CountedCopy>();
    auto& copy = engine::SceneObject::Create("PooledCopy");
    auto& pooled = copy.AddComponent<CountedCopy>();
    auto& coin = engine::SceneObject::Create("Coin", copy.GetTransform());
    auto& collectible = coin.AddComponent<CollectionObject>();
    auto& look = engine::SceneObject::Create("Look", coin.GetTransform());
    look.AddComponent<ScaleDownOnCollected>();
    RunFrames(1);
    collectible.Collected().Raise(coin);
    RunSeconds(0.4f);
    EXPECT_EQ(pooled.recycled, 1) << "the pool entry sits above the collectible, not on it";
    // The pooled copy is sent back as a whole, so the look stays switched on, unlike the
    // collectible without a pool in the test above.
    EXPECT_TRUE(look.ActiveSelf());
}

} // namespace
} // namespace holdvane
