/*
 * Drives menu widgets and commands inside a launched game and checks what they store, show or send
 * on. The tests on stored values work from both ends: they act on a widget, then read the property
 * from Core::Data, or write the property and see whether the widget overwrites it. Every test
 * calls Launch first, since the data store and windows it goes on to use belong to the running
 * game. The rest cover the shared commands with the experience bar, a failing download and the
 * support mail address.
 */
#include "engine/canvas/controls.h"
#include "engine/reflect/type_builder.h"
#include "match/gameplay_settings.h"
#include "match/level_group_param.h"
#include "menus/commands/common_commands.h"
#include "menus/main/menu_test.h"
#include "menus/modals/downloading_modal.h"
#include "menus/properties/property_events.h"
#include "menus/settings/setting_controls.h"
#include "progression/records/experience_module.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// Notes what a content-wired event passes, as a target of its commands.
class Recorder : public engine::Component {
public:
    // The boxed value is kept as text, so one recorder serves events of different value types; a
    // bool is compared as "true" or "false".
    void Note(engine::Boxed value) { seen.push_back(value.ToString()); }
    std::vector<std::string> seen;

    static void Describe(engine::TypeBuilder<Recorder>& type) {
        type.Name("Test.Recorder");
        type.Base<engine::Component>();
        // The string is what a ValueChanged entry names as its command, so it has to match the
        // "Note" used in the flag test.
        type.Command("Note", &Recorder::Note);
    }
};

using WidgetTest = MenuTest;

TEST_F(WidgetTest, AStoredFlagReachesItsCommandsOnEveryEnableAndEveryRealChange) {
    engine::TypeRegistry::Add<Recorder>();
    // An ASSERT failing inside Launch only returns from Launch; the wrapper ends the test as well,
    // so nothing runs against a half-started game.
    ASSERT_NO_FATAL_FAILURE(Launch());
    engine::SceneObject& object = engine::SceneObject::Create("Flag");
    Recorder& recorder = object.AddComponent<Recorder>();
    // Deactivated before the event component is added, so that adding it does not enable it and
    // the first Toggle meets an unbound component.
    object.SetActive(false);
    BoolPropertyEvent& flag = object.AddComponent<BoolPropertyEvent>([&](BoolPropertyEvent& made) {
        made.propertyName = "neverSavedFlag";
        made.ValueChanged.push_back({engine::Ref<engine::Component>(recorder), "", "Note", {}});
    });
    flag.Toggle(); // never enabled: nothing bound yet
    object.SetActive(true);
    flag.Toggle();
    flag.Toggle();
    // The flag is already false after two toggles, so this must add nothing. The three entries are
    // the enable (false), the first toggle (true) and the second (false).
    flag.SetFalse();
    EXPECT_THAT(recorder.seen, ::testing::ElementsAre("false", "true", "false"));

    // While disabled it still writes, and hears nothing.
    object.SetActive(false);
    flag.SetTrue();
    EXPECT_EQ(recorder.seen.size(), 3u);
    EXPECT_TRUE(Core::Data->GetProperty<bool>("neverSavedFlag", false)->Value());
}

TEST_F(WidgetTest, StepMarksFollowTheSharedStoredFraction) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    engine::SceneObject& row = engine::SceneObject::Create("Steps");
    std::vector<engine::Ref<engine::SceneObject>> marks;
    for (int i = 0; i < 5; ++i)
        marks.emplace_back(engine::SceneObject::Create("Mark", row.GetTransform()));
    row.SetActive(false);
    StepSlider& slider = row.AddComponent<StepSlider>([&](StepSlider& made) { made.steps = marks; });
    row.SetActive(true);
    const auto shown = [&] {
        return std::count_if(marks.begin(), marks.end(), [](auto& m) { return m->ActiveSelf(); });
    };
    // The test sets no fraction itself, so the count rests on a starting value of 0.8: 0.8 * 5 = 4
    // marks. Each step then moves one mark.
    EXPECT_EQ(shown(), 4) << "0.8 of five";
    slider.Decrease();
    EXPECT_EQ(shown(), 3);
    slider.Increase();
    slider.Increase();
    EXPECT_EQ(shown(), 5);
    // All five marks are already lit, so this step checks the upper limit: the stored fraction
    // must stay at 1. The 0 default below cannot be mistaken for that result.
    slider.Increase();
    EXPECT_FLOAT_EQ(Core::Data->GetProperty<float>("sliderPropertyName", 0.f)->Value(), 1.f);
}

