/*
 * Exercises three kinds of pool: one for plain values, one that puts components on a single scene
 * object, and one that copies a template. Elements go out through Get and come back through
 * Release, and callbacks write to a journal where a test has to check which of them ran and in
 * what order. The scene pools need a running engine and registered types, the plain one neither.
 */
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/util/object_pools.h"
#include "support/engine_test.h"

namespace Velmoran {

// Its registered name, Velmoran.PooledMarker, is spelled out in the host object's name and in the
// crate template below, so moving or renaming the class means changing those texts.
class PooledMarker : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PooledMarker>& type) { type.Base<engine::Component>(); }
};

namespace {

using engine::Ref;
using engine::SceneObject;

TEST(FrameworkObjectPool, ReusesLastInFirstOutUpToItsCap) {
    std::vector<std::string> journal;
    int made = 0;
    ObjectPool<std::shared_ptr<int>> pool(
        [&] { return std::make_shared<int>(++made); },
        [&](std::shared_ptr<int>& e) { journal.push_back("destroy " + std::to_string(*e)); },
        [&](std::shared_ptr<int>& e) { journal.push_back("reset " + std::to_string(*e)); });
    pool.SetMaximumInactiveElements(2);
    const auto a = pool.Get(), b = pool.Get(), c = pool.Get();
    // With a cap of 2, elements 1 and 2 stay idle; 3 is reset like the others and then destroyed.
    // b was the last one kept, so the next Get returns it.
    pool.Release(a);
    pool.Release(b);
    pool.Release(c);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset 1", "reset 2", "reset 3", "destroy 3"}));
    EXPECT_EQ(pool.Count(), 3) << "the capped destruction is not counted";
    EXPECT_EQ(pool.Inactive(), 2);
    EXPECT_EQ(pool.Get(), b);
    pool.Release(std::make_shared<int>(99)); // never handed out: ignored
    EXPECT_EQ(pool.Inactive(), 1);

    pool.SetMaximumInactiveElements(0);
    // One element is idle at this point, so filling up to five makes four more, 3 + 4 = 7; a cap
    // of 0 does not hold this back.
    pool.Populate(5);
    EXPECT_EQ(made, 7) << "four were made before";
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
    pool.Release(b);
    EXPECT_EQ(pool.Active(), -1) << "what was handed out before the clear is no longer counted";

    ObjectPool<int> plain;
    EXPECT_EQ(plain.Get(), 0);
}

class ScenePoolTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<PooledMarker>();
    }
};

TEST_F(ScenePoolTest, ComponentsLiveOnOneHostAndDestroyedOnesAreSkipped) {
    ComponentObjectPool<PooledMarker> pool;
    ASSERT_TRUE(pool.HostObject());
    EXPECT_EQ(pool.HostObject()->Name(), "Velmoran.ComponentObjectPool<Velmoran.PooledMarker>Root");
    const Ref<PooledMarker> first = pool.Get();
    const Ref<PooledMarker> second = pool.Get();
    EXPECT_EQ(&first->Object(), pool.HostObject().Get());
    pool.Release(first);
    pool.Release(second);
    // second was released last and would come out first. The frame lets its destruction take
    // effect; Get then drops it, which takes the count from 2 to 1.
    engine::Destroy(Ref<engine::Component>(second));
    RunFrames(1);
    EXPECT_EQ(pool.Get().Get(), first.Get()) << "the destroyed one is dropped";
    EXPECT_EQ(pool.Count(), 1);
}

TEST_F(ScenePoolTest, TemplatePoolsCopyTheirTemplate) {
    WriteContent("Props/Crate.template", R"({"scale": 2, "components": {"Velmoran.PooledMarker": {}}})");
    SceneObject& holder = SceneObject::Create("Holder");
    std::vector<std::string> journal;
    TemplateObjectPoolOf<PooledMarker> pool(
        "Props/Crate", &holder, true,
        {.objectCreated = [&](const Ref<PooledMarker>& m) { journal.push_back(m ? "created" : "none"); },
         .objectTaken = [&](const Ref<PooledMarker>&) { journal.push_back("taken"); }});
    const Ref<PooledMarker> marker = pool.Get();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->Object().GetTransform().Parent().Get(), &holder.GetTransform());
    EXPECT_EQ(marker->Object().GetTransform().LocalScale(), engine::Vector3(2));
    EXPECT_EQ(journal, (std::vector<std::string>{"created", "taken"}));

    // Both mistakes surface in the constructor, not at the first Get: a template that cannot be
    // found, and one that lacks the component the typed pool hands out.
    EXPECT_THROW(TemplateObjectPool("Props/Nothing", false), ArgumentError);
    WriteContent("Props/Bare.template", R"({})");
    EXPECT_THROW(TemplateObjectPoolOf<PooledMarker>("Props/Bare", false), ArgumentError);
}

} // namespace
} // namespace Velmoran
