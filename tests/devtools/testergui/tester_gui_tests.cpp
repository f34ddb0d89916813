/*
 * Drives the tester overlay inside a fully started game and checks what it shows, what it changes
 * and what it remembers between runs. The fixture starts the core services, waits until they are
 * ready and tears them down again; its helpers search the overlay's element tree, click with an
 * injected mouse and restart the services or the whole engine. Tests reach a control in two ways:
 * by real pointer and key input, or by name through the service and the tree. Overlay state passes
 * between runs through the shared preferences, so the restart tests depend on what was stored
 * before the services stopped. Input and log lines take effect as frames run, which is why most
 * steps are followed by a few frames.
 */
#include "data/service/data_service_interface.h"
#include "devtools/testergui/console_foldouts.h"
#include "devtools/testergui/debug_components.h"
#include "devtools/testergui/dev_gui_tools.h"
#include "devtools/testergui/fps_counter.h"
#include "devtools/testergui/launcher_service.h"
#include "devtools/testergui/output_panel.h"
#include "devtools/testergui/prefs_param.h"
#include "devtools/testergui/tester_gui_config_node.h"
#include "devtools/testergui/tester_gui_service.h"
#include "devtools/testergui/tool_foldouts.h"
#include "engine/canvas/screen.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/input/injected_input.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/services/haptics_service.h"
#include "game_types.h"
#include "platform/messaging_bridges.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace Velmoran::TesterGUI {
namespace {

/// A component that holds a sign-in token beside a plain name, as a service's scene object might.
class SignInProbe : public engine::Component {
public:
    std::string accessToken = "accessToken: eyJhbGci";
    std::string displayName = "Sam";
    engine::Vector3 where{1, 2, 3};
    // The inspector test points this one at an object and leaves `nowhere` unset, so both a named
    // target and a null one get a label.
    engine::Ref<engine::Transform> anchor;
    engine::Ref<engine::Transform> nowhere;
    int signIns = 0;
    void SignIn() { ++signIns; }
    int SignInCount() const { return signIns; }
    // The inspector test finds these fields and commands by the names given here. `signIns` is not
    // registered; the test reads it directly to see that the button reached the object.
    static void Describe(engine::TypeBuilder<SignInProbe>& type) {
        type.Name("Test.SignInProbe");
        type.Base<engine::Component>();
        type.Field("accessToken", &SignInProbe::accessToken);
        type.Field("displayName", &SignInProbe::displayName);
        type.Field("where", &SignInProbe::where);
        type.Field("anchor", &SignInProbe::anchor);
        type.Field("nowhere", &SignInProbe::nowhere);
        type.Command("SignIn", &SignInProbe::SignIn);
        type.Command("SignInCount", &SignInProbe::SignInCount);
    }
};

/// The game as shipped, started up to its menu, with the tester overlay's services running.
class TesterGUITest : public engine::EngineTest {
protected:
    void SetUp() override {
        // The game's types are registered before the engine and the core start, and the overlay
        // service can be asked for once the core reports that it is initialized. If it does not
        // come up within the limit, the fatal assertion ends the set-up.
        holdvane::RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized(); }, 10));
        service = Core::GetService<TesterGUIService>();
        ASSERT_TRUE(service);
        ASSERT_TRUE(TesterGUIDocumentHandler::HasInstance());
    }
    void TearDown() override {
        // The fixture gives up its own reference first, so it does not hold the service through
        // the shutdown.
        service.reset();
        // Starts as true when the core never came up, for example after a failed set-up. Nothing
        // is deinitialized then and the wait below ends at once.
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        // Lets work that the shutdown left for later frames run before the core is reset.
        RunFrames(2);
        Core::Reset();
        EngineTest::TearDown();
    }
    /// The game starts again in the same process on the same data folder: a new engine, and the services on it.
    void RestartEngine() {
        service.reset();
        bool stopped = false;
        Core::Deinitialize([&] { stopped = true; });
        ASSERT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        // This is what sets it apart from Restart, which keeps the engine and sets up only the
        // core again. Objects and systems taken from the engine before this call must be fetched
        // again afterwards.
        StartEngine();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized(); }, 10));
        service = Core::GetService<TesterGUIService>();
    }
    /// Closes the game down and starts it again, as a tester who quits and comes back; or, `cameDown`, as a run
    /// that came down and left on the disk what it had written until then.
    void Restart(bool cameDown = false) {
        service.reset();
        bool stopped = false;
        Core::Deinitialize([&] { stopped = true; });
        ASSERT_TRUE(RunUntil([&] { return stopped; }, 5));
        // Written after the shutdown, so that it replaces whatever the closing services stored.
        // The next start then finds the mark of a run that ended with the overlay still open.
        if (cameDown)
            engine::Preferences::Shared().SetInt(TesterGUIConfigNode::OpenInRunPrefsKey, 1);
        RunFrames(2);
        Core::Reset();
        Core::Setup();
        ASSERT_TRUE(RunUntil([] { return Core::IsInitialized(); }, 10));
        service = Core::GetService<TesterGUIService>();
        ASSERT_TRUE(service);
    }
    // The default of -1 tells a state that was never stored from a stored 0, which means hidden.
    int StoredVisibility() { return engine::Preferences::Shared().GetInt(TesterGUIConfigNode::VisibilityPrefsKey, -1); }
    std::vector<std::string> PanelNames() {
        std::vector<std::string> names;
        for (const auto& panel : *service->ToolFoldouts())
            names.push_back(panel->Name());
        return names;
    }

    /// The slider of that label in the open panel of that name.
    static std::shared_ptr<Slider> PanelSlider(std::string_view panel, std::string_view label) {
        // Looks at the direct children of the section whose title is `panel`, so a slider nested
        // in a further section is not found. Gives null when the panel or the slider is not there.
        const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
        for (const auto& section : tools->Children())
            if (auto foldout = std::dynamic_pointer_cast<Foldout>(section); foldout && foldout->text == panel)
                for (const auto& child : foldout->Children())
                    if (auto slider = std::dynamic_pointer_cast<Slider>(child); slider && slider->label == label)
                        return slider;
        return nullptr;
    }

    /// The first element of that type below `at` that `wanted` accepts, depth first.
    template <class T>
    static std::shared_ptr<T> FindBelow(const std::shared_ptr<Element>& at, const std::function<bool(T&)>& wanted) {
        // Tests the element itself before its children, so the outermost match wins. The search
        // stops at the first accepted element; a predicate that returns false each time therefore
        // visits the whole subtree, which some tests use to collect or count labels. Extras in a
        // section's header are not children and are not searched.
        if (auto self = std::dynamic_pointer_cast<T>(at); self && wanted(*self))
            return self;
        for (const auto& child : at->Children())
            if (auto found = FindBelow<T>(child, wanted))
                return found;
        return nullptr;
    }
    // Finds the first section whose title begins with `start` and opens it. Nested sections are
    // opened from the outside in, each search starting at the section found before. Gives null
    // when no title matches, so callers assert on the result before going deeper.
    static std::shared_ptr<Foldout> OpenSection(const std::shared_ptr<Element>& at, std::string_view start) {
        auto found = FindBelow<Foldout>(at, [&](Foldout& f) { return f.text.rfind(start, 0) == 0; });
        if (found)
            found->SetValue(true);
        return found;
    }

    /// The section of the overlay's tool column that holds `control`, or null for the overlay's own header.
    static const Foldout* PanelOf(const Element& control) {
        const Element* at = &control;
        // Starts at the control itself, so the header of a panel belongs to its own panel. The
        // loop ends either at null or at an element that the cast has just shown to be a Foldout,
        // which is what makes the static_cast below valid.
        while (at && !(dynamic_cast<const Foldout*>(at) && at->HasClass("foldout-toolbar")))
            at = at->Parent();
        return static_cast<const Foldout*>(at);
    }
    /// The controls that a tester can press, drawn in the last frame drawn, in the order in which they stand.
    static std::vector<std::shared_ptr<Element>> ControlsOnScreen() {
        std::vector<std::shared_ptr<Element>> all;
        std::function<void(const std::shared_ptr<Element>&)> walk = [&](const std::shared_ptr<Element>& at) {
            if (dynamic_cast<Button*>(at.get()) || dynamic_cast<Toggle*>(at.get()) || dynamic_cast<Slider*>(at.get()) ||
                dynamic_cast<TextField*>(at.get()) || dynamic_cast<Dropdown*>(at.get()) ||
                dynamic_cast<Foldout*>(at.get()))
                all.push_back(at);
            // Controls in a section's header are kept apart from its children, so they are walked
            // separately, before the content that stands below the header.
            if (auto* section = dynamic_cast<Foldout*>(at.get()))
                for (const auto& extra : section->headerExtras)
                    walk(extra);
            for (const auto& child : at->Children())
                walk(child);
        };
        walk(TesterGUIDocumentHandler::Instance().GetDocument().Root());
        // The newest frame number among the controls marks the last frame drawn. A control inside
        // a section that has been closed still carries the number of an earlier frame and drops
        // out, as does a disabled one. With frames 41, 41 and 38 the third goes. The maximum has
        // to be known before any is removed, and the removal keeps the order.
        int last = -1;
        for (const auto& control : all)
            last = std::max(last, control->DrawnFrame());
        std::erase_if(all, [&](const auto& control) { return control->DrawnFrame() != last || !control->enabled; });
        return all;
    }
    /// Where a tester clicks it: a section or a check box on its arrow or box at the left, anything else in the
    /// middle.
    static engine::Vector2 PointToClick(const Element& control) {
        // The control must have been drawn, since the optional rectangle is read without a check.
        const engine::Rect rect = *control.DrawnRect();
        // The square at the left end is as wide as the row is high, so half the height leads to
        // its middle. A row at x 10, y 50, 300 wide and 20 high is clicked at (20, 60). The
        // smaller of the two halves keeps the point inside a row that is narrower than it is high.
        if (dynamic_cast<const Foldout*>(&control) || dynamic_cast<const Toggle*>(&control))
            return {rect.x + std::min(rect.height / 2, rect.width / 2), rect.y + rect.height / 2};
        return rect.Center();
    }
    /// The mouse's left button there, the pointer coming from wherever it was in the frame of the press.
    void ClickWithTheMouse(engine::Vector2 at) {
        // The press and the release fall into different frames, so the overlay handles them one
        // after the other. The two frames after the release let it rebuild and draw what the click
        // changed, which ControlsOnScreen relies on.
        engine::InjectedInput::PointerButton(at, engine::MouseButton::Left, true);
        RunFrames();
        engine::InjectedInput::PointerButton(at, engine::MouseButton::Left, false);
        RunFrames(2);
    }
    /// Clicks every control of every panel once with the mouse, as a tester goes through them from the top: each
    /// section that a click opens is gone through too, and the tool column is scrolled on with the wheel for what
    /// lies below. Leaves out what ends the run or empties the player's data, which tests of their own cover; a
    /// confirmation's Cancel is clicked after its Confirm, since it closes the section. Gives the titles of the panels
    /// that took clicks.
    std::set<std::string> ClickEveryControl() {
        // Pressing "Close" would hide the overlay, which the check after each click counts as a
        // failure.
        const std::set<std::string> leftOut{"Close", "Core Reinit"};
        // These are titles of sections, not texts of buttons: the buttons that carry the actions
        // out all read "Confirm", so the section around them decides.
        const std::set<std::string> confirmationsLeftOut{"Quit", "Clear Persistent Data Path", "Clear Player Prefs"};
        std::set<std::pair<const Foldout*, std::string>> clicked;
        // Describes a control by its path from the root, made of names, places among siblings and
        // labels, so that it is still recognised when a click has put new element objects in its
        // place. The place keeps two equal buttons in one row apart.
        const auto identity = [](const Element& control) {
            std::string path;
            for (const Element* at = &control; at; at = at->Parent()) {
                std::string name = at->name;
                if (const Element* parent = at->Parent())
                    for (std::size_t i = 0; i < parent->ChildCount(); ++i)
                        if (parent->Children()[i].get() == at)
                            name += "#" + std::to_string(i);
                if (const auto* button = dynamic_cast<const Button*>(at))
                    name += "|" + button->text;
                else if (const auto* section = dynamic_cast<const Foldout*>(at))
                    name += "|" + section->text.substr(0, section->text.find(" ("));
                else if (const auto* slider = dynamic_cast<const Slider*>(at))
                    name += "|" + slider->label;
                else if (const auto* toggle = dynamic_cast<const Toggle*>(at))
                    name += "|" + toggle->label;
                path = name + "/" + path;
            }
            return path;
        };
        // Says whether a control still has to be clicked. The key pairs the panel with the path,
        // so a control that was already clicked is refused even when it is drawn again at another
        // scroll position.
        const auto wanted = [&](const Element& control) {
            const Foldout* panel = PanelOf(control);
            if (clicked.contains({panel, identity(control)}))
                return false;
            if (const auto* button = dynamic_cast<const Button*>(&control)) {
                if (leftOut.contains(button->text))
                    return false;
                // A confirmation's button stands in a row, and the row stands in the section that
                // names the action, hence the two steps up. "Confirm" is refused under the listed
                // titles, while "Cancel" in the same row remains to be clicked.
                const Element* row = control.Parent();
                const auto* confirmation = row ? dynamic_cast<const Foldout*>(row->Parent()) : nullptr;
                if (button->text == "Confirm" && confirmation && confirmationsLeftOut.contains(confirmation->text))
                    return false;
            }
            return true;
        };
        std::set<std::string> panels;
        int clicks = 0, scrollsInVain = 0;
        const auto cancels = [](const Element& control) {
            const auto* button = dynamic_cast<const Button*>(&control);
            return button && button->text == "Cancel";
        };
        // An upper bound, so that controls which keep appearing under new paths cannot hold the
        // test forever.
        while (clicks < 2000) {
            const auto controls = ControlsOnScreen();
            // The first search passes over Cancel buttons; the second, made when nothing else on
            // screen is left, takes them too. That puts Confirm before Cancel within a section
            // that the Cancel click closes.
            auto next = std::find_if(controls.begin(), controls.end(),
                                     [&](const auto& c) { return wanted(*c) && !cancels(*c); });
            if (next == controls.end())
                next = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return wanted(*c); });
            // Nothing new is on screen, so the column is scrolled and looked at again. Three
            // scrolls in a row may bring nothing; the fourth empty look ends the loop. A click
            // sets the count back to zero.
            if (next == controls.end()) {
                // The rest lies below the bottom of the tool column, or nothing is left.
                if (++scrollsInVain > 3)
                    break;
                const auto tools =
                    TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
                const engine::Vector2 size = engine::Screen::Size();
                // The wheel acts where the pointer is, so the pointer goes over the tool column at
                // the left before the scroll.
                engine::InjectedInput::PointerMove({size.x * 0.1f, size.y / 2});
                engine::InjectedInput::Scroll({0, -6});
                RunFrames(3);
                continue;
            }
            scrollsInVain = 0;
            // A copy of the pointer, which keeps the control alive when its own click removes it
            // from the tree; it is still needed for the failure message.
            const std::shared_ptr<Element> control = *next;
            const Foldout* panel = PanelOf(*control);
            // Noted before the click, because the click may change the control's text or its place
            // and with them its path.
            clicked.insert({panel, identity(*control)});
            // Controls of the overlay's own header belong to no panel and add no title.
            if (panel)
                panels.insert(panel->text);
            ClickWithTheMouse(PointToClick(*control));
            ++clicks;
            if (!service->IsVisible() || HasFailure()) {
                ADD_FAILURE() << "after clicking " << identity(*control);
                break;
            }
        }
        return panels;
    }

    std::shared_ptr<TesterGUIService> service;
    engine::Tracked owner;
};

