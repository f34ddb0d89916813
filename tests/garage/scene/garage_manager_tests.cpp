#include "app/agents/application_initialization.h"
#include "app/states/menu_state.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/scene/garage_test.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicle_selection_button.h"
#include "match/gameplay_settings.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "ui/core/window.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

namespace holdvane {
namespace {

using engine::Ref;
using engine::Vector3;

bool Near(const Vector3& a, const Vector3& b) {
    return engine::Length(a - b) < 1e-3f;
}

TEST_F(GarageTest, TheGarageOpensOnTheSelectedCarStandingOnThePlatform) {
    GarageManager& manager = MakeGarage();
    const Ref<GarageVehicle> car = List().CurrentGarageVehicle();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->vehicleType, "StarterCoupe");
    EXPECT_EQ(GarageManager::CurrentCar()->ID(), "StarterCoupe");
    engine::Transform& pose = car->GetTransform();
    EXPECT_EQ(pose.Parent().Get(), manager.carPlatform.Get());
    EXPECT_TRUE(Near(pose.LocalPosition(), {0, 0.4f, 0}));
    // Turned to face the camera, which looks along +z.
    EXPECT_TRUE(Near(pose.Forward(), {0, 0, -1}));

    // The show glide brings the camera back to its start less the car's own offset.
    manager.garageCamera->GetTransform().SetPosition({8, 8, 8});
    car->Show();
    RunSeconds(3);
    EXPECT_TRUE(Near(manager.garageCamera->GetTransform().Position(), Vector3(0, 2, -6) - Vector3(0, 0, 1)));
    EXPECT_EQ(CarSettingsHandler::CurrentGarageVehicle().Get(), car.Get());
}

TEST_F(GarageTest, ACarParkedByASortStandsOnThePlatformAgain) {
    MakeGarage();
    const Ref<GarageVehicle> car = List().CurrentGarageVehicle();
    ASSERT_TRUE(car);
    // Putting the loaded cars in order parks every one out of sight; showing the current car brings it back.
    List().SortVehiclesOrder();
    EXPECT_FALSE(car->Object().ActiveSelf());
    ASSERT_TRUE(List().TryShowSpecificVehicle("StarterCoupe"));
    RunFrames(2);
    EXPECT_TRUE(car->Object().ActiveInHierarchy());
    EXPECT_TRUE(Near(car->GetTransform().LocalPosition(), {0, 0.4f, 0}));
    // The sort of the player's cars that a purchase brings leaves no empty turntable behind.
    CarSettingsHandler::SortCars();
    RunFrames(2);
    EXPECT_EQ(List().ShownCar(), "StarterCoupe");
    EXPECT_TRUE(Near(car->GetTransform().LocalPosition(), {0, 0.4f, 0}));
}

TEST_F(GarageTest, ACarLoadedForALookStaysOffThePlatformUntilShown) {
    MakeGarage();
    // A crate's chunk, a comparison or a popup loads a car's display model without showing it.
    const Ref<GarageVehicle> other = List().LoadVehicle("Roadster");
    ASSERT_TRUE(other);
    RunFrames(2);
    EXPECT_FALSE(other->Object().ActiveSelf());
    EXPECT_EQ(List().ShownCar(), "StarterCoupe");
    ASSERT_TRUE(List().TryShowSpecificVehicle("Roadster"));
    RunFrames(2);
    EXPECT_EQ(List().ShownCar(), "Roadster");
    const Ref<GarageVehicle> starter = List().LoadVehicle("StarterCoupe");
    ASSERT_TRUE(starter);
    EXPECT_FALSE(starter->Object().ActiveSelf());
}

TEST_F(GarageTest, AGarageLoadedBeforeTheStartUpEndsWaitsForItAndHidesItsMenuButtonsWhenOpenedOnTheGarage) {
    int initialized = 0;
    GarageManager::GarageManagerInitialized.Add(&listener, [&] { ++initialized; });
    MenuState::showGarage = true;
    engine::SceneObject& buttons = engine::SceneObject::Create("Menu Buttons");
    engine::SceneObject& garage = engine::SceneObject::Create("Garage");
    garage.AddComponent<GarageVehiclesList>();
    garage.AddComponent<GarageManager>([&](GarageManager& manager) { manager.menuButons = buttons; });
    MenuState::showGarage = false;
    EXPECT_FALSE(buttons.ActiveSelf());
    EXPECT_EQ(initialized, 0);
    EXPECT_FALSE(List().CurrentGarageVehicle());

    for (int frame = 0; frame < 10 && !ApplicationInitialization::IsInitialized(); ++frame)
        RunFrames();
    ASSERT_TRUE(ApplicationInitialization::IsInitialized());
    RunFrames();
    EXPECT_EQ(initialized, 1);
    ASSERT_TRUE(List().CurrentGarageVehicle());
    EXPECT_EQ(List().CurrentGarageVehicle()->vehicleType, "StarterCoupe");
    GarageManager::GarageManagerInitialized.RemoveAll(&listener);
}

TEST_F(GarageTest, TheGarageFollowsTheSelectedCarAndIgnoresCarsItCannotShow) {
    GarageManager& manager = MakeGarage();
    RunSeconds(1);
    std::vector<std::string> changes;
    manager.GarageVehicleChanged.Add(&listener, [&](GarageVehicle& car) { changes.push_back(car.vehicleType); });

    // The car already shown changes nothing.
    GameplaySettings::VehicleType.SetValue("StarterCoupe");
    EXPECT_TRUE(changes.empty());

    // Another car is loaded, and told twice: once by the list, once by the manager.
    GameplaySettings::VehicleType.SetValue("Roadster");
    EXPECT_EQ(changes, (std::vector<std::string>{"Roadster", "Roadster"}));
    EXPECT_EQ(List().CurrentIndex(), "Roadster");
    EXPECT_EQ(List().PreviousIndex, "StarterCoupe");
    EXPECT_EQ(GarageManager::CurrentCar()->ID(), "Roadster");
    const Ref<GarageVehicle> first = List().GetGarageVehicleOfVehicleType("StarterCoupe", false);
    const Ref<GarageVehicle> second = List().CurrentGarageVehicle();
    RunSeconds(1);
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_TRUE(second->Object().ActiveSelf());
    EXPECT_EQ(CarSettingsHandler::LastGarageVehcile().Get(), first.Get());

    // A car without a display template leaves everything as it was, with a warning.
    changes.clear();
    GameplaySettings::VehicleType.SetValue("Prototype");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(List().CurrentIndex(), "Roadster");
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                testing::Contains(testing::HasSubstr(
                    "changed outside to \"Prototype\" - which is not present in GarageVehiclesList")));

