/*
 * Checks the cameras of a match: the chase camera and its obstacle check, the cabin view with its
 * mirrors and tilt, the car view with its presets, the zones that narrow the chase camera, and the
 * sun shafts. Two plain tests cover angle arithmetic; the others build small scenes on a started
 * framework and run simulated frames at 60 a second. The fixtures stack up: CameraTest starts the
 * framework, ChaseViewTest adds a rig and a car and registers both, CameraZoneTest adds a trigger
 * zone. CameraSettingsManager and GameManager are shared instances through which the parts meet,
 * so order of set-up matters.
 */
#include "data/service/data_service_interface.h"
#include "engine/animation/virtual_camera.h"
#include "engine/input/injected_input.h"
#include "engine/input/input.h"
#include "engine/input/input_device.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/resources/resources.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "game_types.h"
#include "match/camera_settings_collider.h"
#include "match/game_manager.h"
#include "match/vehicle_settings_manager.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/cameras/cabin_camera.h"
#include "presentation/cameras/cabin_elements.h"
#include "presentation/cameras/camera_free_move.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/obstacles_check.h"
#include "presentation/cameras/show_element_with_camera_type.h"
#include "presentation/cameras/smart_rotate_to_camera.h"
#include "presentation/cameras/vehicle_automatic_camera.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/effects/camera_image_effects.h"
#include "presentation/performance/performance_helper.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/vehicle.h"

#include <cmath>
#include <optional>

namespace holdvane {
namespace {

using engine::Vector3;
using Velmoran::Core;

// One turn of 360 is added or taken off at most, then the limits apply. 400 becomes 40 and lies
// inside; 800 becomes 440 and is held to 90; -400 becomes -40 and is held to -2; -370 becomes -10.
// With the limits crossed at 60 and 30, the answer is 60.
TEST(ChaseCameraAngles, ClampAngleFoldsOnceThenClampsWithTheLowerLimitWinning) {
    struct Case {
        float angle, min, max, expected;
    };
    for (const Case c : {Case{400, -2, 90, 40}, Case{800, -2, 90, 90}, Case{-400, -2, 90, -2}, Case{-370, -90, 90, -10},
                         Case{50, 60, 30, 60}}) {
        EXPECT_FLOAT_EQ(CarCameras::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    }
}

/// A started framework over an empty profile, as a fresh install runs it.
class CameraTest : public Velmoran::WithFramework<> {
protected:
    // The game's types are registered and the configuration is written before the base SetUp, and
    // the framework starts last. Automatic initialisation is switched off in the configuration, so
    // StartFramework decides the moment.
    void SetUp() override {
        // The player's cloud data kept in the preferences, as the stand-in of the cloud keeps it on a desktop.
        const std::string container = R"("dataContainerDefinitionHistory": [{
            "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
            "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
            "dataSerializerTypeName": "Velmoran.Data.Serialization.BinaryDataSerializer"}])";
        RegisterGameTypes();
        // The container text is used twice through {0}; the two containers differ in key and
        // identifier, and "Cloud" is named as the default cloud container. Doubled braces are
        // literal JSON braces.
        WriteConfig(fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "data": {{
                "defaultCloudDataContainerKey": "Cloud", "dataContainers": [
                {{"key": "Local", "uniqueDataIdentifier": "0", {0}}},
                {{"key": "Cloud", "uniqueDataIdentifier": "1", {0}}}]}}}})",
            container));
        WithFramework::SetUp();
        ASSERT_TRUE(StartFramework());
    }
    // Undoes SetUp backwards: the framework stops while the base fixture it runs on is still
    // there.
    void TearDown() override {
        StopFramework();
        WithFramework::TearDown();
    }
    /// Saves as the game does when it quits, and starts anew on the same data.
    void Restart() {
        // The save comes before the stop, since the new run can read back just what was stored.
        // References into the scene from before this call must not be used after it. A failed
        // assertion here leaves this helper but not the test that called it.
        ASSERT_TRUE(SaveEverything());
        StopFramework();
        StartEngine();
        ASSERT_TRUE(StartFramework());
    }

    /// A car with a centre sensor in its roof, or without any.
    Vehicle& MakeCar(bool withSensor) {
        // The car stands at (5, 1, 5) and the sensor 1 m above it, at (5, 2, 5). The car gets no
        // collider and no rigidbody; tests that need them add their own.
        engine::SceneObject& car = engine::SceneObject::Create("Car");
        car.GetTransform().SetPosition({5, 1, 5});
        if (withSensor) {
            engine::SceneObject& sensor = engine::SceneObject::Create("Center", car.GetTransform());
            sensor.GetTransform().SetLocalPosition({0, 1, 0});
            sensor.AddComponent<CarProximitySensor>();
        }
        return car.AddComponent<Vehicle>();
    }

    /// The match camera as the match scene holds it, with seven presets.
    VirtualCameraActivator& MakeSwitcher() {
        engine::SceneObject& chase = engine::SceneObject::Create("ChaseRig");
        engine::SceneObject& lens = engine::SceneObject::Create("Camera", chase.GetTransform());
        lens.AddComponent<engine::Camera>();
        auto& brain = lens.AddComponent<engine::CameraBrain>();
        auto& carCameras = chase.AddComponent<CarCameras>();
        engine::SceneObject& switcher = engine::SceneObject::Create("Switcher");
        engine::SceneObject& view = engine::SceneObject::Create("CarView", switcher.GetTransform());
        auto& virtualCamera = view.AddComponent<engine::VirtualCamera>();
        return switcher.AddComponent<VirtualCameraActivator>([&](VirtualCameraActivator& activator) {
            activator.carCameras = carCameras;
            activator.brain = brain;
            activator.virtualCamera = virtualCamera;
            // Preset i sits 6 m back at a height of 2 + i, so no two presets are alike and an
            // offset tells which one is in use.
            for (int i = 0; i < 7; ++i)
                activator.camPositions.push_back({0, 2.f + static_cast<float>(i), -6});
        });
    }
};

TEST_F(CameraTest, TheChaseCameraSettlesBehindItsTargetNoNearerThanEightMetres) {
    engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
    CarCameras& chase = rig.AddComponent<CarCameras>([](CarCameras& c) {
        c.distance = 3;
        c.distanceMin = 2;
    });
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    car.GetTransform().SetPosition({10, 0, 10});
    chase.target = car.GetTransform();
    // Places the camera without easing, so that the 3 s that follow show where it comes to rest
    // and not the way there.
    chase.SetInPlaceImmediately();
    RunSeconds(3);
    // A distance of 3 and a minimum of 2 are asked for, yet the camera keeps 8. With the car at z
    // = 10 it therefore stands at z = 2, straight behind.
    EXPECT_FLOAT_EQ(chase.CurrentDistance(), 8);
    EXPECT_NEAR(engine::Distance(rig.GetTransform().Position(), Vector3(10, 0, 2)), 0, 0.01f);

    // Crossed limits: the lower one wins.
    chase.distanceMin = 20;
    chase.distanceMax = 12;
    // The minimum of 20 lies above the maximum of 12. Follow writes the result back into
    // `distance` itself, so the field reads 20 afterwards.
    chase.Follow(0.02f);
    EXPECT_FLOAT_EQ(chase.distance, 20);

    // With no time passed, the focus stays where it was however far the target jumped.
    const Vector3 focus = chase.TargetPosition();
    car.GetTransform().SetPosition({40, 0, 40});
    // A step of zero time must move nothing, however far away the target is, as on a frame in
    // which no time passes.
    chase.Follow(0);
    EXPECT_EQ(chase.TargetPosition(), focus);
}