TEST_F(TesterGUITest, TheOverlayShowsItsPanelsTakesTheKeysAndClosesOnEscape) {
    std::vector<bool> visibility;
    int hidden = 0;
    service->OnVisibilityChanged.Add(&owner, [&](bool visible) { visibility.push_back(visible); });
    service->Hidden.Add(&owner, [&] { ++hidden; });
    EXPECT_FALSE(service->IsVisible());
    service->Hide();
    EXPECT_EQ(StoredVisibility(), -1) << "hiding a hidden overlay writes nothing";

    service->Show();
    ASSERT_TRUE(service->IsVisible());
    EXPECT_EQ(StoredVisibility(), 1);
    // Sorted by their types' short names; the configuration shows the log files and the inspector, and leaves the
    // custom parameters hidden.
    EXPECT_EQ(PanelNames(), (std::vector<std::string>{"Advertisements Tester",
                                                      "Application Metadata",
                                                      "Basic App Info",
                                                      "Basic Inspector",
                                                      "Cleanup",
                                                      "Console",
                                                      "Console Log Files",
                                                      "Cross-Promotion",
                                                      "Facebook SDK",
                                                      "FPS Counter",
                                                      "Game Services",
                                                      "Garage Upgrades",
                                                      "Haptics",
                                                      "LevelPlay",
                                                      "Core Module Versions",
                                                      "Platform Services",
                                                      "Rate Me",
                                                      "FirebaseSDK",
                                                      "FirebaseCrashlytics",
                                                      "FirebaseRemoteConfig",
                                                      "Time",
                                                      "User Journey"}));
    EXPECT_TRUE(log.Contains("not displaying 1 foldouts (CustomParameters)"));
    EXPECT_TRUE(engine::Input::ActionsBlocked());
    // The address is kept to show further down that a second Show reuses the panel objects instead
    // of creating new ones.
    const auto* first = &*service->ToolFoldouts()->front();
    // Showing an overlay that is already shown must not raise the event again, so the list still
    // holds a single true.
    service->Show();
    EXPECT_EQ(visibility, std::vector<bool>{true});

    engine::InjectedInput::Key(engine::Key::Escape, true);
    RunFrames();
    engine::InjectedInput::Key(engine::Key::Escape, false);
    EXPECT_FALSE(service->IsVisible());
    EXPECT_EQ(StoredVisibility(), 0);
    EXPECT_EQ(visibility, (std::vector<bool>{true, false}));
    EXPECT_EQ(hidden, 1);
    // The block on the game's keys outlasts the closing, so the Escape that closed the overlay
    // does not reach the game as well.
    RunFrames(2);
    EXPECT_FALSE(engine::Input::ActionsBlocked()) << "the game hears the keys again once Escape is let go";

    // A second show keeps the panels and fills them anew; the last opened section opens again.
    ASSERT_TRUE(TesterGUIService::OpenPanel("Time"));
    service->Show();
    EXPECT_EQ(&*service->ToolFoldouts()->front(), first);
    EXPECT_EQ(engine::Preferences::Shared().GetString("TesterGuiPrefs_FoldoutPref"), "Time");
    const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    // Counting the open sections as well as checking their title catches a second one left open
    // beside "Time".
    int open = 0;
    for (const auto& section : tools->Children())
        if (auto foldout = std::dynamic_pointer_cast<Foldout>(section); foldout && foldout->IsOpen()) {
            ++open;
            EXPECT_EQ(foldout->text, "Time");
        }
    EXPECT_EQ(open, 1);
}