TEST_F(WidgetTest, AChoiceToggleStoresItsValueEvenWhenSwitchedOffButASteeringToggleDoesNot) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    WriteContent("Test/Choice.template", R"({"components": {"RectTransform": {}, "Toggle": {"isOn": false},
        "Holdvane.UI.ToggleSmartProperty": {"smartPropertyID": "cameraChoice", "val": "far"}}})");
    WriteContent("Test/Steering.template", R"({"components": {"RectTransform": {}, "Toggle": {"isOn": false},
        "Holdvane.UI.ToggleSetSteeringMode": {"smartPropertyID": "Steering_Mode", "val": "wheel"}}})");
    engine::SceneObject& choice = engine::Instantiate(engine::Resources::RequireTemplate("Test/Choice"));
    engine::SceneObject& steering = engine::Instantiate(engine::Resources::RequireTemplate("Test/Steering"));
    RunFrames(2);
    const auto camera = Core::Data->GetProperty<std::string>("cameraChoice", std::string());
    const auto mode = Core::Data->GetProperty<std::string>(
        "Steering_Mode", std::string(), Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
    choice.GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_EQ(camera->Value(), "far");
    // Overwritten so that a write on switching off can be seen; with "far" still stored, the next
    // check would pass even if nothing was written.
    camera->SetValue("near");
    choice.GetComponent<engine::Toggle>()->SetIsOn(false);
    EXPECT_EQ(camera->Value(), "far");

    steering.GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_EQ(mode->Value(), "wheel");
    mode->SetValue("buttons");
    steering.GetComponent<engine::Toggle>()->SetIsOn(false);
    EXPECT_EQ(mode->Value(), "buttons");
}

TEST_F(WidgetTest, TheCommonCommandsTakeTheirChoiceFromAParameterObjectAndPlayTheRanksGained) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    engine::SceneObject& choices = engine::SceneObject::Create("Choices");
    auto& difficulty = choices.AddComponent<DifficultyParam>([](DifficultyParam& p) { p.difficulty = "Easy"; });
    auto& group = choices.AddComponent<LevelGroupParam>([](LevelGroupParam& p) { p.levelGroup = "Hills"; });
    CommonCommands::SetDifficulty(difficulty);
    CommonCommands::SetLevelGroup(group);
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), "Easy");
    EXPECT_EQ(GameplaySettings::LevelGroup.Value(), "Hills");
    CommonCommands::SetDifficulty({});
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), "Easy") << "no parameter, no change";

    ExperienceModule* experience = ExperienceModule::Instance;
    ASSERT_TRUE(experience);
    const int rank = ExperienceModule::GetCurrentLevel();
    // Brings the displayed values up to date before the gain, because the check below expects the
    // bar to start from the old rank.
    experience->UpdateExpDisplayValues();
    // One point beyond the returned amount, to gain exactly one rank. Ranks are compared with the
    // one read above, so the starting rank does not matter.
    CommonCommands::AddExperience(experience->GetExperienceForNextLevel() + 1);
    EXPECT_EQ(ExperienceModule::GetCurrentLevel(), rank + 1);
    EXPECT_EQ(experience->ShownRank(), rank) << "the bar plays up to the new rank";
    RunSeconds(1.5f);
    EXPECT_EQ(experience->ShownRank(), rank + 1);
}

TEST_F(WidgetTest, AMissingBundleClosesTheDownloadAndOpensTheFailureWithoutTheCompletion) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    auto* download = ui->GetWindow<DownloadingModal>("DownloadContent");
    ASSERT_TRUE(download);
    // The bundle name and the callback are set before the window is shown, so they are in place
    // when the download starts.
    download->bundleToLoad = "NoSuchBundle";
    bool completed = false;
    download->downloadCompleted = [&] { completed = true; };
    ShowAndSettle("DownloadContent");
    ASSERT_TRUE(RunUntil([&] { return ui->GetWindow("DownloadFail")->IsVisible(); }, 5));
    EXPECT_TRUE(RunUntil([&] { return download->IsHidden(); }, 5));
    // Checked only after the failure window is visible and the download is hidden, which gives a
    // wrongly fired completion time to show up.
    EXPECT_FALSE(completed);
    EXPECT_TRUE(log.Contains("NoSuchBundle was not loaded successfully in "));
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(WidgetTest, TheSupportMailCarriesTheErrorCodeWithSpacesAsPercentTwenty) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ShowAndSettle("SaveCorrupted");
    auto* window = ui->GetWindow<SaveCorruptedWindow>("SaveCorrupted");
    ASSERT_TRUE(window);
    // The code holds a space and a plus because form-style encoding would confuse them: here the
    // space must become %20 and the plus %2B, giving E%2042%2B.
    window->errorCode->SetTextDirectly("E 42+");
    const std::string address = window->EmailAddress();
    EXPECT_THAT(address, ::testing::StartsWith("mailto:support@holdvane.games?subject=Tumbrix%20Support%20Ticket"));
    EXPECT_THAT(address, ::testing::HasSubstr("Ticket%3A%20%20Save"));
    EXPECT_THAT(address, ::testing::EndsWith("code%3A%20E%2042%2B&body=Save%20Data%0D%0A"));
    // A literal plus anywhere would mean that a space was written form-style or a real plus was
    // left unescaped.
    EXPECT_EQ(address.find('+'), std::string::npos);
}

} // namespace
} // namespace holdvane
