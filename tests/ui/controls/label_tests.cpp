/*
 * Checks how labels choose their text, size and font, and how a button passes a press on. A
 * label's shown text comes from a translation key or a plain text, then takes in parameters and
 * case format, and the label writes the font size and font it settled on back into its own public
 * fields. The tests therefore read fontSize and font as results after setting them as wishes.
 * Language is switched through Core::Localization, which reaches the labels without a call from
 * the test.
 */
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "ui/controls/controls.h"
#include "ui/controls/label.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LabelTest : public UiTest {
protected:
    // Both languages define the same two keys, so a switch always finds a text. The score entry
    // has two placeholders, which the parameter tests count on.
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "UI": {"mainCanvas": {"renderMode": 0}, "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}},
            "localization": {"defaultLanguage": "english", "languages": [
                {"name": "english", "isSupported": true, "cultureInfoName": "en-US"},
                {"name": "german", "isSupported": true, "cultureInfoName": "de-DE"}],
              "languageTranslationsCollection": {
                "english": {"play": "Play", "score": "Score {0} of {1}"},
                "german": {"play": "Spielen", "score": "Punkte {0} von {1}"}}}})";
    }
    // Start comes before the first label, as labels need the configured languages; UiTest leaves
    // that call to its users, and the button test makes it itself.
    void SetUp() override {
        UiTest::SetUp();
        Start();
        engine::SceneObject& root = engine::SceneObject::Create("Canvas");
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Canvas>();
        canvas = &root;
    }
    // The rectangle gets its size before the label is added, so the first fit already uses the
    // right area. The test's configure runs after the defaults and can replace the font or size;
    // an empty one is skipped.
    Label& MakeLabel(engine::Vector2 area, std::function<void(Label&)> configure = {}) {
        engine::SceneObject& object = engine::SceneObject::Create("Label", &canvas->GetTransform());
        object.AddComponent<engine::RectTransform>().SetSizeDelta(area);
        return object.AddComponent<Label>([&](Label& label) {
            label.font = engine::Resources::Load<engine::Font>("Fonts/Body");
            label.fontSize = 40;
            if (configure)
                configure(label);
        });
    }

    engine::Ref<engine::SceneObject> canvas;
};

TEST_F(LabelTest, SwitchingLanguageShowsVisibleLabelsAnewAndHiddenOnesWhenShown) {
    Label& shown = MakeLabel({400, 60}, [](Label& label) { label.localizedStringKey = "play"; });
    Label& hidden = MakeLabel({400, 60}, [](Label& label) { label.localizedStringKey = "play"; });
    EXPECT_EQ(shown.Shown(), "Play");
    hidden.Object().SetActive(false);

    Core::Localization->SetActiveLanguage("german");
    EXPECT_EQ(shown.Shown(), "Spielen");
    // A hidden label keeps its old text through the switch and catches up while being activated,
    // with no frame in between.
    EXPECT_EQ(hidden.Shown(), "Play");
    hidden.Object().SetActive(true);
    EXPECT_EQ(hidden.Shown(), "Spielen");

    // A plain text stays as it is.
    shown.SetTextDirectly("Ready");
    Core::Localization->SetActiveLanguage("english");
    // Setting a plain text drops the key: otherwise the switch back to English would bring up
    // "Play" again.
    EXPECT_EQ(shown.Shown(), "Ready");
}

TEST_F(LabelTest, ParametersFillPlaceholdersAndKeepLaterEntries) {
    Label& label = MakeLabel({600, 60});
    label.SetText("score", {"3", "9"});
    EXPECT_EQ(label.Shown(), "Score 3 of 9");
    // A shorter list overwrites from the front: "4" replaces "3" at index 0 and "9" stays at index
    // 1.
    label.SetText("score", {"4"});
    EXPECT_THAT(label.Parameters(), ElementsAre("4", "9"));
    EXPECT_EQ(label.Shown(), "Score 4 of 9");

    Label& plain = MakeLabel({600, 60});
    plain.SetTextDirectly("{0} left");
    EXPECT_EQ(plain.Shown(), "{0} left") << "no values leave the placeholder";
    // Writing past the end pads the gap, so index 3 on an empty list leaves three empty entries
    // before it.
    plain.SetParameter(3, "x");
    EXPECT_THAT(plain.Parameters(), ElementsAre("", "", "", "x"));
    plain.SetTextDirectly("{0} and {1}", {});
    // One value for two placeholders cannot fill the text, so it is shown unfilled and an error is
    // logged. The count of 1 in that error shows that the four earlier entries are gone by then.
    plain.SetParameterList({"one"});
    EXPECT_EQ(plain.Shown(), "{0} and {1}");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("Incorrect parameters count (1)")));
    // A negative index is refused with an exception, where one past the end is padded.
    EXPECT_THROW(plain.SetParameter(-1, "no"), ArgumentError);
}