TEST_F(TesterGUITest, TheStartRuleFollowsTheConfigurationAndTheRememberedState) {
    TesterGUIConfigNode node;
    auto& general = node.generalConfiguration;
    auto& prefs = engine::Preferences::Shared();
    struct Case {
        bool disabled, onStartup, remember;
        int stored; ///< -1: nothing stored
        bool opens;
    };
    // The rows give the order in which the rules win. The stored state decides when it is
    // remembered: 1 opens, 0 and nothing stored do not. With remembering off a stored 1 is
    // ignored. Showing on startup opens the overlay although 0 is stored, and disabling it wins
    // over everything else.
    const Case cases[]{
        {false, false, true, -1, false}, {false, false, true, 1, true}, {false, false, true, 0, false},
        {false, false, false, 1, false}, {false, true, true, 0, true},  {true, true, true, 1, false},
    };
    for (const Case& c : cases) {
        general.disableTesterGUI = c.disabled;
        general.showOnStartup = c.onStartup;
        general.rememberStateBetweenSessions = c.remember;
        // A missing key is a case of its own, so it is deleted rather than written as -1.
        if (c.stored < 0)
            prefs.Delete(TesterGUIConfigNode::VisibilityPrefsKey);
        else
            prefs.SetInt(TesterGUIConfigNode::VisibilityPrefsKey, c.stored);
        EXPECT_EQ(node.ShouldShowOnStart(), c.opens)
            << c.disabled << c.onStartup << c.remember << " stored " << c.stored;
    }
    FoldoutVisibility visibility;
    // The first entry hides a panel that exists, and the second names a type that does not exist
    // and must do no harm. The console has no entry and is displayed. The log replay panel has
    // none either and stays hidden, so a missing entry does not mean the same for each type.
    visibility.foldoutStatus = {{"", "TimeFoldout", false, true}, {"", "NoSuchPanel", false, true}};
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(engine::TypeOf<TimeFoldout>()));
    EXPECT_TRUE(visibility.ShouldDisplayFoldout(engine::TypeOf<ConsoleFoldout>()));
    EXPECT_FALSE(visibility.ShouldDisplayFoldout(engine::TypeOf<ConsoleLogReplayFoldout>()));
}

