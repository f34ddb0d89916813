#include "car_test.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "garage/cars/vehicle_info.h"
#include "garage/widgets/wheel_data.h"
#include "level/hazards/force_elements.h"
#include "progression/items/modifiable_property.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/skidmarks/skidmarks.h"
#include "vehicle/velocity_providers.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "vehicle/visuals/wheel_rotation.h"
#include "voxel/objects/attachments/wheel_attachment.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace holdvane {
namespace {

using CarWheelsTest = CarTest;

// The platform's x and z are 3.5 times 0.85 and 1.35, which gives 2.975 by 4.725, while its height
// is a flat 5. After the swap, a wheel and the collider mapped to it must go down by the same
// amount, or the car would stand on boxes that no longer match its wheels.
TEST_F(CarWheelsTest, ThePlatformSpansTheWheelsAndABiggerModelLowersEachWheel) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    ASSERT_EQ(collision.WheelCount(), 4);
    EXPECT_NEAR(collision.platformSize.x, 3.5f * 0.85f, 1e-3f);
    EXPECT_EQ(collision.platformSize.y, 5);
    EXPECT_NEAR(collision.platformSize.z, 3.5f * 1.35f, 1e-3f);

    for (const auto& wheel : collision.wheels) {
        // The boxes are children of the car but are placed at world positions, so each one lands
        // on its wheel wherever the car stands. They have to exist before MapWheelColliders pairs
        // them with the wheels.
        engine::SceneObject& each = engine::SceneObject::Create("WheelCollider", &car.GetTransform());
        each.GetTransform().SetPosition(wheel->GetTransform().Position());
        each.AddComponent<engine::BoxCollider>();
    }
    collision.MapWheelColliders();
    ASSERT_TRUE(collision.wheelColliders[0]);
    // Two wheels sharing one box would show up here as equal entries.
    ASSERT_NE(collision.wheelColliders[0], collision.wheelColliders[1]);
    engine::SceneObject& stand = collision.wheelColliders[0]->Object();

    // The off-road wheel: 0.06 m bigger than the street wheel that the car comes with, and 0.34 m wide.
    const auto models = engine::Resources::Load<WheelDataConfig>("Items/Wheels");
    ASSERT_TRUE(models);
    // Entries are adopted before GetItem looks one up by name. The assertion on modelData then
    // guards the radius read through it below.
    models->AdoptEntries();
    auto wheels = std::make_shared<WheelData>();
    wheels->modelData = models->GetItem("Offroad");
    ASSERT_TRUE(wheels->modelData);
    const float radius = collision.wheels[0]->radius;
    const float bigger = wheels->modelData->radius - radius;
    ASSERT_NEAR(bigger, 0.06f, 1e-5f);
    // Both heights are read before the swap, because SwapWheels moves the wheel and its collider.
    const float wheelY = collision.wheels[0]->GetTransform().LocalPosition().y;
    const float standY = stand.GetTransform().LocalPosition().y;
    collision.SwapWheels(wheels);
    // The body's difference follows the diameter, 2 * 0.06 = 0.12 m, while a wheel's centre drops
    // by the radius difference alone, 0.06 m.
    EXPECT_NEAR(collision.bodyHeightDiff, 2 * bigger, 1e-5f);
    EXPECT_NEAR(collision.wheels[0]->GetTransform().LocalPosition().y, wheelY - bigger, 1e-5f);
    EXPECT_NEAR(stand.GetTransform().LocalPosition().y, standY - bigger, 1e-5f);
    EXPECT_FLOAT_EQ(stand.GetComponent<engine::BoxCollider>()->Size().x, 0.34f);
    // The radius is measured from the fitted model.
    EXPECT_NEAR(collision.wheels[0]->initRadius, 0.42f, 1e-3f);
}

