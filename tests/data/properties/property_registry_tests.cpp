/*
 * Tests the property registry on its own, without the data service, and then the upgrade and
 * validation of its configuration. The registry keeps one record per key, holding the property
 * object, its container and its tag. Requests by the game and records loaded from a container meet
 * in that record, and the object already handed out has to stay the same through both. Conflicts
 * between them are logged and mostly answered with a null property or the old value, not with an
 * exception.
 */
#include "data/configuration/data_config_node.h"
#include "data/data_types.h"
#include "data/properties/properties.h"
#include "data/properties/value_codecs.h"
#include "framework/config/config.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"
#include "support/engine_test.h"

namespace Velmoran::Data {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Gives each test a registry with two containers: the default "Local" and a "Cloud" one that has
// "wins" assigned to it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterDataTypes();
        auto node = std::make_shared<DataConfigNode>();
        // Copied from the default local container, so only the key, the identifier and the one
        // property definition differ.
        DataContainerConfiguration cloud = DataConfigNode::DefaultLocalContainer();
        cloud.key = "Cloud";
        cloud.uniqueDataIdentifier = "1";
        // Two entries are listed for "wins", and the record made for it below carries version 2.
        cloud.propertiesDefinitions.push_back({"wins", {"A", "B"}});
        node->dataContainers.push_back(cloud);
        registry.Initialize(node);
    }

    // Declared before the registry, so it exists before the registry does and is destroyed after
    // it.
    engine::LogRecorder log;
    Properties registry;
};

TEST_F(RegistryTest, AKeyIsCreatedOnceInItsConfiguredContainerWithItsFirstTypeAndTag) {
    int created = 0;
    engine::Tracked listener;
    registry.PropertyCreated.Add(&listener, [&] { ++created; });
    const auto coins = registry.GetProperty<std::int32_t>("coins", 5);
    ASSERT_TRUE(coins);
    // The second default, 9, is ignored: the same object comes back and its value stays 5.
    EXPECT_EQ(registry.GetProperty<std::int32_t>("coins", 9), coins);
    EXPECT_EQ(coins->Value(), 5);
    EXPECT_EQ(registry.GetPropertyData("coins")->CurrentDataContainerKey(), "Local");
    // Two requests for one key raise one creation event.
    EXPECT_EQ(created, 1);

    // Configured elsewhere: the configuration wins, with a warning naming both.
    registry.GetProperty<std::int32_t>("wins", 0);
    EXPECT_EQ(registry.GetPropertyData("wins")->CurrentDataContainerKey(), "Cloud");
    EXPECT_EQ(registry.GetPropertyData("wins")->Version, 2u);
    EXPECT_TRUE(log.Contains("Trying to get property 'wins' from container 'Local', but it is configured in Data "
                             "Config with container 'Cloud'."));

    // A request with another value type gets null, and the existing property is left as it was.
    EXPECT_FALSE(registry.GetProperty<std::int64_t>("coins"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains("Property with Key 'coins' was already created with different type 'SmartProperty<int>'."));

    registry.GetProperty<std::string>("name", std::string(), ContainerKey("Local"), "car");
    // A different tag is no reason to refuse: the property is returned and its first tag, "car",
    // stays.
    EXPECT_TRUE(registry.GetProperty<std::string>("name", std::string(), ContainerKey("Local"), "other"));
    EXPECT_EQ(registry.GetPropertyData("name")->Tag(), "car");
    registry.GetProperty<std::int32_t>("lost", 0, ContainerKey("Nowhere"));
    // An unknown container does not stop the creation, but the property becomes a temporary one.
    EXPECT_TRUE(registry.GetPropertyData("lost")->IsTemporary());
    // The earlier take emptied the list, so these two errors come from the requests for "name" and
    // "lost".
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 2u);
}

TEST_F(RegistryTest, TemporaryAndMovedPropertiesJoinTheContainerThatAsksForThem) {
    const auto temporary = registry.GetTemporaryProperty<bool>("seen", true);
    EXPECT_TRUE(registry.GetPropertyData("seen")->IsTemporary());
    // Naming a container turns the temporary property into a normal one there. The held object is
    // kept and the default false is ignored. It had no container before, so this does not count as
    // a move.
    EXPECT_EQ(registry.GetProperty<bool>("seen", false, ContainerKey("Local")), temporary);
    EXPECT_EQ(registry.GetPropertyData("seen")->CurrentDataContainerKey(), "Local");
    EXPECT_TRUE(registry.MovedProperties().empty());

    // Stands for a record that loading "Local" would deliver. Asking for it in "Cloud" is then a
    // real move, and both containers count as touched by it.
    auto loaded = std::make_shared<PropertyData>();
    loaded->Key = "level";
    loaded->LoadingDataContainerKey = "Local";
    loaded->SetProperty(std::make_shared<SmartProperty<std::int32_t>>(4));
    registry.SetPropertyData(loaded);
    registry.GetProperty<std::int32_t>("level", 0, ContainerKey("Cloud"));
    EXPECT_EQ(registry.MovedProperties().size(), 1u);
    EXPECT_TRUE(registry.WasPropertyMovedToOrFromContainer("Local"));
    EXPECT_TRUE(registry.WasPropertyMovedToOrFromContainer("Cloud"));
    registry.MoveProperties("Cloud", "Local");
    // Repeating the call must not record a second move for the same property.
    registry.MoveProperties("Cloud", "Local");
    EXPECT_EQ(registry.MovedProperties().size(), 1u);
}

