/*
 * Exercises the overlay's building blocks one at a time: stored parameters, the controls made from
 * them, the console's list, filters and line formatting, the frame graph, data clearing, the
 * corner launcher and a few scene components. Values travel from a control through its parameter
 * into the shared preferences as text, and a control or parameter built later starts from that
 * text, so several tests build the same thing twice. Errors are read back through the fixture's
 * log. Scene components get their frames from RunFrames before their effects are checked. Expected
 * strings, keys and counts are written out in full, so a change of wording or of a limit shows
 * here.
 */
#include "devtools/testergui/console_foldouts.h"
#include "devtools/testergui/debug_components.h"
#include "devtools/testergui/dev_gui_tools.h"
#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/fps_counter.h"
#include "devtools/testergui/launcher_service.h"
#include "devtools/testergui/output_panel.h"
#include "devtools/testergui/prefs_param.h"
#include "devtools/testergui/tester_gui_service.h"
#include "devtools/testergui/tool_foldouts.h"
#include "engine/animation/animator.h"
#include "engine/canvas/screen.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

#include <fstream>

namespace Velmoran::TesterGUI {
namespace {

/// The overlay's pieces on a bare engine: no framework, so no overlay service is found.
class TesterPartsTest : public engine::EngineTest {
protected:
    // The game's types are registered before the base fixture sets up, so they are already known
    // when the engine part of the set-up runs.
    void SetUp() override {
        holdvane::RegisterGameTypes();
        EngineTest::SetUp();
    }
    engine::Preferences& Prefs() { return engine::Preferences::Shared(); }
};

// Follows one value through a parameter: the default while nothing is stored, then the text in the
// preferences, then what another parameter of the same key reads from it.
TEST_F(TesterPartsTest, ParametersStoreInvariantTextsAndReadThemBackOnce) {
    FloatParam dpi("TESTERGUI_DPI", 160);
    EXPECT_EQ(dpi.Value(), 160);
    EXPECT_FALSE(dpi.HasValue());
    int changes = 0;
    dpi.onChanged = [&] { ++changes; };
    dpi.SetValue(0.25f);
    // Setting the value already held must not raise onChanged again, so two calls give one change.
    dpi.SetValue(0.25f);
    EXPECT_EQ(changes, 1);
    // Keys in the preferences are the parameter's own key behind the prefix "TesterGuiPrefs_".
    // Changing the prefix would orphan what testers have stored.
    EXPECT_EQ(Prefs().GetString("TesterGuiPrefs_TESTERGUI_DPI"), "0.25");

    BoolParam toggle("lineNumbers");
    toggle.SetValue(true);
    EXPECT_EQ(Prefs().GetString("TesterGuiPrefs_lineNumbers"), "True");
    StringParam panel("FoldoutPref");
    panel.SetValue("Time");
    EXPECT_EQ(Prefs().GetString("TesterGuiPrefs_FoldoutPref"), "Time");

    // A second parameter of one key sees what is stored when it is made, and not what changes later.
    FloatParam again("TESTERGUI_DPI", 160);
    EXPECT_EQ(again.Value(), 0.25f);
    dpi.SetValue(34);
    EXPECT_EQ(again.Value(), 0.25f);
    // This temporary is made after 34 was stored, so it reads 34, while the older object above
    // still answers the 0.25 it read at its start.
    EXPECT_EQ(FloatParam("TESTERGUI_DPI").Value(), 34);
}

// "left" is no number, so reading falls back to the default of 0.02 and logs one error. The bad
// text stays in the preferences until SetValue writes over it, after which a new parameter reads
// 0.5.
TEST_F(TesterPartsTest, AStoredTextThatIsNoValueGivesTheDefaultUntilANewValueIsStored) {
    Prefs().SetString("TesterGuiPrefs_fpsXStart", "left");
    FloatParam start("fpsXStart", 0.02f);
    EXPECT_EQ(start.Value(), 0.02f);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
    EXPECT_EQ(Prefs().GetString("TesterGuiPrefs_fpsXStart"), "left");
    start.SetValue(0.5f);
    EXPECT_EQ(FloatParam("fpsXStart").Value(), 0.5f);
}

TEST_F(TesterPartsTest, AStoredTextThatIsNoValueIsNamedWithItsKeyAndText) {
    Prefs().SetString("TesterGuiPrefs_lineNumbers", "maybe");
    BoolParam lines("lineNumbers", true);
    EXPECT_TRUE(lines.Value());
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The two searches cover the message before and after the exception's own text, which differs
    // between libraries and is therefore not compared. Both pieces must match letter for letter.
    EXPECT_NE(errors[0].find("[TesterGUI:PrefsParam] Failed to parse stored value for key "
                             "TesterGuiPrefs_lineNumbers=maybe with exception '"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("'. This issue should be transient - will dissapear when new values are serialized"),
              std::string::npos)
        << errors[0];
}

TEST_F(TesterPartsTest, TheOverlaysHostAndTheDeveloperPromptAreTheOnesThatASceneBrings) {
    // The test needs a start without a host: with one left over, Instance could answer that one
    // and the comparison below would say nothing about the placed component.
    ASSERT_FALSE(TesterGUIDocumentHandler::HasInstance());
    engine::SceneObject& placed = engine::SceneObject::Create("Placed");
    auto& handler = placed.AddComponent<TesterGUIDocumentHandler>();
    auto& prompt = placed.AddComponent<DevGUITools>();
    // Instance is asked before any frame has run, so a component counts as the one in use from the
    // moment it is added, not from its start.
    EXPECT_EQ(&TesterGUIDocumentHandler::Instance(), &handler);
    EXPECT_EQ(DevGUITools::Instance(), &prompt);
    RunFrames(2);
    EXPECT_TRUE(placed.GetComponent<TesterGUIDocumentHandler>()) << "the one in use stays when it starts";
    EXPECT_FALSE(engine::Scenes::FindObject(TesterGUIDocumentHandler::ObjectName)) << "no second host was made";
}

TEST_F(TesterPartsTest, PanelsAreOrderedByNameAsAReaderSortsWords) {
    // Letters compare without their case, where a plain byte order puts every capital before every small letter.
    const std::pair<std::string_view, std::string_view> ordered[]{
        {"abcFoldout", "AbdFoldout"},   {"aFoldout", "ZFoldout"},         {"Time", "TimeFoldout"},
        {"timeFoldout", "TimeFoldout"}, {"Time_Foldout", "Time2Foldout"}, {"FacebookFoldout", "FPSFoldout"},
    };
    // Each pair is tested both ways, so an order that calls both names smaller fails too. In
    // "abcFoldout" and "AbdFoldout" the third letter decides, c before d; "Time" goes before the
    // longer name it begins; for "timeFoldout" and "TimeFoldout", which differ in case alone, the
    // small letter goes first; and the underscore comes before the digit 2, although its byte
    // value is higher.
    for (const auto& [first, second] : ordered) {
        EXPECT_TRUE(NameOrderLess(first, second)) << first << " before " << second;
        EXPECT_FALSE(NameOrderLess(second, first)) << second << " after " << first;
    }
    // A name is not less than itself. Standard sorting needs such a strict order, and a comparison
    // that answered true here would make its behaviour undefined.
    EXPECT_FALSE(NameOrderLess("TimeFoldout", "TimeFoldout"));
}

// The inner scope destroys the first factory and its controls, so what the second factory shows
// can have come from the preferences and not from a living control.
TEST_F(TesterPartsTest, PersistedControlsKeepTheirValueAcrossBuildsWithoutCallingBack) {
    int calls = 0;
    {
        ElementFactory factory;
        auto toggle = factory.GetToggle(
            "Line numbers", "lineNumbers", [&](bool) { ++calls; }, false);
        EXPECT_FALSE(toggle->Value());
        // A change made through the control calls back once. Building the toggle before it, and
        // building it again from the stored "True" later, must leave the counter at this one call.
        toggle->SetValue(true);
        auto slider = factory.GetSlider("Opacity", "fpsOpacity", 0.8f, {});
        EXPECT_EQ(slider->Value(), 0.8f);
        slider->SetValue(0.25f);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Prefs().GetString("TesterGuiPrefs_lineNumbers"), "True");
    EXPECT_EQ(Prefs().GetString("TesterGuiPrefs_fpsOpacity"), "0.25");
    ElementFactory again;
    EXPECT_TRUE(again
                    .GetToggle(
                        "Line numbers", "lineNumbers", [&](bool) { ++calls; }, false)
                    ->Value());
    // The default passed here is still 0.8, but the stored "0.25" takes precedence over it.
    EXPECT_EQ(again.GetSlider("Opacity", "fpsOpacity", 0.8f, {})->Value(), 0.25f);
    EXPECT_EQ(calls, 1);
    // A slider asked for with a label alone starts at zero and writes it without decimals.
    EXPECT_EQ(again.GetSlider("Plain")->valueLabel->text, "0");
}

// Covers three kinds of composite element: nested sections with their expansion state, the
// confirmation with its two buttons, and labelled values with a Copy button.
TEST_F(TesterPartsTest, SectionsRowsAndConfirmationsBehaveAsATesterExpects) {
    ElementFactory top("Panel");
    auto section = top.GetSubFactory("Sub");
    EXPECT_FALSE(section->IsBranchExpanded());
    // Opening the section itself is not enough, because IsBranchExpanded also looks at what the
    // section sits in.
    section->SetIsExpanded(true);
    // A plain top content is no section: the branch counts as closed.
    EXPECT_FALSE(section->IsBranchExpanded());
    auto row = section->GetRow("Row");
    EXPECT_FALSE(row->IsBranchExpanded());

    int confirmed = 0;
    auto confirmation = top.GetConfirmation("Quit", [&] { ++confirmed; });
    // Setting the value to true opens the confirmation. Its first child holds the buttons, Cancel
    // at index 0 and the confirming one at index 1, and the casts below depend on that order.
    confirmation->SetValue(true);
    auto buttons = confirmation->Children().front();
    auto cancel = std::dynamic_pointer_cast<Button>(buttons->Children()[0]);
    auto confirm = std::dynamic_pointer_cast<Button>(buttons->Children()[1]);
    confirm->Click();
    EXPECT_EQ(confirmed, 1);
    // Confirming runs the action but leaves the confirmation open; closing it is the job of
    // Cancel, which in turn does not run the action.
    EXPECT_TRUE(confirmation->IsOpen());
    cancel->Click();
    EXPECT_FALSE(confirmation->IsOpen());
    EXPECT_EQ(confirmed, 1);

    auto none = top.GetValueLabel("Store id", std::nullopt, true);
    // A value label has two children: a heading, which holds the Copy button when there is
    // something to copy, and the label with the value itself.
    ASSERT_EQ(none->ChildCount(), 2u);
    EXPECT_EQ(none->Children()[0]->ChildCount(), 1u) << "no Copy button without a value";
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(none->Children()[1])->text, "no value");
    auto copyable = top.GetCopiableValue("Path", std::string("/data"));
    // In the heading the Copy button follows the name, so it is child 1 of child 0. A click puts
    // the bare value on the clipboard, without the name.
    std::dynamic_pointer_cast<Button>(copyable->Children()[0]->Children()[1])->Click();
    EXPECT_EQ(engine::Input::ClipboardText(), "/data");
}

TEST_F(TesterPartsTest, ProgressBarsRoundAndHangFromEitherSide) {
    ElementFactory factory;
    auto bar = factory.GetProgressBar("Load");
    auto& progress = dynamic_cast<ProgressBar&>(*bar);
    // Halves round to the even neighbour: 0.125 is 12.5 percent and gives 12, while 0.375 is 37.5
    // percent and gives 38. Rounding halves up would give 13 for the first. Both fractions are
    // exact in binary, so no float error blurs the case.
    const std::pair<float, int> rounding[]{{0.125f, 12}, {0.375f, 38}, {0.5f, 50}};
    for (const auto& [value, percent] : rounding) {
        bar->SetNormalizedValue(value);
        EXPECT_EQ(bar->Percent(), percent) << value;
    }
    // Values above the range are clamped: 150 percent is stored as 1.
    bar->SetPercent(150);
    EXPECT_EQ(bar->NormalizedValue(), 1);
    bar->SetNormalizedValue(0.3f);
    bar->SetRightToLeft(true);
    // With the bar hanging from the right, the fill is measured from the other side: 0.3 leaves
    // 100 - 30 = 70.
    EXPECT_FLOAT_EQ(progress.FillPercent(), 70);
    bar->SetIsActive(false);
    EXPECT_FLOAT_EQ(progress.opacity, 0.4f);

    // Made by a factory and placed in another element, as a panel puts a bar or a log into a row of its own.
    auto target = std::make_shared<Element>();
    auto placed = AddProgressBarTo(factory, "Upload", *target);
    auto logged = AddLogFoldoutTo(factory, "Events", *target);
    ASSERT_EQ(target->ChildCount(), 2u);
    EXPECT_EQ(target->Children()[0], placed->GetElement());
    EXPECT_EQ(target->Children()[1], logged->GetElement());
    EXPECT_EQ(placed->Text(), "Upload");
    // The factory's own content stays empty: the bar and the log went to the target alone, in the
    // order in which they were added.
    EXPECT_EQ(factory.Content()->ChildCount(), 0u);
}

// Removal waits until the list is a whole chunk over its limit, which spares an erase at the front
// for each new line.
TEST_F(TesterPartsTest, ListsDropTheirOldestEntriesInChunks) {
    MessageList list(3000, 100);
    for (int i = 1; i <= 3100; ++i)
        list.Add({std::to_string(i), LogKind::Log, i});
    // With a limit of 3000 and a chunk of 100, the list may hold 3100 entries. Entry 3101 goes
    // past that, the oldest 100 are dropped, 3001 remain and "101" is now the first.
    EXPECT_EQ(list.Count(), 3100u);
    list.Add({"3101", LogKind::Log, 3101});
    EXPECT_EQ(list.Count(), 3001u);
    EXPECT_EQ(list.list.front().message, "101");
    MessageList unbounded(0, 100);
    for (int i = 0; i < 5000; ++i)
        unbounded.Add({});
    // A limit of 0 means no limit, so nothing is dropped, whatever the chunk.
    EXPECT_EQ(unbounded.Count(), 5000u);
}

TEST_F(TesterPartsTest, AConsoleSettingThatCannotBeUsedIsRefusedByNameAndItsDefaultHolds) {
    TesterGUIConfigNode node;
    node.console.bufferLength = -1;
    node.console.bufferRemoveChunk = -5;
    // Validate repairs as well as reports: each refused setting is put back to its default and
    // logged with one error, and the result is false if anything was refused. The second call
    // below therefore passes.
    EXPECT_FALSE(node.Validate());
    EXPECT_EQ(node.console.bufferLength, 3000);
    EXPECT_EQ(node.console.bufferRemoveChunk, 100);
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("console.bufferRemoveChunk is -5, which cannot be used"), std::string::npos) << errors[1];
    EXPECT_TRUE(node.Validate()) << "good values stand";
    node.console.bufferRemoveChunk = 0;
    EXPECT_FALSE(node.Validate()) << "a chunk of nothing would let the console grow for ever";
    log.Take(engine::LogLevel::Error);