TEST_F(CameraTest, AWallBehindTheCarPullsTheChaseCameraInUntilTheViewIsClear) {
    engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
    engine::SceneObject& point = engine::SceneObject::Create("Point", rig.GetTransform());
    CarCameras& chase = rig.AddComponent<CarCameras>([](CarCameras& c) { c.distance = 20; });
    ObstaclesCheck& check =
        rig.AddComponent<ObstaclesCheck>([&](ObstaclesCheck& o) { o.point = point.GetTransform(); });
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    // A part of the car itself reaching out behind it, such as a trailer hitch: the camera films it, it hides nothing.
    car.AddComponent<engine::Rigidbody>().SetKinematic(true);
    engine::SceneObject& hitch = engine::SceneObject::Create("Hitch", car.GetTransform());
    // The hitch spans z from -5 to -3, right between the car and a camera 20 m behind it. A check
    // that counted the car's own colliders would pull the camera in here.
    hitch.GetTransform().SetLocalPosition({0, 1, -4});
    hitch.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({2, 2, 2}); });
    chase.target = car.GetTransform();
    chase.SetInPlaceImmediately();
    RunFrames(2);
    ASSERT_FALSE(check.IsForcingDistance()) << "the car's own body never pulls the camera in";

    // A wall 3 m behind the car: nearer than the 6 m an obstacle may push the camera to.
    engine::SceneObject& wall = engine::SceneObject::Create("Wall");
    // The wall is 1 m thick around z = -3.5, so its near face is 3 m behind the car. It measures
    // 40 m each way, so the camera cannot see past its edge.
    wall.GetTransform().SetPosition({0, 0, -3.5f});
    wall.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({40, 40, 1}); });
    RunFrames(3);
    EXPECT_TRUE(check.IsForcingDistance());
    // The wall is 3 m away but the distance stops at 6. The maximum is lowered along with the
    // distance; otherwise the camera could be moved out again behind the wall.
    EXPECT_FLOAT_EQ(chase.distance, 6);
    EXPECT_FLOAT_EQ(chase.distanceMax, 6);

    engine::Destroy(engine::Ref<engine::SceneObject>(wall));
    RunFrames(3);
    EXPECT_FALSE(check.IsForcingDistance());
    // Both values return once the wall is gone: the player's 20 and the maximum, which this test
    // left at its default of 100.
    EXPECT_FLOAT_EQ(chase.distance, 20);
    EXPECT_FLOAT_EQ(chase.distanceMax, 100);
}

TEST_F(CameraTest, AZoneAndAWallEachGiveBackOnlyTheirOwnDistancesInWhicheverOrderTheyComeAndGo) {
    // The player's 20 m within 40; a zone narrows to 15 m; a wall 3 m behind the car pulls the camera to 6 m.
    enum Step { ZoneIn, WallUp, ZoneOut, WallDown };
    // These are the four orders in which the zone and the wall overlap. In two of them the one
    // that came first also goes first, which a plain save and restore gets wrong: it would hand
    // back values that the other had set.
    const std::vector<std::vector<Step>> orders{{ZoneIn, WallUp, ZoneOut, WallDown},
                                                {WallUp, ZoneIn, WallDown, ZoneOut},
                                                {ZoneIn, WallUp, WallDown, ZoneOut},
                                                {WallUp, ZoneIn, ZoneOut, WallDown}};
    for (std::size_t order = 0; order < orders.size(); ++order) {
        SCOPED_TRACE(order);
        engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
        engine::SceneObject& point = engine::SceneObject::Create("Point", rig.GetTransform());
        CarCameras& chase = rig.AddComponent<CarCameras>([](CarCameras& c) {
            c.distance = 20;
            c.distanceMax = 40;
        });
        rig.AddComponent<ObstaclesCheck>([&](ObstaclesCheck& o) { o.point = point.GetTransform(); });
        // The zone reaches the chase camera through the manager, so the rig has to be registered
        // before the first step.
        CameraSettingsManager::Instance().RegisterCarCam(chase);
        CameraSettingsCollider& zone =
            engine::SceneObject::Create("Zone").AddComponent<CameraSettingsCollider>([](CameraSettingsCollider& z) {
                // A pitch limit of 90 leaves the angle wide open, so that distance is what the
                // zone narrows.
                z.pitchAngleMax = 90;
                z.distanceMax = 15;
            });
        engine::SceneObject& car = engine::SceneObject::Create("Car");
        chase.target = car.GetTransform();
        chase.SetInPlaceImmediately();
        RunFrames(2);
        // The reference empties when the wall is destroyed, so it doubles as the flag for whether
        // a wall stands.
        engine::Ref<engine::SceneObject> wall;
        bool inZone = false;
        for (const Step step : orders[order]) {
            switch (step) {
            case ZoneIn: zone.SaveSettings(); break;
            case ZoneOut: zone.RestoreToSavedSettings(); break;
            case WallUp:
                wall = engine::SceneObject::Create("Wall");
                wall->GetTransform().SetPosition({0, 0, -3.5f});
                wall->AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({40, 40, 1}); });
                break;
            case WallDown: engine::Destroy(wall); break;
            }
            // Stays true from ZoneIn until ZoneOut, whatever the wall does in between.
            inZone = step == ZoneIn || (inZone && step != ZoneOut);
            RunFrames(3);
            const bool walled = static_cast<bool>(wall);
            SCOPED_TRACE(step);
            // The wall's 6 m come first, then the zone's 15, then the player's own values. For
            // ZoneIn, WallUp, ZoneOut, WallDown the maximum reads 15, 6, 6, 40 and the distance
            // 15, 6, 6, 20.
            EXPECT_FLOAT_EQ(chase.distanceMax, walled ? 6.f : inZone ? 15.f : 40.f);
            EXPECT_FLOAT_EQ(chase.distance, walled ? 6.f : inZone ? 15.f : 20.f);
        }
        // Rig, zone and car go at the end of each round, and a frame runs to let them, so that the
        // next order starts without leftovers.
        engine::Destroy(engine::Ref<engine::SceneObject>(rig));
        engine::Destroy(engine::Ref<engine::SceneObject>(zone.Object()));
        engine::Destroy(engine::Ref<engine::SceneObject>(car));
        RunFrames(1);
    }
    // The zone sets this flag on the shared manager, which outlives the objects of this test.
    CameraSettingsManager::Instance().BlockTopView = false;
}

