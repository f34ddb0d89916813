/*
 * Checks small helpers around the engine: platform lookup, module versions, waits on scene
 * operations, font fallback and the lists behind authoring marks. Several tests follow one path:
 * write a content file, start the engine so that the file can be found, and read it back through a
 * helper. Platform and CoreModuleInfo keep their answer in static state, so a test that changes
 * their file has to call Reset before it asks again. Expected log messages are taken from log as
 * part of the check.
 */
#include "engine/canvas/font.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/config/config_node.h"
#include "framework/framework_types.h"
#include "framework/states/state.h"
#include "framework/util/async_operation_wait.h"
#include "framework/util/authoring_attributes.h"
#include "framework/util/core_module_info.h"
#include "framework/util/font_utility.h"
#include "framework/util/platform.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class EngineSupportTest : public engine::EngineTest {
protected:
    /// Only what the test writes, so that the shipped build files do not answer.
    EngineSupportTest() { options.contentFolders = {contentFolder.Path()}; }

    void SetUp() override {
        RegisterFrameworkTypes();
        EngineTest::SetUp();
        Platform::Reset();
        ModuleInfo::CoreModuleInfo::Reset();
    }
    void TearDown() override {
        // The default font is static too and would otherwise carry over into the next test; it is
        // let go before the engine is torn down.
        Utility::FontUtility::SetDefaultFont(nullptr);
        Platform::Reset();
        ModuleInfo::CoreModuleInfo::Reset();
        EngineTest::TearDown();
    }
    /// Steps a routine by hand, one frame per wait.
    void RunToEnd(const engine::Routine& routine) {
        // Step returns true as long as the routine still waits. The limit turns a wait that never
        // ends into a failure after 600 frames; since ASSERT only leaves this helper, the caller
        // goes on with its next line.
        for (int frame = 0; routine.Step(); ++frame) {
            ASSERT_LT(frame, 600);
            RunFrames(1);
        }
    }
};

TEST_F(EngineSupportTest, PlatformComesFromTheBuildFile) {
    EXPECT_EQ(Platform::Current(), Platform::MissingPlatformFile);
    EXPECT_EQ(Platform::CurrentPlatformName(), "Unknown");

    // A number without a known name is kept while the name becomes Unknown, as with 6; text that
    // is no number gives 0, and a line break after the number does no harm.
    const struct {
        std::string_view file;
        int value;
        std::string_view name;
    } cases[] = {{"3", 3, "Android"},     {"6", 6, "Unknown"},           {"9\n", 9, "Linux"},
                 {"linux", 0, "Unknown"}, {"12", 12, "Nintendo Switch"}, {"14", 14, "Unknown"}};
    for (const auto& each : cases) {
        WriteContent("Core/BuildDefines/platformInfo.txt", each.file);
        StartEngine();
        Platform::Reset();
        EXPECT_EQ(Platform::Current(), each.value) << each.file;
        EXPECT_EQ(Platform::CurrentPlatformName(), each.name) << each.file;
    }
    EXPECT_EQ(Platform::GetPlatformName(Platform::WSAPlayer), "WSAPlayer");
}

TEST_F(EngineSupportTest, ModuleVersionsSplitIntoNumbersAndStream) {
    const struct {
        std::string_view text;
        std::string_view version;
        std::optional<std::string> stream;
    } cases[] = {
        {"2.4.1/beta", "2.4.1", "beta"},  {"2.4.1", "2.4.1", std::nullopt}, {"1.2", "1.2", std::nullopt},
        {"1.2.3.4/", "1.2.3.4", ""},      {"2", "0.0.0", std::nullopt},     {"1.2.3.4.5", "0.0.0", std::nullopt},
        {"1.x.3", "0.0.0", std::nullopt}, {"", "0.0.0", std::nullopt},      {"1..2", "0.0.0", std::nullopt}};
    for (const auto& each : cases) {
        const ModuleInfo::CoreModuleData module{"id", std::string(each.text), "Name"};
        EXPECT_EQ(module.Version().ToString(), each.version) << each.text;
        EXPECT_EQ(module.Stream(), each.stream) << each.text;
    }
    // Parts compare as numbers: 9 is less than 10, though as text "1.10" would come first.
    EXPECT_LT(ModuleInfo::ModuleVersion::Parse("1.9"), ModuleInfo::ModuleVersion::Parse("1.10"));
}

TEST_F(EngineSupportTest, ModuleListIsReadOnceAndSortedByDisplayName) {
    EXPECT_TRUE(ModuleInfo::CoreModuleInfo::Modules().empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("[CoreModuleInfo] Could not load resource Core/CoreModuleVersions"));
    EXPECT_TRUE(ModuleInfo::CoreModuleInfo::Modules().empty()); // cached: no second error

    WriteContent("Core/CoreModuleVersions.json", R"([{"id":"states","version":"1.3.0","displayName":"States"},
        {"id":"core","version":"2.0.1/stable","displayName":"Core"}])");
    // The empty list from the first access is still cached, so the new file shows up only after
    // the Reset.
    StartEngine();
    ModuleInfo::CoreModuleInfo::Reset();
    EXPECT_TRUE(ModuleInfo::CoreModuleInfo::HasKey("core"));
    EXPECT_FALSE(ModuleInfo::CoreModuleInfo::HasKey("audio"));
    EXPECT_EQ(ModuleInfo::CoreModuleInfo::Versions().at("core"), "2.0.1/stable");
    const auto sorted = ModuleInfo::CoreModuleInfo::ModulesSorted();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].id, "core");
}

