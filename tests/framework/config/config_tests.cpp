/*
 * Checks how a property tree becomes typed config nodes and how later patches reach nodes that are
 * already in use. A node is built by reflection when it is first asked for, cached under its path
 * and shared from then on. A patch goes into the tree and, field by field, into the cached node,
 * so holders see new values without asking again. The node types here cover the kinds of field a
 * patch has to handle, and the log recorder captures the messages for missing data and refused
 * values.
 */
#include "framework/config/config.h"
#include "framework/config/config_node.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"
#include "framework/states/states_config.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace Velmoran {

// A nested object held by pointer, used to tell an update in place from a replacement.
struct Wheel {
    float grip = 1;
    static void Describe(engine::TypeBuilder<Wheel>& type) { type.Field("grip", &Wheel::grip); }
};

// One field for each shape a patch can meet: number, text, growing list, fixed array, map and
// shared object. The initial values differ from those in the test tree, so a default is easy to
// tell from a loaded value.
struct CarNode : Config::ConfigNode {
    static constexpr std::string_view ConfigKey = "car";
    std::string Key() const override { return std::string(ConfigKey); }
    // Returning false makes the node refuse patches; the tests switch this through `wantsUpdates`.
    bool WantsExternalUpdates() const override { return wantsUpdates; }
    void OnContentExternallyUpdated() override { ++updates; }

    int speed = 10;
    std::string label = "car";
    std::vector<int> gears{1, 2};
    std::array<int, 2> fixed{0, 0};
    engine::OrderedMap<std::string, int> tuning{{"a", 1}};
    std::shared_ptr<Wheel> wheel;
    bool wantsUpdates = true;
    int updates = 0;

    // Reflection sees just the fields registered here. `wantsUpdates` and `updates` are left out,
    // so they stay bookkeeping of the tests that no config text can set.
    static void Describe(engine::TypeBuilder<CarNode>& type) {
        type.Base<Config::ConfigNode>();
        type.Field("speed", &CarNode::speed);
        type.Field("label", &CarNode::label);
        type.Field("gears", &CarNode::gears);
        type.Field("fixed", &CarNode::fixed);
        type.Field("tuning", &CarNode::tuning);
        type.Field("wheel", &CarNode::wheel);
    }
};

// Shares no field with `CarNode`, which makes it the mismatching type when both are asked for
// under one key.
struct BoatNode : Config::ConfigNode {
    std::string Key() const override { return "boat"; }
    int depth = 3;
    static void Describe(engine::TypeBuilder<BoatNode>& type) {
        type.Base<Config::ConfigNode>();
        type.Field("depth", &BoatNode::depth);
    }
};

namespace {

class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() {
        // The node types have to be registered before the tree is read into them; the framework's
        // own types come first, then those of this test.
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<CarNode, BoatNode, Wheel>();
        Exceptions::Initialize(nullptr);
        auto tree = Json::GetPropertyTreeFromJson(
            R"({"car":{"speed":20,"gears":[1,2,3],"wheel":{"grip":2}},"nested":{"boat":{"depth":7}}})");
        config = std::make_unique<Config::Config>(*tree);
    }
    ~ConfigTest() override { Exceptions::Deinitialize(); }

    // A patch is a partial tree: it names just the values to change.
    void Patch(std::string_view json) { config->Update(*Json::GetPropertyTreeFromJson(json)); }

    engine::LogRecorder log;
    std::unique_ptr<Config::Config> config;
};

TEST_F(ConfigTest, HandsOutOneNodePerKey) {
    const auto car = config->GetConfigNode<CarNode>("car");
    ASSERT_TRUE(car);
    // `speed` comes from the tree, while `label`, absent there, keeps its default. The list is
    // replaced and not appended to: {1, 2} becomes {1, 2, 3}.
    EXPECT_EQ(car->speed, 20);
    EXPECT_EQ(car->label, "car");
    EXPECT_EQ(car->gears, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(config->GetConfigNode<CarNode>("car"), car);
    EXPECT_EQ(config->GetConfigNode<BoatNode>("nested/boat")->depth, 7);

    // A path without data still yields a node, filled with defaults. It is cached too, so the
    // second request returns the same object and the message is logged once.
    const auto missing = config->GetConfigNode<BoatNode>("sea");
    EXPECT_EQ(missing->depth, 3);
    EXPECT_EQ(config->GetConfigNode<BoatNode>("sea"), missing);
    EXPECT_THAT(log.Take(engine::LogLevel::Info),
                ::testing::Contains("Could not find property tree data under sea. Defaulting values!").Times(1));
}

TEST_F(ConfigTest, TheDeserializedContainerIsTheNodeOfItsKey) {
    const auto car = config->GetConfigNode<CarNode>("car");
    EXPECT_EQ(config->GetDeserializedContainer<CarNode>("car"), car);
    // The variant that takes the type at run time returns a boxed object, which shares ownership
    // of the very same node.
    EXPECT_EQ(config->GetDeserializedContainer(engine::TypeOf<CarNode>(), "car").ShareAs<CarNode>(), car);
    const auto missing = config->GetDeserializedContainer<BoatNode>("lake");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->depth, 3) << "the type's defaults";
    // Here the container is asked for first and the node second; either order leads to the same
    // cached object.
    EXPECT_EQ(config->GetConfigNode<BoatNode>("lake"), missing);
    log.Take(engine::LogLevel::Info);
}