TEST_F(CameraTest, TheCrashLookTurnsTowardsTheHitAndBackAndBothEndsAreAnnounced) {
    engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
    engine::SceneObject& lens = engine::SceneObject::Create("Camera", rig.GetTransform());
    lens.AddComponent<engine::Camera>();
    CarCameras& chase = rig.AddComponent<CarCameras>();
    int finished = 0;
    chase.LookAtAnimationFinished.Add(&chase, [&] { ++finished; });

    chase.StartLookAtAnimation({10, 0, 0}, 5);
    // Interrupted by the look back, which still runs to its end; a later look at the crash is not refused.
    RunFrames(3);
    chase.StartLookFromAnimation();
    RunSeconds(0.6f);
    // One announcement, not two: the look that was interrupted says nothing, and the look back
    // reports its own end. The camera is then exactly at its unturned pose.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(lens.GetTransform().LocalRotation(), engine::Quaternion{});
    chase.StartLookAtAnimation({10, 0, 0}, 5);
    ASSERT_TRUE(RunUntil([&] { return finished == 2; }, 6));
    // Seen from a rig at the origin, the hit at (10, 0, 0) lies along +x, so a dot product near 1
    // means that the camera faces it.
    EXPECT_NEAR(engine::Dot(lens.GetTransform().Forward(), Vector3(1, 0, 0)), 1, 0.05f);
}

TEST_F(CameraTest, DraggingOrbitsTheChaseCameraInFreeModeButNotOnTheBonnet) {
    engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
    engine::SceneObject::Create("Camera", rig.GetTransform()).AddComponent<engine::Camera>();
    CarCameras& chase = rig.AddComponent<CarCameras>();
    CameraFreeMove& drag = engine::SceneObject::Create("DragArea").AddComponent<CameraFreeMove>();
    // One frame lets the new components start before they are used.
    RunFrames(1);
    int moved = 0;
    drag.CameraMoved.Add(&drag, [&] { ++moved; });
    auto& views = CameraSettingsManager::Instance();
    // Builds a pointer event with just an id and a movement in pixels, which is as much as these
    // drags need.
    const auto pointer = [](int id, engine::Vector2 delta) {
        engine::PointerEventData data;
        data.pointerId = id;
        data.delta = delta;
        return data;
    };

    // The bonnet view is fixed to the car. A whole drag with begin, move and end must leave view,
    // yaw and event count as they were.
    views.ForceCameraPosition(OutsideCameraSetting(RelativeCameraPosition::Bonnet));
    auto still = pointer(1, {4, 0});
    drag.OnBeginDrag(still);
    drag.OnDrag(still);
    drag.OnEndDrag(still);
    EXPECT_EQ(views.CurrentCameraPosition(), RelativeCameraPosition::Bonnet);
    EXPECT_FLOAT_EQ(chase.yawAngle, 0);
    EXPECT_EQ(moved, 0);

    views.ForceCameraPosition(OutsideCameraSetting(RelativeCameraPosition::Back));
    // 5 x 4 px is 20, a third of which turns the yaw; 5 x 9 px is held to 30.
    auto turn = pointer(1, {4, -9});
    drag.OnBeginDrag(turn);
    drag.OnDrag(turn);
    drag.OnEndDrag(turn);
    // The drag itself moves the view from Back to Free, which keeps the orbit the finger has
    // chosen.
    EXPECT_EQ(views.CurrentCameraPosition(), RelativeCameraPosition::Free);
    EXPECT_FLOAT_EQ(chase.yawAngle, 20.f / 3);
    // The vertical movement is -9 px and the pitch goes up, so dragging down the scale raises the
    // angle: 9 x 5 = 45, held to 30, a third of which is 10.
    EXPECT_FLOAT_EQ(chase.pitchAngle, 19 + 10) << "from the default setting's 19";
    EXPECT_EQ(moved, 1);
}

TEST_F(CameraTest, TheCabinViewSitsWhereTheCarSaysMirrorsItsSideMirrorAndDragsLookAroundWithinLimits) {
    engine::SceneObject& rig = engine::SceneObject::Create("CabinRig");
    engine::SceneObject& seat = engine::SceneObject::Create("CabCam", rig.GetTransform());
    const engine::Ref<engine::Camera> view = seat.AddComponent<engine::Camera>();
    // Each mirror is a camera of its own below the rig, so it travels with the cabin.
    const auto mirror = [&](const char* name) {
        return engine::Ref<engine::Camera>(
            engine::SceneObject::Create(name, rig.GetTransform()).AddComponent<engine::Camera>());
    };
    auto& cabin = rig.AddComponent<CabinCamera>([&](CabinCamera& c) {
        c.cabCam = &seat.GetTransform();
        c.mirrorCameras.leftMirror = mirror("Left");
        c.mirrorCameras.rightMirror = mirror("Right");
        c.mirrorCameras.middleMirror = mirror("Middle");
    });
    auto& views = CameraSettingsManager::Instance();
    // The cabin camera has made itself known to the manager without a call from the test, and it
    // waits switched off.
    EXPECT_EQ(views.CabCamera(), view);
    EXPECT_FALSE(view->Enabled()) << "drawn only in the in-car view";

    CabCameraPlacement placement;
    // Position first, then the angles: 5 and 10 degrees become angleX and angleY, the direction in
    // which the driver looks when nothing is dragged.
    placement.CabSensorOffset = {{0.3f, 1.2f, 0.1f}, {5, 10, 0}};
    placement.MirrorPlacement = {{0.9f, 1, 0.5f}, {0, 20, 4}};
    cabin.PlaceCabinCamera(placement, true, false);
    EXPECT_EQ(seat.GetTransform().LocalPosition(), engine::Vector3(0.3f, 1.2f, 0.1f));
    EXPECT_FLOAT_EQ(cabin.angleX, 5);
    EXPECT_FLOAT_EQ(cabin.angleY, 10);
    const auto& left = cabin.mirrorCameras.leftMirror->GetTransform();
    // One placement serves both side mirrors. For the left one it is reflected across the car's
    // middle: x changes sign, and so do the second and third angle, while height and depth stay.
    EXPECT_EQ(left.LocalPosition(), engine::Vector3(-0.9f, 1, 0.5f));
    EXPECT_NEAR(engine::Angle(left.LocalRotation(), engine::FromEuler(0, -20, -4)), 0, 0.01);
    EXPECT_TRUE(cabin.mirrorCameras.rightMirror->Enabled());
    EXPECT_FALSE(cabin.mirrorCameras.middleMirror->Enabled()) << "no rear-view mirror unless the car asks for it";

    engine::SceneObject& chaseRig = engine::SceneObject::Create("ChaseRig");
    engine::SceneObject::Create("Camera", chaseRig.GetTransform()).AddComponent<engine::Camera>();
    CarCameras& chase = chaseRig.AddComponent<CarCameras>();
    // The swipe in the cabin can be frozen, so it is released here explicitly.
    CameraFreeMove& drag = engine::SceneObject::Create("DragArea").AddComponent<CameraFreeMove>([&](CameraFreeMove& d) {
        d.cabinCamera = cabin;
        d.freezeCabCameraSwipe = false;
    });
    RunFrames(1);
    // Switching the type turns one camera on and the other off; with both on, the views would be
    // drawn over each other.
    views.SetCameraType(CameraSettingsManager::CameraType::Cabin);
    EXPECT_TRUE(view->Enabled());
    EXPECT_FALSE(chase.GetCamera()->Enabled());
    engine::PointerEventData data;
    data.pointerId = 1;
    data.delta = {40, -40}; // held to 30 either way, a tenth of which turns the look
    drag.OnBeginDrag(data);
    for (int i = 0; i < 10; ++i)
        drag.OnDrag(data);
    // Each movement turns the look by 30 / 10 = 3 degrees, so ten of them would lead from 10 to 40
    // and from 5 to 35. The limits hold the angles at 15 and 10.
    EXPECT_FLOAT_EQ(cabin.angleY, 15);
    EXPECT_FLOAT_EQ(cabin.angleX, 10);
    EXPECT_FLOAT_EQ(chase.yawAngle, 0) << "the chase camera stays put";
    // angleX and angleY are the goal; the camera itself eases towards it, so its rotation is
    // compared after 2 s and with some tolerance.
    RunSeconds(2);
    EXPECT_NEAR(engine::Angle(seat.GetTransform().LocalRotation(), engine::FromEuler(10, 15, 0)), 0, 0.5);
    // Lifting the finger looks straight ahead again.
    drag.OnEndDrag(data);
    // The release sets the goal to zero, not to the 5 and 10 degrees that the placement gave.
    EXPECT_FLOAT_EQ(cabin.angleX, 0);
    EXPECT_FLOAT_EQ(cabin.angleY, 0);
    views.SetCameraType(CameraSettingsManager::CameraType::Outside);
    EXPECT_FALSE(view->Enabled());
}