    // A list made from such a value never erases a backwards range: it drops one line at a time.
    MessageList list(2, -5);
    for (int i = 1; i <= 6; ++i)
        list.Add({std::to_string(i), LogKind::Log, i});
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.list.front().message, "4");
}

// The handler keeps referring to the configuration it was made with, so the switches flipped
// between the checks take effect at once. The configuration and the settings it points to must
// outlive the handler.
TEST_F(TesterPartsTest, LinesAreTrimmedZoomedNumberedAndColoured) {
    ConsoleConfiguration settings;
    ConsoleLineHandlerConfiguration config;
    config.settings = &settings;
    ConsoleLineHandler handler(config);
    const std::string longText(301, 'x');
    // The cut falls after 300 characters: 301 lose their last one and gain the note, while exactly
    // 300 stay as they are.
    EXPECT_EQ(handler.LineText({longText, LogKind::Log, 1}), std::string(300, 'x') + " (log trimmed)");
    EXPECT_EQ(handler.LineText({std::string(300, 'x'), LogKind::Log, 1}), std::string(300, 'x'));
    config.useMessageZoom = true;
    // Zoom leaves out the first 20 characters and puts the rest between brackets. This text has
    // 10, so nothing remains but the three spaces that surround it; the 100-character text below
    // keeps its last 80.
    EXPECT_EQ(handler.LineText({"0123456789", LogKind::Log, 1}), "\u3016   \u3017");
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char>('a' + i % 26);
    EXPECT_EQ(handler.LineText({hundred, LogKind::Log, 1}), "\u3016  " + hundred.substr(20) + " \u3017");
    config.useMessageZoom = false;
    config.lineNumbers = true;
    // The number comes from the message itself and not from a counter in the handler, hence 7 on
    // the first line shown with numbers.
    EXPECT_EQ(handler.LineText({"hello", LogKind::Log, 7}), "7 hello");

    // One colour channel per level is compared, enough to show that the level chose the colour
    // while colour filtering is off.
    EXPECT_EQ(handler.LineColor({"w", LogKind::Warning, 1}).g, UIStyles::warningColor.g);
    EXPECT_EQ(handler.LineColor({"e", LogKind::Exception, 1}).b, UIStyles::exceptionColor.b);
    config.enableColorFiltering = true;
    settings.colorFilters = {
        {"car", {1, 0, 0, 1}, true}, {"car crash", {0, 0, 1, 1}, true}, {"off", {0, 1, 0, 1}, false}};
    EXPECT_EQ(handler.LineColor({"a car crash", LogKind::Log, 1}).r, 1) << "the first matching rule wins";
    // The text contains "off", but that rule is switched off. With no rule left to match, the line
    // gets the dim colour.
    EXPECT_EQ(handler.LineColor({"switched off", LogKind::Log, 1}).a, UIStyles::dimColor.a);
}

