/*
 * Checks the moving background of the garage, its colour swatches and its stored wheel pictures.
 * The fixture sets up two points ten units apart, between which a car or a walker moves as
 * simulated time runs. The swatch and wheel picture tests need no movement: they look at
 * numbering, colour and a round trip through serialized text.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "garage/scene/garage_scroll_rect_wheels_config.h"
#include "garage/scene/garage_set_dressing.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::Vector3;

class GarageDressingTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        start = engine::SceneObject::Create("Start").GetTransform();
        end = engine::SceneObject::Create("End").GetTransform();
        // The path runs along x from 0 to 10, so a position tells directly how much of a pass is
        // done.
        end->SetPosition({10, 0, 0});
    }
    engine::Ref<engine::Transform> start, end;
};

TEST_F(GarageDressingTest, TheBackgroundCarDrivesAcrossAndStartsItsNextPassAtOnceWithoutDelay) {
    engine::SceneObject& root = engine::SceneObject::Create("Passing");
    engine::SceneObject& model = engine::SceneObject::Create("Model", root.GetTransform());
    engine::SceneObject& wheel = engine::SceneObject::Create("Wheel", model.GetTransform());
    auto& car = model.AddComponent<GarageCarObject>([&](GarageCarObject& c) { c.wheels = {wheel.GetTransform()}; });
    root.AddComponent<GarageCarBehaviour>([&](GarageCarBehaviour& behaviour) {
        behaviour.startPoint = start;
        behaviour.endPoint = end;
        behaviour.transitionTime = 1;
        // With both limits at 0 the random wait between passes vanishes and the timing below is
        // exact.
        behaviour.minTimeDelay = behaviour.maxTimeDelay = 0;
        behaviour.cars = {car};
    });
    EXPECT_TRUE(model.ActiveSelf());
    RunSeconds(0.5f);
    // Half of a one-second pass over ten units is 5. The tolerance of 0.2 allows for 0.02 seconds
    // of travel.
    EXPECT_NEAR(root.GetTransform().Position().x, 5, 0.2f);
    EXPECT_NE(wheel.GetTransform().LocalEulerAngles().x, 0);
    // Past the end the car is back at the start in the next frame.
    RunSeconds(0.5f);
    RunFrames(2);
    // The first second ends at x = 10, and the extra frames begin the next pass. A value below 0.5
    // means at most 0.05 seconds of the new pass have gone by.
    EXPECT_LT(root.GetTransform().Position().x, 0.5f);
}

TEST_F(GarageDressingTest, TheWalkerTurnsBackByItsChance) {
    struct Case {
        float chance;
        bool alternates;
    };
    // The two extremes take luck out of the test: at 0 the walker never turns back, at 100 it does
    // so after each walk.
    for (const Case& c : {Case{0, false}, Case{100, true}}) {
        engine::SceneObject& figure = engine::SceneObject::Create("Walker");
        figure.AddComponent<GaragePedestrianBehaviour>([&](GaragePedestrianBehaviour& walker) {
            walker.startPoint = start;
            walker.endPoint = end;
            walker.transitionTime = 1;
            walker.changeDirectionChance = c.chance;
        });
        std::vector<float> starts;
        for (int walk = 0; walk < 3; ++walk) {
            RunFrames(1);
            // Taken one frame into a walk, the position is still close to 0 or 10, so comparing it
            // with 5 tells which end the walk began at.
            starts.push_back(figure.GetTransform().Position().x);
            RunSeconds(1);
        }
        // Only neighbouring walks are compared, so either end may come first. With chance 0 both
        // begin on the same side, with 100 on opposite sides.
        for (int walk = 1; walk < 3; ++walk)
            EXPECT_EQ(starts[walk] < 5, c.alternates ? !(starts[walk - 1] < 5) : starts[walk - 1] < 5) << c.chance;
        // Removes the walker before the next case creates its own.
        engine::DestroyImmediately(figure);
    }
}

TEST_F(GarageDressingTest, SwatchesAreNumberedInChildOrderAndAlwaysOpaque) {
    engine::SceneObject& row = engine::SceneObject::Create("Swatches");
    std::vector<engine::Ref<GarageColor>> swatches;
    for (const engine::Color& color : {engine::Color{1, 0, 0, 1}, engine::Color{0, 0, 1, 1}}) {
        engine::SceneObject& swatch = engine::SceneObject::Create("Swatch", row.GetTransform());
        swatch.AddComponent<engine::RectTransform>();
        auto& image = swatch.AddComponent<engine::Image>();
        image.SetColor(color);
        swatches.push_back(swatch.AddComponent<GarageColor>([&](GarageColor& c) { c.sprite = image; }));
    }
    // The list is added once both swatches are children of the row, so its numbering covers them:
    // red is 0 and blue is 1.
    auto& list = row.AddComponent<GarageColorsList>();
    std::vector<int> chosen;
    list.GarageVehicleColorChanged.Add(&row, [&](int index) { chosen.push_back(index); });
    EXPECT_EQ(list.GetColor(1), (engine::Color{0, 0, 1, 1}));
    // A press reaches the list as the swatch's number. The second is pressed first to show that
    // the number follows the child order and not the order of presses.
    swatches[1]->OnGarageColorButtonPressed();
    swatches[0]->OnGarageColorButtonPressed();
    EXPECT_EQ(chosen, (std::vector<int>{1, 0}));

    swatches[0]->SetColorValue({0.2f, 0.4f, 0.6f, 0.5f});
    // The alpha of 0.5 is replaced by 1 in the kept value and in the picture alike, while red,
    // green and blue pass through.
    EXPECT_EQ(swatches[0]->ColorValue(), (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(swatches[0]->sprite->GetColor().a, 1);
}

TEST_F(GarageDressingTest, TheWheelPicturesSurviveTheirSerializedForm) {
    GarageScrollRectWheelsConfig fresh;
    // Reading without a serialized text is allowed and leaves the list empty.
    fresh.Deserialize();
    EXPECT_TRUE(fresh.items.empty());
    EXPECT_FALSE(fresh.serializedData);

    GarageScrollRectWheelsConfig config;
    config.items = {{"Street", "Sprites/Ui/circle"}, {"Offroad", "Sprites/Ui/star"}, {"Slick", ""}};
    config.Serialize();
    ASSERT_TRUE(config.serializedData);
    GarageScrollRectWheelsConfig read;
    read.serializedData = config.serializedData;
    read.Deserialize();
    ASSERT_EQ(read.items.size(), 3u);
    EXPECT_EQ(read.items[0].ID, "Street");
    EXPECT_EQ(read.items[2].ID, "Slick");
    EXPECT_EQ(read.items[1].sprite, "Sprites/Ui/star");
    // A successful read uses the text up, so afterwards the items are the only copy.
    EXPECT_FALSE(read.serializedData);
    EXPECT_TRUE(read.Sprite(0));
    // The empty path of "Slick" yields no picture, yet the entry itself survives the round trip.
    EXPECT_FALSE(read.Sprite(2));

    // Text that is no serialized list is refused and kept.
    GarageScrollRectWheelsConfig broken;
    broken.serializedData = "not base64 at all";
    broken.Deserialize();
    EXPECT_EQ(broken.serializedData, "not base64 at all");
    // The refused text logs the single error. Neither the empty start nor the good round trip may
    // add one.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

} // namespace
} // namespace holdvane
