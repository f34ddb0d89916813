/*
 * Follows references that name a resource by path, load it on first use and hand out either the
 * resource, one shared instance or separate copies. Copies can be given back to the reference for
 * reuse, at once or after a delay, and unloading destroys those it keeps. The tests run engine
 * frames between steps, since destruction and delayed storing take effect as time passes, and they
 * match the error log exactly.
 */
#include "engine/resources/asset.h"
#include "foundation/foundation_types.h"
#include "foundation/util/object_reference.h"
#include "foundation/util/object_serializer.h"
#include "framework/framework_types.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

using engine::Ref;
using engine::SceneObject;

class ObjectReferenceTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterFrameworkTypes();
        RegisterFoundationTypes();
        // References leave out the file extension: Props/Box finds this template and Notes/Hello
        // the text file below.
        WriteContent("Props/Box.template", R"({"name": "Box"})");
        WriteContent("Notes/Hello.txt", "hello");
    }
};

TEST_F(ObjectReferenceTest, LoadsOnFirstUseAndMakesOneInstance) {
    ObjectReference<SceneObject> box("Props/Box");
    // True asks for the loaded resource itself, false for an instance made from it. That instance
    // is made once, so asking again gives the same object.
    const Ref<SceneObject> resource = box.GetInstance(true);
    ASSERT_TRUE(resource);
    const Ref<SceneObject> instance = box.GetInstance(false);
    ASSERT_TRUE(instance);
    EXPECT_NE(instance.Get(), resource.Get());
    EXPECT_EQ(box.GetInstance(false).Get(), instance.Get());
    EXPECT_EQ(box.ObjectInstance().Get(), resource.Get());

    ObjectReference<engine::TextAsset> note("Notes/Hello");
    ASSERT_TRUE(note.GetInstance(true));
    EXPECT_EQ(note.GetInstance(true)->contents, "hello");

    ObjectReference<SceneObject> missing("Props/Nothing");
    EXPECT_FALSE(missing.GetInstance(false));
    EXPECT_FALSE(missing.GetInstanceCopy());

    // An empty path logs an error. The exact match on the log also shows that the missing path
    // above logged none and merely came back empty.
    ObjectReference<SceneObject> unnamed("", "crate");
    EXPECT_FALSE(unnamed.GetInstance(true));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Object reference missing"));
}

TEST_F(ObjectReferenceTest, KeptCopiesAreReusedUntilTheyAreGone) {
    ObjectReference<SceneObject> box("Props/Box");
    const Ref<SceneObject> a = box.GetInstanceCopy();
    ASSERT_TRUE(a);
    box.StoreInstanceCopy(a);
    EXPECT_EQ(box.GetInstanceCopy().Get(), a.Get());

    // A stored copy may be destroyed by someone else while it waits. After a frame has carried
    // that out, the reference must pass over it and make a new one.
    box.StoreInstanceCopy(a);
    engine::Destroy(a);
    RunFrames(1);
    const Ref<SceneObject> b = box.GetInstanceCopy();
    ASSERT_TRUE(b);
    EXPECT_NE(b.Get(), a.Get());

    // Leaving a match destroys what every loaded reference keeps.
    box.StoreInstanceCopy(b);
    ObjectReferenceBase::UnloadAll();
    RunFrames(1);
    EXPECT_FALSE(b);
    EXPECT_TRUE(box.GetInstance(true)) << "the resource stays";

    const Ref<SceneObject> later = box.GetInstanceCopy();
    // The first copy is due after 1 second, the second after 0.5 + 1 = 1.5. At 1.2 seconds only
    // the first has been stored, so the request must return it.
    box.StoreInstanceCopyDelayed(later, 1);
    RunSeconds(0.5f);
    box.StoreInstanceCopyDelayed(box.GetInstanceCopy(), 1);
    RunSeconds(0.7f);
    EXPECT_EQ(box.GetInstanceCopy().Get(), later.Get());
}

TEST_F(ObjectReferenceTest, DestroyingReleasesTheResource) {
    ObjectReference<engine::TextAsset> note("Notes/Hello");
    ASSERT_TRUE(note.GetInstance(true));
    // Releasing a text asset logs an unload message and then the cleared reference; a scene object
    // logs only the latter. Neither ends the reference's life, as the next request loads again.
    note.DestroyInstance(true);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Resources.UnloadAsset Notes/Hello", "resourceReference = null Notes/Hello"));
    ObjectReference<SceneObject> box("Props/Box");
    ASSERT_TRUE(box.GetInstance(true));
    box.DestroyInstance(true);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("resourceReference = null Props/Box"));
    EXPECT_TRUE(box.GetInstance(true)) << "loaded again";
}

TEST_F(ObjectReferenceTest, ListsFindByIdAndStoreOnlyTheirNames) {
    // True allows an empty choice, which puts "None" first among the IDs. Blank IDs are left out
    // and repeated ones listed once. GetIndex counts positions in the objects, so "b" is 3 there
    // although it stands at 2 in the ID list.
    ObjectReferences<ObjectReference<SceneObject>> list(true);
    for (const char* id : {"a", "", "a", "b"})
        list.objects.emplace_back("Props/Box", id);
    EXPECT_EQ(list.GetObjectIDs(), (std::vector<std::string>{"None", "a", "b"}));
    EXPECT_EQ(list.GetIndex("b"), 3);
    EXPECT_EQ(list.GetIndex("zzz"), -1);
    EXPECT_FALSE(list.GetInstance("None", true));
    EXPECT_TRUE(list.GetInstance("a", true));
    EXPECT_FALSE(list.GetInstanceCopy("zzz"));

    const auto copy = ObjectSerializer::Clone(list);
    ASSERT_EQ(copy.objects.size(), 4u);
    EXPECT_EQ(copy.objects[3].ID, "b");
    EXPECT_EQ(copy.objects[3].path, "Props/Box");
    EXPECT_TRUE(copy.allowNone);
}

} // namespace
} // namespace Velmoran