TEST_F(ConfigTest, AskingWithAnotherTypeReplacesTheCachedNode) {
    const auto car = config->GetConfigNode<CarNode>("car");
    // The key now holds a node of the new type, at the price of one logged error. `car` stays
    // valid for whoever still holds it.
    const auto boat = config->GetConfigNode<BoatNode>("car");
    ASSERT_TRUE(boat);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre(::testing::StartsWith(
                    "Requested property tree as type 'Velmoran.BoatNode' is incompatible with instance cache (type "
                    "'Velmoran.CarNode')")));
    EXPECT_EQ(config->GetConfigNode<BoatNode>("car"), boat);
}

TEST_F(ConfigTest, APatchUpdatesLivingNodesInPlace) {
    const auto car = config->GetConfigNode<CarNode>("car");
    // Kept to show that the patch writes into the existing wheel and does not swap in a new one.
    const auto wheel = car->wheel;
    engine::Tracked owner;
    int raised = 0;
    car->UpdatedExternallyEvent.Add(&owner, [&] { ++raised; });
    // In a list the keys are indices: {"1":9} turns {1, 2, 3} into {1, 9, 3}. In the map the known
    // key "a" is updated, while "b", which the node does not have, is not added.
    Patch(R"({"car":{"speed":30,"label":"fast","gears":{"1":9},"wheel":{"grip":4},"tuning":{"a":5,"b":6}}})");
    EXPECT_EQ(car->speed, 30);
    EXPECT_EQ(car->label, "fast");
    EXPECT_EQ(car->gears, (std::vector<int>{1, 9, 3}));
    EXPECT_EQ(car->wheel, wheel);
    EXPECT_EQ(wheel->grip, 4);
    EXPECT_EQ(car->tuning, (engine::OrderedMap<std::string, int>{{"a", 5}}));
    // The node is told once per patch, not once per field, and so are the event's listeners.
    EXPECT_EQ(car->updates, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(config->GetProperty("car/speed")->Value(), "30");
}

TEST_F(ConfigTest, ListsGrowButFixedArraysDoNot) {
    const auto car = config->GetConfigNode<CarNode>("car");
    // Index 3 is one past the end of the three gears, so the list grows by one. Index 2 is
    // likewise one past the end of `fixed`, but an array cannot grow: it is left as it was and an
    // error is logged.
    Patch(R"({"car":{"gears":{"3":4},"fixed":{"2":1}}})");
    EXPECT_EQ(car->gears, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(car->fixed, (std::array<int, 2>{0, 0}));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Dynamic expansion of arrays is not supported through reflection. Array will "
                                       "not be updated!"));
}

TEST_F(ConfigTest, RefusedPatchesLeaveTheNodeAlone) {
    const auto car = config->GetConfigNode<CarNode>("car");
    car->wantsUpdates = false;
    // A refusal concerns the node and not the tree: the node keeps 20 while the tree already says
    // 40.
    Patch(R"({"car":{"speed":40}})");
    EXPECT_EQ(car->speed, 20);
    EXPECT_EQ(car->updates, 0);
    EXPECT_EQ(config->GetProperty("car/speed")->Value(), "40");

    car->wantsUpdates = true;
    // The patch names another instance type than the living node has, so none of its values are
    // written, although the node accepts updates again.
    Patch(R"({"car":{"core_InstanceType":"Velmoran.BoatNode","speed":50}})");
    EXPECT_EQ(car->speed, 20);

    Patch(R"({"car":{"nosuch":{"x":1}}})");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Could not find field `nosuch` for object of type <Velmoran.CarNode>"));
}