TEST_F(TesterPartsTest, TheTextFilterMatchesOrInvertsAndIgnoresEmptyStrings) {
    ConsoleMessageFilter filter;
    // The empty string must be skipped, since it is contained in every text and would otherwise
    // let "all fine" through.
    filter.SetFilters({"error", ""}, false);
    EXPECT_TRUE(filter.ShouldDisplayMessage({"an error here", LogKind::Log, 1}));
    EXPECT_FALSE(filter.ShouldDisplayMessage({"all fine", LogKind::Log, 1}));
    filter.SetFilters({"error"}, true);
    EXPECT_FALSE(filter.ShouldDisplayMessage({"an error here", LogKind::Log, 1}));
    EXPECT_TRUE(filter.ShouldDisplayMessage({"all fine", LogKind::Log, 1}));
    filter.SetFilters({"error"}, false);
    filter.ignoreCase = true;
    EXPECT_TRUE(filter.ShouldDisplayMessage({"An ERROR", LogKind::Log, 1}));
    // A level's name also picks the lines of that level, whatever they say; inverted, it leaves them out.
    filter.ignoreCase = false;
    filter.SetFilters({"warning"}, false);
    EXPECT_TRUE(filter.ShouldDisplayMessage({"tyre slips", LogKind::Warning, 1}));
    // The level name adds lines of that one level and no more severe ones: "warning" picks neither
    // errors nor plain logs.
    EXPECT_FALSE(filter.ShouldDisplayMessage({"tyre slips", LogKind::Error, 1}));
    EXPECT_FALSE(filter.ShouldDisplayMessage({"tyre slips", LogKind::Log, 1}));
    filter.SetFilters({"error"}, true);
    // The text does not contain "error"; the line is hidden by its level alone, which shows that
    // inversion applies to the level match too.
    EXPECT_FALSE(filter.ShouldDisplayMessage({"cannot save", LogKind::Error, 1}));
    EXPECT_TRUE(filter.ShouldDisplayMessage({"cannot save", LogKind::Warning, 1}));
}