TEST_F(EngineSupportTest, DuplicateModuleIdsFailTheFirstAccessAndKeepWhatCameBefore) {
    WriteContent("Core/CoreModuleVersions.json", R"([{"id":"a","version":"1.0"},{"id":"b","version":"1.0"},
        {"id":"a","version":"2.0"},{"id":"c","version":"1.0"}])");
    StartEngine();
    // Reading stops at the second a: a and b are already stored, c is never reached. The failed
    // read still counts as the one read, so the next access returns those two instead of throwing
    // again.
    EXPECT_THROW(ModuleInfo::CoreModuleInfo::Modules(), std::invalid_argument);
    const auto& kept = ModuleInfo::CoreModuleInfo::Modules();
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.at("a").version, "1.0");
}

TEST_F(EngineSupportTest, SceneWaitsReportProgressUntilDone) {
    WriteContent("Scenes/yard.scene", R"({"children": [{"name": "Shed"}, {"name": "Gate"}]})");
    StartEngine();
    // Creating the wait and running it are separate steps, which leaves room to subscribe before
    // the first progress value.
    const auto load = AsyncOperationWait::WaitForSceneLoad("yard", engine::LoadMode::Additive);
    engine::Tracked owner;
    std::vector<float> progress;
    load->ProgressChangedTo.Add(&owner, [&](float value) { progress.push_back(value); });
    RunToEnd(AsyncOperationWait::Run(load));
    ASSERT_TRUE(engine::Scenes::Find("yard"));
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    RunToEnd(AsyncOperationWait::Run(AsyncOperationWait::WaitForSceneUnload("yard")));
    EXPECT_FALSE(engine::Scenes::Find("yard"));
}

TEST_F(EngineSupportTest, AWaitWithoutOperationEndsAtOnce) {
    const auto wait = std::make_shared<AsyncOperationWait>(nullptr);
    EXPECT_FALSE(AsyncOperationWait::Run(wait).Step());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre(HasSubstr("null"), HasSubstr("has to be set in the constructor")));
}

TEST_F(EngineSupportTest, TextsFallBackToTheDefaultFontAtTheFirstMissingCharacter) {
    WriteContent("Fonts/Latin.asset",
                 R"({"$type": "Font", "file": "/usr/share/fonts/truetype/play/Play-Regular.ttf"})");
    WriteContent("Fonts/Fallback.asset",
                 R"({"$type": "Font", "file": "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"})");
    StartEngine();
    const auto play = engine::Resources::Load<engine::Font>("Fonts/Latin");
    ASSERT_TRUE(play);
    // The font has no glyph for a line break, yet the helper lets it pass; otherwise a text of
    // several lines in this font would fall back.
    ASSERT_FALSE(play->HasGlyph(U'\n'));
    EXPECT_TRUE(Utility::FontUtility::FontHasCharacter(*play, U'\n'));
    EXPECT_TRUE(Utility::FontUtility::FontHasCharacter(*play, U'\u2019'));

    EXPECT_EQ(Utility::FontUtility::ValidateText(play, "Ready\tset"), play);
    EXPECT_TRUE(log.Take(engine::LogLevel::Warning).empty());
    // Of the two characters missing from the font, the first is reported and ends the check, hence
    // a single warning. 25126 is hexadecimal 6226 in decimal.
    EXPECT_EQ(Utility::FontUtility::ValidateText(play, "Tank \u6226\u8eca"), Utility::FontUtility::DefaultFont());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ElementsAre("Unsupported character \u6226 (25126) in text \"Tank \u6226\u8eca\""));
}

TEST_F(EngineSupportTest, AuthoringMarksComputeTheirListsFromTheRegistry) {
    TypeSelectorAttribute selector("Velmoran.States.State");
    selector.ExcludeDerivingFrom = "Velmoran.States.SubState";
    selector.ShortenTypeNames = true;
    const auto elements = selector.Elements();
    EXPECT_THAT(elements, ::testing::IsSupersetOf({"CoreInitState", "CoreIdleState", "CoreTransitionState"}));
    EXPECT_THAT(elements, ::testing::Not(::testing::Contains("ActivitySubstate")));
    EXPECT_THAT(elements, ::testing::Not(::testing::Contains("State"))); // the base only when asked for

    // The namespace is cut at the last dot before any type arguments, so the dot inside
    // <Velmoran.Car> does not count; the arguments and the number suffix both shrink to <>.
    const std::pair<std::string_view, std::string_view> names[] = {{"Velmoran.Pool`1", "Pool<>"},
                                                                   {"Velmoran.Pool<Velmoran.Car>", "Pool<>"},
                                                                   {"Velmoran.Car", "Car"},
                                                                   {"Car", "Car"}};
    for (const auto& [full, shortName] : names)
        EXPECT_EQ(TypeSelectorAttribute::ShortTypeName(full), shortName);

    ColoredHeaderAttribute header;
    header.SetHexColor("ff8000");
    EXPECT_EQ(header.HexColor(), "#ff8000");
    EXPECT_EQ(header.Color.ToHex(), "FF8000");

    ListDrawerConfigurationAttribute list;
    // State lacks the interface a handler needs, so the setter logs an error and leaves the type
    // empty rather than throwing.
    list.SetModificationHandlerType("Velmoran.States.State");
    EXPECT_TRUE(list.ModificationHandlerType().empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre(HasSubstr("The type you want to use as list modification handler Velmoran.States.State "
                                      "does not implement ")));

    // Names and guids pair up by position. "cars" stands at 0 and 2 and the first match wins,
    // giving "1"; a name that is not in the list gives an empty guid.
    Config::GoogleSheetsCache sheets{"url", {"cars", "guns", "cars"}, {"1", "2", "3"}, "cars"};
    EXPECT_EQ(sheets.PreferredSheetGuid(), "1");
    sheets.preferredSheet = "maps";
    EXPECT_EQ(sheets.PreferredSheetGuid(), "");
}

} // namespace
} // namespace Velmoran
