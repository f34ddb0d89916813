/*
 * Checks that a dashboard layout written as a JSON template loads with its given values and keeps
 * defaults elsewhere, and that a popup list returns the current choice when nothing is picked. The
 * second test needs no engine fixture, only an ImGui context of its own.
 */
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "vehicle/visuals/dash_board.h"

#include <imgui/imgui.h>

namespace holdvane {
namespace {

using DashBoardRecord = engine::EngineTest;

// The tachometer gives a position and an angle but no factor, so 3.5714 must survive a partly
// filled object. The speedometer is left out altogether and still docks right.
TEST_F(DashBoardRecord, ALayoutIsReadWithItsDefaultsWhereItSaysNothing) {
    RegisterGameTypes();
    WriteContent("Test/Dash.template", R"({"name": "Dash", "components": {
        "DashBoard": {"depth": 3, "speedoMeterType": "Wheel", "digitalSpeedoUnit": "Mph",
                      "tachometer": {"position": [10, 20], "needleAngle": 40},
                      "absLamp": {"docking": "Right", "dimension": 0.5}},
        "StartGame": {}, "CarDebug": {}}})");
    const auto original = engine::Resources::LoadTemplate("Test/Dash");
    ASSERT_TRUE(original);
    engine::SceneObject& dash = engine::Instantiate(*original);
    const DashBoard& board = *dash.GetComponent<DashBoard>();
    EXPECT_EQ(board.depth, 3);
    EXPECT_EQ(board.speedoMeterType, DashBoard::SpeedoMeterType::Wheel);
    EXPECT_EQ(board.digitalSpeedoUnit, DashBoard::Unit::Mph);
    EXPECT_EQ(board.tachometer.position, engine::Vector2(10, 20));
    EXPECT_FLOAT_EQ(board.tachometer.needleAngle, 40);
    EXPECT_FLOAT_EQ(board.tachometer.factor, 3.5714f);
    EXPECT_EQ(board.speedometer.docking, DashBoard::Docking::Right);
    EXPECT_EQ(board.absLamp.docking, DashBoard::Docking::Right);
    EXPECT_FLOAT_EQ(board.absLamp.dimension, 0.5f);
    EXPECT_TRUE(dash.GetComponent<StartGame>());
    EXPECT_TRUE(dash.GetComponent<CarDebug>());
}

TEST(PopupListTest, AListDrawnWithoutAPickKeepsItsChoice) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    // A null file name keeps ImGui from reading or writing its settings file during the test.
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Fetching the pixels builds the font atlas, which NewFrame needs here because no renderer
    // backend does it. The display size is set beforehand for the same reason.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
    ImGui::Begin("Tuning");
    EXPECT_EQ(Popup::List(1, {"RWD", "FWD", "AWD"}), 1);
    // The choice comes back as 7 and is not cut to 2, the last valid index, so merely drawing the
    // list cannot change a stored value.
    EXPECT_EQ(Popup::List(7, {"RWD", "FWD", "AWD"}), 7) << "a choice beyond the list shows its last entry";
    EXPECT_EQ(Popup::List(2, {}), 2) << "an empty list draws nothing";
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

} // namespace
} // namespace holdvane
