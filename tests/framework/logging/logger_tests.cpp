/*
 * Checks the logger itself: message formatting, the adding and removal of output configurations,
 * and the rules that decide by severity, priority and category whether a line is written. Two
 * sinks are watched. The built-in output ends in the engine log, which a recorder captures, and
 * TestConfig names RecordingOutput, which gathers lines in a static list. Comparing the two shows
 * which configuration handled a line. The fixture makes a new logger and clears the list before
 * each test.
 */
#include "engine/reflect/type_builder.h"
#include "framework/framework_types.h"
#include "framework/logging/log.h"
#include "framework/logging/outputs.h"
#include "support/engine_test.h"

namespace Velmoran {

/// Keeps what it is given, for the tests to read.
class RecordingOutput : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(std::string_view message, std::uint32_t, Severity severity, const SceneObject*) override {
        Lines().emplace_back(severity, std::string(message));
    }
    // Static because a configuration names its output by type, so the tests hold no instance to
    // ask. The list is shared between tests and has to be emptied.
    static std::vector<std::pair<Severity, std::string>>& Lines() {
        static std::vector<std::pair<Severity, std::string>> lines;
        return lines;
    }
};
void Describe(engine::TypeBuilder<RecordingOutput>& type) {
    type.Base<ILoggerOutput>();
}

/// A configuration that the test shapes at will.
class TestConfig : public ILoggerOutputConfig {
public:
    // Null means that no categories were set, which differs from an empty list. The pointer leads
    // into this object and is valid only while the object and its list stay in place.
    const std::vector<CategoryConfig>* Categories() override { return categories ? &*categories : nullptr; }
    Severity TypeFilter() const override { return filter; }
    const TypeInfo* OutputProviderType() const override { return &engine::TypeOf<RecordingOutput>(); }
    bool DisableBuiltInOutput() const override { return disableBuiltIn; }

    std::optional<std::vector<CategoryConfig>> categories;
    Severity filter = AnySeverity;
    // True by default, so added lines go to RecordingOutput and not to the engine log as well.
    bool disableBuiltIn = true;
};

namespace ServerTime {
// Its place in the namespace is what counts: the caller's qualified name yields the category
// Velmoran.ServerTime.
struct Clock {
    static void Warn() { Log::Warning("from server time"); }
};
} // namespace ServerTime
namespace Config {
// Falls under Velmoran but not under Velmoran.ServerTime, so just the broader rule applies to it.
struct Reader {
    static void Warn() { Log::Warning("from config"); }
};
} // namespace Config

} // namespace Velmoran

// Stands outside Velmoran, so neither of the category rules in the test matches it.
struct WithoutNamespace {
    static void Warn() { Velmoran::Log::Warning("from nowhere"); }
};

namespace Velmoran {
namespace {

class LoggerTest : public ::testing::Test {
protected:
    LoggerTest() {
        RegisterFrameworkTypes();
        // The output has to be registered in addition to the framework's own types, as it exists
        // only for these tests.
        engine::TypeRegistry::Add<RecordingOutput>();
        Log::Setup();
        RecordingOutput::Lines().clear();
    }
    // Returns the texts gathered so far and empties the list, so a second call sees only newer
    // lines.
    std::vector<std::string> Written() {
        std::vector<std::string> texts;
        for (const auto& [severity, text] : RecordingOutput::Lines())
            texts.push_back(text);
        RecordingOutput::Lines().clear();
        return texts;
    }
    // As a member it is constructed before the constructor body runs, so it already exists when
    // Log::Setup is called.
    engine::LogRecorder log;
};

TEST_F(LoggerTest, BuiltInOutputWritesEveryLineUnchangedToTheEngineLog) {
    Log::Info("plain");
    Log::InfoFormat("one {0}", 7);
    Log::InfoFormat("{0} and {1}", "a", 2.5);
    Log::Info("no context", nullptr);
    // A message may be given as a function that builds the text.
    Log::Info([] { return std::string("built"); });
    const auto lines = log.Take(engine::LogLevel::Info);
    EXPECT_THAT(lines, ::testing::ElementsAre("plain", "one 7", "a and 2.5", "no context", "built"));
    Log::Warning("w");
    Log::Error("e", 3u);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), ::testing::ElementsAre("w"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("e"));
}

// Neither a pattern without arguments nor one that asks for argument 5 of one throws; the pattern
// itself becomes the message.
TEST_F(LoggerTest, FormatsThatDoNotFitTheirArgumentsAreWrittenAsTheyAre) {
    EXPECT_EQ(MessageArgs("keeps {0}").GetMessage(), "keeps {0}");
    const int one = 1;
    EXPECT_EQ(MessageArgs("bad {5}", fmt::make_format_args(one)).GetMessage(), "bad {5}");
}

TEST_F(LoggerTest, AConfigurationThatDisablesTheBuiltInOneReplacesItUntilRemoved) {
    auto config = std::make_shared<TestConfig>();
    config->filter = Severity::Warning;
    Log::AddConfig(config);
    // Stays false if the message function is never called, which shows that a line nobody displays
    // costs no text building.
    bool built = false;
    Log::Info([&] {
        built = true;
        return std::string("hidden");
    });
    Log::Warning("shown");
    EXPECT_FALSE(built);
    EXPECT_THAT(Written(), ::testing::ElementsAre("shown"));
    EXPECT_TRUE(log.Take(engine::LogLevel::Warning).empty());
    EXPECT_FALSE(Log::CanDisplayLog(Severity::Info));

    // Removing the configuration puts the built-in output back in force, so infos reach the engine
    // log again.
    Log::RemoveConfig(config);
    Log::Info("back");
    EXPECT_THAT(log.Take(engine::LogLevel::Info), ::testing::ElementsAre("back"));
    EXPECT_TRUE(Log::CanDisplayLog(Severity::Info));
}

TEST_F(LoggerTest, AddingTheSameConfigurationTwiceWarnsAndKeepsOne) {
    auto config = std::make_shared<TestConfig>();
    // Keeps the built-in output on, because the warning about the second AddConfig is looked for
    // in the engine log. The expected count of two is the built-in configuration plus this one.
    config->disableBuiltIn = false;
    Log::AddConfig(config);
    Log::AddConfig(config);
    EXPECT_EQ(Log::Instance()->Configurations().size(), 2u);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::ElementsAre("You are trying to load already loaded config."));
    Written();
}