// Healing is compared as a ratio and jump strength as a difference, because the wheel's healing
// value acts as a factor and its jump value as a sum. The same WheelData is fitted to both kinds
// of car, so only the controller's AI flag can explain the different results.
TEST_F(CarWheelsTest, EveryPlayersCarTakesItsWheelStagesFromItsRecordAndABotNone) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    MultiplayerCarControllerVoxel& controller = *car.GetComponent<MultiplayerCarControllerVoxel>();
    const auto models = engine::Resources::Load<WheelDataConfig>("Items/Wheels");
    ASSERT_TRUE(models);
    models->AdoptEntries();
    auto wheels = std::make_shared<WheelData>();
    wheels->modelData = models->GetItem("Offroad");
    ASSERT_TRUE(wheels->modelData);
    wheels->healBaseValue = 0.3f;
    wheels->healUpgrades = {CarUpgradeValues{.statIncrease = 0.1f}, CarUpgradeValues{.statIncrease = 0.1f}};
    wheels->jumpBaseValue = 0.5f;
    wheels->jumpUpgrades = {CarUpgradeValues{.statIncrease = 0.1f}};

    PlayerGameplayProperties& properties = controller.GetPlayerProperties();
    // Strips the "BaseUpgrade" modifiers of both kinds before taking the starting values. Without
    // this, what an earlier fit left behind would count as part of the starting value, and the
    // second call could not be compared with the first.
    const auto fitted = [&] {
        for (ModifiableProperty* property : {&properties.AllHealingRecieved, &properties.JumpStrength}) {
            property->RemoveModifier("BaseUpgrade", PropertyModifierApproach::Multiplicative);
            property->RemoveModifier("BaseUpgrade", PropertyModifierApproach::Additive);
        }
        const float heal = properties.AllHealingRecieved.GetModifiedValue();
        const float jump = properties.JumpStrength.GetModifiedValue();
        collision.SwapWheels(wheels);
        return std::pair(properties.AllHealingRecieved.GetModifiedValue() / heal,
                         properties.JumpStrength.GetModifiedValue() - jump);
    };
    // Another peer's car, whose record buys no stage: the base values less every stage's increase.
    controller.IsLocalPlayersCar = false;
    controller.AI = false;
    // Healing is 0.3 less 0.1 twice, so 0.1, applied as a factor of 1.1. Jump is 0.5 less its
    // single 0.1, so 0.4 is added.
    const auto [heal, jump] = fitted();
    EXPECT_NEAR(heal, 1.1f, 1e-4f);
    EXPECT_NEAR(jump, 0.4f, 1e-4f);
    // A bot gets no modifier at all: a ratio of 1 and a difference of 0.
    controller.AI = true;
    const auto [botHeal, botJump] = fitted();
    EXPECT_FLOAT_EQ(botHeal, 1);
    EXPECT_FLOAT_EQ(botJump, 0);
}

// The skidmarks object must be in the scene before the swap, since the swap writes the tyre's
// width to that shared instance. The width goes from the template's 0.275 to the off-road wheel's
// 0.34.
TEST_F(CarWheelsTest, FittedTyresMarkTheGroundAsWideAsTheyAre) {
    const engine::Ref<engine::SceneObject> marks = engine::Resources::LoadTemplate("Match/Skidmarks");
    ASSERT_TRUE(marks);
    engine::Instantiate(*marks);
    ASSERT_TRUE(Skidmarks::Instance());
    EXPECT_FLOAT_EQ(Skidmarks::Instance()->markWidth, 0.275f);
    engine::SceneObject& car = SpawnCar();
    const auto models = engine::Resources::Load<WheelDataConfig>("Items/Wheels");
    ASSERT_TRUE(models);
    models->AdoptEntries();
    auto wheels = std::make_shared<WheelData>();
    wheels->modelData = models->GetItem("Offroad");
    ASSERT_TRUE(wheels->modelData);
    car.GetComponent<CarVoxelCollision>()->SwapWheels(wheels);
    EXPECT_FLOAT_EQ(Skidmarks::Instance()->markWidth, 0.34f);
}

