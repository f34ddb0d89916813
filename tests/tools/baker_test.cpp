#include "bake/baker.h"
#include "bake/file_state.h"
#include "bake/forms_stamp.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "support/engine_test.h"

#include <fmt/format.h>

namespace bake {
namespace {

namespace fs = std::filesystem;
using engine::TemporaryFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A content folder, an output folder and three steps that show what the baker must notice.
struct Workspace {
    Workspace() {
        // "include parts/x.txt" on a page's first line appends that file.
        pages.bake = [](BakeJob& job) {
            std::string text = job.ReadSource();
            if (text.starts_with("include ")) {
                const std::string included = text.substr(8, text.find('\n') - 8);
                text += job.Read(included);
            }
            job.Write(job.ResourcePath() + ".page", text);
            if (text.find("FAIL") != std::string::npos)
                throw std::runtime_error("the page asks to fail");
        };
    }

    BakeResult Bake() { return Baker(content.Path(), output, {pages, parts, index}, forms).Run(); }
    std::string Baked(std::string_view file) const { return ReadWholeFile(output / file).value_or("<missing>"); }

    TemporaryFolder content;
    TemporaryFolder build;
    fs::path output = build.Path() / "content";
    std::uint64_t forms = 1;
    BakeStep pages{"pages", ".txt", {}, 1, true}; ///< As if its pages held stored values.
    BakeStep parts{"parts", ".txt", {}};          ///< Only read by pages.
    BakeStep index{"index", ".list", [](BakeJob& job) {
                       std::string names;
                       for (const fs::path& page : job.List("pages", ".txt"))
                           names += page.generic_string() + "\n";
                       job.Write(job.ResourcePath() + ".index", names);
                   }};
};

class BakerTest : public ::testing::Test, protected Workspace {};

TEST_F(BakerTest, BakesOnceAndThenKeepsWhatIsUpToDate) {
    content.Write("pages/Intro.txt", "include parts/footer.txt\nhello\n");
    content.Write("pages/Deep/Page.txt", "deep");
    content.Write("parts/footer.txt", "footer");
    content.Write("index/All.list", "");
    content.Write("pages/.Intro.txt.swp", "an editor's file");

    const BakeResult first = Bake();
    EXPECT_THAT(first.errors, ElementsAre());
    EXPECT_EQ(first.baked, 3);
    EXPECT_EQ(Baked("Intro.page"), "include parts/footer.txt\nhello\nfooter");
    EXPECT_EQ(Baked("All.index"), "pages/Deep/Page.txt\npages/Intro.txt\n");

    const auto written = fs::last_write_time(output / "Intro.page");
    const BakeResult second = Bake();
    EXPECT_EQ(second.baked, 0);
    EXPECT_EQ(second.kept, 3);
    EXPECT_FALSE(second.Changed());
    EXPECT_EQ(fs::last_write_time(output / "Intro.page"), written);
}

// Each change must bring back exactly the jobs that depend on it. The files keep their sizes where that matters, so
// that only their contents tell.
TEST_F(BakerTest, RedoesAJobWhenWhatItUsedChanged) {
    struct Case {
        const char* change;
        std::function<void(Workspace&)> apply;
        int baked;
    };
    const Case cases[] = {
        {"nothing but the file's time",
         [](Workspace& t) { fs::last_write_time(t.content.Path() / "pages/A.txt", fs::file_time_type::clock::now()); },
         0},
        {"the source", [](Workspace& t) { t.content.Write("pages/A.txt", "include parts/p.txt\nALPHA\n"); }, 1},
        {"an included file", [](Workspace& t) { t.content.Write("parts/p.txt", "PART"); }, 1},
        {"a new file in a listed folder", [](Workspace& t) { t.content.Write("pages/C.txt", "c"); }, 2},
        {"a removed file in a listed folder", [](Workspace& t) { fs::remove(t.content.Path() / "pages/B.txt"); }, 1},
        {"the step's version", [](Workspace& t) { t.pages.version = 2; }, 2},
        {"the types' stored forms, which only the pages hold", [](Workspace& t) { t.forms = 2; }, 2},
        {"a deleted output", [](Workspace& t) { fs::remove(t.output / "B.page"); }, 1},
        {"an edited output", [](Workspace& t) { WriteWholeFile(t.output / "B.page", "BETA"); }, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.change);
        Workspace t;
        t.content.Write("pages/A.txt", "include parts/p.txt\nalpha\n");
        t.content.Write("pages/B.txt", "beta");
        t.content.Write("parts/p.txt", "part");
        t.content.Write("index/All.list", "");
        ASSERT_EQ(t.Bake().baked, 3);
        test.apply(t);
        const BakeResult again = t.Bake();
        EXPECT_THAT(again.errors, ElementsAre());
        EXPECT_EQ(again.baked, test.baked);
        EXPECT_EQ(t.Bake().baked, 0) << "a third run has nothing left to do";
    }
}

struct StampedInt {
    int value = 0;
    static void Describe(engine::TypeBuilder<StampedInt>& type) {
        type.Name("Test.Stamped");
        type.Field("value", &StampedInt::value);
    }
};
struct StampedFloat {
    float value = 0;
    static void Describe(engine::TypeBuilder<StampedFloat>& type) {
        type.Name("Test.Stamped");
        type.Field("value", &StampedFloat::value);
    }
};

TEST(FormsStampTest, FollowsTheStoredFormOfEveryRegisteredType) {
    const std::uint64_t before = FormsStamp();
    EXPECT_EQ(FormsStamp(), before);
    engine::TypeRegistry::Add<StampedInt>();
    const std::uint64_t withInt = FormsStamp();
    engine::TypeRegistry::Remove<StampedInt>();
    engine::TypeRegistry::Add<StampedFloat>();
    const std::uint64_t withFloat = FormsStamp();
    engine::TypeRegistry::Remove<StampedFloat>();
    EXPECT_NE(withInt, before);
    EXPECT_NE(withFloat, withInt) << "the same type and field names, with a field of another type";
    EXPECT_EQ(FormsStamp(), before);
}

TEST_F(BakerTest, RemovesTheOutputsOfSourcesThatAreGone) {
    content.Write("pages/Old/Gone.txt", "gone");
    content.Write("pages/Kept.txt", "kept");
    ASSERT_EQ(Bake().baked, 2);
    fs::remove_all(content.Path() / "pages/Old");

    const BakeResult result = Bake();
    EXPECT_EQ(result.removed, 1);
    EXPECT_FALSE(fs::exists(output / "Old")) << "the emptied folder goes too";
    EXPECT_EQ(Baked("Kept.page"), "kept");
}

TEST_F(BakerTest, NamesTheFileOfEachFaultAndBakesTheRest) {
    content.Write("pages/Good.txt", "good");
    content.Write("pages/Bad.txt", "FAIL");
    content.Write("pages/Missing.txt", "include parts/none.txt\n");
    content.Write("sounds/Beep.wav", "RIFF");
    content.Write("README.md", "no folder");

    const BakeResult result = Bake();
    const std::string root = content.Path().filename().string();
    EXPECT_THAT(result.errors, ElementsAre(fmt::format("{}/README.md: no step bakes this file", root),
                                           fmt::format("{}/sounds/Beep.wav: no step bakes this file", root),
                                           fmt::format("{}/pages/Bad.txt: the page asks to fail", root),
                                           fmt::format("{}/pages/Missing.txt: cannot read \"parts/none.txt\"", root)));
    EXPECT_EQ(Baked("Good.page"), "good");
    EXPECT_FALSE(fs::exists(output / "Bad.page")) << "a failed job leaves nothing half done";

    content.Write("pages/Bad.txt", "fine");
    fs::remove(content.Path() / "pages/Missing.txt");
    fs::remove(content.Path() / "sounds/Beep.wav");
    fs::remove(content.Path() / "README.md");
    const BakeResult fixed = Bake();
    EXPECT_THAT(fixed.errors, ElementsAre());
    EXPECT_EQ(fixed.baked, 1);
    EXPECT_EQ(Baked("Bad.page"), "fine");
}

TEST_F(BakerTest, RefusesPathsThatStepsMayNotUse) {
    pages.bake = [](BakeJob& job) { job.Write("../escaped.page", job.ReadSource()); };
    index.bake = [](BakeJob& job) { job.Read("../../etc/passwd"); };
    parts.bake = [](BakeJob& job) { job.Write("tab\tin name.page", ""); };
    content.Write("pages/A.txt", "a");
    content.Write("index/I.list", "");
    content.Write("parts/P.txt", "p");

    const BakeResult result = Bake();
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_THAT(result.errors[0], HasSubstr("leaves its folder"));
    EXPECT_THAT(result.errors[1], HasSubstr("holds a tab or line break"));
    EXPECT_THAT(result.errors[2], HasSubstr("leaves its folder"));
    EXPECT_FALSE(fs::exists(build.Path() / "escaped.page"));
    EXPECT_EQ(Bake().errors.size(), 3u) << "the record stays readable";
}

TEST_F(BakerTest, RefusesTwoSourcesOfOneOutput) {
    pages.bake = [](BakeJob& job) { job.Write("Same.page", job.ReadSource()); };
    content.Write("pages/A.txt", "a");
    content.Write("pages/B.txt", "b");

    const BakeResult result = Bake();
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_THAT(result.errors[0], HasSubstr("pages/B.txt: \"Same.page\" is also baked from another file"));
}

TEST_F(BakerTest, NeverCleansAFolderThatItDidNotBake) {
    const fs::path precious = build.Path() / "precious.txt";
    WriteWholeFile(precious, "not content");
    content.Write("pages/A.txt", "a");
    EXPECT_THROW(Baker(content.Path(), build.Path(), {pages}).Run(), std::runtime_error);
    EXPECT_THROW(Baker(content.Path(), content.Path() / "baked", {pages}).Run(), std::runtime_error);
    EXPECT_EQ(ReadWholeFile(precious), "not content");
}

TEST_F(BakerTest, StartsAfreshFromABrokenRecord) {
    content.Write("pages/A.txt", "a");
    ASSERT_EQ(Bake().baked, 1);
    for (const char* broken : {"", "holdvane-bake record 1\njob\tpages/A.txt\n", "something else\n",
                               "holdvane-bake record 1\nin\tpages/A.txt\t1\t2\t3\n", "holdvane-bake record 1"}) {
        SCOPED_TRACE(broken);
        WriteWholeFile(output / BakeRecord::fileName, broken);
        const BakeResult result = Bake();
        EXPECT_THAT(result.errors, ElementsAre());
        EXPECT_EQ(result.baked, 1);
        EXPECT_EQ(Baked("A.page"), "a");
    }
}

TEST_F(BakerTest, ForgetsThatTheContentWasCheckedOnceItChanges) {
    content.Write("pages/A.txt", "a");
    {
        Baker baker(content.Path(), output, {pages});
        baker.Run();
        baker.MarkChecked(7);
    }
    Baker unchanged(content.Path(), output, {pages});
    unchanged.Run();
    EXPECT_TRUE(unchanged.CheckedBy(7));
    EXPECT_FALSE(unchanged.CheckedBy(8)) << "another build of the baker checks again";

    content.Write("pages/A.txt", "b");
    Baker changed(content.Path(), output, {pages});
    changed.Run();
    EXPECT_FALSE(changed.CheckedBy(7));
}

} // namespace
} // namespace bake