TEST_F(CameraTest, TheCabinRigRidesInTheCarAndGoesBackToTheMatchSceneWhenTheMatchLetsItGo) {
    // The scene created first takes the objects made below, which is why the rig is expected back
    // in `game`. The car is moved to `level` by hand, as a car that comes with its level.
    engine::Scene& game = engine::Scenes::Create("game");
    engine::Scene& level = engine::Scenes::Create("level");
    engine::SceneObject::Create("Match").AddComponent<GameManager>();
    engine::SceneObject& rig = engine::SceneObject::Create("CabinRig");
    engine::SceneObject& seat = engine::SceneObject::Create("CabCam", rig.GetTransform());
    seat.AddComponent<engine::Camera>();
    rig.AddComponent<CabinCamera>([&](CabinCamera& c) { c.cabCam = &seat.GetTransform(); });
    Vehicle& car = MakeCar(true);
    engine::Scenes::Move(car.Object(), level);
    RunFrames(1);
    // Taking up the vehicle makes the rig a child of the car, so from now on it would be destroyed
    // along with the car.
    GameManager::Instance()->SetVehicle(car);
    EXPECT_EQ(rig.GetTransform().Parent(), &car.GetTransform());

    // The rig has to be let go, and moved back to its own scene, before the level is unloaded.
    // Clearing the parent alone would not be enough if the rig stayed in the level's scene.
    GameManager::Instance()->GameRestart.Raise();
    EXPECT_FALSE(rig.GetTransform().Parent());
    EXPECT_EQ(&rig.GetScene(), &game);
    // The level's scene goes, with the car; the rig stays for the next car.
    const engine::Ref<engine::SceneObject> kept(rig);
    engine::Scenes::Unload(engine::Ref<engine::Scene>(level));
    RunFrames(2);
    EXPECT_TRUE(kept);
}

TEST_F(CameraTest, WithoutACarTheFocusRelaxesTowardsNothingAndTheBlurStaysOn) {
    auto profile = std::make_shared<engine::PostProcessProfile>();
    // This profile has the depth of field settings for the component to work on, in contrast to
    // the second one, which must still have no effects at the end.
    profile->GetOrAdd<engine::DepthOfFieldSettings>();
    auto plain = std::make_shared<engine::PostProcessProfile>(); // without a depth of field: left alone
    auto& focus = engine::SceneObject::Create("Camera").AddComponent<CameraDoFDinstance>([&](CameraDoFDinstance& d) {
        d.profiles = {profile, plain};
    });
    RunFrames(1);
    auto* settings = profile->Get<engine::DepthOfFieldSettings>();
    // The value counts in a profile only where it is marked as overridden, so the mark is checked
    // before the number.
    ASSERT_TRUE(settings->focusDistance.overridden);
    EXPECT_FLOAT_EQ(settings->focusDistance.value, 0);
    EXPECT_TRUE(settings->enabled.Or(false));
    EXPECT_TRUE(plain->effects.empty());
    EXPECT_FLOAT_EQ(focus.CurrentOffset(), 0);
}