TEST_F(ConfigTest, HostileAPatchValueOfTheWrongTypeForItsFieldIsRefusedAndTheRestApplies) {
    struct Case {
        const char* patch;
        const char* refused; ///< The field named in the error; none when the patch fits.
    };
    // Each refused value produces an error naming its full path, the value and the type of the
    // field. In the last case null fits, because an object held by pointer can be empty.
    const Case cases[] = {
        {R"({"car":null})", "'car' null, which its field (of type Velmoran.CarNode) cannot hold"},
        {R"({"car":"fast"})", "'car' \"fast\", which its field (of type Velmoran.CarNode) cannot hold"},
        {R"({"car":{"speed":null,"label":"new"}})", "'car/speed' null, which its field (of type int) cannot hold"},
        {R"({"car":{"speed":"fast","label":"new"}})",
         "'car/speed' \"fast\", which its field (of type int) cannot hold"},
        {R"({"car":{"speed":{"a":1},"label":"new"}})",
         "'car/speed' an object, which its field (of type int) cannot hold"},
        {R"({"car":{"gears":5,"label":"new"}})", "'car/gears' \"5\", which its field (of type List<int>) cannot hold"},
        {R"({"car":{"tuning":{"a":"x"},"label":"new"}})",
         "'car/tuning/a' \"x\", which its field (of type int) cannot hold"},
        {R"({"car":{"wheel":{"grip":true},"label":"new"}})",
         "'car/wheel/grip' \"true\", which its field (of type float) cannot hold"},
        {R"({"car":{"wheel":null,"label":"new"}})", nullptr},
    };
    // Runs every case on both routes. With a living node the patch is written into it; without one
    // it lands in the tree first and the node is built afterwards. The outcome has to be the same.
    for (const bool living : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.patch) + (living ? " on a living node" : " before the node is read"));
            auto tree = Json::GetPropertyTreeFromJson(R"({"car":{"speed":20,"gears":[1,2],"wheel":{"grip":2}}})");
            // A fresh config for each case, so that no earlier patch or cached node carries over.
            config = std::make_unique<Config::Config>(*tree);
            const auto before = living ? config->GetConfigNode<CarNode>("car") : nullptr;
            Patch(test.patch);
            const auto car = config->GetConfigNode<CarNode>("car");
            // The refused field keeps the 20 it had from the tree and does not fall back to the
            // default of 10.
            EXPECT_EQ(car->speed, 20);
            EXPECT_EQ(car->gears, (std::vector<int>{1, 2}));
            EXPECT_EQ(car->tuning, (engine::OrderedMap<std::string, int>{{"a", 1}}));
            const auto errors = log.Take(engine::LogLevel::Error);
            if (test.refused) {
                EXPECT_THAT(errors, ::testing::ElementsAre("The config patch gives " + std::string(test.refused) +
                                                           ": that value is refused, and the field keeps the value "
                                                           "it had."));
            } else {
                EXPECT_THAT(errors, ::testing::IsEmpty());
                EXPECT_EQ(car->wheel, nullptr);
            }
            // What fits applies.
            if (std::string_view(test.patch).find("label") != std::string_view::npos) {
                // The label stands beside the refused value in the same object, which shows that
                // one bad field does not stop its neighbours.
                EXPECT_EQ(car->label, "new");
            }
            if (std::string_view(test.patch).find("grip") != std::string_view::npos) {
                EXPECT_EQ(car->wheel->grip, 2);
            }
        }
    }
}

TEST_F(ConfigTest, AnExtensionMergesAfterTheEntriesOfItsOwnNodeClassOnly) {
    States::StatesConfigNode states;
    states.subStates.push_back({.key = "shop"});
    States::StatesConfigNodeExtension more;
    more.subStates.push_back({.key = "activity"});
    // Used through the base class, as code would that does not know the concrete extension;
    // `ExtendedType` then tells which node class it belongs to.
    const Config::ConfigNodeExtension& extension = more;
    EXPECT_EQ(&extension.ExtendedType(), &engine::TypeOf<States::StatesConfigNode>());

    // The extension's entries go behind the existing ones: "shop" stays at index 0 and "activity"
    // follows at index 1.
    extension.MergeTo(states);
    ASSERT_EQ(states.subStates.size(), 2u);
    EXPECT_EQ(states.subStates[1].key, "activity");
    CarNode car;
    // A node of another class is turned down with an error and stays untouched.
    extension.MergeTo(car);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre(::testing::HasSubstr("cannot be merged into the node 'car'")));
    EXPECT_EQ(car.speed, 10);
}

} // namespace
} // namespace Velmoran
