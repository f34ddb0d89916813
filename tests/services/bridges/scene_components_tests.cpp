#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "services/components/scene_components.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class SceneComponentsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterSceneComponentTypes();
        EngineTest::SetUp();
    }
};

TEST_F(SceneComponentsTest, AnObjectGoesTheGivenNumberOfFramesAfterItStarts) {
    for (const int frames : {0, 3}) {
        SCOPED_TRACE(frames);
        engine::SceneObject& object = engine::SceneObject::Create("Short-lived");
        object.AddComponent<DestroyAfterFrames>().frames = frames;
        engine::Ref<engine::SceneObject> alive(&object);
        // The object starts on its first frame and waits that many frames before it goes.
        RunFrames(frames);
        EXPECT_TRUE(alive);
        RunFrames(1);
        EXPECT_FALSE(alive);
    }
}

TEST_F(SceneComponentsTest, TheFrameRateDropsInTheBackgroundAndComesBackAFrameAfterTheReturn) {
    engine::SceneObject& object = engine::SceneObject::Create("Focus");
    auto& fix = object.AddComponent<OmbrelFocusFix>();
    RunFrames(1);
    static_cast<engine::Component&>(fix).OnFocus(false);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    static_cast<engine::Component&>(fix).OnFocus(true);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    RunFrames(2);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
}

TEST(FolowObjectRotationTest, OnlyTheChosenAxesFollowTheAnchorAndEveryAngleIsWithinOneTurn) {
    const engine::Vector3 result = FolowObjectRotation::Follow({-90, 370, 10}, {45, 200, -30}, false, true, true);
    EXPECT_FLOAT_EQ(result.x, 270);
    EXPECT_FLOAT_EQ(result.y, 200);
    EXPECT_FLOAT_EQ(result.z, 330);
}

} // namespace
} // namespace holdvane