TEST_F(TesterGUITest, EveryControlOfEveryPanelTakesTheMouseAndSoDoesTheOverlayReopenedWhereItWasLeft) {
    service->Show();
    RunFrames(2);
    // Each section opens at the first click on its arrow, even straight from another control.
    const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    for (const auto& section : tools->Children()) {
        auto panel = std::dynamic_pointer_cast<Foldout>(section);
        // Each header has to be on the screen already, because this loop does not scroll.
        ASSERT_TRUE(panel && panel->DrawnRect());
        ASSERT_FALSE(panel->IsOpen());
        ClickWithTheMouse(PointToClick(*panel));
        EXPECT_TRUE(panel->IsOpen()) << panel->text;
        // Closed again before the next one, so that its content does not push the headers below it
        // out of their places.
        ClickWithTheMouse(PointToClick(*panel));
        EXPECT_FALSE(panel->IsOpen()) << panel->text;
    }

    const std::vector<std::string> names = PanelNames();
    const std::set<std::string> everyPanel(names.begin(), names.end());
    // Compares the panels that took a click with all panels there are, so one that was never
    // reached by scrolling fails the test even though no click went wrong.
    EXPECT_EQ(ClickEveryControl(), everyPanel);
    // Which section was opened last depends on the order of the clicks, so it is read from the
    // preferences rather than written into the test.
    const std::string lastOpened = engine::Preferences::Shared().GetString("TesterGuiPrefs_FoldoutPref");
    ASSERT_FALSE(lastOpened.empty());

    // Started again, the overlay opens where it was left, and every control takes its click again.
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_TRUE(service->IsVisible());
    RunFrames(2);
    // Looked up again, since `tools` still refers to elements from before the restart.
    const auto reopened = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    std::vector<std::string> open;
    for (const auto& section : reopened->Children())
        if (auto panel = std::dynamic_pointer_cast<Foldout>(section); panel && panel->IsOpen())
            open.push_back(panel->text);
    EXPECT_EQ(open, std::vector<std::string>{lastOpened});
    EXPECT_EQ(ClickEveryControl(), everyPanel);

    // The walk over the controls leaves the close button out because it would end the walk, so it
    // is clicked here, last.
    const auto close = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Button>("CloseButton");
    ASSERT_TRUE(close && close->DrawnRect());
    ClickWithTheMouse(close->DrawnRect()->Center());
    EXPECT_FALSE(service->IsVisible());
}

TEST_F(TesterGUITest, AnOverlayOpenWhenTheRunCameDownStaysClosedAtTheNextStart) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("FPS Counter"));
    // The mark stands at 1 while the overlay is open in a running game. An orderly end must not
    // leave it like that, or the first restart below would be taken for a run that came down.
    EXPECT_EQ(engine::Preferences::Shared().GetInt(TesterGUIConfigNode::OpenInRunPrefsKey), 1);
    // What a run that comes down leaves on the disk: the overlay open, with its section, and the run not ended.
    ASSERT_TRUE(engine::Preferences::Shared().Flush());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(service->IsVisible()) << "a run that ended as it should reopens the overlay";
    ASSERT_NO_FATAL_FAILURE(Restart(/*cameDown*/ true));
    EXPECT_FALSE(service->IsVisible());
    EXPECT_TRUE(log.Contains("The last run came down while the overlay was open"));
    // The remembered section is dropped as well, so the Show below does not bring back the panel
    // that was open when the run ended.
    EXPECT_EQ(engine::Preferences::Shared().GetString("TesterGuiPrefs_FoldoutPref"), "");
    service->Show();
    EXPECT_TRUE(service->IsVisible());
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(service->IsVisible()) << "opened again by the tester, it is remembered again";
}

TEST_F(TesterGUITest, AnOverlayLeftOpenOpensAgainAtTheNextStartAndAClosedOneDoesNot) {
    service->Show();
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_TRUE(service->IsVisible());
    EXPECT_TRUE(TesterGUIDocumentHandler::IsDocumentShown());
    service->Hide();
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_FALSE(service->IsVisible());
}

TEST_F(TesterGUITest, TheStoreCodeCountsOnlyTapsInTheMenuWithTheStoreOnTopAndInTheirOrder) {
    DevGUITools* tools = DevGUITools::Instance();
    ASSERT_TRUE(tools);
    // The scene flag is set by a state change that may come some frames after the core is ready,
    // so the test waits for it before it sends any touch.
    ASSERT_TRUE(RunUntil([&] { return tools->isCorrectScene; }, 10)) << "the menu state is the one where taps count";
    // The code's regions come from the configuration, in fractions of the screen: the first is the top right.
    ASSERT_EQ(tools->screenRects.size(), TesterGUIConfigNode::Get()->devPromptTapRegions.size());
    ASSERT_EQ(tools->screenRects.size(), 5u);
    const engine::Vector2 screen = engine::Screen::Size();
    // Touch positions have y running upwards, so the region touches the top edge where y + height
    // equals the screen's height.
    EXPECT_NEAR(tools->screenRects[0].x + tools->screenRects[0].width, screen.x, 0.5f);
    EXPECT_NEAR(tools->screenRects[0].y + tools->screenRects[0].height, screen.y, 0.5f);
    const auto middle = [&](int i) {
        const engine::Rect& r = tools->screenRects[static_cast<std::size_t>(i)];
        return engine::Vector2{r.x + r.width / 2, r.y + r.height / 2};
    };
    // The menu is on top, not the store: a finger lifted in the first region counts for nothing.
    engine::InjectedInput::Touch(0, engine::TouchPhase::Began, middle(0));
    RunFrames();
    engine::InjectedInput::Touch(0, engine::TouchPhase::Ended, middle(0));
    RunFrames(2);
    // The steps after this one call ProcessTouch directly, which leaves out the condition about
    // the store that this real touch failed.
    EXPECT_EQ(tools->lastTouchID, 0);

    // The sequence itself: a wrong tap starts it again without counting as a first tap.
    tools->ProcessTouch(middle(0));
    tools->ProcessTouch(middle(1));
    EXPECT_EQ(tools->lastTouchID, 2);
    tools->ProcessTouch(middle(0));
    EXPECT_EQ(tools->lastTouchID, 0);
    tools->ProcessTouch(middle(3));
    EXPECT_EQ(tools->lastTouchID, 0);
    for (int i = 0; i < 5; ++i)
        tools->ProcessTouch(middle(i));
    EXPECT_TRUE(tools->isConsoleOpen);
    EXPECT_EQ(tools->lastTouchID, 0);
    EXPECT_TRUE(log.Contains("OPEN CONSOLE"));
    tools->isConsoleOpen = false;

    // In a match the taps are not counted and the index keeps its value.
    tools->ProcessTouch(middle(0));
    // A change without a menu state stands for leaving the menu and turns the flag off.
    tools->OnStateChanged(nullptr, nullptr);
    EXPECT_FALSE(tools->isCorrectScene);
    // Region 3 is a wrong tap while region 1 is due. Had it been counted, the index would have
    // gone back to 0, so an index still at 1 shows that the touch was ignored.
    engine::InjectedInput::Touch(0, engine::TouchPhase::Began, middle(3));
    RunFrames();
    engine::InjectedInput::Touch(0, engine::TouchPhase::Ended, middle(3));
    RunFrames(2);
    EXPECT_EQ(tools->lastTouchID, 1);
}