// Plays a tester's session on one filter group: presets, the group's own switch, the custom text
// and a rebuild. The group reports through onChanged and is asked for its result with
// CurrentFilter.
TEST_F(TesterPartsTest, FilterGroupsKeepTheChosenOptionsAndTheCustomText) {
    ElementFactory factory;
    ConsoleConfiguration settings;
    settings.predefinedFilters = {"alpha", "", "beta"};
    ConsoleLineHandlerConfiguration config;
    config.settings = &settings;
    StringFilter group(factory, config, "Text match");
    int changes = 0;
    group.onChanged = [&] { ++changes; };
    // The toggles and the text field are reached after this call, which builds the group's
    // element.
    group.GetElement();
    ASSERT_EQ(group.OptionToggles().size(), 2u) << "no toggle for an empty preset";
    // The options start out chosen although the group itself is off. ChosenStrings tells what is
    // ticked, CurrentFilter what is applied, and the latter stays empty until the group is
    // enabled.
    EXPECT_EQ(group.ChosenStrings(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(group.CurrentFilter().empty());
    group.EnableToggle()->SetValue(true);
    EXPECT_EQ(group.CurrentFilter(), (std::vector<std::string>{"alpha", "beta"}));
    group.OptionToggles()[0]->SetValue(false);
    EXPECT_EQ(group.CurrentFilter(), (std::vector<std::string>{"beta"}));
    // An option's key joins its text and the title of the presets, so renaming either one forgets
    // the tester's choice.
    EXPECT_EQ(engine::Preferences::Shared().GetString("TesterGuiPrefs_alphaPreconfigured Filters"), "False");
    // Typing a custom text turns its toggle on, and emptying the field turns it off again, so an
    // empty string never ends up in the filter here.
    group.CustomField()->SetValue("car");
    EXPECT_TRUE(group.CustomToggle()->Value());
    EXPECT_EQ(group.CurrentFilter(), (std::vector<std::string>{"beta", "car"}));
    group.CustomField()->SetValue("");
    EXPECT_FALSE(group.CustomToggle()->Value());
    EXPECT_EQ(group.CurrentFilter(), (std::vector<std::string>{"beta"}));
    group.EnableToggle()->SetValue(false);
    group.EnableToggle()->SetValue(true);
    // Switching the group off and on again keeps the choices: alpha is still unticked and beta
    // still applies.
    EXPECT_EQ(group.CurrentFilter(), (std::vector<std::string>{"beta"}));
    // Six values were set above. The bound is open upwards because one step can report more than
    // once, as when the custom field also flips its toggle.
    EXPECT_GE(changes, 6);

    // The next build remembers the option turned off.
    StringFilter rebuilt(factory, config, "Text match");
    rebuilt.GetElement();
    EXPECT_FALSE(rebuilt.OptionToggles()[0]->Value());
    EXPECT_EQ(rebuilt.ChosenStrings(), (std::vector<std::string>{"beta"}));

    settings.colorFilters.clear();
    ColorSubFilter colours(factory, config);
    auto section = colours.GetElement();
    // Without colour rules there is nothing to enable, so the switch is hidden and a label takes
    // its place.
    EXPECT_FALSE(colours.EnableToggle()->displayed);
    EXPECT_TRUE(section->Q<Label>()) << "explains that there are no colour rules";
}

TEST_F(TesterPartsTest, ALogSectionKeepsItsNewestLinesAndCountsTheRest) {
    ElementFactory factory("Panel");
    LogFoldout logs(factory, "Events", false);
    for (int i = 1; i <= 12; ++i)
        logs.Log("line " + std::to_string(i));
    auto root = std::dynamic_pointer_cast<Foldout>(logs.GetElement());
    // Of 12 lines the newest 10 stay. The status label, which is placed first and counts the 2
    // removed ones, makes the eleventh child. The title goes on counting all 12.
    ASSERT_EQ(root->ChildCount(), 11u);
    EXPECT_EQ(logs.StatusLabel()->text, "2 lines removed");
    EXPECT_EQ(root->Children()[0], logs.StatusLabel());
    EXPECT_EQ(root->text, "Events (12)");
    EXPECT_FALSE(logs.Highlighting()) << "a closed section is not highlighted";
    logs.Clear();
    // Clearing also drops the status label and sets the title's count back to 0, so the next line
    // logged is child 0 again.
    EXPECT_EQ(root->ChildCount(), 0u);
    EXPECT_FALSE(logs.StatusLabel());
    EXPECT_EQ(root->text, "Events (0)");
    // With times switched off the line's text is predictable and can be compared whole, arrow
    // included.
    logs.LogTimes = false;
    logs.LogIncoming("hello");
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(root->Children()[0])->text, "\u2190 hello");
}

TEST_F(TesterPartsTest, TheFrameRingReadsOldestFirstAndWrapsPositions) {
    FrameTimeBuffer ring(3);
    for (float value : {1.f, 2.f, 3.f, 4.f})
        ring.Add(value);
    // Room for three: the fourth value overwrites the oldest, so positions 0 to 2 read 2, 3 and 4.
    // Positions outside wrap around, -1 to the newest and 3 back to the oldest.
    EXPECT_EQ(ring.Count(), 3);
    EXPECT_EQ(ring[0], 2);
    EXPECT_EQ(ring[2], 4);
    EXPECT_EQ(ring[-1], 4);
    EXPECT_EQ(ring[3], 2);
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    // After Clear a read answers 0 and not a value left from before.
    EXPECT_EQ(ring[1], 0);

    FrameTimeBuffer frames(240);
    for (int i = 0; i < 5; ++i)
        frames.Add(0.02f);
    frames.Add(-1);
    // The sum is divided by the ten frames asked for, not by those that hold a time: 5 times 0.02
    // is 0.1, and a tenth of that is 0.01. The -1 must not lower the sum.
    EXPECT_FLOAT_EQ(frames.GetAverageFrameTime(10), 0.01f) << "a marker adds nothing";
    // With no frames the minimum comes back above the maximum, so a caller can tell that there is
    // no range.
    EXPECT_EQ(FrameTimeBuffer(4).GetMinMaxFromRange(), std::make_pair(2147483648.f, -2147483648.f));
}

// The graph reads the ring it was given at construction, so samples added afterwards appear with
// the next redraw. The column of a pixel is the position of its sample in the ring.
TEST_F(TesterPartsTest, TheGraphDrawsBarsMarkersAndStatistics) {
    FPSCounterSettings settings;
    FrameTimeBuffer ring(settings.sampleCount);
    FpsGraphDisplayer graph(settings, ring);
    ring.Add(1.f / 90); // exactly the bottom of the graph
    ring.Add(FpsGraphDisplayer::specialMarkerValue);
    ring.Add(1.f / 60);
    graph.RedrawTexture(true);
    const int width = settings.sampleCount, height = settings.textureHeight;
    // Counts a pixel as part of a bar if it is full green without red. Pixels lie row by row, so
    // column x of row y is at x + y * width.
    const auto plot = [&](int x, int y) {
        const auto& pixel = graph.Pixels()[static_cast<std::size_t>(x + y * width)];
        return pixel.g == 255 && pixel.r == 0;
    };
    const auto rows = [&](int x) {
        int count = 0;
        for (int y = 0; y < height; ++y)
            count += plot(x, y);
        return count;
    };
    // A frame time at the very bottom of the graph's range still gets a bar of 3 rows, so it can
    // be told from a slot without a sample. The sample of 1/60 reaches 6.
    EXPECT_EQ(rows(0), 3);
    EXPECT_EQ(rows(2), 6);
    EXPECT_EQ(rows(3), 0) << "an unwritten slot draws nothing";
    // The last row of the pixels is the top of the graph. Column 1 belongs to the marker, the
    // second value added.
    const auto& top = graph.Pixels()[static_cast<std::size_t>(1 + (height - 1) * width)];
    const auto& below = graph.Pixels()[static_cast<std::size_t>(1 + (height - 2) * width)];
    EXPECT_EQ(below.r, 230) << "a marker column";
    EXPECT_NE(top.r, 230) << "but not its top row";

    EXPECT_EQ(FpsGraphDisplayer::Fps(1.f / 60), "60 FPS");
    EXPECT_EQ(FpsGraphDisplayer::Ms(1.f / 60), "17ms");
    // One decimal is written when it says something: 1 / 0.0166 is about 60.24 and gives "60.2",
    // while 60 stays without one. A time of 0 gives "NaN" instead of a division by zero.
    EXPECT_EQ(FpsGraphDisplayer::Fps(0.0166f), "60.2 FPS");
    EXPECT_EQ(FpsGraphDisplayer::Fps(0), "NaN");
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the line begins with the words.
    EXPECT_EQ(graph.Stats()[1].rfind("Current average  ", 0), 0u);

    graph.SetXStart(0.9f);
    graph.SetXEnd(0.1f);
    EXPECT_GT(graph.CurrentRect().width, 0) << "the bounds may come in either order";
}

TEST_F(TesterPartsTest, OnlyTheGamesOwnDataFolderMayBeCleared) {
    const auto data = engine::Engine::Options().dataFolder;
    const char* home = std::getenv("HOME");
    // The last of these paths begins with the data folder but leads out through "..", so a check
    // must resolve the path before comparing. HOME may be unset, and the root then takes its
    // place.
    for (const std::filesystem::path& refused :
         {std::filesystem::path(), std::filesystem::path("/"), std::filesystem::path(home ? home : "/"),
          data.parent_path(), data / ".." / "elsewhere"})
        EXPECT_FALSE(IsDeletableDataFolder(refused)) << refused;
    // A refused folder answers -1, which cannot be mistaken for a count of removed items, and logs
    // one error.
    EXPECT_EQ(ClearDataFolder("/"), -1);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);

    std::filesystem::create_directories(data / "saves");
    std::ofstream(data / "saves" / "slot.json") << "{}";
    std::ofstream(data / "top.log") << "x";
    engine::Preferences::Shared().SetInt("kept", 1);
    engine::Preferences::Shared().Flush();
    EXPECT_TRUE(IsDeletableDataFolder(data / "saves"));
    // The contents go and the folder itself stays. The two files made above are the least that
    // must be counted; whatever else lies in the folder may add to the number.
    EXPECT_GE(ClearDataFolder(data), 2);
    EXPECT_FALSE(std::filesystem::exists(data / "top.log"));
    EXPECT_FALSE(std::filesystem::exists(data / "saves"));
    EXPECT_TRUE(std::filesystem::is_directory(data));
    // The game can still save afterwards.
    engine::Preferences::Shared().SetInt("after", 2);
    EXPECT_TRUE(engine::Preferences::Shared().Flush());
}

