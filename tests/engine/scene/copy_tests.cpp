/*
 * Checks what a copy of a scene tree or of a plain record duplicates, shares or remaps. The types
 * here name their fields to the copier through Describe; the tests fill such fields on an
 * original, call Instantiate or DeepCopy, and compare addresses as well as values. Addresses
 * matter because equal contents alone would not show whether a copy still leans on its original.
 * The placement test also uses the journal to see which callbacks a copy runs.
 */
#include "engine/reflect/copy.h"
#include "scene_test_support.h"

using ::testing::ElementsAre;

namespace engine {
namespace {

struct Tuning {
    float grip = 1;
    std::vector<int> gears;

    static void Describe(TypeBuilder<Tuning>& type) {
        type.Field("grip", &Tuning::grip);
        type.Field("gears", &Tuning::gears);
    }
};

/// Copies keep sharing these, as they do assets.
struct Palette {
    std::string name;

    static void Describe(TypeBuilder<Palette>& type) {
        // This attribute is what sets a palette apart from a Tuning: a shared_ptr to it is carried
        // over as the same pointer instead of being given a fresh object.
        type.Attribute(SharedByCopies{});
        type.Field("name", &Palette::name);
    }
};

/// Points at things in and out of its own tree.
class Link : public Component {
public:
    Ref<SceneObject> object;
    Ref<Transform> transform;
    Ref<Link> peer;
    std::vector<Ref<Component>> several;
    std::shared_ptr<Tuning> tuning;
    std::shared_ptr<Tuning> sameTuning;
    std::shared_ptr<Palette> palette;
    std::optional<Tuning> spare;
    Boxed extra;
    // Absent from Describe, so the copier does not see it and a copy keeps this initial 0 whatever
    // the original holds.
    int notDescribed = 0;

    static void Describe(TypeBuilder<Link>& type) {
        type.Base<Component>();
        type.Field("object", &Link::object);
        type.Field("transform", &Link::transform);
        type.Field("peer", &Link::peer);
        type.Field("several", &Link::several);
        type.Field("tuning", &Link::tuning);
        type.Field("sameTuning", &Link::sameTuning);
        type.Field("palette", &Link::palette);
        type.Field("spare", &Link::spare);
        type.Field("extra", &Link::extra);
    }
};

using CopyTest = SceneTest;

TEST_F(CopyTest, ReferencesIntoTheOriginalPointIntoTheCopy) {
    SceneObject& outside = SceneObject::Create("Outside");
    SceneObject& root = World::CreateTemplate("Car");
    SceneObject& wheel = SceneObject::Create("Wheel", root.GetTransform());
    Link& wheelLink = wheel.AddComponent<Link>();
    // The wheel's link is made first because this configuration refers to it; the way back, from
    // wheel to root, can only be set once this call has returned. Together they form a cycle of
    // peers that the copy must reproduce among its own objects.
    Link& rootLink = root.AddComponent<Link>([&](Link& link) {
        link.object = wheel;
        link.transform = wheel.GetTransform();
        link.peer = wheelLink;
        link.several = {wheelLink, outside.GetTransform()};
        link.tuning = std::make_shared<Tuning>(Tuning{2, {1, 2, 3}});
        link.sameTuning = link.tuning;
        link.palette = std::make_shared<Palette>(Palette{"warm"});
        link.spare = Tuning{3, {4}};
        link.extra = Boxed::Of(Tuning{5, {6}});
        link.notDescribed = 7;
    });
    wheelLink.peer = rootLink;

    SceneObject& copy = Instantiate(root);
    SceneObject& copiedWheel = copy.GetTransform().Child(0).Object();
    const Link& copied = *copy.GetComponent<Link>();
    const Link& copiedWheelLink = *copiedWheel.GetComponent<Link>();

    EXPECT_EQ(copied.object, &copiedWheel);
    EXPECT_EQ(copied.transform, &copiedWheel.GetTransform());
    EXPECT_EQ(copied.peer, &copiedWheelLink);
    EXPECT_EQ(copiedWheelLink.peer, &copied);
    ASSERT_EQ(copied.several.size(), 2u);
    EXPECT_EQ(copied.several[0], &copiedWheelLink);
    EXPECT_EQ(copied.several[1], &outside.GetTransform()) << "what lies outside stays";

    ASSERT_TRUE(copied.tuning);
    EXPECT_NE(copied.tuning, rootLink.tuning);
    EXPECT_EQ(copied.tuning->grip, 2);
    EXPECT_THAT(copied.tuning->gears, ElementsAre(1, 2, 3));
    EXPECT_EQ(copied.sameTuning, copied.tuning) << "what the original shares, the copy shares";
    EXPECT_EQ(copied.palette, rootLink.palette);
    ASSERT_TRUE(copied.spare);
    EXPECT_THAT(copied.spare->gears, ElementsAre(4));
    ASSERT_TRUE(copied.extra.As<Tuning>());
    EXPECT_NE(copied.extra.Address(), rootLink.extra.Address());
    EXPECT_THAT(copied.extra.As<Tuning>()->gears, ElementsAre(6));
    EXPECT_EQ(copied.notDescribed, 0);

    // Copying a live copy remaps into the newest one.
    SceneObject& second = Instantiate(copy);
    EXPECT_EQ(second.Name(), "Car(Clone)(Clone)");
    EXPECT_EQ(second.GetComponent<Link>()->object, &second.GetTransform().Child(0).Object());
}

TEST_F(CopyTest, APlacementPutsTheCopy) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    SceneObject& original = SceneObject::Create("Box");
    original.GetTransform().SetLocalPosition({1, 2, 3});
    original.SetTag("Prop");
    original.SetLayer(4);
    original.AddComponent<Recorder>();
    TakeJournal();

