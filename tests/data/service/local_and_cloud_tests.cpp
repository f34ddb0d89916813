/*
 * Changes one value in the local container and one in the cloud container, raises the quit event
 * and checks that both return after a restart. The fixture registers the service types before the
 * base set-up and makes the desktop platform answer the sign-in with success, since the test needs
 * the cloud container initialized. The store's keys are checked before the restart, so a failure
 * shows whether writing or reading back went wrong.
 */
#include "data/data_test.h"
#include "platform/games_platform.h"
#include "services/services_types.h"

namespace Velmoran::Data {
namespace {

using Key = IDataService::ContainerKey;

/// The shipped arrangement: the local container and the cloud container over the cloud save.
const std::string ShippedNode = fmt::format(
    R"({{"defaultCloudDataContainerKey": "Cloud", "dataContainers": [{}, {{"key": "Cloud", "uniqueDataIdentifier": "1",
        "dataContainerDefinitionHistory": [{{"providerTypeName": "Velmoran.Data.CloudSaveDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
        "enableProfileSupport": false}}]}}]}})",
    LocalContainer());

class LocalAndCloudTest : public DataTest {
protected:
    void SetUp() override {
        holdvane::RegisterServicesTypes();
        DataTest::SetUp();
    }
    void StartSignedIn() {
        // Set before Start, so the answer is already in place when the containers are set up.
        engine::Engine::System<holdvane::platform::DesktopGamesPlatform>().SetSignInAnswer(
            holdvane::platform::SignInStatus::Success);
        Start(ShippedNode);
        ASSERT_TRUE(Core::Data->IsContainerInitialized("Cloud"));
    }
};

TEST_F(LocalAndCloudTest, ALocalAndACloudValueChangedBeforeQuittingReturnAfterARestart) {
    StartSignedIn();
    EXPECT_EQ(Core::Data->DefaultCloudContainerKey(), "Cloud");
    Core::Data->GetProperty<std::int32_t>("coins", 0)->SetValue(75);
    Core::Data->GetProperty<std::int32_t>("gems", 0, Key("Cloud"))->SetValue(12);
    // Quitting saves both containers at once.
    Core::EngineHost->ApplicationQuit.Raise();
    // Gives the saves that the quit event started some frames to reach the store.
    RunFrames(10);
    EXPECT_TRUE(Store().Has("dict_formatter_meta_0"));
    EXPECT_TRUE(Store().Has("chunk_0_0"));
    EXPECT_TRUE(Store().Has("CloudBackup_keys"));

    Restart();
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 0)->Value(), 75);
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("gems", 0, Key("Cloud"))->Value(), 12);
}

} // namespace
} // namespace Velmoran::Data