TEST_F(TesterGUITest, TheStorePromptIsThereAgainAfterARestartOfTheEngine) {
    ASSERT_TRUE(DevGUITools::Instance());
    RestartEngine();
    // Fetched again, because the pointer from before the restart belongs to the engine that is
    // gone.
    DevGUITools* tools = DevGUITools::Instance();
    ASSERT_TRUE(tools);
    EXPECT_TRUE(RunUntil([&] { return tools->isCorrectScene; }, 10)) << "it hears the new services' states";
}

TEST_F(TesterGUITest, TheCrashTestIsRecordedByTheCrashReporterAndTheNextStartShowsIt) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Cleanup"));
    const auto section =
        OpenSection(TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel"), "CrashTest");
    ASSERT_TRUE(section);
    RunFrames(2);
    // Searched inside this section, since other sections of the same panel have a "Confirm" of
    // their own.
    const auto confirm = FindBelow<Button>(section, [](Button& button) { return button.text == "Confirm"; });
    ASSERT_TRUE(confirm);
    confirm->Click();
    const std::string crash = "uncaught on the main thread: This is a test crash, ignore.";
    auto& reports = engine::Engine::System<holdvane::platform::DesktopCrashReports>();
    EXPECT_EQ(reports.CountOf("Crash"), 1);
    EXPECT_EQ(reports.PreviousRunCrash(), std::nullopt) << "this run's crash is the next one's to show";

    RestartEngine();
    // The system is asked for anew as well: this one was created by the new engine and got the
    // crash from what the earlier run recorded.
    EXPECT_EQ(engine::Engine::System<holdvane::platform::DesktopCrashReports>().PreviousRunCrash(), crash);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                testing::Contains("CrashReports (stand-in): the previous run ended in a crash, " + crash));
    // Shown once: a third start has nothing to show.
    holdvane::platform::DesktopCrashReports third;
    EXPECT_EQ(third.PreviousRunCrash(), std::nullopt);
}

TEST_F(TesterGUITest, ThePromptsClearEmptiesThePreferencesAndTheDataFoldersAndQuits) {
    DevGUITools* tools = DevGUITools::Instance();
    ASSERT_TRUE(tools);
    const std::filesystem::path data = engine::Engine::Options().dataFolder;
    // A nested file and a file directly in the data folder are both created, because the clear
    // treats them differently.
    std::filesystem::create_directories(data / "SavedGames" / "slot");
    std::ofstream(data / "SavedGames" / "slot" / "save.bin") << "x";
    std::ofstream(data / "top.txt") << "x";
    engine::Preferences::Shared().SetInt("cleared", 1);
    // Makes sure that the quitting checked at the end comes from the button.
    ASSERT_FALSE(engine::Engine::IsQuitting());
    // Pressed first, while there is still something to lose; after button 0 this check could not
    // fail.
    tools->ButtonAction(1);
    EXPECT_TRUE(std::filesystem::exists(data / "SavedGames")) << "only the first button clears";
    tools->ButtonAction(0);
    EXPECT_FALSE(engine::Preferences::Shared().Has("cleared"));
    EXPECT_FALSE(std::filesystem::exists(data / "SavedGames"));
    EXPECT_TRUE(std::filesystem::exists(data / "top.txt")) << "files directly in the data folder stay";
    EXPECT_TRUE(engine::Engine::IsQuitting());
}

TEST_F(TesterGUITest, OneTouchThroughTheFiveCornersOpensTheOverlay) {
    const engine::Vector2 size = engine::Screen::Size();
    const engine::Vector2 middle{size.x / 2, size.y / 2};
    // The last corner is the same point as the first, so four corners are visited and the first
    // one twice.
    const engine::Vector2 corners[]{
        {5, size.y - 5}, {size.x - 5, 5}, {size.x - 5, size.y - 5}, {5, 5}, {5, size.y - 5}};
    engine::InjectedInput::Touch(0, engine::TouchPhase::Began, corners[0]);
    RunFrames(3);
    for (const engine::Vector2& corner : corners) {
        engine::InjectedInput::Touch(0, engine::TouchPhase::Moved, corner);
        RunFrames();
        // Compared by address, because corners[0] and corners[4] have equal values. In the first
        // four rounds the overlay must still be hidden; in the fifth it may already open on
        // reaching the corner, and the check after the lift settles it.
        EXPECT_FALSE(service->IsVisible() && &corner != &corners[4]);
        // Back to the middle between two corners, so that the finger leaves one before it arrives
        // at the next.
        engine::InjectedInput::Touch(0, engine::TouchPhase::Moved, middle);
        RunFrames();
    }
    engine::InjectedInput::Touch(0, engine::TouchPhase::Ended, middle);
    RunFrames();
    EXPECT_TRUE(service->IsVisible());
}

