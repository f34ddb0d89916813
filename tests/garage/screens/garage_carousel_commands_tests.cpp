/*
 * Runs the commands that tie a snapping carousel to the garage: one makes the centred cell's car
 * the current one, another previews its wheels, and a refresher scrolls back to the worn wheels.
 * Each test builds a row from a template, gives some cells an id and only then adds the commands,
 * which act on the starting cell and on later snaps. Cells left without an id check that passing
 * over them changes nothing.
 */
#include "engine/canvas/rect_transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/scene/garage_test.h"
#include "garage/widgets/garage_carousel_commands.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "menus/carousel/carousel_row.h"
#include "menus/carousel/scroll_rect_snap.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace holdvane {
namespace {

/// The garage with a row of cells under a snapping carousel, the commands added by the test.
class CarouselCommandsTest : public GarageTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        GarageTest::SetUp();
    }
    ScrollRectSnap& Row(int count) {
        // The counter gives each row its own resource name, so a second row in one test can't load
        // the first one's template.
        WriteContent(fmt::format("Test/Row{}.template", ++made), CarouselRowTemplate(count));
        const engine::Ref<engine::SceneObject> root =
            engine::Instantiate(engine::Resources::RequireTemplate(fmt::format("Test/Row{}", made)));
        RunFrames(2);
        return *root->GetTransform().Find("View")->Object().GetComponent<ScrollRectSnap>();
    }
    // Puts an id component of the chosen kind on one cell. Call it before adding the commands, as
    // the refresher has gathered its wheels by the time it is added.
    template <typename Id>
    static void Offer(ScrollRectSnap& row, int cell, const std::string& id) {
        row.Elements()[static_cast<std::size_t>(cell)]->Object().AddComponent<Id>().SetID(id);
    }
    // Index of the cell the carousel holds as current, compared by address, or -1 if none matches.
    static int Current(ScrollRectSnap& row) {
        const auto& cells = row.Elements();
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].Get() == row.CurrentElement())
                return static_cast<int>(i);
        return -1;
    }

    int made = 0;
};

TEST_F(CarouselCommandsTest, TheCarRowMakesItsCarTheGaragesAtOnceAndOnEverySnapPassingOverCellsWithoutACar) {
    MakeGarage();
    ScrollRectSnap& row = Row(3);
    Offer<GarageVehicleTypeID>(row, 0, "Roadster");
    Offer<GarageVehicleTypeID>(row, 2, "StarterCoupe");
    row.Object().AddComponent<CurrentGarageVehicleTypeOnSlideListElementChangeCommand>();
    RunFrames(1);
    GarageConfig& garage = GarageConfigDataManager::Instance().Config();
    EXPECT_EQ(garage.CurrentVehicleType(), "Roadster");
    row.SetCurrentElementAndMove(1);
    RunSeconds(1);
    // Cell 1 carries no id, so the garage keeps the car from cell 0.
    EXPECT_EQ(garage.CurrentVehicleType(), "Roadster");
    row.SetCurrentElementAndMove(2);
    RunSeconds(1);
    EXPECT_EQ(garage.CurrentVehicleType(), "StarterCoupe");
}

TEST_F(CarouselCommandsTest, TheWheelRowPreviewsWheelsAndComesBackToTheWornOnesWhenAnotherCarIsSelected) {
    MakeGarage();
    RunSeconds(1);
    CarSettingsState& car = *GarageManager::CurrentCar();
    const std::string worn = car.GetWheelsID();
    // An empty id would make the later comparisons with the worn wheels meaningless.
    ASSERT_FALSE(worn.empty());
    ScrollRectSnap& row = Row(4);
    Offer<GarageWheelTypeID>(row, 0, "other");
    Offer<GarageWheelTypeID>(row, 2, worn);
    row.Object().AddComponent<CurrentGarageWheelTypeOnSlideListElementChangeCommand>();
    auto& refresher = row.Object().AddComponent<RefreshCurrentGarageWheelOnSlideListWhenItWasChangedOutside>();
    EXPECT_EQ(refresher.Wheels.size(), 2u) << "a cell without wheels is left out";
    // No frame has run since the refresher was added, so the row is placed at once, on cell 2
    // rather than the first cell.
    EXPECT_EQ(Current(row), 2) << "it starts on the worn wheels";
    RunSeconds(1);

    row.SetCurrentElementAndMove(0);
    RunSeconds(1);
    EXPECT_EQ(car.GetPreviewWheelsID(), "other");
    EXPECT_EQ(car.GetWheelsID(), worn) << "a preview is not worn";
    row.SetCurrentElementAndMove(1);
    RunSeconds(1);
    // Stopping on a cell without wheels keeps the last preview instead of clearing it.
    EXPECT_EQ(car.GetPreviewWheelsID(), "other");

    // Raised by hand for the same car: the event alone brings the row back from cell 1 to cell 2.
    CarSettingsHandler::SelectedCarChanged.Raise(&car);
    RunSeconds(1);
    EXPECT_EQ(Current(row), 2);
}

} // namespace
} // namespace holdvane
