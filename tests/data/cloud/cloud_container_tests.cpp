/*
 * Carries one saved property through the data service, a cloud container, the stored snapshot and
 * the backup in the preferences, once signed in and once with sign-in failing. Each test sets the
 * property, waits for the container's save, restarts and reads the property back. The sign-in
 * answer is chosen before the data service starts, and a restart takes Stop, StartEngine and
 * StartWithSignIn in that order.
 */
#include "data/cloud/cloud_save_utility.h"
#include "data/data_test.h"
#include "platform/games_platform.h"
#include "platform/saved_games.h"
#include "services/services_types.h"

#include <filesystem>

namespace Velmoran::Data {
namespace {

using holdvane::platform::SignInStatus;
using Key = IDataService::ContainerKey;

// Doubled braces come out of fmt as single ones. The lone {} takes the local container's
// definition, so the cloud container stands second in the list and is also the default for cloud
// data.
const std::string CloudNode = fmt::format(
    R"({{"defaultCloudDataContainerKey": "Cloud", "dataContainers": [{}, {{"key": "Cloud", "uniqueDataIdentifier": "1",
        "dataContainerDefinitionHistory": [{{"providerTypeName": "Velmoran.Data.CloudSaveDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
        "enableProfileSupport": false}}]}}]}})",
    LocalContainer());

/// The data service with a cloud container, over the cloud save and the desktop stand-ins.
class CloudContainerTest : public DataTest {
protected:
    void SetUp() override {
        holdvane::RegisterServicesTypes();
        DataTest::SetUp();
    }
    void StartWithSignIn(SignInStatus signIn) {
        engine::Engine::System<holdvane::platform::DesktopGamesPlatform>().SetSignInAnswer(signIn);
        Start(CloudNode);
        ASSERT_TRUE(Core::Data->IsContainerInitialized("Cloud"));
    }
    std::shared_ptr<SmartProperty<std::int32_t>> Gems() {
        return Core::Data->GetProperty<std::int32_t>("gems", 0, Key("Cloud"));
    }
    std::optional<CloudCache> Snapshot() {
        const auto bytes = engine::Engine::System<holdvane::platform::FolderSavedGames>().Stored("QuarnelCloudCache");
        return bytes ? CloudSaveUtility::ParseCompressedCloudData(*bytes) : std::nullopt;
    }
};

TEST_F(CloudContainerTest, SignedInValuesReturnFromTheSnapshotWhenThePreferencesAreWiped) {
    StartWithSignIn(SignInStatus::Success);
    Gems()->SetValue(40);
    EXPECT_TRUE(Saved("Cloud").IsSuccess);
    const auto snapshot = Snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->contains("chunk_1_0"));
    EXPECT_TRUE(snapshot->contains("cloud_data_provider_keys"));
    EXPECT_EQ(Store().GetString("CloudBackup_keys"), R"(["chunk_1_0"])");

    Stop();
    StartEngine();
    // Both preferences files go while the data service is down. The backup then has nothing to
    // offer, so the 40 read below can only have come from the snapshot.
    std::filesystem::remove(dataFolder.Path() / "preferences.db");
    std::filesystem::remove(dataFolder.Path() / "preferences.last.db");
    StartWithSignIn(SignInStatus::Success);
    EXPECT_FALSE(Store().Has("CloudBackupchunk_1_0"));
    EXPECT_EQ(Gems()->Value(), 40);
}

TEST_F(CloudContainerTest, WithSignInFailingTheGameStartsAndSavesToTheBackup) {
    StartWithSignIn(SignInStatus::InternalError);
    Gems()->SetValue(25);
    EXPECT_TRUE(Saved("Cloud").IsSuccess);
    EXPECT_TRUE(Store().Has("CloudBackupchunk_1_0"));
    EXPECT_FALSE(Snapshot());

    Stop();
    StartEngine();
    StartWithSignIn(SignInStatus::InternalError);
    EXPECT_EQ(Gems()->Value(), 25);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace Velmoran::Data