// Each case changes one condition from the first, so a missing mark can be put down to the view or
// to the moving ground alone.
TEST_F(CarWheelsTest, TyresMarkOnlyStillGroundThatThePlayerCanSee) {
    const engine::Ref<engine::SceneObject> marks = engine::Resources::LoadTemplate("Match/Skidmarks");
    ASSERT_TRUE(marks);
    engine::Instantiate(*marks);
    engine::SceneObject& floor = *engine::Scenes::FindObject("Floor");
    struct Case {
        const char* what;
        bool outOfSight;
        bool movingGround;
        bool marked;
    };
    const Case cases[]{{"sliding in sight", false, false, true},
                       {"out of the player's sight", true, false, false},
                       {"on a moving surface", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A car that is not the player's counts as seen only within the camera's view: the camera looks along z, from
        // behind the car or past it.
        engine::SceneObject& camera = engine::SceneObject::Create("Camera");
        // At z = 30 the camera has the car at the origin behind it; at z = -30 the car lies ahead
        // of it.
        camera.GetTransform().SetPosition({0, 2, c.outOfSight ? 30.f : -30.f});
        camera.AddComponent<engine::Camera>();
        if (c.movingGround)
            floor.AddComponent<WheelAffector>();
        engine::SceneObject& car = SpawnCar({0, 0.25f, 0}, false);
        auto& collision = *car.GetComponent<CarVoxelCollision>();
        for (const auto& wheel : collision.wheels)
            wheel->slipVeloThreshold = 1;
        // The car is thrown sideways at 12 m/s, far above the slip threshold of 1 set on its
        // wheels, so that slip is not what decides whether a mark appears.
        Body(car).SetVelocity(car.GetTransform().Right() * 12.f);
        bool marked = false;
        // A lastSkid of zero or more means that the wheel has laid a mark. The loop ends at the
        // first one, while a case that expects none has to get through all ten frames.
        for (int step = 0; step < 10 && !marked; ++step) {
            RunFrames(1);
            for (const auto& wheel : collision.wheels)
                marked = marked || wheel->lastSkid >= 0;
        }
        EXPECT_EQ(marked, c.marked);
        // The floor is shared by the cases, so its affector goes along with the car and the
        // camera; otherwise a later case would inherit the moving ground.
        engine::DestroyImmediately(&car);
        engine::DestroyImmediately(&camera);
        if (const auto affector = floor.GetComponent<WheelAffector>())
            engine::DestroyImmediately(affector);
    }
}

// PopAWheel returns the index of the wheel it took off, or -1 when it took none. A popped wheel is
// hidden and its radius set to 0, so a reset has to restore the radius as well as the visibility.
TEST_F(CarWheelsTest, PoppedWheelsComeBackAndFreezeTheHealthPartsMeanwhile) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    EXPECT_EQ(collision.PopAWheel(1), 1);
    EXPECT_EQ(collision.PopAWheel(1), -1) << "already off";
    EXPECT_TRUE(collision.WheelDetached(1));
    EXPECT_FALSE(collision.wheels[1]->Object().ActiveSelf());
    EXPECT_EQ(collision.wheels[1]->radius, 0);
    collision.ResetWheel(0);
    EXPECT_FALSE(collision.WheelDetached(0)) << "an attached wheel is left alone";

    collision.PopAllWheels();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(collision.WheelDetached(i));
    // With all four wheels already off, there is none left to take, so the answer is -1.
    EXPECT_EQ(collision.PopAWheel(-1), -1);
    collision.ResetAllWheels();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(collision.WheelDetached(i));
        EXPECT_GT(collision.wheels[static_cast<std::size_t>(i)]->radius, 0);
    }
    // The restored wheels get a second of simulation to settle before ground contact is checked.
    RunSeconds(1);
    EXPECT_TRUE(car.GetComponent<Axles>()->AllActiveWheelsOnGround());
}

// The routine is followed frame by frame, noting whether the loose wheel is shown, until its body
// stops detecting collisions. The record must contain a hidden frame, yet the wheel must end up
// shown.
TEST_F(CarWheelsTest, LooseWheelsAreParkedFlickedOffAndOnAndThenLeaveCollisions) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    collision.PopAllWheels();
    RunFrames(1);
    collision.StartRoutine(collision.DelayedDisableWheels());
    engine::SceneObject& loose = *collision.poppedWheels[2];
    const engine::Ref<engine::Rigidbody> body = loose.GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    std::vector<bool> shown;
    // The cap of 20 frames keeps a routine that never finishes from hanging the test. A record
    // shorter than 20 then proves that the body left collisions and that the cap did not end the
    // loop.
    for (int frame = 0; frame < 20 && body->DetectCollisions(); ++frame) {
        RunFrames(1);
        shown.push_back(loose.ActiveSelf());
    }
    EXPECT_FALSE(body->DetectCollisions());
    EXPECT_LT(shown.size(), 20u);
    EXPECT_NE(std::ranges::find(shown, false), shown.end()) << "hidden for a moment";
    EXPECT_TRUE(loose.ActiveSelf()) << "and shown again before its body leaves collisions";
    // Parked far away; thrown loose, it may have dropped a little since.
    EXPECT_LT(glm::distance(loose.GetTransform().Position(), engine::Vector3(10000, 10000, 10000)), 1.f);
}

