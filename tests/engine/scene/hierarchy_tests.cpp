/*
 * Exercises the tree of transforms and the searches that run over it: reparenting, sibling order,
 * poses in local and world space, and lookups by path, tag, class or interface. Tests build small
 * trees, change them and read the result back through poses, the journal or the error log. A
 * refused change is expected to log an error and leave the old state in place, so those tests
 * check both. The interface tests use components whose interfaces sit at different offsets and ask
 * repeatedly, since answers are remembered per class.
 */
#include "engine/scene/layers.h"
#include "scene_test_support.h"

#include <utility>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace engine {
namespace {

/// Writes the hierarchy notices it hears.
class Watcher : public Component {
public:
    std::string label;

private:
    void OnParentChanged() override { journal.push_back(label + ".ParentChanged"); }
    void OnChildrenChanged() override { journal.push_back(label + ".ChildrenChanged"); }
};

struct IHonk {
    virtual ~IHonk() = default;
    virtual int Loudness() const = 0;
};

class Horn : public Component, public IHonk {
public:
    int Loudness() const override { return 3; }
};

struct IFlash {
    virtual ~IFlash() = default;
    virtual int Brightness() const = 0;
};

/// Its interfaces lie at other places within it than a horn's does.
class Siren : public Component, public IFlash, public IHonk {
public:
    int Loudness() const override { return 9; }
    int Brightness() const override { return 5; }
};

/// Classes enough that several share a place among the answers kept lately, some with an interface, some without.
template <int N>
class Numbered : public Component, public IHonk {
public:
    int Loudness() const override { return N; }
};
template <int N>
class Mute : public Component {};

// The comma fold runs left to right, so the object gets Numbered 0, Mute 0, Numbered 1, Mute 1 and
// so on. The loudness check relies on that order.
template <int... N>
void AddNumberedAndMute(SceneObject& object, std::integer_sequence<int, N...>) {
    ((object.AddComponent<Numbered<N>>(), object.AddComponent<Mute<N>>()), ...);
}

using HierarchyTest = SceneTest;

TEST_F(HierarchyTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(FromEuler(0, 90, 0));
    parent.GetTransform().SetLocalScale(Vector3(2));
    SceneObject& child = SceneObject::Create("Child");
    child.GetTransform().SetPosition({1, 2, 3});

    // By default the world pose is kept, so the local one is recomputed: (1, 2, 3) less (10, 0, 0)
    // is (-9, 2, 3), turned back by 90 degrees about y is (-3, 2, -9), and halved for the scale is
    // (-1.5, 1, -4.5). The local scale becomes 0.5 to cancel the parent's 2.
    child.GetTransform().SetParent(parent.GetTransform());
    EXPECT_TRUE(Approximately(child.GetTransform().Position(), Vector3(1, 2, 3)));
    EXPECT_TRUE(Approximately(child.GetTransform().WorldScale(), Vector3(1)));
    EXPECT_TRUE(Approximately(child.GetTransform().TransformPoint({0, 0, 0}), Vector3(1, 2, 3)));
    EXPECT_TRUE(Approximately(child.GetTransform().InverseTransformPoint({1, 2, 3}), Vector3(0)));

    // Detaching and attaching with LocalPose leaves the local numbers alone, so the world position
    // must again follow from the parent's position, rotation and scale.
    child.GetTransform().SetParent({}, Keep::LocalPose);
    child.GetTransform().SetParent(parent.GetTransform(), Keep::LocalPose);
    const Vector3 local = child.GetTransform().LocalPosition();
    EXPECT_TRUE(
        Approximately(child.GetTransform().Position(), Vector3(10, 0, 0) + FromEuler(0, 90, 0) * (local * 2.f)));
}

TEST_F(HierarchyTest, ATreeCannotGoBelowItself) {
    SceneObject& root = SceneObject::Create("Root");
    SceneObject& child = SceneObject::Create("Child", root.GetTransform());
    // Accepting this would close a ring of parents with no root; the call has to fail with an
    // error and leave both links as they were.
    root.GetTransform().SetParent(child.GetTransform());
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("which is below it")));
    EXPECT_FALSE(root.GetTransform().Parent());
    EXPECT_EQ(child.GetTransform().Parent(), &root.GetTransform());
}

TEST_F(HierarchyTest, AnInactiveParentDisablesWhatComesBelowIt) {
    SceneObject& shelf = SceneObject::Create("Shelf");
    shelf.SetActive(false);
    SceneObject& item = SceneObject::Create("Item");
    item.AddComponent<Recorder>();
    TakeJournal();
    // The item's own active flag is untouched; only its place in the tree changes, and that alone
    // disables and later enables its component.
    item.GetTransform().SetParent(shelf.GetTransform());
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Disable"));
    item.GetTransform().SetParent({});
    EXPECT_THAT(TakeJournal(), ElementsAre("R.Enable"));
}

