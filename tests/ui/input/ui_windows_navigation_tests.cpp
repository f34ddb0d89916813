/*
 * Opens two screens one over the other and sends a pad's cancel button through injected input to
 * see the window history step back exactly once. The fixture writes the screens as templates,
 * registers them with the window service and reads the outcome from the current EntityWindow and
 * from the journal.
 */
#include "data/service/data_service_interface.h"
#include "engine/canvas/event_system.h"
#include "engine/input/injected_input.h"
#include "engine/resources/resources.h"
#include "ui/input/entity_window.h"
#include "ui/input/input_manager.h"
#include "ui/input/player_controller.h"
#include "ui/input/player_entities.h"
#include "ui/input/player_input.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace Velmoran::UI {
namespace {

/// Screens of the window service that pad navigation drives.
class WindowNavigationTest : public UiTest {
protected:
    // The stored tutorial flag and the player entities need the running framework, so they come
    // after Start. The instantiated template supplies the player that the test looks up with
    // FirstOrDefault.
    void SetUp() override {
        UiTest::SetUp();
        Start();
        // A player past the first-run tutorial, whom the pad's cancel takes back.
        Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false, Core::Data->CloudOrDefaultContainer())
            ->SetValue(true);
        engine::Instantiate(engine::Resources::RequireTemplate("Input/PlayerEntities"));
        RunFrames(1);
    }
    // Windows, players and input are kept in static state, which is cleared before the framework
    // under it goes down.
    void TearDown() override {
        EntityWindow::ResetAll();
        PlayerController::ResetAll();
        InputManager::Reset();
        PlayerInput::Reset();
        UiTest::TearDown();
    }
    /// A full screen whose object carries a navigable window, and one button in its middle.
    void WriteScreen(std::string_view key) {
        // Doubled braces are literal ones for fmt, and {0} puts the key in as both object name and
        // window key, so Current can be compared with the key.
        WriteContent(fmt::format("Test/{}.template", key), fmt::format(R"({{"name": "{0}",
            "components": {{"RectTransform": {{}}, "CanvasGroup": {{}}, "Velmoran.UI.StandardWindow": {{"key": "{0}"}},
                           "Velmoran.EntityWindow": {{"SelectOnShow": "@Play:Button"}}}},
            "children": [{{"name": "Play", "components": {{"RectTransform": {{"sizeDelta": [200, 80]}}, "Image": {{}},
                                                           "Button": {{}}}}}}]}})",
                                                                       key));
        ASSERT_TRUE(ui->LoadAndRegisterWindow(fmt::format("Test/{}", key)));
    }
    // The dash for no window matches the one in journal entries such as "history start A>-".
    std::string Current() const {
        return EntityWindow::CurrentWindow() ? EntityWindow::CurrentWindow()->Object().Name() : "-";
    }
};

TEST_F(WindowNavigationTest, APadGoesBackThroughTheScreensItOpened) {
    WriteScreen("A");
    WriteScreen("B");
    ui->ShowWindow("A");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Current(), "A");
    PlayerController& player = *PlayerController::FirstOrDefault();
    RunFrames(2);
    ASSERT_TRUE(player.EventSystem()->CurrentSelected());
    EXPECT_EQ(player.EventSystem()->CurrentSelected()->Name(), "Play") << "selected once shown";

    ui->ShowWindow("B");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Current(), "B");
    // Drops the entries made while opening, so that the later check sees just the way back.
    TakeJournal();

    const int pad = engine::InjectedInput::AddPad(engine::PadFamily::Xbox);
    engine::InjectedInput::PadButton(pad, engine::PadButton::East, true);
    // The press needs a frame of its own before the release, or the input might not see the button
    // go down.
    RunFrames(1);
    engine::InjectedInput::PadButton(pad, engine::PadButton::East, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Current(), "A") << "the pad's cancel went back once";
    // A must not be left as well: one press that counted twice would also log a step from A to
    // nothing.
    EXPECT_THAT(TakeJournal(),
                ::testing::AllOf(::testing::Contains("history start B>A"), ::testing::Contains("history end B>A"),
                                 ::testing::Not(::testing::Contains("history start A>-"))));
}

} // namespace
} // namespace Velmoran::UI