TEST_F(TesterPartsTest, TheLauncherFindsCornersAndFollowsTheSequence) {
    TesterGUILauncherService launcher;
    LauncherConfiguration config;
    config.cornerSize = 0.6f;
    launcher.SetConfiguration(config);
    // The regions are worked out from the configuration, so they are calculated again after each
    // change of the corner size.
    launcher.CalculateScreenCorners();
    const engine::Vector2 size = engine::Screen::Size();
    // Overlapping regions: the first of TopLeft, BottomLeft, TopRight, BottomRight wins.
    EXPECT_EQ(launcher.GetCorner(size.x / 2, size.y / 2), ScreenCorner::TopLeft);
    EXPECT_EQ(launcher.GetCorner(size.x / 2, 0), ScreenCorner::BottomLeft);
    EXPECT_EQ(launcher.GetCorner(size.x, size.y), ScreenCorner::TopRight);
    EXPECT_EQ(launcher.GetCorner(size.x, 0), ScreenCorner::BottomRight);

    config.cornerSize = 0.2f;
    launcher.SetConfiguration(config);
    launcher.CalculateScreenCorners();
    launcher.ResetTracking();
    // At 0.2 the regions no longer reach the centre, where at 0.6 all four overlapped.
    EXPECT_EQ(launcher.GetCorner(size.x / 2, size.y / 2), ScreenCorner::None);
    const engine::Vector2 corners[]{{0, size.y}, {size.x, 0}, {size.x, size.y}, {0, 0}};
    launcher.TrackTouch(corners[0].x, corners[0].y);
    launcher.TrackTouch(corners[0].x + 1, corners[0].y - 1); // back and forth in one corner counts once
    // A touch outside the corners neither advances the sequence nor breaks it.
    launcher.TrackTouch(size.x / 2, size.y / 2);
    launcher.TrackTouch(corners[1].x, corners[1].y);
    // Top left and bottom right are the first two steps, so four touches bring the index to 2.
    EXPECT_EQ(launcher.CurrentSequenceIndex(), 2);
    launcher.TrackTouch(corners[3].x, corners[3].y); // a wrong corner starts over
    EXPECT_EQ(launcher.CurrentSequenceIndex(), 0);
    EXPECT_EQ(launcher.NextCorner(), ScreenCorner::TopLeft);
}