TEST_F(HierarchyTest, SiblingsKeepTheirOrderAndNoticesTellOfChanges) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.AddComponent<Watcher>([](Watcher& watcher) { watcher.label = "P"; });
    SceneObject& a = SceneObject::Create("A", parent.GetTransform());
    SceneObject& b = SceneObject::Create("B", parent.GetTransform());
    SceneObject& c = SceneObject::Create("C", parent.GetTransform());
    SceneObject& grandchild = SceneObject::Create("G", c.GetTransform());
    grandchild.AddComponent<Watcher>([](Watcher& watcher) { watcher.label = "G"; });
    TakeJournal();

    // The order becomes C, A, B. Index 99 below is beyond the end and is taken as the last place,
    // giving C, B, A.
    c.GetTransform().SetAsFirstSibling();
    EXPECT_THAT(TakeJournal(), ElementsAre("P.ChildrenChanged"));
    a.GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(c.GetTransform().SiblingIndex(), 0);
    EXPECT_EQ(b.GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(a.GetTransform().SiblingIndex(), 2);
    TakeJournal();

    // G hears of this although its direct parent is still C, because the notice goes down the
    // moved subtree. P hears because it lost a direct child; A gained one but carries no Watcher.
    c.GetTransform().SetParent(a.GetTransform());
    EXPECT_THAT(TakeJournal(), ElementsAre("G.ParentChanged", "P.ChildrenChanged"));
    EXPECT_EQ(parent.GetTransform().Find("A/C/G"), &grandchild.GetTransform());
    // Each ".." goes up one step from G: to C, to A, to Parent, and from there the path goes down
    // to B.
    EXPECT_EQ(grandchild.GetTransform().Find("../../../B"), &b.GetTransform());
    EXPECT_FALSE(parent.GetTransform().Find("C"));
    EXPECT_EQ(grandchild.Path(), "Parent/A/C/G");
    EXPECT_EQ(&grandchild.GetTransform().Root(), &parent.GetTransform());
}

TEST_F(HierarchyTest, SearchesFindByNameTagTypeAndInterface) {
    SceneObject& car = SceneObject::Create("Car");
    SceneObject& body = SceneObject::Create("Body", car.GetTransform());
    SceneObject& horn = SceneObject::Create("Horn", body.GetTransform());
    horn.AddComponent<Horn>();
    horn.SetTag("Loud");
    SceneObject& other = SceneObject::Create("Body");
    other.SetTag("Loud");

    EXPECT_EQ(Scenes::FindObject("Car/Body"), &body);
    // A path may start below a root, as here at Body. The second object named Body has no child
    // Horn, so it cannot match.
    EXPECT_EQ(Scenes::FindObject("Body/Horn"), &horn);
    EXPECT_EQ(Scenes::FindObject("Car/Horn"), nullptr) << "a path names each step";
    EXPECT_EQ(Scenes::FindAllWithTag("Loud").size(), 2u);
    EXPECT_EQ(Scenes::FindComponent<IHonk>()->Loudness(), 3);
    EXPECT_EQ(car.GetComponentInChildren<Horn>(), horn.GetComponent<Horn>());
    EXPECT_EQ(horn.GetComponentInParent<Transform>(), &horn.GetTransform());
    EXPECT_EQ(horn.GetComponentsInParent<Transform>().size(), 3u);

    // Turning off Body also makes Horn inactive in the hierarchy, so the searches skip it unless
    // told to include inactive ones; the tag search then falls to the other object.
    body.SetActive(false);
    EXPECT_FALSE(Scenes::FindObject("Body/Horn"));
    EXPECT_EQ(Scenes::FindObject("Body/Horn", Inactive::Include), &horn);
    EXPECT_FALSE(Scenes::FindComponent<IHonk>());
    EXPECT_EQ(Scenes::FindComponents<IHonk>(Inactive::Include).size(), 1u);
    EXPECT_FALSE(car.GetComponentInChildren<Horn>());
    EXPECT_TRUE(car.GetComponentInChildren<Horn>(Inactive::Include));
    EXPECT_EQ(Scenes::FindWithTag("Loud"), &other);
    EXPECT_TRUE(horn.GetComponent<IHonk>()) << "an object's own components are found however it is";
    EXPECT_TRUE(horn.GetComponent(TypeOf<Horn>()));
}

TEST_F(HierarchyTest, AnInterfaceIsFoundWhereverItLiesInEachObject) {
    SceneObject& object = SceneObject::Create("Object");
    Horn& horn = object.AddComponent<Horn>();
    Siren& siren = object.AddComponent<Siren>();
    SceneObject& other = SceneObject::Create("Other");
    Siren& second = other.AddComponent<Siren>();
    SceneObject& bare = SceneObject::Create("Bare");
    // The second round is answered from what the first one learnt of each class.
    for (int round = 0; round < 2; ++round) {
        const std::vector<Ref<IHonk>> honks = object.GetComponents<IHonk>();
        ASSERT_EQ(honks.size(), 2u);
        // The cast to the interface moves the pointer to where that base lies in the class, so an
        // offset remembered from another class would show up as a different address.
        EXPECT_EQ(honks[0].Get(), static_cast<IHonk*>(&horn));
        EXPECT_EQ(honks[1].Get(), static_cast<IHonk*>(&siren));
        EXPECT_EQ(object.GetComponent<IFlash>().Get(), static_cast<IFlash*>(&siren));
        EXPECT_EQ(other.GetComponent<IHonk>()->Loudness(), 9);
        EXPECT_EQ(other.GetComponent<IFlash>().Get(), static_cast<IFlash*>(&second));
        EXPECT_FALSE(bare.GetComponent<IFlash>());
        EXPECT_FALSE(bare.GetComponent<Siren>());
    }
}

