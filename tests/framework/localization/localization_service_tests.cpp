/*
 * Drives the localization service through a real start of the framework and checks text lookup,
 * fallback, language switching, right-to-left text and font rules. Each test hands Start its own
 * settings, which are joined to the shared language table and shipped as content; the service that
 * comes back is the one Core holds. Results are read from return values, from the engine log and
 * from a listener on the language event. Core and the configuration cache outlive a single test,
 * so the fixture clears both afterwards.
 */
#include "engine/io/crypto.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/localization/localization_service.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

namespace Velmoran::Localization {
namespace {

// A fragment without outer braces, because Start places it inside the "localization" object.
// Klingon is listed but not supported, arabic has no texts, and german has no "score".
constexpr std::string_view Languages = R"(
    "languages": [
        {"name": "german", "isSupported": true, "cultureInfoName": "de-DE"},
        {"name": "english", "isSupported": true, "cultureInfoName": "en-US"},
        {"name": "klingon", "isSupported": false},
        {"name": "arabic", "isSupported": true, "rightToLeft": true}
    ],
    "fontsConfiguration": [{"fontName": "Display", "unsupportedLanguages": ["Arabic"]}],
    "languageTranslationsCollection": {
        "english": {"play": "Play", "score": "{0} of {1}, {0}"},
        "german": {"play": "Spielen"}
    })";

struct Listener : engine::Tracked {
    std::vector<std::string> changes;
    void Changed(const ILanguage& language) { changes.push_back(language.Name()); }
};

class LocalizationTest : public engine::EngineTest {
protected:
    // Without dropping the cached configuration, the next Start could see the settings of the test
    // before it.
    void TearDown() override {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    LocalizationService& Start(std::string_view settings) {
        // Doubled braces come out of fmt as single ones. The braces within Languages, as in "{0}
        // of {1}", belong to an argument and are not parsed.
        const std::string config =
            fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "localization": {{{}, {}}}}})",
                        Languages, settings);
        RegisterFrameworkTypes();
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        WriteContent("Localization/bidi.json", R"({"arabicShaping": true})");
        EngineTest::SetUp();
        Core::Setup();
        // Stays empty until the callback comes, so a start that fails ends the wait as well as one
        // that succeeds. The checks here are EXPECT because gtest's ASSERT macros need a function
        // returning void.
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        EXPECT_TRUE(RunUntil([&] { return started.has_value(); }, 2));
        auto* service = dynamic_cast<LocalizationService*>(Core::Localization.get());
        EXPECT_TRUE(service);
        return *service;
    }
    // Left empty so that Start can write the content files first and only then run the base
    // set-up.
    void SetUp() override {}
};