TEST_F(CameraTest, TheCarViewFollowsTheCentreSensorAndLogsACarWithoutOne) {
    VirtualCameraActivator& switcher = MakeSwitcher();
    Vehicle& car = MakeCar(true);
    RunFrames(1);
    // The view is given two transforms: it follows the centre sensor for its position and looks at
    // the car itself.
    switcher.ChangeTarget(car);
    ASSERT_TRUE(switcher.virtualCamera->follow);
    // Compared by object, because one side is a transform and the other a sensor component on the
    // same object.
    EXPECT_EQ(&switcher.virtualCamera->follow->Object(), &car.FindSensor(RelativeCameraPosition::Center)->Object());
    EXPECT_EQ(switcher.virtualCamera->lookAt.Get(), &car.GetTransform());
    EXPECT_FALSE(switcher.virtualCamera->follow->Parent()) << "the sensor turns on its own, off the car";

    // The recorder starts after the first car was taken up, so the one error it finds belongs to
    // the car without a sensor. That car is still followed, by its own transform.
    engine::LogRecorder log;
    Vehicle& bare = MakeCar(false);
    switcher.ChangeTarget(bare);
    EXPECT_EQ(switcher.virtualCamera->follow.Get(), &bare.GetTransform());
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

TEST_F(CameraTest, TheCarViewTakesUpOnlyTheLocalPlayersCurrentCar) {
    VirtualCameraActivator& switcher = MakeSwitcher();
    Vehicle& mine = MakeCar(true);
    Vehicle& other = MakeCar(true);
    // The multiplayer controller marks this car as one that ChangeTarget must pass over here; the
    // view stays on the car it had.
    other.Object().AddComponent<MultiplayerCarControllerVoxel>();
    RunFrames(1);
    switcher.ChangeTarget(mine);
    switcher.ChangeTarget(other);
    EXPECT_EQ(switcher.virtualCamera->lookAt.Get(), &mine.GetTransform());
}

TEST_F(CameraTest, AMatchIsFilmedFromBehindTheCarsCentreSensorThroughTheShippedRig) {
    engine::SceneObject::Create("Match").AddComponent<GameManager>();
    // Takes the rig from the game's resources rather than from MakeSwitcher, so its wiring and its
    // stored presets are under test too.
    engine::Instantiate(*engine::Resources::LoadTemplate("Match/MatchCamera"));
    Vehicle& car = MakeCar(true);
    RunFrames(1);
    // The vehicle is set before the level is announced as loaded, so that the camera finds a car
    // when the match begins. It needs some frames to go live, and 2 s more to arrive at its place.
    GameManager::Instance()->SetVehicle(car);
    GameManager::Instance()->NotifyLevelLoaded();
    ASSERT_TRUE(RunUntil([&] { return VirtualCameraActivator::GetCamera()->IsLive(); }, 2));
    RunSeconds(2);

    const auto view = VirtualCameraActivator::GetCamera();
    const auto sensor = car.FindSensor(RelativeCameraPosition::Center);
    EXPECT_EQ(view->follow.Get(), &sensor->GetTransform());
    // Behind the car and above it, at the stored preset's offset, looking at the car.
    const Vector3 seen = view->GetTransform().Position() - sensor->GetTransform().Position();
    // The offset is measured along the world's axes, which match the car's because the car is not
    // turned.
    EXPECT_LT(seen.z, -5);
    EXPECT_GT(seen.y, 1);
    // A dot product above 0.99 means that the view points at the car to within about 8 degrees.
    EXPECT_GT(engine::Dot(view->GetTransform().Forward(),
                          engine::Normalized(car.GetTransform().Position() - view->GetTransform().Position())),
              0.99f);
}

TEST(OutsideCameraYaw, EachViewStandsOnItsOwnSideOfTheCar) {
    using P = RelativeCameraPosition;
    // The positions are bit flags, so two sides are combined with a bitwise or, for which an enum
    // has to be cast to int and back.
    const auto both = [](P a, P b) { return static_cast<P>(static_cast<int>(a) | static_cast<int>(b)); };
    struct Case {
        P position;
        float yaw;
    };
    // A corner lies halfway between its two sides: back and left give (0 + 90) / 2 = 45. For front
    // and right, -90 has to be read as 270, so the result is (180 + 270) / 2 = 225; the plain mean
    // of 180 and -90 would be 45, the opposite corner.
    for (const Case c : {Case{P::Back, 0}, Case{P::Front, 180}, Case{P::Left, 90}, Case{P::Right, -90},
                         Case{both(P::Back, P::Left), 45}, Case{both(P::Back, P::Right), -45},
                         Case{both(P::Front, P::Left), 135}, Case{both(P::Front, P::Right), 225}})
        EXPECT_FLOAT_EQ(OutsideCameraSetting::GenerateYawAngle(c.position), c.yaw) << static_cast<int>(c.position);
    EXPECT_TRUE(OutsideCameraSetting::IsFlagSet(both(P::Front, P::Left), P::Left));
    EXPECT_FALSE(OutsideCameraSetting::IsFlagSet(P::Front, P::Left));
    // The centre view looks straight down from above, hence a pitch of 90, and has no side to turn
    // to.
    const OutsideCameraSetting above(P::Center);
    EXPECT_FLOAT_EQ(above.PitchAngle, 90);
    EXPECT_FLOAT_EQ(above.YawAngle, 0);
}

/// The chase camera of a match registered with the camera settings, behind a car that stands at (5, 1, 5).
class ChaseViewTest : public CameraTest {
protected:
    // The order counts: the base starts the framework, then rig, match and car are made, the rig
    // is registered, and at last the vehicle is set and the level announced. Two frames let the
    // components take this up before a test begins.
    void SetUp() override {
        CameraTest::SetUp();
        // The settings sit on a shared instance, so they are set to their defaults here and do not
        // carry over from another test.
        VehicleSettingsManager::Instance().CurrentVehicleSettings = VehicleSettingsData{};
        engine::SceneObject& rig = engine::SceneObject::Create("ChaseRig");
        engine::SceneObject::Create("Camera", rig.GetTransform()).AddComponent<engine::Camera>();
        chase = rig.AddComponent<CarCameras>();
        engine::SceneObject::Create("Match").AddComponent<GameManager>();
        car = MakeCar(true);
        CameraSettingsManager::Instance().RegisterCarCam(*chase);
        GameManager::Instance()->SetVehicle(*car);
        GameManager::Instance()->NotifyLevelLoaded();
        RunFrames(2);
    }
    /// Where the camera stands, in the car's own frame.
    Vector3 SeenFromCar() const {
        // Undoing the car's rotation makes x mean left or right of the car and z behind or ahead
        // of it, whichever way the car is heading.
        return engine::Inverse(car->GetTransform().Rotation()) *
               (chase->GetTransform().Position() - car->GetTransform().Position());
    }
    engine::Ref<CarCameras> chase;
    engine::Ref<Vehicle> car;
};

TEST_F(ChaseViewTest, TheLeftAndRightViewsFilmTheCarFromTheSideTheyName) {
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    cameras.SetCameraPosition(RelativeCameraPosition::Left);
    // Jumps to the left view to begin with. The two changes after it are left to ease, which is
    // why they get 3 s each.
    chase->SetInPlaceImmediately();
    RunSeconds(2);
    EXPECT_LT(SeenFromCar().x, -5) << "the left view stands at the car's left";
    cameras.SetCameraPosition(RelativeCameraPosition::Right);
    RunSeconds(3);
    EXPECT_GT(SeenFromCar().x, 5);
    cameras.SetCameraPosition(RelativeCameraPosition::Back);
    RunSeconds(3);
    EXPECT_LT(SeenFromCar().z, -5);
}

TEST_F(ChaseViewTest, ReversingTurnsTheOutsideViewToTheFrontAndDrivingOnTurnsItBackButARivalsReversingDoesNot) {
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    auto& body = car->Object().AddComponent<engine::Rigidbody>();
    // There is no ground in this scene, so gravity would pull the car down and disturb its
    // velocity.
    body.SetUseGravity(false);
    car->Object().AddComponent<GameplayValueCache>();
    auto& automatic = car->Object().AddComponent<VehicleAutomaticCamera>();
    // The component finds the vehicle on its own object; the test does not wire it.
    ASSERT_EQ(automatic.Vehicle.Get(), car.Get());
    ASSERT_EQ(cameras.CurrentCameraPosition(), RelativeCameraPosition::Back);
    struct Step {
        float direction;
        RelativeCameraPosition expected;
    };
    // The order of the steps shows that the view holds on near standstill. At -1.0 it is still
    // Back and -1.2 turns it to Front; going forwards 1.0 leaves it at Front and 1.2 brings Back.
    // The change therefore comes at a speed between 1.0 and 1.2 either way, and small movements in
    // between do not flip the camera.
    for (const Step step : {Step{-1.0f, RelativeCameraPosition::Back}, Step{-1.2f, RelativeCameraPosition::Front},
                            Step{1.0f, RelativeCameraPosition::Front}, Step{1.2f, RelativeCameraPosition::Back}}) {
        body.SetVelocity({0, 0, step.direction});
        RunSeconds(0.1f);
        EXPECT_EQ(cameras.CurrentCameraPosition(), step.expected) << step.direction;
    }
    // A rival backing away turns nothing: the view belongs to the player's car.
    Vehicle& rival = MakeCar(false);
    // The rival gets the same components and backs away at 3, well past the speed that turned the
    // view for the player's car.
    auto& rivalBody = rival.Object().AddComponent<engine::Rigidbody>();
    rivalBody.SetUseGravity(false);
    rival.Object().AddComponent<GameplayValueCache>();
    rival.Object().AddComponent<VehicleAutomaticCamera>();
    rivalBody.SetVelocity({0, 0, -3});
    RunSeconds(0.1f);
    EXPECT_EQ(cameras.CurrentCameraPosition(), RelativeCameraPosition::Back);
    // Another view is the player's choice, which the car leaves alone.
    cameras.SetCameraPosition(RelativeCameraPosition::Left);
    // The same reversing speed that turns the Back view has no effect on Left; the car changes
    // nothing but its own pair of Back and Front.
    body.SetVelocity({0, 0, -3});
    RunSeconds(0.1f);
    EXPECT_EQ(cameras.CurrentCameraPosition(), RelativeCameraPosition::Left);
    // The chosen view is held by the shared manager, so it is put back to Back.
    cameras.SetCameraPosition(RelativeCameraPosition::Back);
}

TEST_F(ChaseViewTest, AnIconForOneViewTypeShowsOnlyInThatViewAndTheObjectTurnsWithTheCamera) {
    engine::SceneObject& icon = engine::SceneObject::Create("CabinOnly");
    icon.AddComponent<ShowElementWithCameraType>(
        [](ShowElementWithCameraType& show) { show.cameraType = CameraSettingsManager::CameraType::Cabin; });
    RunFrames(1);
    EXPECT_FALSE(icon.ActiveSelf());
    CameraSettingsManager::Instance().ChangeCamera(CameraSettingsManager::CameraType::Cabin,
                                                   RelativeCameraPosition::Back);
    // The icon's object is inactive when the view changes and no frame runs here, so it must be
    // told of the change directly; waiting for its own update, it would stay hidden.
    EXPECT_TRUE(icon.ActiveSelf());
    CameraSettingsManager::Instance().ChangeCamera(CameraSettingsManager::CameraType::Outside,
                                                   RelativeCameraPosition::Back);
    EXPECT_FALSE(icon.ActiveSelf());

    engine::SceneObject& sign = engine::SceneObject::Create("Sign");
    auto& rotate = sign.AddComponent<SmartRotateToCamera>();
    RunFrames(1);
    // The angle between the two forward directions, in degrees and without a sign, so it is the
    // same for either side.
    const auto facing = [&] { return engine::Angle(sign.GetTransform().Forward(), chase->GetTransform().Forward()); };
    // A small swing of the camera leaves the sign; a wide one turns it round until it faces the same way.
    sign.GetTransform().SetRotation(chase->GetTransform().Rotation() * engine::AngleAxis(10, engine::Axis::up));
    // 10 degrees apart is tolerated: after three frames the sign has not begun to turn. 60
    // degrees, below, sets it going.
    RunFrames(3);
    EXPECT_FALSE(rotate.IsRotating());
    EXPECT_NEAR(facing(), 10, 0.5f);
    sign.GetTransform().SetRotation(chase->GetTransform().Rotation() * engine::AngleAxis(60, engine::Axis::up));
    RunFrames(2);
    EXPECT_TRUE(rotate.IsRotating());
    ASSERT_TRUE(RunUntil([&] { return !rotate.IsRotating(); }, 5));
    // The turn may stop a little short, so under 3 degrees is good enough here. The jump on a
    // change of view is held to under 1.
    EXPECT_LT(facing(), 3);
    // A change of view turns it at once.
    sign.GetTransform().SetRotation(chase->GetTransform().Rotation() * engine::AngleAxis(60, engine::Axis::up));
    // The view was Back already, so choosing it again still counts as a change. No frame runs
    // before the check; the sign turns inside this call.
    CameraSettingsManager::Instance().SetCameraPosition(RelativeCameraPosition::Back);
    EXPECT_LT(facing(), 1);
}

TEST_F(ChaseViewTest, AnObjectTurningToTheCameraTakesTheShortWayRoundOnEitherSide) {
    engine::SceneObject& sign = engine::SceneObject::Create("Sign");
    auto& rotate = sign.AddComponent<SmartRotateToCamera>();
    RunFrames(1);
    const auto facing = [&] { return engine::Angle(sign.GetTransform().Forward(), chase->GetTransform().Forward()); };
    // The camera looks along the car's nose, near a heading of 0°: one of the two sides puts the sign's heading
    // across 0° from the camera's, where easing the angles the long way swings it round through the back.
    for (const float apart : {40.f, -40.f}) {
        // 40 degrees to one side and then to the other are both wide enough to start a turn, and
        // one of them makes the headings straddle zero.
        sign.GetTransform().SetRotation(chase->GetTransform().Rotation() * engine::AngleAxis(apart, engine::Axis::up));
        RunFrames(2);
        ASSERT_TRUE(rotate.IsRotating()) << apart;
        float widest = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                // The widest angle is sampled inside the condition, which is asked as the frames
                // run, so a detour is caught even though the sign ends up in the right place.
                widest = std::max(widest, facing());
                return !rotate.IsRotating();
            },
            5))
            << apart;
        // The short way starts at 40 and shrinks, so 41 leaves a degree to spare. The long way
        // would pass through 180.
        EXPECT_LT(widest, 41) << apart;
        EXPECT_LT(facing(), 3) << apart;
    }
}

