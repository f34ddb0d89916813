/*
 * Runs the path from authored content to a checked engine. A test writes files into a temporary
 * source folder, then BakeAndCheck bakes them with the real steps, starts the engine on the output
 * and returns the failures as text. The bake has to come first, since the folder the engine loads
 * from is the bake's output. Bake errors end the run early, so a test sees either bake errors or
 * check failures, not a mix.
 */
#include "bake/baker.h"
#include "bake/checks.h"
#include "engine/resources/resources.h"
#include "support/engine_test.h"

namespace bake {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

/// Bakes a content folder with the real steps, then checks it in an engine that loads only what was baked.
class ContentChecksTest : public engine::EngineTest {
protected:
    ContentChecksTest() { options.contentFolders = {output}; }

    // The engine is not started here: its content exists only once BakeAndCheck has baked it.
    void SetUp() override {}

    std::vector<std::string> BakeAndCheck() {
        Baker baker(source.Path(), output, AllSteps());
        const BakeResult result = baker.Run();
        // Stops before the engine starts, so content that fails to bake yields just the bake's
        // errors.
        if (!result.errors.empty())
            return result.errors;
        StartEngine();
        engine::Resources::EnableFieldChecks();
        std::vector<std::string> failures = RunChecks(baker, AllChecks());
        log.Take(engine::LogLevel::Error);
        return failures;
    }

    engine::TemporaryFolder source;
    engine::TemporaryFolder build;
    // Built from build.Path(), so it has to stay declared after build: members are initialised in
    // declaration order.
    fs::path output = build.Path() / "content";
};

TEST_F(ContentChecksTest, PassesSoundContent) {
    source.Write("templates/Props/Crate.json", R"({
        // a crate and its lid
        "tag": "Prop",
        "children": [{"name": "Lid", "position": [0, 1, 0]}]
    })");
    // The scene below extends BigCrate, which extends Crate, so a base has to be found through two
    // levels.
    source.Write("templates/Props/BigCrate.json", R"({"extends": "Props/Crate", "scale": 2})");
    source.Write("scenes/yard.json", R"({"children": [{"name": "Pile", "extends": "Props/BigCrate"}]})");
    source.Write("data/Settings/Notes.txt", "plain text\n");

    EXPECT_THAT(BakeAndCheck(), ElementsAre());
    EXPECT_TRUE(fs::exists(output / "Props/Crate.template"));
    EXPECT_TRUE(fs::exists(output / "Scenes/yard.scene"));
    EXPECT_EQ(ReadWholeFile(output / "Settings/Notes.txt"), "plain text\n");
}

TEST_F(ContentChecksTest, NamesTheFileAndFieldOfBrokenContent) {
    source.Write("templates/Good.json", R"({"name": "Good"})");
    source.Write("templates/UnknownType.json", R"({"components": {"NoSuchComponent": {}}})");
    source.Write("templates/UnknownField.json", R"({"children": [{"name": "Lid", "positoin": [0, 1, 0]}]})");
    source.Write("templates/MissingBase.json", R"({"extends": "Props/Nowhere"})");
    source.Write("scenes/broken.json", R"({"children": [{"extends": "Nowhere"}]})");

    const std::vector<std::string> failures = BakeAndCheck();
    const std::string root = source.Path().filename().string();
    EXPECT_THAT(failures,
                Contains(AllOf(HasSubstr(root + "/templates/UnknownType.json: "), HasSubstr("NoSuchComponent"))));
    EXPECT_THAT(failures, Contains(AllOf(HasSubstr(root + "/templates/UnknownField.json: "), HasSubstr("positoin"))));
    EXPECT_THAT(failures,
                Contains(AllOf(HasSubstr(root + "/templates/MissingBase.json: "), HasSubstr("Props/Nowhere"))));
    EXPECT_THAT(failures, Contains(HasSubstr(root + "/scenes/broken.json: ")));
    // A sound file baked beside four broken ones must not be blamed for them.
    for (const std::string& failure : failures)
        EXPECT_THAT(failure, Not(HasSubstr("Good.json")));
}

TEST_F(ContentChecksTest, RefusesJsonThatDoesNotParseWhileBaking) {
    source.Write("assets/Broken.json", "{\"$type\": \"TextAsset\",\n \"contents\": }");
    const std::vector<std::string> failures = BakeAndCheck();
    // Exactly one, because BakeAndCheck returned the bake's errors without running the checks.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("assets/Broken.json: "));
    EXPECT_FALSE(fs::exists(output / "Broken.asset"));
}

} // namespace
} // namespace bake