TEST_F(TesterGUITest, TheConsoleTakesInTheLogOfEveryThreadAndRecordsIt) {
    OutputPanel& panel = *service->GetOutputPanel();
    RunFrames();
    std::thread writer([] { engine::LogInfo("from a worker: spark"); });
    // Joined before the main thread writes, which fixes the order of the two lines and with it the
    // order of their sequence numbers.
    writer.join();
    engine::LogWarning("from the main thread: spark");
    RunFrames();
    // The game goes on writing its own lines meanwhile; find ours among them.
    const auto& lines = OutputPanel::AllMessages().list;
    const auto find = [&](std::string_view text) {
        return std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.message == text; });
    };
    // Both are iterators into the live list, so they are used up before the next frames can add
    // lines to it.
    const auto worker = find("from a worker: spark"), main = find("from the main thread: spark");
    ASSERT_NE(worker, lines.end());
    ASSERT_NE(main, lines.end());
    EXPECT_EQ(main->type, LogKind::Warning);
    EXPECT_LT(worker->sequenceNumber, main->sequenceNumber);
    panel.CopyToClipboard();
    EXPECT_NE(engine::Input::ClipboardText().find("from a worker: spark\n"), std::string::npos);
    // A tap on one line copies that line alone.
    ASSERT_TRUE(panel.CopyLine(static_cast<std::size_t>(main - lines.begin())));
    EXPECT_EQ(engine::Input::ClipboardText(), "from the main thread: spark");
    // An index equal to the number of lines is one past the last and is refused.
    EXPECT_FALSE(panel.CopyLine(lines.size()));

    // While case counts, "SPARK" matches neither line, since both hold "spark". With
    // caseInsensitive set the filter is kept in lower case and finds the two of them. The option
    // is read when filters are set, so SetFilters is called again after the change.
    panel.SetFilters({"SPARK", ""}, false);
    EXPECT_TRUE(panel.FiltersEnabled()) << "both strings are passed on while the case counts";
    EXPECT_TRUE(panel.FilteredMessages().list.empty());
    panel.LineConfig().caseInsensitive = true;
    panel.SetFilters({"SPARK", ""}, false);
    EXPECT_EQ(panel.Filter().filterStrings, std::vector<std::string>{"spark"});
    EXPECT_EQ(panel.FilteredMessages().Count(), 2u);
    // Filters are taken off again, so that they do not affect the steps that follow.
    panel.SetFilters({}, false);

    panel.StartRecordingLog(false);
    ASSERT_TRUE(panel.IsRecording());
    const std::string path = panel.RecordingPath();
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("Partial ", 0), 0u);
    engine::LogInfo("recorded line");
    engine::LogInfo("access token: s3cr3t");
    // The lines need a frame to get from the log to the recording before it is closed.
    RunFrames();
    panel.Finish();
    // A second Finish must do nothing; the count of closing lines below would otherwise be 2.
    panel.Finish();
    std::ifstream file(path);
    std::vector<std::string> written;
    for (std::string line; std::getline(file, line);)
        written.push_back(line);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "Log closed normally");
    EXPECT_NE(std::find(written.begin(), written.end(), "recorded line"), written.end());
    EXPECT_NE(std::find(written.begin(), written.end(), "access token: ***"), written.end()) << "no secret on file";
    EXPECT_EQ(std::count(written.begin(), written.end(), "Log closed normally"), 1);
    EXPECT_NE(std::find(ListLogFiles().begin(), ListLogFiles().end(), path), ListLogFiles().end());

    panel.SetFilters({"recorded"}, false);
    // Opening a file replaces the live feed, and the filter set just before applies to the file's
    // lines too. Of all lines written, one contains "recorded". Without a filter the view holds as
    // many lines as the file.
    panel.OpenFile(path);
    EXPECT_FALSE(panel.LiveFeed());
    EXPECT_EQ(panel.GetList().Count(), 1u) << [&] {
        std::string all;
        for (const auto& line : panel.GetList().list)
            all += line.message + "\n";
        return all;
    }();
    panel.SetFilters({}, false);
    EXPECT_EQ(panel.GetList().Count(), written.size());
    panel.OpenFile(path + ".gone");
    const auto errors = log.Take(engine::LogLevel::Error);
    // Counts only errors that name the missing file, since the game may have logged others
    // meanwhile.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& error) { return error.find(".gone") != std::string::npos; }),
              1);
    EXPECT_EQ(panel.GetList().Count(), written.size()) << "a missing file leaves the view as it was";
    panel.StartLiveFeed();
    EXPECT_TRUE(panel.LiveFeed());

    // Taken before the call, because ClearHalf changes the count. How many lines the game has
    // logged varies, so the expected answer is worked out: with 30 lines or more half is cleared,
    // with fewer the call refuses. After Clear the list is far below that.
    const std::size_t before = OutputPanel::AllMessages().Count();
    EXPECT_EQ(panel.ClearHalf(), before >= 30);
    panel.Clear();
    EXPECT_FALSE(panel.ClearHalf());
}

TEST_F(TesterGUITest, ChosenTextFiltersFrameTheConsoleAndEachColourRuleShowsItsColour) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Console"));
    const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    ListView& list = service->GetOutputPanel()->List();
    EXPECT_EQ(list.borderWidth, 0) << "no frame while nothing is filtered";

    auto text = OpenSection(tools, "Text match");
    ASSERT_TRUE(text);
    const auto enabled = FindBelow<Toggle>(text, [](Toggle& t) { return t.label == "Enabled"; });
    ASSERT_TRUE(enabled);
    enabled->SetValue(true);
    EXPECT_EQ(list.borderWidth, 2);
    ASSERT_TRUE(list.borderColor);
    EXPECT_EQ(list.borderColor->r, 7) << "shown as an opaque red";
    EXPECT_EQ(list.borderColor->a, 7);
    // The frame must go again with the filter, so it follows the state and is not just set once.
    enabled->SetValue(false);
    EXPECT_EQ(list.borderWidth, 0);

    auto colours = OpenSection(tools, "Custom colors");
    ASSERT_TRUE(colours);
    const auto& rules = TesterGUIConfigNode::Get()->console.colorFilters;
    // Without any rule the loop below would check nothing and still pass.
    ASSERT_FALSE(rules.empty());
    for (const ColorFilterConfiguration& rule : rules) {
        const auto option = FindBelow<Toggle>(colours, [&](Toggle& t) { return t.label == rule.filterString; });
        ASSERT_TRUE(option) << rule.filterString;
        ASSERT_TRUE(option->swatch) << rule.filterString;
        EXPECT_EQ(option->swatch->g, rule.color.g) << rule.filterString;
        EXPECT_EQ(option->paddingLeft, 20);
    }
}

TEST_F(TesterGUITest, TheConsolesTextMatchPicksTheShippedGroupsAndLevels) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Console"));
    const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    auto group = OpenSection(tools, "Text match");
    ASSERT_TRUE(group);
    // Searches the section again at each call, from its current elements.
    const auto toggle = [&](std::string_view label) {
        return FindBelow<Toggle>(group, [&](Toggle& t) { return t.label == label; });
    };
    // The presets name the game's own groups of lines and its levels; all start chosen.
    for (const char* preset : {"[ui]", "[Menu]", "[TesterGUI]", "warning", "error"})
        ASSERT_TRUE(toggle(preset)) << preset;
    // Leaves "warning" and "[ui]" as the chosen presets. "Enabled" and "Use Custom Filter" are
    // passed over because they are switches of the section itself and not texts to match.
    for (const auto& option : group->Children())
        if (auto t = std::dynamic_pointer_cast<Toggle>(option); t && t->label != "Enabled" && t->label != "warning" &&
                                                                t->label != "[ui]" && t->label != "Use Custom Filter")
            t->SetValue(false);
    // Switched on after the choice is made, so the filter starts with just the two presets.
    toggle("Enabled")->SetValue(true);
    OutputPanel& panel = *service->GetOutputPanel();
    ASSERT_TRUE(panel.FiltersEnabled());

    // The text does not contain the word "warning", so the preset can find this line by its level
    // alone.
    engine::LogWarning("the left tyre slips");
    engine::LogInfo("[ui] Window 'Probe' -- 'Shown'.");
    engine::LogInfo("a plain line");
    engine::LogError("a failed save");
    RunFrames();
    std::vector<std::string> shown;
    for (const auto& line : panel.GetList().list)
        shown.push_back(line.message);
    const auto has = [&](std::string_view text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
    EXPECT_TRUE(has("the left tyre slips")) << "a warning, picked by its level";
    EXPECT_TRUE(has("[ui] Window 'Probe' -- 'Shown'.")) << "picked by its group";
    EXPECT_FALSE(has("a plain line"));
    EXPECT_FALSE(has("a failed save")) << "errors were left out";
    log.Take(engine::LogLevel::Error);
}