TEST_F(ChaseViewTest, ABusStopIsFilmedFromItsOwnCameraPointAndTheViewBeforeIsKept) {
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    // Without an active waypoint the call is harmless: the camera stays on the car's centre
    // sensor.
    cameras.SetCameraForBusStop();
    EXPECT_EQ(chase->target.Get(), &car->FindSensor(RelativeCameraPosition::Center)->GetTransform())
        << "no bus stop: nothing changes";

    auto& manager = engine::SceneObject::Create("Waypoints").AddComponent<WaypointManager>();
    engine::SceneObject& stopObject = engine::SceneObject::Create("Stop");
    engine::SceneObject& point = engine::SceneObject::Create("CamPos", stopObject.GetTransform());
    auto& stop = stopObject.AddComponent<BusStop>();
    // The stop carries its own point to be filmed from; the waypoint manager leads the camera to
    // it through the active waypoint.
    stop.SetCamPos(point.GetTransform());
    manager.SetActiveWaypoint(stop);
    // Three values that differ from the defaults and from each other, so that each can be
    // recognised in the stored settings afterwards.
    chase->yawAngle = 12;
    chase->distance = 9;
    chase->pitchAngle = 7;
    cameras.SetCameraForBusStop();
    EXPECT_EQ(chase->target.Get(), &point.GetTransform());
    EXPECT_FLOAT_EQ(chase->yawAngle, -150);
    EXPECT_FLOAT_EQ(chase->distance, 25);
    EXPECT_FLOAT_EQ(chase->pitchAngle, 35);
    // The view from before is copied to LastOutsideCameraSettings ahead of the change; the bus
    // stop's own -150, 25 and 35 must not end up there.
    EXPECT_FLOAT_EQ(cameras.LastOutsideCameraSettings.YawAngle, 12);
    EXPECT_FLOAT_EQ(cameras.LastOutsideCameraSettings.Distance, 9);
    EXPECT_FLOAT_EQ(cameras.LastOutsideCameraSettings.PitchAngle, 7);
}