// While the wheel is off, its smoke is detached and kept active with an emission rate of 0, so
// existing particles can fade but no new ones appear. Resetting the wheel makes the smoke its
// child again.
TEST_F(CarWheelsTest, APoppedWheelLeavesItsSmokeBehindAndTakesItBackWhenItReturns) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    Wheel& wheel = *collision.wheels[0];
    // The tyre smoke as the gameplay visuals hand it to a wheel, giving off smoke.
    engine::SceneObject& smoke = engine::SceneObject::Create("SkidSmoke", &wheel.GetTransform());
    wheel.skidSmoke = smoke;
    wheel.skidParticle = smoke.AddComponent<engine::ParticleSystem>();
    wheel.skidParticle->rateOverDistance = 5;

    collision.PopAWheel(0);
    EXPECT_FALSE(wheel.skidSmoke->GetTransform().Parent());
    EXPECT_TRUE(wheel.skidSmoke->ActiveInHierarchy()) << "what it gave off still fades";
    EXPECT_EQ(wheel.skidParticle->rateOverDistance, 0);
    collision.ResetWheel(0);
    EXPECT_EQ(wheel.skidSmoke->GetTransform().Parent().Get(), &wheel.GetTransform());

    collision.PopAWheel(0);
    // The reference is copied first because the wheel that holds it is destroyed with the car.
    // Detached smoke has no parent to take it along, so it must be removed separately.
    const engine::Ref<engine::SceneObject> left = wheel.skidSmoke;
    engine::DestroyImmediately(&car);
    RunFrames(1);
    EXPECT_FALSE(left) << "the smoke goes with its car";
}

// Loose wheels are not removed merely by being in the car's scene: the second set lives in
// "Elsewhere" and must still go when the car goes.
TEST_F(CarWheelsTest, ACarTakesItsLooseWheelsWithItAlsoOnesMadeInAnotherScene) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    const auto alive = [](const std::vector<engine::Ref<engine::SceneObject>>& wheels) {
        return std::ranges::count_if(wheels, [](const auto& wheel) { return static_cast<bool>(wheel); });
    };
    // This is a copy, since PrepareWheels refills poppedWheels and the earlier references would
    // otherwise be lost.
    const std::vector<engine::Ref<engine::SceneObject>> first = collision.poppedWheels;
    ASSERT_EQ(alive(first), 4);
    // Made again while another scene is the active one, as when a match is left while its cars are being made.
    engine::Scenes::SetActive(engine::Scenes::Create("Elsewhere"));
    collision.PrepareWheels(nullptr);
    const std::vector<engine::Ref<engine::SceneObject>> second = collision.poppedWheels;
    RunFrames(1);
    EXPECT_EQ(alive(first), 0) << "wheels made again replace the earlier ones";
    EXPECT_EQ(alive(second), 4);
    // Four root objects show that the new wheels were made in the scene active at the time, with
    // no parent.
    EXPECT_EQ(engine::Scenes::Find("Elsewhere")->RootObjects().size(), 4u);

    engine::Destroy(engine::Ref<engine::SceneObject>(&car));
    // Destroy takes effect later, unlike DestroyImmediately, so frames must run before the wheels
    // are counted.
    RunFrames(2);
    EXPECT_EQ(alive(second), 0);
    EXPECT_TRUE(engine::Scenes::Find("Elsewhere")->RootObjects().empty());
}