TEST_F(LocalizationTest, LooksUpTextsInTheActiveLanguage) {
    LocalizationService& locale = Start(R"("forceDefaultLanguage": true, "defaultLanguage": "German")");
    ASSERT_TRUE(locale.ActiveLanguage());
    EXPECT_EQ(locale.ActiveLanguage()->Name(), "german");
    EXPECT_EQ(locale.GetAllLanguageNames(), (std::vector<std::string>{"german", "english", "arabic"}));
    EXPECT_EQ(locale.GetString("play"), "Spielen");
    EXPECT_EQ(TextUtils::Translate("{play}: {missing}"), "Spielen: {missing}");
    EXPECT_EQ(TextUtils::GetLocale("play"), "Spielen");
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::Contains(::testing::HasSubstr("'missing' not found")));

    Listener listener;
    std::vector<std::string>& changes = listener.changes;
    Core::Localization->LanguageChanged.Add(&listener, &Listener::Changed);
    // Amounts are grouped as the language writes them.
    EXPECT_EQ(TextUtils::NumberFormat(1234567.5), "1.234.568");
    EXPECT_EQ(TextUtils::IntFormater(2200), "2.200");
    // The name is matched without regard to case, while the listener receives the name as
    // configured, "english".
    locale.SetActiveLanguage("ENGLISH");
    EXPECT_EQ(changes, std::vector<std::string>{"english"});
    EXPECT_EQ(locale.GetString("play"), "Play");
    EXPECT_EQ(TextUtils::NumberFormat(1234567.5), "1,234,568");
    EXPECT_EQ(TextUtils::IntFormater(2200), "2,200");
    const std::string values[]{"3", "5"};
    EXPECT_EQ(locale.GetStringFormat("score", values), "3 of 5, 3");

    // A failed lookup still fills the output: with the key itself by default, so "missing" gives
    // "missing" and an empty key gives an empty text.
    std::string text;
    EXPECT_FALSE(locale.TryGetString("missing", text));
    EXPECT_EQ(text, "missing");
    EXPECT_FALSE(locale.TryGetString("", text));
    EXPECT_EQ(text, "");
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains("Key 'missing' not found in localization data for 'english'"));

    EXPECT_THROW(locale.SetActiveLanguage("klingon"), ArgumentError);
    EXPECT_EQ(locale.ActiveLanguage()->Name(), "english");
    // Has the right name but is not the object the service made from the configuration. Passing it
    // logs an error instead of throwing, and the count of changes stays at one.
    Language stranger;
    stranger.name = "english";
    locale.SetActiveLanguage(&stranger);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Attempting to set language 'english' but it is not defined in Config"));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(LocalizationTest, AnUnknownLanguageFallsBackToEnglish) {
    // Klingon stands in the list with isSupported false, which is enough to trigger the fallback.
    // The debug setting replaces the returned key by the reason for the failure.
    LocalizationService& locale = Start(R"("forceDefaultLanguage": true, "defaultLanguage": "klingon",
                                           "returnDebugInfoInLocalizedStrings": true)");
    ASSERT_TRUE(locale.ActiveLanguage());
    EXPECT_EQ(locale.ActiveLanguage()->Name(), "english");
    EXPECT_TRUE(log.Contains("Language identifier after fallback: 'english'."));

    std::string text;
    EXPECT_FALSE(locale.TryGetString("missing", text));
    EXPECT_EQ(text, "key not found in lang english / missing");
    EXPECT_FALSE(locale.TryGetString("", text));
    EXPECT_EQ(text, "key is empty");
    EXPECT_FALSE(locale.TryGetString("play", nullptr, text));
    EXPECT_EQ(text, "language is null / play");
    log.Take(engine::LogLevel::Warning);
}

TEST_F(LocalizationTest, ReordersRightToLeftTextsAndChecksFonts) {
    LocalizationService& locale = Start(R"("forceDefaultLanguage": true, "defaultLanguage": "english")");
    EXPECT_EQ(locale.ApplyBiDi("Play 12"), "Play 12");
    // Hebrew letters alef, bet, gimel, then a number: drawn right to left, the number kept in its order.
    EXPECT_EQ(locale.ApplyBiDi("\u05d0\u05d1\u05d2 12"), "12 \u05d2\u05d1\u05d0");
    // Arabic letters take their joined forms.
    EXPECT_NE(locale.ApplyBiDi("\u0644\u0627"), "\u0627\u0644");

    const ILanguage* arabic = locale.GetLanguage("arabic");
    ASSERT_TRUE(arabic);
    // The font rule says "Arabic" and the language is named "arabic", so the comparison ignores
    // case. A font without a rule, such as "Body", supports the language.
    EXPECT_FALSE(locale.FontSupportsLanguage("Display", *arabic));
    EXPECT_TRUE(locale.FontSupportsLanguage("Body", *arabic));
    EXPECT_EQ(locale.ValidateFontForCurrentLanguage("Display"), "Display");
    // An unsuitable font is answered with an empty name; the check before it passes because the
    // active language is english.
    EXPECT_EQ(locale.ValidateFont("Display", *arabic), "");
}

} // namespace
} // namespace Velmoran::Localization