    // Asking for the shown car again restarts its show and tells the screens once more.
    EXPECT_TRUE(List().TryShowSpecificVehicle("Roadster"));
    EXPECT_EQ(changes, (std::vector<std::string>{"Roadster"}));
    // Only a loaded car can be made current without a show.
    EXPECT_EQ(List().SetIndex("Prototype"), "Roadster");
    EXPECT_EQ(List().SetIndex("StarterCoupe"), "StarterCoupe");
}

TEST_F(GarageTest, NextAndPreviousTurnTheTurntableToTheNeighbouringCarPassingOverCarsWithoutAModel) {
    MakeGarage();
    RunSeconds(1);
    const Ref<GarageVehicle> coupe = List().CurrentGarageVehicle();
    ASSERT_EQ(coupe->vehicleType, "StarterCoupe");

    List().ShowNext();
    RunSeconds(1);
    const Ref<GarageVehicle> roadster = List().CurrentGarageVehicle();
    EXPECT_EQ(roadster->vehicleType, "Roadster");
    EXPECT_EQ(GarageManager::CurrentCar()->ID(), "Roadster");
    EXPECT_FALSE(coupe->Object().ActiveSelf());
    EXPECT_TRUE(roadster->Object().ActiveSelf());

    // The Prototype has no display model: the order wraps past it to the first car, both ways.
    List().ShowNext();
    EXPECT_EQ(List().CurrentIndex(), "StarterCoupe");
    List().ShowPrevious();
    EXPECT_EQ(List().CurrentIndex(), "Roadster");
    List().ShowPrevious();
    RunSeconds(1);
    EXPECT_EQ(List().CurrentIndex(), "StarterCoupe");
    EXPECT_TRUE(coupe->Object().ActiveSelf());
    EXPECT_FALSE(roadster->Object().ActiveSelf());
}