    // The copy keeps its local position under the new parent, so (1, 2, 3) below (10, 0, 0) lands
    // at (11, 2, 3).
    SceneObject& below = Instantiate(original, {.parent = parent.GetTransform()});
    EXPECT_EQ(below.GetTransform().Parent(), &parent.GetTransform());
    EXPECT_TRUE(Approximately(below.GetTransform().Position(), Vector3(11, 2, 3)));
    EXPECT_EQ(below.Tag(), "Prop");
    EXPECT_EQ(below.Layer(), 4);

    // With active false the copy's Recorder gets neither Create nor Enable, so the journal below
    // holds only what the first copy wrote.
    SceneObject& placed = Instantiate(original, {.position = Vector3(5, 5, 5), .active = false});
    EXPECT_TRUE(Approximately(placed.GetTransform().Position(), Vector3(5, 5, 5)));
    EXPECT_FALSE(placed.ActiveSelf());
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Create", "R.Enable")) << "only the active copy runs";

    // Given a component, Instantiate copies the whole object that holds it and returns the
    // matching component of the copy.
    Recorder& counterpart = Instantiate(*original.GetComponent<Recorder>());
    EXPECT_EQ(counterpart.Object().Name(), "Box(Clone)");
    EXPECT_NE(&counterpart, original.GetComponent<Recorder>().Get());
}

struct Loop {
    std::shared_ptr<Loop> next;

    static void Describe(TypeBuilder<Loop>& type) { type.Field("next", &Loop::next); }
};

TEST(CopyValueTest, ARecordThatContainsItselfIsRefused) {
    Loop loop;
    loop.next = std::make_shared<Loop>();
    // The inner record now owns itself through next, so following the pointers would never end;
    // DeepCopy must throw instead.
    loop.next->next = loop.next;
    EXPECT_THROW(DeepCopy(loop), TypeError);
    // Cutting the cycle leaves a chain of two records, which copies normally; it also lets the
    // inner record's reference count reach zero later, so it is freed.
    loop.next->next = nullptr;
    const Loop copy = DeepCopy(loop);
    ASSERT_TRUE(copy.next);
    EXPECT_NE(copy.next, loop.next);
    loop.next->next.reset();
}

} // namespace
} // namespace engine
