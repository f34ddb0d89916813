#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <csignal>
#include <thread>

namespace engine {
namespace {

/// A display of its own on Xvfb, for as long as the suite runs.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // The server picks a free display number itself and reports it: test programs that run side by side, and
        // other virtual displays, would race for any number chosen here.
        int report[2];
        if (pipe(report) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(report[0]);
            const std::string fd = std::to_string(report[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(report[1]);
        std::string number;
        char c = 0;
        while (pid > 0 && read(report[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(report[0]);
        if (!number.empty())
            display = ":" + number;
        else
            Stop();
    }
    ~VirtualDisplay() { Stop(); }

    std::string display;

private:
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }
    pid_t pid = 0;
};

class RealWindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() {
        if (system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0)
            screen = std::make_unique<VirtualDisplay>();
    }
    static void TearDownTestSuite() { screen.reset(); }

    RealWindowTest() {
        if (screen && !screen->display.empty()) {
            setenv("DISPLAY", screen->display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
        options.video = EngineOptions::Video::Window;
        options.width = 640;
        options.height = 360;
        options.title = "HoldvaneInputTest";
    }

    void SetUp() override {
        if (!screen || screen->display.empty())
            GTEST_SKIP() << "no Xvfb or xdotool here";
        {
#if defined(__SANITIZE_ADDRESS__)
            // The display's client libraries keep a few blocks for the life of the process.
            __lsan::ScopedDisabler systemLibraries;
#endif
            EngineTest::SetUp();
            // The canvas brings the pads' subsystem up with it.
            SceneObject& root = SceneObject::Create("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>();
            RunFrames();
        }
        if (!Engine::System<Window>().IsVisible())
            GTEST_SKIP() << "no window on the virtual display";
        events = SceneObject::Create("Events").AddComponent<EventSystem>();
        RunFrames(2);
    }

    Button& MakeButton(std::string name, Vector2 center) {
        SceneObject& object = SceneObject::Create(std::move(name), Scenes::FindObject("Canvas")->GetTransform());
        RectTransform& rect = object.AddComponent<RectTransform>();
        rect.SetAnchors(Vector2(0), Vector2(0));
        rect.SetSizeDelta({120, 80});
        rect.SetAnchoredPosition(center);
        object.AddComponent<Image>();
        Button& button = object.AddComponent<Button>();
        button.Clicked.Add(&button, [this](Button& clicked) { presses.push_back(clicked.Object().Name()); });
        return button;
    }

    /// Runs xdotool on the test window while frames go on, so that the window takes the events as they come. The
    /// server takes the focus request before the events that follow it on the same connection; waiting for the focus
    /// to be reported instead can take many seconds when the window has it already.
    void XdoTool(const std::string& arguments) {
        const std::string command =
            fmt::format("xdotool search --sync --name HoldvaneInputTest windowfocus {} &", arguments);
        ASSERT_EQ(system(command.c_str()), 0);
    }

    static inline std::unique_ptr<VirtualDisplay> screen;
    Ref<EventSystem> events;
    std::vector<std::string> presses;
};

TEST_F(RealWindowTest, XMouseAndKeysWorkTheButtons) {
    MakeButton("Mouse", {100, 100});
    Button& keyed = MakeButton("Keys", {400, 200});
    RunFrames();
    // X counts y from the top.
    XdoTool("mousemove --window %1 100 260 click 1");
    ASSERT_TRUE(RunUntilReally([&] { return !presses.empty(); }, 20));
    EXPECT_EQ(presses, (std::vector<std::string>{"Mouse"}));
    EXPECT_GT(Input::Mouse().Position().x, 90);

    // The mouse leaves the buttons, so that nothing shows the focus: the first Return takes over from the mouse,
    // shows the selection and presses it.
    events->SetSelected(keyed.Object());
    XdoTool("mousemove --window %1 600 20");
    ASSERT_TRUE(RunUntilReally([&] { return Input::Mouse().Position().x > 590; }, 20));
    XdoTool("key Return");
    ASSERT_TRUE(RunUntilReally([&] { return presses.size() == 2; }, 20));
    EXPECT_EQ(presses.back(), "Keys");
    EXPECT_EQ(events->FocusedControl().Get(), &keyed);
    EXPECT_FALSE(EventSystem::PointerLeads());
}

TEST_F(RealWindowTest, AVirtualPadIsFoundAndPressesButtons) {
    Button& button = MakeButton("Pad", {300, 150});
    events->SetSelected(button.Object());
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(RunUntilReally([] { return !Input::Gamepads().empty(); }, 10));

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_TRUE(RunUntilReally([] { return Input::Gamepads().front()->Held(PadButton::South); }, 10));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
    ASSERT_TRUE(RunUntilReally([] { return Input::Gamepads().front()->LeftStick().x > 0.9f; }, 10));
    EXPECT_EQ(presses, (std::vector<std::string>{"Pad"}));

    // Unplugged, it is no longer among the pads.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    EXPECT_TRUE(RunUntilReally([] { return Input::Gamepads().empty(); }, 10));
}

} // namespace
} // namespace engine
