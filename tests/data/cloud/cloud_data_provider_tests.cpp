/*
 * Exercises a provider that keeps its entries both in the cloud save service's cache and in a
 * backup in the preferences, and settles which of the two answers a read. Start writes a config
 * with its hash, brings up the framework and then a provider, and waits for the provider's
 * callback. Tests then write through the provider and look at the service, the snapshot or the
 * preferences directly. Restart brings back only the engine, so a further Start has to follow it.
 */
#include "data/cloud/android_cloud_save_service.h"
#include "data/cloud/cloud_save_data_provider.h"
#include "data/cloud/cloud_save_utility.h"
#include "data/data_types.h"
#include "engine/io/crypto.h"
#include "engine/io/preferences.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "platform/games_platform.h"
#include "platform/saved_games.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <filesystem>
#include <fstream>

namespace Velmoran::Data {
namespace {

using holdvane::platform::FolderSavedGames;
using holdvane::platform::SignInStatus;

/// A cloud container's provider with the identifier "1", over the cloud save and the desktop stand-ins.
class CloudDataProviderTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        holdvane::RegisterServicesTypes();
        RegisterCloudTypes();
        EngineTest::SetUp();
    }
    // The fixture gives up its provider and service before Core::Reset, so that it holds on to
    // neither while the framework is taken down. Clearing the config cache keeps this test's
    // config from reaching the next one.
    void TearDown() override {
        provider.reset();
        service.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    engine::Preferences& Preferences() { return engine::Preferences::Shared(); }
    FolderSavedGames& SavedGames() { return engine::Engine::System<FolderSavedGames>(); }
    std::optional<CloudCache> Snapshot() {
        const auto bytes = SavedGames().Stored("QuarnelCloudCache");
        return bytes ? CloudSaveUtility::ParseCompressedCloudData(*bytes) : std::nullopt;
    }

    /// Starts the framework and a provider on it, and waits until the provider has started.
    void Start(std::string_view extraNodes = "", SignInStatus signIn = SignInStatus::Success) {
        // Has to be set before the framework starts, because with automatic sign-in the start
        // itself asks for the answer.
        engine::Engine::System<holdvane::platform::DesktopGamesPlatform>().SetSignInAnswer(signIn);
        // extraNodes lands straight after the servicesFacade object, so a non-empty value must
        // begin with its own comma, as the legacy key list test's does.
        const std::string config = WithoutOutsideTimeServers(
            fmt::format(R"({{"servicesFacade":{{"initializeCoreAutomatically":false}}{}}})", extraNodes));
        WriteContent("Core/config.json", config);
        // The hash is taken from the finished text, exactly as written to config.json, so it must
        // be computed after every substitution.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        Config::ConfigTools::ResetConfigCache();
        Core::Setup();
        Core::Initialize();
        service = Core::GetService<AndroidCloudSaveService>();
        ASSERT_TRUE(service);
        StartProvider();
    }
    // Clears the earlier result first; otherwise the wait after a restart would be met at once by
    // the previous provider's success. The identifier is set before Initialize and ends up in the
    // legacy list's key, dict_formatter_meta_1.
    void StartProvider() {
        provider = std::make_shared<CloudSaveDataProvider>();
        provider->DataIdentifier = "1";
        initialized.reset();
        provider->Initialize([this](const DataOperationResult& result) { initialized = result; });
        ASSERT_TRUE(RunUntil([&] { return initialized.has_value(); }));
        ASSERT_TRUE(initialized->IsSuccess);
    }
    // Leaves the framework down on purpose: a test can change files on disk between this call and
    // Start.
    void Restart() {
        provider.reset();
        service.reset();
        Core::Reset();
        StartEngine();
    }
    // Persists chunk_1_0 whichever key was changed. A callback that does not come in time is
    // reported as a failed result.
    DataOperationResult Persisted() {
        std::optional<DataOperationResult> result;
        provider->PersistKey("chunk_1_0", [&](const DataOperationResult& persisted) { result = persisted; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        return result.value_or(DataOperationResult(false));
    }
    static std::string TextOf(const CloudCache& cache, const std::string& key) {
        const engine::Boxed* value = cache.TryGet(key);
        const std::string* text = value ? value->As<std::string>() : nullptr;
        return text ? *text : "<none>";
    }

    std::shared_ptr<AndroidCloudSaveService> service;
    std::shared_ptr<CloudSaveDataProvider> provider;
    std::optional<DataOperationResult> initialized;
};

TEST_F(CloudDataProviderTest, WithoutACloudSaveServiceTheStartFails) {
    engine::TypeRegistry::Add<ICloudSaveService>();
    provider = std::make_shared<CloudSaveDataProvider>();
    provider->Initialize([this](const DataOperationResult& result) { initialized = result; });
    // The failure is reported inside Initialize, so no frames have to run before the check.
    ASSERT_TRUE(initialized);
    EXPECT_FALSE(initialized->IsSuccess);
    EXPECT_EQ(initialized->ErrorCode, "initialization_failed");
    EXPECT_EQ(initialized->ErrorDetails, "ICloudSaveService could not be found.");
}

TEST_F(CloudDataProviderTest, SignedInEntriesReachTheSnapshotAndReturnFromItWithThePreferencesWiped) {
    Start();
    ASSERT_TRUE(service->IsReady());
    EXPECT_TRUE(provider->GetAllDataKeys().empty());
    EXPECT_EQ(provider->GetString("chunk_1_0"), "");
    provider->SetString("chunk_1_0", "coins=120");
    provider->SetString("chunk_1_1", "wins=3");
    // SetString fills the backup by itself, ahead of any persist: the value goes under CloudBackup
    // plus the key, and the list gains each new key at its end.
    EXPECT_EQ(Preferences().GetString("CloudBackup_keys"), R"(["chunk_1_0","chunk_1_1"])");
    EXPECT_EQ(Preferences().GetString("CloudBackupchunk_1_0"), "coins=120");
    // Persisting one key commits the whole snapshot.
    EXPECT_TRUE(Persisted().IsSuccess);
    const auto snapshot = Snapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(TextOf(*snapshot, "chunk_1_1"), "wins=3");
    EXPECT_EQ(TextOf(*snapshot, "cloud_data_provider_keys"), R"(["chunk_1_0","chunk_1_1"])");

    Restart();
    // Taking both files away before Start leaves the snapshot as the only source for the list and
    // the value read below.
    std::filesystem::remove(dataFolder.Path() / "preferences.db");
    std::filesystem::remove(dataFolder.Path() / "preferences.last.db");
    Start();
    EXPECT_FALSE(Preferences().Has("CloudBackup_keys"));
    EXPECT_EQ(provider->GetAllDataKeys(), (std::vector<std::string>{"chunk_1_0", "chunk_1_1"}));
    EXPECT_EQ(provider->GetString("chunk_1_0"), "coins=120");
}

TEST_F(CloudDataProviderTest, WithSignInFailingEverythingGoesToTheBackupAndTheCloudListCatchesUpLater) {
    Start("", SignInStatus::InternalError);
    ASSERT_TRUE(service->InitFailed());
    provider->SetString("chunk_1_0", "coins=5");
    provider->SetString("chunk_1_1", "wins=1");
    EXPECT_TRUE(log.Contains("AndroidCloudSaveService :: SetValue :: Data cache is not ready yet."));
    EXPECT_TRUE(Persisted().IsSuccess);
    // The persist above succeeded on the preferences alone; with the cloud not ready, no snapshot
    // is created.
    EXPECT_FALSE(SavedGames().Stored("QuarnelCloudCache"));
    EXPECT_EQ(provider->GetString("chunk_1_0"), "coins=5");
    provider->DeleteKey("chunk_1_1");
    // A deleted key stays in the backup's list, and reads as empty.
    EXPECT_EQ(provider->GetAllDataKeys(), (std::vector<std::string>{"chunk_1_0", "chunk_1_1"}));
    EXPECT_EQ(provider->GetString("chunk_1_1"), "");
    log.Take(engine::LogLevel::Error);

    // Signed in on the next start: the keys come from the backup, so none is new, yet the cloud gets the list.
    Restart();
    Start();
    ASSERT_TRUE(service->IsReady());
    EXPECT_EQ(provider->GetAllDataKeys(), (std::vector<std::string>{"chunk_1_0", "chunk_1_1"}));
    // The value is read from the backup, since no snapshot was ever stored, and written back
    // unchanged. That single write brings both the value and the two-key list into the snapshot.
    provider->SetString("chunk_1_0", provider->GetString("chunk_1_0"));
    EXPECT_TRUE(Persisted().IsSuccess);
    EXPECT_EQ(TextOf(*Snapshot(), "cloud_data_provider_keys"), R"(["chunk_1_0","chunk_1_1"])");
    EXPECT_EQ(TextOf(*Snapshot(), "chunk_1_0"), "coins=5");
}

TEST_F(CloudDataProviderTest, ACloudValueThatIsEmptyGivesWayToTheBackup) {
    Start();
    provider->SetString("chunk_1_0", "backup");
    // Goes past the provider, so the cloud cache holds an empty string while the backup still
    // holds the text. An empty cloud value counts as no value.
    service->SetString("chunk_1_0", "");
    EXPECT_EQ(provider->GetString("chunk_1_0"), "backup");
}

TEST_F(CloudDataProviderTest, TheLegacyKeyListIsJoinedUnderTheDataIdentifier) {
    Start(R"(, "clouddataprovider": {"useLegacyMetadataIfAvailable": true})");
    provider->SetString("chunk_1_0", "a");
    provider->SetString("chunk_1_1", "b");
    EXPECT_EQ(service->GetString("dict_formatter_meta_1", ""), "chunk_1_0;chunk_1_1");
    // Getting the default back shows that the usual list key is not written as well: the legacy
    // list replaces it, joined by semicolons and not as a JSON array.
    EXPECT_EQ(service->GetString("cloud_data_provider_keys", "none"), "none");
    EXPECT_EQ(provider->GetAllDataKeys(), (std::vector<std::string>{"chunk_1_0", "chunk_1_1"}));
}

TEST_F(CloudDataProviderTest, AFailedPreferencesWriteIsAFailedPersist) {
    // A folder of somebody's in the store's place, which the store leaves as it is.
    std::filesystem::create_directories(dataFolder.Path() / "preferences.db");
    std::ofstream(dataFolder.Path() / "preferences.db" / "somebody's") << "x";
    Start();
    provider->SetString("chunk_1_0", "a");
    const DataOperationResult result = Persisted();
    // Sign-in succeeded here, so a failed write to the preferences is enough to fail the whole
    // persist.
    EXPECT_FALSE(result.IsSuccess);
    EXPECT_EQ(result.ErrorCode, "cannot_save_data");
    log.Take(engine::LogLevel::Error);
}

TEST_F(CloudDataProviderTest, AConflictPendingAtTheStartBecomesTheDataServicesConflict) {
    CloudCache remote, local;
    remote.insert_or_assign("chunk_1_0", engine::Boxed::Of(std::string("remote")));
    local.insert_or_assign("chunk_1_0", engine::Boxed::Of(std::string("local")));
    ASSERT_TRUE(SavedGames().Store("QuarnelCloudCache", CloudSaveUtility::CompressCloudCache(remote)));
    // The last argument keeps this version beside the first one and not over it, which makes the
    // two a conflict with this one as the local side.
    ASSERT_TRUE(SavedGames().Store("QuarnelCloudCache", CloudSaveUtility::CompressCloudCache(local), true));
    const std::string config = WithoutOutsideTimeServers(R"({"servicesFacade":{"initializeCoreAutomatically":false}})");
    WriteContent("Core/config.json", config);
    WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
    Config::ConfigTools::ResetConfigCache();
    // The steps of Start are repeated without StartProvider, because the handlers below must be
    // added to the provider before its Initialize runs.
    Core::Setup();
    Core::Initialize();
    service = Core::GetService<AndroidCloudSaveService>();
    // The service meets the conflict while nobody listens and holds it. The provider's Initialize
    // then raises it within the call, so both versions can be checked straight afterwards.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("SaveConflicted event not subscribed yet"); }));

    provider = std::make_shared<CloudSaveDataProvider>();
    provider->DataIdentifier = "1";
    engine::Tracked owner;
    std::string current, alternative;
    ConflictAction useAlternative;
    std::optional<std::pair<bool, std::string>> finished;
    provider->DataUpdateConflict.Add(&owner, [&](const ConflictingProvidersMap& conflicts, const ConflictAction&,
                                                 const ConflictAction& alternativeAction, const ConflictAction&) {
        const auto& versions = conflicts.at("QuarnelCloudCache");
        current =
            std::static_pointer_cast<DictionaryDataProvider>(versions.CurrentDataProvider)->GetString("chunk_1_0");
        alternative =
            std::static_pointer_cast<DictionaryDataProvider>(versions.AlternativeDataProvider)->GetString("chunk_1_0");
        // Copied out so that the choice is made after the handler has returned.
        useAlternative = alternativeAction;
    });
    provider->DataConflictResolutionFinished.Add(
        &owner, [&](bool success, const std::string& error) { finished.emplace(success, error); });
    provider->Initialize([this](const DataOperationResult& result) { initialized = result; });
    EXPECT_EQ(current, "local");
    EXPECT_EQ(alternative, "remote");
    ASSERT_TRUE(useAlternative);
    useAlternative();
    // The resolution finishes inside the call, whereas the provider's own start may need further
    // frames.
    ASSERT_EQ(finished, std::pair(true, std::string()));
    ASSERT_TRUE(RunUntil([&] { return initialized.has_value(); }));
    EXPECT_EQ(provider->GetString("chunk_1_0"), "remote");
}

} // namespace
} // namespace Velmoran::Data
