/*
 * Checks how a localized text turns a key or raw string and its parameters into a value, how it
 * reports changes, and how older dialog data is converted into such texts. The fixture ships a
 * small english table but leaves the framework stopped; tests that need translations call
 * StartCore first. The others run without the localization service, which is itself one of the
 * cases checked.
 */
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/localization/localized_text.h"
#include "framework/offline_config.h"
#include "framework/serialization/json.h"
#include "support/engine_test.h"

namespace Velmoran::Localization {
namespace {

// Keeps the two notices apart, so a test can tell how often a text was marked as changed from how
// often it was resolved again.
struct Counter : engine::Tracked {
    int dirty = 0;
    int updated = 0;
    void Dirty() { ++dirty; }
    void Updated() { ++updated; }
};

class LocalizedTextTest : public engine::EngineTest {
protected:
    // The content is written before the base set-up runs, and nothing here starts Core.
    void SetUp() override {
        RegisterFrameworkTypes();
        const std::string_view config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "localization": {"forceDefaultLanguage": true, "defaultLanguage": "english",
                "languages": [{"name": "english", "isSupported": true}],
                "languageTranslationsCollection": {"english": {
                    "title": "Hello", "wins": "{0} wins {1}", "coins": "coins"}}}})";
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
    }
    void TearDown() override {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void StartCore() {
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 2));
    }
};

TEST_F(LocalizedTextTest, ResolvesKeysAndParameters) {
    StartCore();
    LocalizedText title("title");
    EXPECT_EQ(title.Value(), "Hello");

    // The false marks "Ann" as raw text; "coins" is looked up as a key. They fill {0} and {1} of
    // "{0} wins {1}".
    LocalizedText wins("wins", {LocalizedEntry("Ann", false), LocalizedEntry("coins")});
    EXPECT_EQ(wins.Value(), "Ann wins coins");
    EXPECT_EQ(wins.Parameters(), (std::vector<std::string>{"Ann", "coins"}));

    // The pattern needs two parameters and gets one, so formatting fails: the value is the
    // unformatted pattern and an error is logged. The key in that message is empty because the
    // text was given raw.
    LocalizedText raw("{0} and {1}", false);
    raw.SetRawStringParameter(0, "one");
    EXPECT_EQ(raw.Value(), "{0} and {1}");
    EXPECT_THAT(
        log.Take(engine::LogLevel::Error),
        ::testing::ElementsAre(::testing::StartsWith(
            "Incorrect parameters count (1) in LocalizedText using localized string key \"\". FormatException")));

    // Setting parameter 3 makes empty key entries 0 to 2 first.
    LocalizedText sparse("title");
    sparse.SetRawStringParameter(3, "x");
    ASSERT_EQ(sparse.localizedTextParams.size(), 4u);
    EXPECT_TRUE(sparse.localizedTextParams[1].isValueLocalizedStringKey);
    EXPECT_EQ(sparse.localizedTextParams[3].rawString, "x");
    // A negative index is refused with an exception, whereas one past the end makes the list grow.
    EXPECT_THROW(sparse.SetRawStringParameter(-1, "y"), ArgumentError);
}

TEST_F(LocalizedTextTest, ABatchEditResolvesOnce) {
    StartCore();
    LocalizedText wins("wins");
    Counter counter;
    // Subscribed after construction, so the counters see the edits alone: two dirty notices for
    // two parameters, but one update, which waits for EndBatchEdit.
    wins.BecameDirty.Add(&counter, &Counter::Dirty);
    wins.ValueUpdated.Add(&counter, &Counter::Updated);
    wins.BeginBatchEdit();
    wins.SetRawStringParameter(0, "Bo");
    wins.SetRawStringParameter(1, "twice");
    EXPECT_EQ(counter.updated, 0);
    wins.EndBatchEdit();
    EXPECT_EQ(counter.dirty, 2);
    EXPECT_EQ(counter.updated, 1);
    EXPECT_EQ(wins.ToString(), "Bo wins twice");
}

// StartCore is left out here, so there is no table to consult and the key serves as the text.
TEST_F(LocalizedTextTest, WithoutTheServiceAKeyShowsItself) {
    LocalizedText title("title");
    EXPECT_EQ(title.Value(), "title");
    EXPECT_EQ(LocalizedEntry("coins").Value(), "coins");
}

// Title and button names become keys, while textParams become raw strings, even with no "text"
// present. There is one parameter list for two buttons, and it goes to the first. The former
// fields end up empty, so the data is not held twice.
TEST_F(LocalizedTextTest, TheFormerDialogFormMovesIntoTheTexts) {
    const auto content = Json::DeserializeFromString<UI::PredefinedWindows::MessageDialogContent>(
        R"({"title": "title", "textParams": ["a", "b"], "buttons": ["ok", "no"], "buttonParams": [["1"]]})");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->titleContent.localizedEntry.localizedStringKey, "title");
    EXPECT_TRUE(content->title.empty());
    ASSERT_EQ(content->textContent.localizedTextParams.size(), 2u);
    EXPECT_EQ(content->textContent.localizedTextParams[1].rawString, "b");
    ASSERT_EQ(content->buttonsContent.size(), 2u);
    EXPECT_EQ(content->buttonsContent[1].localizedEntry.localizedStringKey, "no");
    EXPECT_EQ(content->buttonsContent[0].localizedTextParams.size(), 1u);
    EXPECT_TRUE(content->buttons.empty());
}

} // namespace
} // namespace Velmoran::Localization