TEST_F(RegistryTest, ALoadedValueReachesTheHeldPropertyUnlessItIsOfAnotherType) {
    const auto coins = registry.GetProperty<std::int32_t>("coins", 1);
    int changes = 0;
    engine::Tracked listener;
    coins->ValueChanged.Add(&listener, [&] { ++changes; });
    // Builds a new record for each load, as the registry has to carry the value over into the
    // object the game already holds.
    const auto load = [&](std::shared_ptr<ISmartProperty> value) {
        auto record = std::make_shared<PropertyData>();
        record->Key = "coins";
        record->LoadingDataContainerKey = "Local";
        record->SetProperty(std::move(value));
        registry.SetPropertyData(record);
    };
    load(std::make_shared<SmartProperty<std::int32_t>>(40));
    // The held object takes the 40 and tells its listeners once, so code that kept the pointer
    // sees the loaded value.
    EXPECT_EQ(coins->Value(), 40);
    EXPECT_EQ(changes, 1);
    load(std::make_shared<SmartProperty<std::string>>("forty"));
    // Text cannot go into an integer property. The load is refused with an error, and both the 40
    // and the object remain.
    EXPECT_EQ(coins->Value(), 40);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), Contains(HasSubstr("The property keeps its value.")));
    EXPECT_EQ(registry.GetProperty<std::int32_t>("coins"), coins);
}

TEST_F(RegistryTest, ThePropertyObjectsTypeAndItsValuesTypeOutliveARequestOfAnotherType) {
    registry.GetProperty<std::int64_t>("score", 7);
    // The refused request must not change the types reported below. One is the type of the
    // property object, the other that of the value inside it.
    EXPECT_FALSE(registry.GetProperty<std::int32_t>("score"));
    EXPECT_EQ(registry.GetPropertyType("score"), &engine::TypeOf<SmartProperty<std::int64_t>>());
    EXPECT_EQ(registry.GetPropertyValueType("score"), &engine::TypeOf<std::int64_t>());
    EXPECT_EQ(registry.GetPropertyType("nothing"), nullptr);
    EXPECT_EQ(registry.GetPropertyValueType("nothing"), nullptr);

    // Named at run time with a default of another type: refused, and the value is named.
    std::string refused;
    try {
        registry.GetProperty("laps", engine::TypeOf<std::int64_t>(), engine::Boxed::Of(std::string("three")),
                             ContainerKey("Local"));
    } catch (const std::runtime_error& error) {
        // If nothing is thrown the text stays empty and the check below fails, so the exception
        // itself is covered too.
        refused = error.what();
    }
    EXPECT_THAT(refused, HasSubstr("Cannot assign value 'three' of type"));
    // The refused request leaves no half-made record under the key.
    EXPECT_FALSE(registry.ContainsPropertyKey("laps"));
}

TEST(DataConfiguration, AnOldNodeIsUpgradedAndRepeatedKeysAreReported) {
    RegisterFrameworkTypes();
    RegisterDataTypes();
    engine::LogRecorder log;
    const auto node = Json::DeserializeFromString<DataConfigNode>(R"({"version": 1, "dataContainers": [
        {"key": "Local", "dataContainerDefinitionHistory": [{"serializationFormat": 1}, {"serializationFormat": 0}]},
        {"key": "Local"}]})");
    ASSERT_TRUE(node);
    Config::IVersionedConfigNode& versioned = *node;
    EXPECT_EQ(versioned.Version(), 1);
    EXPECT_TRUE(versioned.UpgradeVersion());
    EXPECT_EQ(versioned.Version(), 2);
    const auto& history = node->dataContainers[0].dataContainerDefinitionHistory;
    // The upgrade turns the old number into a serializer name: format 1 becomes the JSON
    // serializer and format 0 the binary one.
    EXPECT_EQ(history[0].dataSerializerTypeName, "Velmoran.Data.Serialization.JsonDataSerializer");
    EXPECT_EQ(history[1].dataSerializerTypeName, "Velmoran.Data.Serialization.BinaryDataSerializer");
    // The node is at version 2 by now, so there is nothing left to upgrade.
    EXPECT_FALSE(node->UpgradeVersion());
    EXPECT_FALSE(node->Validate());
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains("DataConfigNode: Data Container keys must be unique. Found duplicated Data Container keys: "
                         "Local"));
    // The second "Local" has no definition history, and so no current definition either.
    EXPECT_FALSE(node->dataContainers[1].CurrentDataContainerDefinition());

    const DataConfigNode defaults;
    EXPECT_EQ(defaults.defaultDataContainerKey, "Local");
    EXPECT_TRUE(defaults.defaultCloudDataContainerKey.empty());
    // A node without any settings still has two containers, with the internal one first. The size
    // is asserted because the next line indexes the list.
    ASSERT_EQ(defaults.AllDataContainers().size(), 2u);
    EXPECT_EQ(defaults.AllDataContainers()[0]->key, "Internal");
}

} // namespace
} // namespace Velmoran::Data