TEST_F(LoggerTest, TheMostSpecificCategoryOfTheCallerDecides) {
    auto config = std::make_shared<TestConfig>();
    // The longest matching category wins. The warning from Clock matches Velmoran.ServerTime,
    // which has no severity limit, and is written; the one from Reader matches only Velmoran,
    // which admits errors, and is dropped. A caller without a matching rule is written.
    config->categories = std::vector<CategoryConfig>{{"Velmoran", Severity::Error}, {"Velmoran.ServerTime"}};
    Log::AddConfig(config);
    // Makes the logger derive categories from the calling function, which the three calls below
    // depend on.
    Log::SetAutogenerateCategories(true);
    ServerTime::Clock::Warn();
    Config::Reader::Warn();
    WithoutNamespace::Warn();
    EXPECT_THAT(Written(), ::testing::ElementsAre("from server time", "from nowhere"));
}

TEST_F(LoggerTest, CategoryRulesHaveAMinimumPriority) {
    auto config = std::make_shared<TestConfig>();
    // The third value is the lowest priority accepted, and the limit is inclusive: 4 is refused
    // and 5 passes.
    config->categories = std::vector<CategoryConfig>{{"Velmoran", AnySeverity, 5}};
    Log::AddConfig(config);
    ASSERT_NE(Log::Instance()->DefaultOutputConfiguration(), nullptr);
    const std::vector<std::string> categories{"Velmoran"};
    EXPECT_FALSE(Log::Instance()->CanDisplayLog(4, Severity::Info, categories));
    EXPECT_TRUE(Log::Instance()->CanDisplayLog(5, Severity::Info, categories));
}

TEST_F(LoggerTest, DuplicateCategoriesWarnAndTheFirstRuleStays) {
    auto config = std::make_shared<TestConfig>();
    config->disableBuiltIn = false;
    config->categories = std::vector<CategoryConfig>{{"A", Severity::Error}, {"A", AnySeverity}};
    Log::AddConfig(config);
    const auto warnings = log.Take(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0],
                ::testing::StartsWith("Output config 'Velmoran.TestConfig' contains duplicate categories:\nA\n"));
    Written();
    const std::vector<std::string> categories{"A"};
    // This overload asks the one configuration given, so the built-in output cannot answer in its
    // place. A refused warning proves that the first "A" rule, errors only, was kept over the
    // later one that admits any severity.
    EXPECT_FALSE(Log::Instance()->CanDisplayLog(*config, 0, Severity::Warning, categories));
    EXPECT_TRUE(Log::Instance()->CanDisplayLog(*config, 0, Severity::Error, categories));
}

// Each step of the qualified name adds a longer category. Return type, template arguments,
// parameters and the trailing "[with ...]" are left out, so std::vector<int> in front adds
// nothing. For a name outside Velmoran the result is the class alone, without namespace or
// function.
TEST(LoggerCategories, ComeFromTheQualifiedNameOfTheFunction) {
    EXPECT_THAT(Logger::CategoriesOf("void Velmoran::ServerTime::ServerDateTimeService::Initialize()"),
                ::testing::ElementsAre("Velmoran", "Velmoran.ServerTime", "Velmoran.ServerTime.ServerDateTimeService",
                                       "Velmoran.ServerTime.ServerDateTimeService.Initialize"));
    EXPECT_THAT(Logger::CategoriesOf("static std::vector<int> Velmoran::Pool<T>::Take(int) [with T = float]"),
                ::testing::ElementsAre("Velmoran", "Velmoran.Pool", "Velmoran.Pool.Take"));
    EXPECT_THAT(Logger::CategoriesOf("void holdvane::GameManager::Start()"), ::testing::ElementsAre("GameManager"));
}

} // namespace
} // namespace Velmoran
