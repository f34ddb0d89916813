/*
 * Checks that a trailer reports entering and leaving a tagged trigger zone and judges whether it
 * stands the right way round. The fixture builds the zone at the origin; Place sets a trailer well
 * beside it and subscribes to its two events, which fill the entered and exited lists. A test then
 * moves the kinematic body, lets time run so that the physics can report the overlap, and reads
 * the lists and the approach angle.
 */
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "vehicle/trailer.h"

namespace holdvane {
namespace {

/// A parking zone of the trailer's tag, and a trailer resting beside it, turned by `yaw` degrees.
class TrailerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered before the first object is built, since the tests add game components to the
        // scene.
        RegisterGameTypes();
        zone = &engine::SceneObject::Create("Zone");
        zone->SetTag("TrailerPlacement");
        zone->AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({4, 4, 8});
            box.SetTrigger(true);
        });
    }

    Trailer& Place(float yaw) {
        engine::SceneObject& object = engine::SceneObject::Create("Trailer");
        // At x = 20 the boxes are far apart: the zone reaches 2 to the side and the trailer 1, so
        // no overlap exists until a test moves it.
        object.GetTransform().SetPose({20, 0, 0}, engine::FromEuler(0, yaw, 0));
        // A kinematic body is not pulled by gravity or pushed by contacts, so it stays where the
        // test puts it.
        object.AddComponent<engine::Rigidbody>([](engine::Rigidbody& body) { body.SetKinematic(true); });
        object.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({2, 2, 4}); });
        Trailer& trailer = object.AddComponent<Trailer>([](Trailer& t) { t.index = 2; });
        // The handlers write into the fixture, which outlives the calls a test makes. The index
        // they store is the 2 given to the trailer above.
        trailer.EndGameTriggerEntered.Add(&trailer, [this](engine::Ref<engine::Transform> at, int index) {
            entered.push_back(index);
            EXPECT_EQ(at.Get(), &zone->GetTransform());
        });
        trailer.EndGameTriggerExited.Add(
            &trailer, [this](engine::Ref<engine::Transform>, int index) { exited.push_back(index); });
        RunFrames(2);
        return trailer;
    }

    // The body is moved through the physics, so callers must let time run before they look for
    // trigger events.
    static void MoveTo(Trailer& trailer, engine::Vector3 position) {
        trailer.GetComponent<engine::Rigidbody>()->MovePosition(position);
    }

    engine::SceneObject* zone = nullptr;
    std::vector<int> entered, exited;
};

TEST_F(TrailerTest, ReportsTheZoneOnceInAndOnceOutWithItsNumber) {
    Trailer& trailer = Place(0);
    EXPECT_TRUE(entered.empty());
    MoveTo(trailer, {0, 0, 0});
    RunSeconds(0.2f);
    // Comparing the whole list also catches a repeated report, which would give {2, 2}.
    EXPECT_EQ(entered, std::vector<int>{2});
    EXPECT_TRUE(trailer.CorrectApproachAngle());
    MoveTo(trailer, {20, 0, 0});
    RunSeconds(0.2f);
    EXPECT_EQ(exited, std::vector<int>{2});
    EXPECT_EQ(trailer.CollidersInEndZone(), 0);
}

TEST_F(TrailerTest, BackedInTheWrongWayRoundItIsNotParkedRight) {
    Trailer& trailer = Place(180);
    MoveTo(trailer, {0, 0, 0});
    RunSeconds(0.2f);
    // The entry is reported even though the angle is wrong; the two answers are separate.
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_FALSE(trailer.CorrectApproachAngle());
    // Turned round where it stands, it counts as right at the next judgement.
    trailer.GetComponent<engine::Rigidbody>()->MoveRotation(engine::Quaternion());
    // The trailer never leaves the zone, so no new entry triggers the check. The wait gives the
    // repeated judgement time to come round.
    RunSeconds(2.5f);
    EXPECT_TRUE(trailer.CorrectApproachAngle());
}

} // namespace
} // namespace holdvane