TEST_F(GarageTest, TheMainMenuAndTheGarageWindowBringTheGarageSky) {
    GarageManager& manager = MakeGarage();
    manager.skybox = std::make_shared<engine::Material>();
    auto* ui = Velmoran::UI::UIService::Current();
    ASSERT_TRUE(ui);
    for (const char* key : {"MainMenu", "Settings"})
        WriteContent(fmt::format("Test/{}.template", key),
                     fmt::format(R"({{"name": "{0}", "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
                                   "Velmoran.UI.FreeWindow": {{"key": "{0}"}}}}}})",
                                 key));
    ASSERT_TRUE(ui->LoadAndRegisterWindow("Test/Settings"));
    ASSERT_TRUE(ui->LoadAndRegisterWindow("Test/MainMenu"));
    engine::RenderSettings::Current().skybox = nullptr;
    ui->ShowWindow("Settings");
    RunFrames(30);
    EXPECT_EQ(engine::RenderSettings::Current().skybox, nullptr);
    ui->ShowWindow("MainMenu");
    RunFrames(30);
    EXPECT_EQ(engine::RenderSettings::Current().skybox, manager.skybox);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(GarageTest, TheUnlockPanelSlidesOnlyWhenTheLockChanges) {
    engine::SceneObject& panel = engine::SceneObject::Create("Unlock");
    engine::SceneObject& button = engine::SceneObject::Create("UnlockButton", panel.GetTransform());
    auto& unlock = button.AddComponent<engine::Button>();
    auto& look = button.AddComponent<engine::CanvasGroup>();
    auto& selection = panel.AddComponent<GarageVehicleSelectionButton>([&](GarageVehicleSelectionButton& s) {
        s.unlockButton = unlock;
        s.canvasGroup = look;
    });
    unlock.SetInteractable(false);

    selection.SetState("Roadster");
    EXPECT_FALSE(selection.LastWasUnlocked());
    EXPECT_TRUE(unlock.Interactable());
    // A second locked car keeps the panel where it is.
    unlock.SetInteractable(false);
    selection.SetState("Prototype");
    EXPECT_FALSE(unlock.Interactable());
    // An owned car sends it away.
    unlock.SetInteractable(true);
    selection.SetState("StarterCoupe");
    EXPECT_TRUE(selection.LastWasUnlocked());
    EXPECT_FALSE(unlock.Interactable());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(GarageTest, EnteringTheGarageSelectsTheFirstCarOfTheFirstSequence) {
    MakeGarage();
    CarSettingsHandler::SetCurrent("Roadster");
    int entered = 0;
    GarageManager::GarageEntered.Add(&listener, [&] { ++entered; });
    GarageManager::OnGarageEntered();
    EXPECT_EQ(CarSettingsHandler::CurrentCar()->ID(), "StarterCoupe");
    EXPECT_EQ(entered, 1);

    // The garage document asking for a car without a display is only noted.
    GarageConfigDataManager::Instance().Config().SetCurrentVehicleType("Prototype");
    EXPECT_EQ(List().CurrentIndex(), "StarterCoupe");
    EXPECT_THAT(log.Take(engine::LogLevel::Info),
                testing::Contains(testing::HasSubstr("changed outside to \"Prototype\"")));
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(GarageTest, PreviewedWheelsGrowInWhileTheWornOnesShrinkAndTheLastPreviewWins) {
    MakeGarage();
    RunFrames(2);
    const Ref<GarageVehicle> car = List().CurrentGarageVehicle();
    ASSERT_TRUE(car);
    engine::Transform& wheel = *car->wheels.at(0);
    engine::Transform& pivot = wheel.Child(0);
    ASSERT_EQ(pivot.ChildCount(), 2 + 0) << "the tyre and its copy for the swap";
    CarSettingsState& state = *CarSettingsHandler::GetState("StarterCoupe");
    const auto item = [](const char* text) { return RandomizedItemDataBase::GetItem(text, true)->ItemUniqueID(); };
    // Three previews while the first swap runs give one more swap, to the last of them.
    state.SetPreviewWheels(item("0/Wheel/Offroad/1/0/0/0/"));
    RunFrames(5);
    state.SetPreviewWheels(item("0/Wheel/Street/2/0/0/0/"));
    state.SetPreviewWheels(item("0/Wheel/Offroad/3/0/0/0/"));
    RunSeconds(4);
    // Offroad tyres (0.42 m) in place of the street ones (0.36 m) lower the axle by the difference.
    EXPECT_NEAR(wheel.LocalPosition().y, 0.36f - 0.06f, 1e-3f);
    const float first = pivot.Child(0).LocalScale().x, second = pivot.Child(1).LocalScale().x;
    // Two swaps: the first set is the visible one again.
    EXPECT_FLOAT_EQ(first, 1);
    EXPECT_FLOAT_EQ(second, 0);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Not(testing::Contains("Wheels not swapped")));
}

// Each frame of a wheel change eases a wheel on from where the last frame left it: the springy curve then brings it
// to its new height within the first few frames and keeps it there, where easing from the start would go on
// swinging it about that height for the rest of the change.
TEST_F(GarageTest, AChangedWheelEasesOnFromWhereItStandsAndSettlesAtOnce) {
    MakeGarage();
    RunFrames(2);
    const Ref<GarageVehicle> car = List().CurrentGarageVehicle();
    ASSERT_TRUE(car);
    engine::Transform& wheel = *car->wheels.at(0);
    const float target = wheel.LocalPosition().y - (0.42f - 0.36f);
    CarSettingsState& state = *CarSettingsHandler::GetState("StarterCoupe");
    state.SetPreviewWheels(RandomizedItemDataBase::GetItem("0/Wheel/Offroad/1/0/0/0/", true)->ItemUniqueID());
    float elapsed = 0, furthest = 0;
    while (elapsed < 0.7f) {
        RunFrames(1);
        elapsed += engine::Time::Delta();
        if (elapsed > 0.25f)
            furthest = std::max(furthest, std::abs(wheel.LocalPosition().y - target));
    }
    EXPECT_LT(furthest, 0.004f) << "a twentieth of the 6 cm change";
}

TEST_F(GarageTest, ACarWhoseChunksAreAllBackPulsesAndEndsAtItsOwnSize) {
    MakeGarage();
    RunFrames(2);
    const Ref<GarageVehicle> car = List().CurrentGarageVehicle();
    ASSERT_TRUE(car);
    const Vector3 size{0.5f, 0.5f, 0.5f};
    car->GetTransform().SetLocalScale(size);
    car->AnimatedRefreshVisualFinish();
    float largest = 0;
    for (int frame = 0; frame < 90; ++frame) {
        RunFrames(1);
        largest = std::max(largest, car->GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(largest, 0.6f, 0.05f) << "grows by a fifth";
    EXPECT_EQ(car->GetTransform().LocalScale(), size) << "and is exactly its size again";
}

TEST_F(GarageTest, AScreenMadeBeforeTheGarageHearsTheShownCarOfEveryGarageLoadedSince) {
    std::vector<std::string> shown;
    GarageManager::FollowShownCar(&listener, [&](GarageVehicle& car) { shown.push_back(car.vehicleType); });
    GarageManager& first = MakeGarage();
    RunSeconds(1);
    ASSERT_TRUE(List().TryShowSpecificVehicle("Roadster"));
    EXPECT_THAT(shown, testing::Contains("Roadster"));

    // The garage scene loaded anew, as on the way back from a match: its new manager is heard, once.
    engine::DestroyImmediately(first.Object());
    MakeGarage();
    RunSeconds(1);
    shown.clear();
    ASSERT_TRUE(List().TryShowSpecificVehicle("StarterCoupe"));
    const std::vector<std::string> once = shown;
    EXPECT_THAT(once, testing::Contains("StarterCoupe"));
    ASSERT_TRUE(List().TryShowSpecificVehicle("Roadster"));
    EXPECT_EQ(std::ranges::count(shown, "Roadster"), std::ranges::count(once, "StarterCoupe"));

    GarageManager::StopFollowingShownCar(&listener);
    shown.clear();
    ASSERT_TRUE(List().TryShowSpecificVehicle("StarterCoupe"));
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace holdvane