/// A camera zone 20 m wide at the origin that narrows the chase camera to 10 to 30 degrees and 15 m.
class CameraZoneTest : public ChaseViewTest {
protected:
    // The box reaches 10 m to each side of the origin, so bodies placed 1 m from it are well
    // inside. The car of the base fixture stands within it too, but MakeCar gives it no collider,
    // and so the zone does not count it.
    void SetUp() override {
        ChaseViewTest::SetUp();
        engine::SceneObject& object = engine::SceneObject::Create("Zone");
        object.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({20, 20, 20});
            box.SetTrigger(true);
        });
        zone = object.AddComponent<CameraSettingsCollider>();
        // The limits come in as a record of boxed names and values, the way a zone receives them
        // from level data, and not by setting its fields.
        auto record = std::make_shared<LevelElementSerializable>();
        for (const auto& [name, value] : {std::pair{"pitchAngleMin", 10.f}, std::pair{"pitchAngleMax", 30.f},
                                          std::pair{"distanceMax", 15.f}, std::pair{"heightMax", 4.f}})
            record->ElementParameters->insert_or_assign(engine::Boxed::Of(std::string(name)), engine::Boxed::Of(value));
        zone->SetElementSerializable(record);
        // The camera starts with limits wider than the zone's, so that narrowing and giving back
        // can both be seen: 40 against 15, and -2 to 90 against 10 to 30.
        chase->distanceMax = 40;
        chase->pitchAngleMin = -2;
        chase->pitchAngleMax = 90;
    }
    // Makes a solid 1 m cube on the given layer, which decides whether the zone treats it as a car
    // or as a camera. It is kinematic, so it stays where a test puts it and moves just by
    // SetPosition.
    engine::SceneObject& Body(const char* name, const char* layer, Vector3 at) {
        engine::SceneObject& body = engine::SceneObject::Create(name);
        body.SetLayer(engine::Layers::Index(layer));
        body.GetTransform().SetPosition(at);
        body.AddComponent<engine::Rigidbody>().SetKinematic(true);
        body.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
        return body;
    }
    // Far beyond the zone's 10 m, so that bodies can be created and parked here without touching
    // it.
    static constexpr Vector3 outside{60, 0, 60};
    engine::Ref<CameraSettingsCollider> zone;
};

TEST_F(CameraZoneTest, TwoCarsInAZoneHoldItsLimitsUntilTheLastLeavesAndTheTopViewComesBack) {
    CameraSettingsManager& cameras = CameraSettingsManager::Instance();
    // Starts from the view from above, which the zone must replace and later bring back.
    cameras.SetCameraPosition(RelativeCameraPosition::Center);
    engine::SceneObject& first = Body("First", "Vehicle", outside);
    engine::SceneObject& second = Body("Second", "Vehicle", outside);
    RunFrames(2);
    first.GetTransform().SetPosition({1, 0, 0});
    // The overlap is found while frames run, not at the moment of the move, so a few have to pass
    // after each change of position.
    RunFrames(3);
    ASSERT_TRUE(zone->IsSaved());
    EXPECT_TRUE(cameras.BlockTopView);
    EXPECT_EQ(cameras.CurrentCameraPosition(), RelativeCameraPosition::Back) << "no view from above in a zone";
    EXPECT_FLOAT_EQ(chase->pitchAngleMax, 30);
    EXPECT_FLOAT_EQ(chase->pitchAngleMin, 10);
    EXPECT_FLOAT_EQ(chase->distanceMax, 15);

    second.GetTransform().SetPosition({-1, 0, 0});
    RunFrames(3);
    // The second car raises the count but saves nothing anew. Saving again would store the zone's
    // own 15 m as the camera's, and 40 would be lost.
    EXPECT_EQ(zone->CarCounter(), 2);
    first.GetTransform().SetPosition(outside);
    RunFrames(3);
    EXPECT_TRUE(zone->IsSaved()) << "the second car still holds the zone";
    second.GetTransform().SetPosition(outside);
    RunFrames(3);
    EXPECT_FALSE(zone->IsSaved());
    EXPECT_FALSE(cameras.BlockTopView);
    // Besides the limits, the view from before the zone returns, once its block is lifted.
    EXPECT_EQ(cameras.CurrentCameraPosition(), RelativeCameraPosition::Center);
    EXPECT_FLOAT_EQ(chase->pitchAngleMax, 90);
    EXPECT_FLOAT_EQ(chase->distanceMax, 40);
    cameras.SetCameraPosition(RelativeCameraPosition::Back);
}

TEST_F(CameraZoneTest, ACarOfManyCollidersCountsOnceAndACarWreckedInsideLetsTheZoneGo) {
    engine::SceneObject& car = Body("Car", "Vehicle", outside);
    // The bumper is a second collider on the Vehicle layer, a child of the car 1 m ahead of it.
    // Both enter the zone together, and counting colliders would give 2 instead of 1.
    engine::SceneObject& bumper = engine::SceneObject::Create("Bumper", car.GetTransform());
    bumper.SetLayer(engine::Layers::Index("Vehicle"));
    bumper.GetTransform().SetLocalPosition({0, 0, 1});
    bumper.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
    RunFrames(2);
    car.GetTransform().SetPosition({1, 0, 0});
    RunFrames(3);
    ASSERT_TRUE(zone->IsSaved());
    EXPECT_EQ(zone->CarCounter(), 1);

    // The wreck goes without leaving the zone; the camera gets its own limits back all the same.
    engine::Destroy(engine::Ref<engine::SceneObject>(car));
    RunFrames(3);
    // A destroyed car does not drive out, so the zone has to drop it by itself. Otherwise the
    // count would stay at 1 and the camera would keep the narrow limits for the rest of the match.
    EXPECT_EQ(zone->CarCounter(), 0);
    EXPECT_FALSE(zone->IsSaved());
    EXPECT_FLOAT_EQ(chase->distanceMax, 40);

    // The next car in holds it again, and lets it go on leaving.
    engine::SceneObject& next = Body("Next", "Vehicle", outside);
    // A second visit proves that the count was left at exactly zero: a wrong remainder would show
    // either on entering or on leaving.
    RunFrames(2);
    next.GetTransform().SetPosition({1, 0, 0});
    RunFrames(3);
    EXPECT_TRUE(zone->IsSaved());
    next.GetTransform().SetPosition(outside);
    RunFrames(3);
    EXPECT_FALSE(zone->IsSaved());
}

TEST_F(CameraZoneTest, TheCameraHoldsAZoneOnlyAfterHalfASecondInsideAndARestartGivesTheLimitsBack) {
    engine::SceneObject& lens = Body("Lens", "Camera", outside);
    RunFrames(2);
    lens.GetTransform().SetPosition({0, 0, 1});
    // 0.2 s inside is too short to hold the zone. The 0.6 s spent outside then go past the half
    // second, so a timer that kept running after the exit would be noticed.
    RunSeconds(0.2f);
    lens.GetTransform().SetPosition(outside);
    RunSeconds(0.6f);
    EXPECT_FALSE(zone->IsSaved()) << "a camera that passed through saves nothing";

    lens.GetTransform().SetPosition({0, 0, 1});
    ASSERT_TRUE(RunUntil([&] { return zone->IsSaved(); }, 2));
    EXPECT_FLOAT_EQ(chase->distanceMax, 15);
    // The restart gives the limits back although the camera is still inside the zone.
    GameManager::Instance()->GameRestart.Raise();
    EXPECT_FALSE(zone->IsSaved());
    EXPECT_FLOAT_EQ(chase->distanceMax, 40);

    // Saved, written and read back under the zone's own keys.
    const LevelElementSerializable saved = zone->ElementSerializable();
    // The key is boxed anew for the search, so it is found by its value and not as the same
    // object. The 15 is the zone's setting, which giving the limits back has not touched.
    const auto distance = saved.ElementParameters->find(engine::Boxed::Of(std::string("distanceMax")));
    ASSERT_NE(distance, saved.ElementParameters->end());
    EXPECT_FLOAT_EQ(*distance->second.As<float>(), 15);
}