TEST_F(TesterPartsTest, TheConsoleMasksTheValuesOfSecretsAndLeavesOtherLinesAlone) {
    // In each pair the name and the punctuation around the value survive and the value becomes
    // three stars, so a JSON line keeps its shape. A value ends at a space, a comma or its closing
    // quote. After "Authorization" both the scheme and the credential are masked.
    const std::pair<std::string, std::string> cases[]{
        {"refresh token: abc.def-123 expires", "refresh token: *** expires"},
        {"{\"accessToken\":\"eyJhbGci\",\"ttl\":3}", "{\"accessToken\":\"***\",\"ttl\":3}"},
        {"api_key=AIzaSy0123, region=eu", "api_key=***, region=eu"},
        {"Password 'hunter2'", "Password '***'"},
        {"##### Connecting to room: r1 / playerID: 5f3a / reg eu",
         "##### Connecting to room: r1 / playerID: *** / reg eu"},
        {"Authorization: Bearer xyz", "Authorization: *** ***"},
        {"sent with bearer xyz", "sent with bearer ***"},
        // Lines without a secret are as they were, also those that speak of keys of another kind.
        {"Audio Properties got persistent int property with a key: 'Nitro_Loop'",
         "Audio Properties got persistent int property with a key: 'Nitro_Loop'"},
        {"State 'benchmark' destroyed.", "State 'benchmark' destroyed."},
    };
    for (const auto& [line, shown] : cases)
        EXPECT_EQ(OutputPanel::MaskSecrets(line), shown);
}