TEST_F(LabelTest, LongTextsShrinkToFitAndBreakBetweenWordsWhereAllowed) {
    const std::string text = "A very long notice that will never fit on one line";
    Label& wide = MakeLabel({5000, 60}, [&](Label& label) { label.SetTextDirectly(text); });
    EXPECT_EQ(wide.fontSize, 40) << "what fits keeps its size";
    // The text's full width at size 40 is the measure for the rest: width grows with size, so half
    // of it calls for about 20 and a quarter for about 10. A difference of 1 is allowed for.
    const float natural = wide.font->Advance(text, 40);

    Label& narrow = MakeLabel({natural / 2, 200}, [&](Label& label) { label.SetTextDirectly(text); });
    EXPECT_NEAR(narrow.fontSize, 20, 1);
    EXPECT_EQ(narrow.Shown(), text);

    Label& wrapped = MakeLabel({natural / 2, 200}, [&](Label& label) {
        // At size 20 the text fills this width in a single line. Spread over up to three lines it
        // needs less width per line and can stay larger, within the height of 200.
        label.wrapMode = WrapMode::Allowed;
        label.maxWrapLines = 3;
        label.SetTextDirectly(text);
    });
    EXPECT_GT(wrapped.fontSize, narrow.fontSize) << "lines broken between words shrink it less";
    EXPECT_THAT(wrapped.Shown(), HasSubstr("\n"));

    // A narrower rectangle shrinks it again.
    narrow.GetComponent<engine::RectTransform>()->SetSizeDelta({natural / 4, 200});
    // No text is set again here: the label has to notice the changed rectangle by itself while
    // frames run.
    RunFrames();
    EXPECT_NEAR(narrow.fontSize, 10, 1);
}

// The case format works on the shown text, whether it came from a key or was set directly.
// IntContent wants the whole text to be a number: "42" gives 42, while "4x" gives 0 and not 4.
TEST_F(LabelTest, CaseFormatsAndNumbers) {
    Label& label = MakeLabel({800, 60});
    label.SetCaseFormat(TextCaseFormat::UpperCase);
    label.SetText("play");
    EXPECT_EQ(label.Shown(), "PLAY");
    label.SetCaseFormat(TextCaseFormat::TitleCase);
    label.SetTextDirectly("hello big world");
    EXPECT_EQ(label.Shown(), "Hello Big World");
    label.SetCaseFormat(TextCaseFormat::Raw);
    label.SetContent(42);
    EXPECT_EQ(label.IntContent(), 42);
    label.SetTextDirectly("4x");
    EXPECT_EQ(label.IntContent(), 0);
}

TEST_F(LabelTest, CharactersItsFontLacksBringTheReplacementFont) {
    // The font asset is written by the test and then loaded by its path without the ending.
    WriteContent("Test/Latin.asset", R"({"$type": "Font", "file": "/usr/share/fonts/truetype/play/Play-Regular.ttf"})");
    const auto latin = engine::Resources::Load<engine::Font>("Test/Latin");
    Label& label = MakeLabel({800, 60}, [&](Label& made) { made.font = latin; });
    int changes = 0;
    // The listener is added after the label is made, so the count covers the change to the
    // replacement font and the change back, two in all.
    label.FontChanged.Add(&watcher, [&] { ++changes; });
    label.SetTextDirectly("\u0645\u0631\u062d\u0628\u0627");
    EXPECT_TRUE(label.UsingReplacementFont());
    EXPECT_NE(label.font, latin);
    // The replacement lasts no longer than the text that needs it; the next text the font can draw
    // restores the label's own font.
    label.SetTextDirectly("Hello");
    EXPECT_FALSE(label.UsingReplacementFont());
    EXPECT_EQ(label.font, latin);
    EXPECT_EQ(changes, 2);
}

/// The shipped body font is marked as unfit for German.
class LanguageFontTest : public LabelTest {
protected:
    // The font entry is spliced in behind the default language. Both the searched text and the
    // addition end in a comma, which keeps the JSON valid. The search text must match the base
    // configuration to the letter: if it is not found, replace throws std::out_of_range.
    std::string Config() const override {
        std::string config = LabelTest::Config();
        const std::string at = R"("defaultLanguage": "english",)";
        config.replace(config.find(at), at.size(),
                       at + R"( "fontsConfiguration": [{"fontName": "Body", "unsupportedLanguages": ["german"]}],)");
        return config;
    }
};