TEST_F(HierarchyTest, ManyClassesAskedInTurnEachKeepTheirOwnAnswer) {
    SceneObject& object = SceneObject::Create("Object");
    // Forty of each kind make 80 classes, and the siren is one more. Only the 40 numbered ones and
    // the siren have IHonk, so the query must give 41, in the order of adding.
    AddNumberedAndMute(object, std::make_integer_sequence<int, 40>());
    object.AddComponent<Siren>();
    for (int round = 0; round < 3; ++round) {
        std::vector<int> loudness;
        for (const Ref<IHonk>& honk : object.GetComponents<IHonk>())
            loudness.push_back(honk->Loudness());
        ASSERT_EQ(loudness.size(), 41u);
        for (int n = 0; n < 40; ++n)
            EXPECT_EQ(loudness[n], n);
        EXPECT_EQ(loudness.back(), 9) << "the siren's interface lies elsewhere in it than the others' do";
        EXPECT_EQ(object.GetComponents<IFlash>().size(), 1u);
    }
}

TEST_F(HierarchyTest, PosesThatAreNotFiniteAndLayersOutOfRangeAreRefused) {
    Transform& transform = SceneObject::Create("Object").GetTransform();
    transform.SetPosition({1, 1, 1});
    // One NaN refuses the whole vector, so the position stays at (1, 1, 1). The infinite scale is
    // refused too, which makes two errors.
    transform.SetPosition({std::nanf(""), 0, 0});
    transform.SetLocalScale({1, std::numeric_limits<float>::infinity(), 1});
    EXPECT_EQ(log.Take(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(Approximately(transform.Position(), Vector3(1)));

    transform.Object().SetLayer(32);
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("layer 32")));
    EXPECT_EQ(transform.Object().Layer(), 0);
    EXPECT_EQ(Layers::Index("Default"), 0);
    EXPECT_EQ(Layers::Name(0), "Default");
    EXPECT_EQ(Layers::Index("Nothing"), -1);
    EXPECT_EQ(LayerMask::Of({"Default", "Nothing"}), LayerMask::Only(0));
}

TEST_F(HierarchyTest, MovesAndTurnsFollowTheirSpace) {
    Transform& parent = SceneObject::Create("Parent").GetTransform();
    parent.SetRotation(FromEuler(0, 90, 0));
    Transform& child = SceneObject::Create("Child", parent).GetTransform();

    child.Translate({0, 0, 1});
    EXPECT_TRUE(Approximately(child.Position(), Vector3(1, 0, 0))) << "along its own forward, turned to x";
    child.Translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(Approximately(child.Position(), Vector3(1, 0, 1)));

    child.SetLocalRotation({});
    child.Rotate({90, 0, 0});
    EXPECT_TRUE(Approximately(child.Forward(), parent.Rotation() * FromEuler(90, 0, 0) * Axis::forward));
    child.SetRotation({});
    // Turning 90 degrees about y takes z to x and x to -z. Hence forward (0, 0, 1) becomes (1, 0,
    // 0), and the point (1, 0, 0) below goes round to (0, 0, -1).
    child.Rotate(Axis::up, 90, Space::World);
    EXPECT_TRUE(Approximately(child.Forward(), Vector3(1, 0, 0)));

    child.SetPosition({1, 0, 0});
    child.RotateAround({0, 0, 0}, Axis::up, 90);
    EXPECT_TRUE(Approximately(child.Position(), Vector3(0, 0, -1)));
    child.LookAt({0, 0, 5});
    EXPECT_TRUE(Approximately(child.Forward(), Vector3(0, 0, 1)));

    // A scale of 0 has no inverse, and dividing by it would give infinities or NaN; the inverse
    // must still return finite numbers.
    parent.SetLocalScale({2, 0, 2});
    const Vector3 local = child.InverseTransformPoint({3, 3, 3});
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
    EXPECT_EQ(parent.InverseTransformVector({0, 5, 0}).y, 0) << "an axis of scale 0 maps to 0";
}

TEST_F(HierarchyTest, APoseVersionTellsOfMovesAbove) {
    Transform& parent = SceneObject::Create("Parent").GetTransform();
    Transform& child = SceneObject::Create("Child", parent).GetTransform();
    // The number is only compared for being equal or not. Reading it twice changes nothing, while
    // a move of the parent must change the child's although its local pose stays the same.
    const std::uint32_t before = child.PoseVersion();
    EXPECT_EQ(child.PoseVersion(), before);
    parent.Translate({0, 1, 0});
    EXPECT_NE(child.PoseVersion(), before);
    EXPECT_TRUE(Approximately(child.Position(), Vector3(0, 1, 0)));
}

} // namespace
} // namespace engine
