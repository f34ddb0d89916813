/*
 * Checks how a PropertyTree resolves slash-separated paths, refuses a key that is taken, and takes
 * over a patch through Update. A path read with a default creates what is missing, and later reads
 * return that same property. Exceptions is state outside the tree: the fixture initializes it
 * before a test and deinitializes it afterwards, and the diagnostics given to it decide whether a
 * taken key throws or is logged. The patch tests count or order the change events of leaves and
 * trees.
 */
#include "framework/config/property_tree.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

class PropertyTreeTest : public ::testing::Test {
protected:
    PropertyTreeTest() {
        // With null diagnostics a taken key throws, which the first half of the taken-key test
        // relies on.
        RegisterFrameworkTypes();
        Exceptions::Initialize(nullptr);
    }
    ~PropertyTreeTest() override { Exceptions::Deinitialize(); }
    engine::LogRecorder log;
};

TEST_F(PropertyTreeTest, PathsWalkDownTheSubTrees) {
    PropertyTree tree;
    const auto leaf = tree.GetProperty("a/b", "7");
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->Value(), "7");
    EXPECT_EQ(tree.GetProperty("a/b"), leaf);
    // The default counts at creation: the leaf already holds 7, so "other" is ignored and the same
    // object comes back.
    EXPECT_EQ(tree.GetProperty("a/b", "other"), leaf);
    EXPECT_TRUE(tree.ContainsPropertyKey("a/b"));
    EXPECT_TRUE(tree.ContainsPropertyTreeKey("a"));
    EXPECT_FALSE(tree.ContainsPropertyKey("a"));
    EXPECT_TRUE(tree.GetProperties().empty());
    EXPECT_EQ(tree.GetPropertyTree("x/y"), nullptr);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::ElementsAre("Requested path x/y cannot be resolved in property tree "));
}

TEST_F(PropertyTreeTest, ATakenKeyThrowsOrIsOnlyLoggedAsTheDiagnosticsSay) {
    PropertyTree tree;
    tree.AddProperty("k", "1");
    EXPECT_THROW(tree.AddProperty("k", "2"), ArgumentError);
    // Properties and sub-trees share one set of keys, so a tree cannot take the key of a property
    // either.
    EXPECT_THROW(tree.AddPropertyTree("k", std::make_shared<PropertyTree>()), ArgumentError);

    PropertyTree diagnostics;
    diagnostics.AddProperty("throwExceptions", "False");
    Exceptions::Initialize(&diagnostics);
    EXPECT_EQ(tree.AddProperty("k", "2"), nullptr);
    EXPECT_EQ(tree.GetProperty("k")->Value(), "1");
    const auto errors = log.Take(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("Exception has not been thrown! A property with the same key 'k'"));

    // Exceptions follows the diagnostics live, so the new value counts without another Initialize.
    // Case does not matter: "False" above and "TRUE" here both work.
    diagnostics.GetProperty("throwExceptions")->SetValue("TRUE");
    EXPECT_TRUE(Exceptions::ThrowsExceptions());
}

TEST_F(PropertyTreeTest, APatchChangesAndAddsButNeverRemoves) {
    PropertyTree tree;
    const auto kept = tree.AddProperty("kept", "1");
    const auto changedLeaf = tree.AddProperty("changed", "1");
    tree.GetProperty("sub/inner", "x");
    tree.GetProperty("gone/inner", "x");
    engine::Tracked owner;
    int leafEvents = 0;
    int treeEvents = 0;
    changedLeaf->ValueChanged.Add(&owner, [&] { ++leafEvents; });
    tree.ObjectChanged.Add(&owner, [&] { ++treeEvents; });

    PropertyTree patch;
    patch.AddProperty("changed", "2");
    patch.AddProperty("kept", "1");
    patch.AddProperty("added", "3");
    // "sub" is a tree and 5 is not "null", so the tree stays and a warning is logged. "gone" is a
    // tree too, but "null" turns it into a property holding that text.
    patch.AddProperty("sub", "5");
    patch.AddProperty("gone", "null");
    tree.Update(patch);

    EXPECT_EQ(changedLeaf->Value(), "2");
    EXPECT_EQ(tree.GetProperty("kept"), kept);
    EXPECT_EQ(tree.GetProperty("added")->Value(), "3");
    EXPECT_TRUE(tree.ContainsPropertyTreeKey("sub"));
    EXPECT_EQ(tree.GetProperty("gone")->Value(), "null");
    EXPECT_EQ(leafEvents, 1);
    // One Update raises the tree's event once, though "changed", "added" and "gone" all differ
    // afterwards.
    EXPECT_EQ(treeEvents, 1);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::ElementsAre(
                    "The change from PropertyTree to Property is not supported for values other than 'null'!"));
}

// A patch that reaches into a sub-tree is told to that sub-tree too: its own change once, after its leaves.
TEST_F(PropertyTreeTest, APatchOfASubTreeIsToldToTheSubTree) {
    PropertyTree tree;
    const auto leaf = tree.GetProperty("sub/inner", "1");
    const auto sub = tree.GetPropertyTree("sub");
    engine::Tracked owner;
    std::vector<std::string> heard;
    leaf->ValueChanged.Add(&owner, [&] { heard.push_back("leaf"); });
    sub->ObjectChanged.Add(&owner, [&] { heard.push_back("sub"); });
    tree.ObjectChanged.Add(&owner, [&] { heard.push_back("root"); });

    PropertyTree patch;
    // Reading with a default builds the nested patch: a tree "sub" with "inner" set to 2.
    patch.GetProperty("sub/inner", "2");
    tree.Update(patch);

    EXPECT_EQ(leaf->Value(), "2");
    EXPECT_THAT(heard, ::testing::ElementsAre("leaf", "sub", "root"));
}

} // namespace
} // namespace Velmoran