// Three labels share one font that is ruled out for German: one with a key, one with plain text,
// and one with plain text that asks for the language's font. The first and third change fonts, the
// second keeps its own.
TEST_F(LanguageFontTest, AFontUnfitForTheLanguageGivesWayForItsTextsAndForPlainOnesOnlyWhenAsked) {
    const auto body = engine::Resources::Load<engine::Font>("Fonts/Body");
    Label& localized = MakeLabel({400, 60}, [](Label& label) { label.localizedStringKey = "play"; });
    Label& plain = MakeLabel({400, 60}, [](Label& label) {
        label.useNonLocalizedTextInput = true;
        label.nonLocalizedText = "Ready";
    });
    Label& plainInLanguage = MakeLabel({400, 60}, [](Label& label) {
        label.useNonLocalizedTextInput = true;
        label.nonLocalizedText = "Ready";
        label.useLanguageFontForNonLocalized = true;
    });
    for (Label* label : {&localized, &plain, &plainInLanguage})
        EXPECT_EQ(label->font, body) << "English can use it";

    Core::Localization->SetActiveLanguage("german");
    EXPECT_EQ(localized.Shown(), "Spielen");
    EXPECT_NE(localized.font, body);
    EXPECT_TRUE(localized.UsingReplacementFont());
    // The plain labels have no translation to renew, so they are marked dirty to make them choose
    // their font again under the new language.
    plain.MarkDirty();
    plainInLanguage.MarkDirty();
    EXPECT_EQ(plain.font, body);
    EXPECT_NE(plainInLanguage.font, body);

    Core::Localization->SetActiveLanguage("english");
    EXPECT_EQ(localized.font, body);
    EXPECT_FALSE(localized.UsingReplacementFont());
}

using ButtonTest = UiTest;

// The window is built from content, as a real menu would be. A press is then followed to both of
// its listeners: the button's own Click, and the UI's ButtonClicked, which carries the tracking
// id.
TEST_F(ButtonTest, APressRaisesClickAndReportsItsTrackingId) {
    Start();
    WriteContent("Test/Menu.template", R"({"name": "Menu", "components": {"RectTransform": {"sizeDelta": [400, 400]},
        "CanvasGroup": {}, "Velmoran.UI.FocusableWindow": {"key": "Menu"}},
        "children": [{"name": "Play", "components": {"RectTransform": {}, "Image": {},
                      "Velmoran.UI.Button": {"trackingId": "menu_play"}}}]})");
    auto* menu = dynamic_cast<FocusableWindow*>(ui->LoadAndRegisterWindow("Test/Menu"));
    ASSERT_TRUE(menu);
    // Shown without a transition, the window takes presses right away.
    menu->ShowWithoutTransition();
    auto play = menu->GetComponentInChildren<Button>();
    ASSERT_TRUE(play);
    std::vector<std::string> clicks;
    ui->ButtonClicked.Add(&watcher, [&](const std::string& id) { clicks.push_back(id); });
    int pressed = 0;
    play->Click.Add(&watcher, [&] { ++pressed; });

    play->Press();
    EXPECT_EQ(pressed, 1);
    EXPECT_THAT(clicks, ElementsAre("menu_play"));

    // A submit from keys or a pad presses once and shows the pressed tint for the fade.
    engine::BaseEventData submit;
    // Submit must raise Click by itself, so the count goes from 1 to 2 with no call to Press.
    play->OnSubmit(submit);
    EXPECT_EQ(pressed, 2);
    RunFrames(2);
    EXPECT_LT(play->targetGraphic->Tint().r, 0.99f) << "on its way to the pressed tint";
    // Three fade times leave room for the fade to the pressed tint and the one back, so the tint
    // can be compared exactly afterwards.
    RunSeconds(play->colors.fadeDuration * 3);
    // Back to the tint of its state: the menu's one control has the keys' focus.
    EXPECT_EQ(play->State(), engine::SelectionState::Selected);
    EXPECT_EQ(play->targetGraphic->Tint(), play->colors.selected);

    menu->Disable();
    play->Press();
    EXPECT_EQ(pressed, 2) << "a disabled window's buttons do nothing";
}

} // namespace
} // namespace Velmoran::UI