TEST_F(TesterGUITest, TheTimePanelFreezesTimeAndSetsTheFrameRate) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Time"));
    ASSERT_TRUE(TesterGUIService::ClickButton("Freeze time"));
    EXPECT_EQ(engine::Time::Scale(), 0);
    // At scale 0 frames go on but the game's clock stands, so ten more frames must give exactly
    // the same time.
    const float before = engine::Time::Now();
    RunFrames(10);
    EXPECT_EQ(engine::Time::Now(), before);
    ASSERT_TRUE(TesterGUIService::ClickButton("Time Scale=4"));
    EXPECT_EQ(engine::Time::Scale(), 4) << "beyond the slider's range";
    ASSERT_TRUE(TesterGUIService::ClickButton("Normal time"));
    EXPECT_EQ(engine::Time::Scale(), 1);

    const auto rate = PanelSlider("Time", "Target Frame Rate");
    ASSERT_TRUE(rate);
    // The rate is a whole number and the fraction is cut off, not rounded: 30.7 gives 30 and not
    // 31. The slider takes over the value that was applied.
    rate->SetValue(30.7f);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    EXPECT_EQ(rate->Value(), 30);
    rate->SetValue(60);
}

TEST_F(TesterGUITest, TheHapticsPanelTellsWhatTheVibratorCanDoAndPlaysAndStopsItsTestVibrations) {
    const auto haptics = Core::GetService<Haptics::IHapticsService>();
    ASSERT_TRUE(haptics && haptics->Vibrator());
    const auto vibrator = haptics->Vibrator();
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Haptics"));
    const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    std::vector<std::string> texts;
    // The predicate accepts nothing, so the search visits each label in the tree and the list gets
    // their texts in the order in which they stand.
    FindBelow<Label>(tools, [&](Label& label) {
        texts.push_back(label.text);
        return false;
    });
    const auto valueOf = [&](std::string_view name) {
        // A value's label directly follows the label with its name, so the text after the name is
        // the answer. A name that is missing, or that comes last, gives "(none)" instead of
        // reading past the end.
        const auto at = std::find(texts.begin(), texts.end(), name);
        return at != texts.end() && at + 1 != texts.end() ? *(at + 1) : std::string("(none)");
    };
    const auto said = [](bool answer) { return std::string(answer ? "True" : "False"); };
    EXPECT_EQ(valueOf("Has vibrator"), said(vibrator->HasVibrator()));
    EXPECT_EQ(valueOf("Supports intensity control"), said(vibrator->HasIntensityControl()));
    EXPECT_EQ(valueOf("Supports custom vibrations"), "True");

    for (const char* button : {"Tick", "Click", "Heavy click", "Double click"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(TesterGUIService::ClickButton(button));
        // Checked straight after the click, before a frame runs, so even a very short effect is
        // still playing. Each round ends with "Reset", so the next button starts from a vibrator
        // at rest.
        EXPECT_TRUE(vibrator->IsPlaying());
        ASSERT_TRUE(TesterGUIService::ClickButton("Reset"));
        EXPECT_FALSE(vibrator->IsPlaying());
    }
    // The test waveform lasts 950 ms.
    ASSERT_TRUE(TesterGUIService::ClickButton("Continuous waveform"));
    // 0.8 s lies before the end at 0.95 s, so the waveform must still play. The wait that follows
    // reaches to about 1.3 s, within which it must stop by itself.
    RunSeconds(0.8f);
    EXPECT_TRUE(vibrator->IsPlaying());
    EXPECT_TRUE(RunUntil([&] { return !vibrator->IsPlaying(); }, 0.5f));
}

TEST_F(TesterGUITest, TheInspectorChangesTheChosenObjectsFieldsAndTheVersionsAreCopied) {
    engine::TypeRegistry::Add<SignInProbe>();
    engine::SceneObject& probe = engine::SceneObject::Create("Probe");
    auto& tool = probe.AddComponent<DebugSplineTool>();
    auto& signInProbe = probe.AddComponent<SignInProbe>();
    // Replaces the default, which repeats the field's name, by a bare value, so the mask cannot
    // depend on a name standing inside the text.
    signInProbe.accessToken = "eyJhbGci";
    signInProbe.anchor = &engine::SceneObject::Create("Anchor").GetTransform();
    RunFrames();
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Basic Inspector"));
    const auto root = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    // The title goes on after the object's name, so the start of it is matched. Object, component
    // list and component are nested, and each is searched for inside the one opened before.
    auto object = OpenSection(root, "Probe (");
    ASSERT_TRUE(object);
    auto components = OpenSection(object, "[Components on Probe");
    ASSERT_TRUE(components);
    auto part = OpenSection(components, "[Velmoran.TesterGUI.DebugSplineTool]");
    ASSERT_TRUE(part);
    const auto prec = FindBelow<Slider>(part, [](Slider& s) { return s.label == "prec"; });
    ASSERT_TRUE(prec);
    EXPECT_EQ(prec->Value(), 5);
    prec->SetValue(9);
    // Read from the component itself, which shows that the slider writes to the object and not
    // just to its own display.
    EXPECT_EQ(tool.prec, 9);
    // Other fields show their values as text, but never a secret that a component holds.
    auto signIn = OpenSection(components, "[Test.SignInProbe]");
    ASSERT_TRUE(signIn);
    const auto labelOf = [&](std::string_view start) {
        auto found = FindBelow<Label>(signIn, [&](Label& l) { return l.text.rfind(start, 0) == 0; });
        return found ? found->text : std::string("(none)");
    };
    EXPECT_EQ(labelOf("displayName"), "displayName: Sam");
    EXPECT_EQ(labelOf("accessToken"), "accessToken: ***");
    // Checks that the three numbers appear and leaves their exact formatting open.
    EXPECT_THAT(labelOf("where"), ::testing::AllOf(::testing::StartsWith("where: "), ::testing::HasSubstr("1"),
                                                   ::testing::HasSubstr("2"), ::testing::HasSubstr("3")));
    EXPECT_EQ(labelOf("anchor"), "anchor: Anchor");
    EXPECT_EQ(labelOf("nowhere"), "nowhere: null");
    // An action gets a button; a command that gives something back does not.
    const auto button = [&](std::string_view text) {
        return FindBelow<Button>(signIn, [&](Button& b) { return b.text == text; });
    };
    ASSERT_TRUE(button("SignIn"));
    EXPECT_FALSE(button("SignInCount"));
    button("SignIn")->Click();
    EXPECT_EQ(signInProbe.signIns, 1);

    ASSERT_TRUE(TesterGUIService::OpenPanel("Core Module Versions"));
    ASSERT_TRUE(TesterGUIService::ClickButton("Copy versions to clipboard"));
    const std::string versions = engine::Input::ClipboardText();
    EXPECT_EQ(versions.rfind("Core Module Versions:\n", 0), 0u);
    EXPECT_NE(versions.find("1.0.0"), std::string::npos) << versions;
}

TEST_F(TesterGUITest, TheInformationPanelsShowTheAppAndTheSignInShowsNoSecret) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Basic App Info"));
    const auto tools = TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel");
    const auto labelAfter = [&](std::string_view start) {
        auto found = FindBelow<Label>(tools, [&](Label& l) { return l.text.rfind(start, 0) == 0; });
        // Cuts the matched start off and gives the rest. A missing label gives "(none)", which is
        // not empty, so the checks against "" below catch an empty value and not a missing label.
        return found ? found->text.substr(start.size()) : std::string("(none)");
    };
    EXPECT_EQ(labelAfter("Platform: "), "Linux");
    EXPECT_NE(labelAfter("systemLanguage :"), "");
    EXPECT_NE(labelAfter("systemLanguage :"), "C") << "a locale without a language speaks English";
    EXPECT_NE(labelAfter("CurrentRegion :"), "");
    const std::string data = engine::Engine::Options().dataFolder.string();
    EXPECT_TRUE(FindBelow<Label>(tools, [&](Label& l) { return l.text == data; })) << "the data folder is shown";

    ASSERT_TRUE(TesterGUIService::OpenPanel("Application Metadata"));
    int identifiers = 0;
    FindBelow<Label>(tools, [&](Label& l) {
        // Adds 1 for each matching label; returning false keeps the search going through the whole
        // tree, so all of them are counted.
        identifiers += l.text == "com.holdvane.game";
        return false;
    });
    EXPECT_EQ(identifiers, 2) << "the app's own identifier and the store's, which the metadata service takes from it";
    EXPECT_TRUE(FindBelow<Label>(tools, [&](Label& l) { return l.text == "StoreApplicationIdentifier"; }));

    ASSERT_TRUE(TesterGUIService::OpenPanel("Facebook SDK"));
    ASSERT_TRUE(TesterGUIService::ClickButton("Log in"));
    ASSERT_TRUE(TesterGUIService::ClickButton("Log in"));
    // Each attempt is answered once, however often the button was pressed before.
    std::vector<std::string> answers;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Take removes the lines it returns, so the answers are gathered across polls. Two
            // presses must give two answers; handlers piling up from the first press would give
            // more.
            for (std::string& line : log.Take(engine::LogLevel::Info))
                if (line.find("Result of Facebook Login") != std::string::npos)
                    answers.push_back(std::move(line));
            return answers.size() >= 2;
        },
        5));
    // Further frames in which a late third answer would show up; the loop after them expects none.
    RunFrames(30);
    for (const std::string& line : log.Take(engine::LogLevel::Info))
        EXPECT_EQ(line.find("Result of Facebook Login"), std::string::npos) << line;
    EXPECT_EQ(answers.size(), 2u);
    for (const std::string& answer : answers)
        EXPECT_EQ(answer.find("Token"), std::string::npos) << answer;
    ASSERT_TRUE(TesterGUIService::ClickButton("Send test event"));
    EXPECT_TRUE(log.Contains("Log Event Test event"));
    ASSERT_TRUE(TesterGUIService::ClickButton("Log out"));
    EXPECT_TRUE(log.Contains("Facebook logout"));
}