// The car is kinematic and moved by setting its position, so the wheels' turning must come from
// the change in position and not from driving forces.
TEST_F(CarWheelsTest, AWheelRotationSpinsAndSteersTheModelsOfACarMovedFromOutside) {
    engine::SceneObject& car = SpawnCar();
    Body(car).SetKinematic(true);
    std::vector<engine::Ref<engine::Transform>> wheels;
    for (const auto& wheel : car.GetComponentsInChildren<Wheel>())
        wheels.push_back(&wheel->GetTransform());
    ASSERT_EQ(wheels.size(), 4u);
    car.AddComponent<GetWheelTransformVelocity>();
    auto& rotation = car.AddComponent<WheelRotation>();
    rotation.AssignCarBody(&car.GetTransform());
    rotation.AssignWheels(wheels, true);
    // Two front wheels steer; no wheel runs its own physics meanwhile.
    ASSERT_EQ(rotation.rotatingWheels.size(), 2u);
    // A positive z in the car's own space is ahead of its origin, which identifies the steered
    // pair as the front wheels whatever way the car faces.
    for (const auto& steered : rotation.rotatingWheels)
        EXPECT_GT(car.GetTransform().InverseTransformPoint(steered->Position()).z, 0);
    for (const auto& wheel : car.GetComponentsInChildren<Wheel>())
        EXPECT_FALSE(wheel->Enabled());

    // Pushed along its nose at 12 m/s, the wheels roll forward; pushed back, they roll backward.
    const auto push = [&](float metresPerFrame) {
        // One step per frame turns a distance into a speed: 0.2 m at 60 frames a second is 12 m/s.
        for (int i = 0; i < 10; ++i) {
            car.GetTransform().SetPosition(car.GetTransform().Position() +
                                           car.GetTransform().Forward() * metresPerFrame);
            RunFrames(1);
        }
    };
    push(0.2f);
    EXPECT_EQ(rotation.dot, 1);
    // Rolling without slip, a wheel turns at speed divided by radius, so 12 / wheelRadius is
    // expected. The sign held in dot gives the direction.
    EXPECT_NEAR(rotation.xRotation, 12 / rotation.wheelRadius, 0.5f);
    push(-0.2f);
    EXPECT_EQ(rotation.dot, -1);
    EXPECT_LT(rotation.xRotation, 0);

    // Handing control back must enable the wheels that AssignWheels switched off.
    rotation.EnableWheelsControl();
    for (const auto& wheel : car.GetComponentsInChildren<Wheel>())
        EXPECT_TRUE(wheel->Enabled());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

// Follows one hub through being bound, carried away, brought back, lost and restored. The hub has
// to be placed near the wheel before the first frame, when the bond picks its closest wheel and
// takes it as a child.
TEST_F(CarWheelsTest, AWheelBoundToTheBodysVoxelsPopsOffWhenTheyGoAndStopsDrivingWhileCarriedAway) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    // The hub's bond sits a little inside the rear right wheel.
    const Wheel& rearRight = *car.GetTransform().Find("WheelRR")->GetComponent<Wheel>();
    engine::SceneObject& hub = engine::SceneObject::Create("Hub", car.GetTransform());
    hub.GetTransform().SetPosition(rearRight.GetTransform().Position() + engine::Vector3(-0.1f, 0, 0));
    auto& bond = hub.AddComponent<WheelAttachment>();
    RunFrames(1);
    const auto index = static_cast<std::size_t>(bond.ClosestIndex());
    ASSERT_EQ(bond.BoundWheel().Get(), &rearRight);
    EXPECT_TRUE(rearRight.GetTransform().IsChildOf(hub.GetTransform()));

    // Being carried away only disables the wheel; it stays bound and is not popped. Coming back
    // enables it and leaves the hub under the car.
    bond.OnTransfered();
    EXPECT_FALSE(rearRight.Enabled());
    bond.OnTransferedBack();
    EXPECT_TRUE(rearRight.Enabled());
    EXPECT_EQ(hub.GetTransform().Parent().Get(), &car.GetTransform());

    // Losing the voxels detaches the wheel, hides the hub and shows the loose wheel at the same
    // index, without a parent so that it no longer moves with the car.
    bond.StateChanged(false);
    EXPECT_TRUE(rearRight.isDetached);
    EXPECT_FALSE(hub.ActiveSelf());
    const engine::Ref<engine::SceneObject> loose = collision.poppedWheels[index];
    ASSERT_TRUE(loose);
    EXPECT_TRUE(loose->ActiveSelf());
    EXPECT_FALSE(loose->GetTransform().Parent());
    // Restoring the voxels reverses this: the hub is shown and the loose wheel hidden again.
    bond.StateChanged(true);
    EXPECT_TRUE(hub.ActiveSelf());
    EXPECT_FALSE(loose->ActiveSelf());
}

TEST_F(CarWheelsTest, AWheelWithoutAModelGetsAnEmptyOneAndNamesItsPlace) {
    engine::SceneObject& lone = engine::SceneObject::Create("LoneWheel");
    // The place is set in the callback, before the frame in which the missing model is noticed, so
    // the warning can name REAR_RIGHT.
    Wheel& wheel = lone.AddComponent<Wheel>([](Wheel& added) { added.wheelPos = WheelPos::REAR_RIGHT; });
    RunFrames(1);
    ASSERT_TRUE(wheel.model);
    EXPECT_EQ(wheel.model->Name(), "temp_model");
    EXPECT_TRUE(log.Contains("Kestrava: wheel model in REAR_RIGHT is missing. Using empty object (LoneWheel)"));
}

// With no car there is no wheel to bind, so the index stays -1. Both notifications must cope with
// that, and losing the voxels must not hide the object as it does on a car.
TEST_F(CarWheelsTest, AWheelBondWithoutACarDoesNothing) {
    engine::SceneObject& lone = engine::SceneObject::Create("Lone");
    auto& bond = lone.AddComponent<WheelAttachment>();
    RunFrames(1);
    EXPECT_EQ(bond.ClosestIndex(), -1);
    bond.StateChanged(false);
    bond.OnTransfered();
    EXPECT_TRUE(lone.ActiveSelf());
}

} // namespace
} // namespace holdvane