// The component builds its mesh, bones and renderer once frames run, so the test adds it to a bare
// object and then looks at what is there.
TEST_F(TesterPartsTest, TheSkinnedMeshTestBendsItsStripWithItsUpperBone) {
    engine::SceneObject& object = engine::SceneObject::Create("Skinned");
    object.GetTransform().SetPosition({3, 0, 0});
    object.AddComponent<SkinnedMeshTest>();
    RunFrames();
    ASSERT_TRUE(object.GetComponent<engine::Animator>());
    const engine::Ref<engine::SkinnedMeshRenderer> renderer = object.GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->CanSkin());
    ASSERT_EQ(renderer->Bones().size(), 2u);
    EXPECT_EQ(renderer->Bones()[0]->Object().Name(), "Lower");
    EXPECT_EQ(renderer->Bones()[1]->Object().Name(), "Upper");
    const engine::Mesh& mesh = *renderer->SharedMesh();
    EXPECT_EQ(mesh.TriangleCount(), 2);
    ASSERT_EQ(mesh.Normals().size(), 4u);
    EXPECT_TRUE(engine::Approximately(mesh.Normals()[0], engine::Vector3(0, 0, 1)));
    EXPECT_TRUE(renderer->SharedMaterial() && renderer->SharedMaterial()->GetShader()) << "the Diffuse shader";

    engine::Transform& upper = *renderer->Bones()[1];
    upper.SetLocalPosition({0, 6, 0});
    const engine::Mesh& bent = *renderer->Bake();
    // The baked vertices are in world space: the object stands at x 3 and this corner one unit to
    // its right, hence 4. Its height of 6 follows the moved upper bone, while corner 1 stays on
    // the ground with the lower one.
    EXPECT_TRUE(engine::Approximately(bent.Vertices()[3], engine::Vector3(4, 6, 0)));
    EXPECT_TRUE(engine::Approximately(bent.Vertices()[1], engine::Vector3(4, 0, 0)))
        << "its weight of 3.5 keeps it on its bone";
}