TEST_F(CameraTest, TheViewButtonCyclesFivePresetsAndTheChoiceSurvivesARestart) {
    {
        // The inner block ends the life of these references before Restart tears down the scene
        // they point into.
        VirtualCameraActivator& switcher = MakeSwitcher();
        RunFrames(1);
        std::vector<int> seen;
        // Seven presets exist, but the index goes back to 0 after 4, so the last two are not
        // reached. Six presses go once round and one further, ending on 1.
        for (int i = 0; i < 6; ++i) {
            switcher.ToggleView();
            seen.push_back(switcher.ToggleIndex());
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
        // The offset moves to the new preset over time; after 1.2 s it has to be exactly that of
        // preset 1, which is (0, 3, -6).
        RunSeconds(1.2f);
        EXPECT_EQ(switcher.virtualCamera->followOffset, switcher.camPositions[1]);
    }
    Restart();
    // Reads the stored choice straight from the cloud container. The fallback is 0, so the 1
    // cannot come from a missing value.
    const auto stored = Core::Data->GetProperty<std::int32_t>(
        VirtualCameraActivator::selectedCameraKey, 0,
        Velmoran::IDataService::ContainerKey(Core::Data->DefaultCloudContainerKey()));
    EXPECT_EQ(stored->Value(), 1);
}

TEST_F(CameraTest, TheCabinTiltsWithTheGyroscopeWithinItsLimitsAndDriftsBack) {
    auto& rig = engine::SceneObject::Create("CabinRig");
    auto& cabin = rig.AddComponent<CabinCamera>();
    auto& eye = engine::SceneObject::Create("CabCam", &rig.GetTransform());
    // Without a gyroscope nothing moves.
    auto& tilt = eye.AddComponent<CabinAccelerometerCamera>();
    RunFrames(3);
    EXPECT_EQ(tilt.Rotation(), engine::Vector3(0));
    EXPECT_FALSE(engine::Input::Gyroscope().Enabled());

    // A reading of zero is enough to make the simulated gyroscope exist; it does not switch it on.
    engine::InjectedInput::RotationRate({0, 0, 0});
    RunFrames(1);
    // A gyroscope found later is switched on by the next tilt that starts.
    engine::SceneObject::Create("Later", &rig.GetTransform()).AddComponent<CabinAccelerometerCamera>();
    EXPECT_TRUE(engine::Input::Gyroscope().Enabled());
    engine::InjectedInput::RotationRate({100, -100, 0});
    // A rate of 100 runs into the limits within five frames, so the exact step does not matter.
    // Turning one way and then the other shows the range: -15 to 10 for angleX and -10 to 10 for
    // angleY.
    RunFrames(5);
    EXPECT_FLOAT_EQ(cabin.angleX, 10);
    EXPECT_FLOAT_EQ(cabin.angleY, -10);
    engine::InjectedInput::RotationRate({-100, 100, 0});
    RunFrames(5);
    EXPECT_FLOAT_EQ(cabin.angleX, -15);
    EXPECT_FLOAT_EQ(cabin.angleY, 10);
    engine::InjectedInput::RotationRate({0, 0, 0});
    // Half a percent of the tilt goes each frame.
    RunSeconds(5);
    // 5 s are 300 frames, and each keeps 99.5 percent: 0.995 to the power of 300 is about 0.222.
    // So -15 has shrunk to about -3.3 and 10 to about 2.2.
    const float left = std::pow(0.995f, 300.f);
    EXPECT_NEAR(cabin.angleX, -15 * left, 0.2f);
    EXPECT_NEAR(cabin.angleY, 10 * left, 0.2f);
}

TEST_F(CameraTest, SunShaftsComeOnFromTheSunOnlyInASceneryWhoseDeviceClassAllowsThem) {
    engine::SceneObject::Create("Match").AddComponent<GameManager>();
    auto& rig = engine::Instantiate(*engine::Resources::LoadTemplate("Match/MatchCamera"));
    auto& sun = engine::SceneObject::Create("Sun");
    // The effect finds its sun by this tag; the test does not pass it in, and the last check
    // compares what was found.
    sun.SetTag("Sun");
    sun.GetTransform().SetPosition({0, 200, 600});
    RunFrames(1);
    const auto shafts = rig.GetTransform().Find("ChaseRig/Camera")->Object().GetComponent<SunShaftsEffect>();
    ASSERT_TRUE(shafts);
    EXPECT_FALSE(shafts->Enabled());
    // An arena of no listed scenery leaves them off.
    GameManager::Instance()->NotifyLevelLoaded();
    EXPECT_FALSE(shafts->Enabled());

    // The scenery is known by a scene of this name, so it has to exist before the level is
    // announced again.
    engine::Scenes::Create("game_Frost");
    auto& helper = engine::SceneObject::Create("Performance").AddComponent<PerformanceHelper>();
    // The flag is set in the rows of all five device classes and on the helper itself, so the
    // outcome does not depend on the class given to the machine that runs the test.
    for (PerformanceHelperClassValues* row :
         {&helper.Slow, &helper.Medium_Slow, &helper.Medium, &helper.Medium_Fast, &helper.Fast})
        row->sunShaftsCanada = true;
    helper.sunShaftsCanada = true;
    // The decision is taken when a level is loaded, so changing the flags alone would leave the
    // shafts off.
    GameManager::Instance()->NotifyLevelLoaded();
    EXPECT_TRUE(shafts->Enabled());
    EXPECT_EQ(shafts->sunTransform.Get(), &sun.GetTransform());
}

TEST_F(CameraTest, TheRaysOfADirectionalSunKeepTheirPlaceOnScreenAsTheCameraMoves) {
    auto& eye = engine::SceneObject::Create("Eye");
    auto& camera = eye.AddComponent<engine::Camera>();
    auto& shafts = eye.AddComponent<SunShaftsEffect>();
    auto& sun = engine::SceneObject::Create("Sun");
    shafts.sunTransform = sun.GetTransform();
    // Standing at the world's origin, the sun's object sits in the middle of the view until it becomes a light.
    sun.GetTransform().SetPosition({0, 0, 20});
    // Without a light, the position of the sun's object counts: straight ahead of the camera gives
    // 0.5, the middle of the screen.
    EXPECT_NEAR(shafts.SunOnScreen(camera)->y, 0.5f, 1e-4f);
    // With a light on the object its direction counts instead. The object itself stays at (0, 0,
    // 20), so a result still based on its position would remain at 0.5.
    sun.AddComponent<engine::Light>();
    sun.GetTransform().SetRotation(engine::FromEuler(20, 180, 0)); // shining down towards the camera
    const auto seen = shafts.SunOnScreen(camera);
    // SunOnScreen returns an empty value when there is nothing to show, so this is checked before
    // it is read.
    ASSERT_TRUE(seen);
    EXPECT_GT(seen->y, 0.75f) << "high in the sky ahead";
    // A directional sun is infinitely far away: moving the camera by hundreds of metres must not
    // shift it on screen. With a position 20 m away it would wander off at once.
    eye.GetTransform().SetPosition({200, 40, -300});
    ASSERT_TRUE(shafts.SunOnScreen(camera));
    EXPECT_NEAR(shafts.SunOnScreen(camera)->x, seen->x, 1e-3f);
    EXPECT_NEAR(shafts.SunOnScreen(camera)->y, seen->y, 1e-3f);
    eye.GetTransform().SetRotation(engine::FromEuler(0, 180, 0));
    EXPECT_FALSE(shafts.SunOnScreen(camera)) << "behind the camera: no rays";
}

} // namespace
} // namespace holdvane