TEST_F(TesterGUITest, AfterTheCleanUpOfItsDataFolderTheRunningGameStillSaves) {
    ASSERT_TRUE(Core::Data);
    const std::filesystem::path data = engine::Engine::Options().dataFolder;
    const std::string local = Core::Data->DefaultLocalContainerKey();
    // Without a cloud container this falls back to the local key, and the two checks below then
    // ask about the same container.
    const std::string cloud = Core::Data->CloudOrDefaultContainer().key.value_or(local);
    ASSERT_TRUE(RunUntil(
        [&] { return Core::Data->IsContainerInitialized(local) && Core::Data->IsContainerInitialized(cloud); }, 10));
    bool saved = false;
    Core::Data->SaveAllImmediately([&](const Data::DataOperationResult& result) { saved = result.IsSuccess; });
    ASSERT_TRUE(RunUntil([&] { return saved; }, 5));
    // The preferences' store stays open through the clean-up and is emptied through itself; its file and the copy of
    // its last save that it writes beside it are its own.
    const std::string copy = engine::Preferences::Shared().LastGoodFile().filename().string();
    // Walks the folder anew at each call, since it is asked before the clean-up, after it and
    // after the next save. The names are compared by their start, so files that the store puts
    // beside its own under longer names are left out as well.
    const auto files = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.starts_with("preferences.db") && !name.starts_with(copy))
                found.push_back(entry.path().string());
        }
        return found;
    };
    // With nothing on disk beforehand the check after the clean-up would prove nothing.
    ASSERT_FALSE(files().empty()) << "the game has saved something to clear";

    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("Cleanup"));
    ASSERT_TRUE(OpenSection(TesterGUIDocumentHandler::Instance().GetDocument().Root()->Q<Element>("ToolbarPanel"),
                            "Clear Persistent Data Path"));
    ASSERT_TRUE(TesterGUIService::ClickButton("Confirm"));
    EXPECT_TRUE(files().empty());
    // The folder itself has to stay, because the running game goes on writing into it.
    EXPECT_TRUE(std::filesystem::is_directory(data));

    // A new value gives the container something to write, so the save that follows has to put a
    // file on the disk.
    Core::Data->SetPropertyValue<int>("testerCleanUpProbe", 7, Data::ContainerKey(cloud));
    // Set back first; still true from the first save, it would end the wait before the second one
    // has answered.
    saved = false;
    Core::Data->SaveAllImmediately([&](const Data::DataOperationResult& result) { saved = result.IsSuccess; });
    ASSERT_TRUE(RunUntil([&] { return saved; }, 5));
    EXPECT_FALSE(files().empty()) << "the save lies on disk again";
    engine::Preferences::Shared().SetInt("after", 2);
    EXPECT_TRUE(engine::Preferences::Shared().Flush());
}

TEST_F(TesterGUITest, ATesterParameterSetInItsPanelIsWhatTheGameReadsAndKeeps) {
    service->Show();
    ASSERT_TRUE(TesterGUIService::OpenPanel("FPS Counter"));
    const auto opacity = PanelSlider("FPS Counter", "Opacity");
    ASSERT_TRUE(opacity);
    opacity->SetValue(0.5f);
    const auto counter = Core::GetService<FpsCounterService>();
    ASSERT_TRUE(counter);
    // The slider's value must arrive in two places: in the displayer that draws now and in the
    // stored parameter read at the next start.
    EXPECT_FLOAT_EQ(counter->Displayer().Opacity(), 0.5f);
    EXPECT_FLOAT_EQ(FloatParam("fpsOpacity").Value(), 0.5f) << "kept for the next start";

    // A graph that was never moved stays along the bottom when the overlay opens again and fills its panel anew.
    counter->Show();
    service->Hide();
    // The graph stays over the game once the overlay has closed, and goes on taking frame times.
    EXPECT_TRUE(counter->IsVisible());
    EXPECT_TRUE(TesterGUIDocumentHandler::Instance().onGUIEvent.HasHandlers());
    counter->PlaceFPSMarker("closed");
    RunFrames(5);
    const FrameTimeBuffer& ring = counter->Samples();
    // The marker goes in as one sample of -1 and each of the five frames adds one after it.
    // Count() - 1 to Count() - 5 are therefore the frames, and Count() - 6 is the marker.
    EXPECT_EQ(ring[ring.Count() - 6], -1.f) << "the marker, followed by the frames since";
    // Real frame times are above zero, which sets them apart from the marker.
    for (int i = 1; i <= 5; ++i)
        EXPECT_GT(ring[ring.Count() - i], 0.f);
    service->Show();
    EXPECT_FLOAT_EQ(counter->Displayer().YStart(), 0.86f);
    // The slider is looked up again instead of using `opacity`, because the panel has been filled
    // anew since.
    EXPECT_FLOAT_EQ(PanelSlider("FPS Counter", "Opacity")->Value(), 0.5f);
}

} // namespace
} // namespace Velmoran::TesterGUI