TEST_F(TesterPartsTest, ThePositionLabelKeepsItsTextWithoutAMatchAndWritesPositionsWithTwoDecimals) {
    engine::SceneObject& text = engine::SceneObject::Create("Coordinates");
    auto& label = text.AddComponent<UI::Label>();
    label.SetTextDirectly("where?");
    text.AddComponent<PlayerCords>([&](PlayerCords& cords) { cords.label = &label; });
    RunFrames(3);
    // Three frames pass without a player to follow, and the label must keep its text rather than
    // show an empty or zero position.
    EXPECT_EQ(label.nonLocalizedText, "where?");
    EXPECT_EQ(PlayerCords::PositionText(1, -2.5f, 100.126f), "(1.00, -2.50, 100.13)");
}

TEST_F(TesterPartsTest, TheSplineToolMarksTheNearestPointOfTheCopiedSplineOnlyOnceOneIsCopied) {
    engine::SceneObject& object = engine::SceneObject::Create("Probe");
    object.GetTransform().SetPosition({12, 8, 0});
    auto& tool = object.AddComponent<DebugSplineTool>();
    RunFrames(2);
    ASSERT_TRUE(tool.cube);
    EXPECT_TRUE(engine::Approximately(tool.cube->GetTransform().LocalScale(), engine::Vector3(50)));
    // The copied spline is shared by the whole program, so this check also guards against one left
    // behind by an earlier test.
    ASSERT_FALSE(BezierSplineSerializable::CopiedBezier());
    EXPECT_TRUE(engine::Approximately(tool.cube->GetTransform().Position(), engine::Vector3(0)))
        << "no spline copied: the cube stays where it was made";
    BezierSplineSerializable spline;
    spline.Reset();
    spline.Copy();
    // The tool picks up the copied spline in its frame update, so one more frame is needed before
    // the cube has moved.
    RunFrames();
    EXPECT_TRUE(engine::Approximately(DebugSplineTool::CurrPosition, engine::Vector3(12, 8, 0)));
    const engine::Vector3 marked = tool.cube->GetTransform().Position();
    EXPECT_NEAR(marked.x, 12, 1) << "5 degrees of precision, 8 m off the spline";
    // The probe hangs 8 above the curve, and the marker lands on the curve itself below it, at
    // height 0.
    EXPECT_NEAR(marked.y, 0, 1e-3f);
}

} // namespace
} // namespace Velmoran::TesterGUI
