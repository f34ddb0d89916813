/*
 * Drives the cloud save service over saved games kept in a folder, then the codec that turns its
 * cache into snapshot bytes. A service test prepares the stored snapshot or a failure, calls Start
 * and runs frames until the service is ready, has failed or reports a conflict. Key operations
 * then work on the cache in memory, and Synchronize commits that whole cache through a task that
 * needs frames of its own. Failures and diverging versions are put straight into the saved games,
 * and the stored bytes are decoded to see what a save really wrote.
 */
#include "data/cloud/android_cloud_save_service.h"
#include "data/cloud/cloud_save_utility.h"
#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "framework/serialization/binary_serializer.h"
#include "platform/games_platform.h"
#include "platform/saved_games.h"
#include "services/gameservices/game_services_service.h"
#include "services/services_types.h"
#include "support/engine_test.h"

#include <filesystem>

namespace Velmoran::Data {
namespace {

using holdvane::platform::FolderSavedGames;
using holdvane::platform::SavedGameStatus;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr const char* Snapshot = "QuarnelCloudCache";

// Builds text entries only; tests that need numbers, bytes or null add boxed values themselves.
CloudCache Cache(std::initializer_list<std::pair<const std::string, std::string>> texts) {
    CloudCache cache;
    for (const auto& [key, value] : texts)
        cache.insert_or_assign(key, engine::Boxed::Of(value));
    return cache;
}

// The marker text comes back both for an absent key and for a value that is not a string, so a
// stored empty string can still be told from either.
std::string TextOf(const CloudCache& cache, const std::string& key) {
    const engine::Boxed* value = cache.TryGet(key);
    const std::string* text = value ? value->As<std::string>() : nullptr;
    return text ? *text : "<none>";
}

/// The framework started with the games service and the cloud save, over the desktop stand-ins.
class CloudSaveTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        holdvane::RegisterServicesTypes();
        engine::TypeRegistry::Add<CloudSaveConfigNode, ICloudSaveService, AndroidCloudSaveService>();
        EngineTest::SetUp();
    }
    // The service reference goes before Core::Reset, and the cached config before the next test
    // writes its own. Tests that restart midway release the service and reset the core in the same
    // order.
    void TearDown() override {
        service.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    FolderSavedGames& SavedGames() { return engine::Engine::System<FolderSavedGames>(); }
    holdvane::platform::DesktopGamesPlatform& Games() {
        return engine::Engine::System<holdvane::platform::DesktopGamesPlatform>();
    }
    // With diverging set, the cache is stored beside the current version, and the next open of the
    // snapshot meets a conflict. Without it, the cache becomes the current version, as if another
    // device had committed.
    void Store(const CloudCache& cache, bool diverging = false) {
        ASSERT_TRUE(SavedGames().Store(Snapshot, CloudSaveUtility::CompressCloudCache(cache), diverging));
    }
    // None stands both for no stored snapshot and for bytes that cannot be decoded.
    std::optional<CloudCache> Stored() {
        const auto bytes = SavedGames().Stored(Snapshot);
        return bytes ? CloudSaveUtility::ParseCompressedCloudData(*bytes) : std::nullopt;
    }

    // Returns without waiting for the service, so a test can look at it or subscribe while the
    // snapshot is still unread. The counters are attached here, once the service exists, and
    // therefore before any frame is run.
    void Start(std::string_view extraNodes = "") {
        const std::string config = WithoutOutsideTimeServers(
            fmt::format(R"({{"servicesFacade":{{"initializeCoreAutomatically":false}}{}}})", extraNodes));
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        Config::ConfigTools::ResetConfigCache();
        Core::Setup();
        Core::Initialize([this](bool success) { started = success; });
        service = Core::GetService<AndroidCloudSaveService>();
        ASSERT_TRUE(service);
        service->Ready.Add(&owner, [this] { ++readies; });
        service->InitializationFailed.Add(&owner, [this] { ++failures; });
    }
    // Result is asked for only when the task succeeded, so a task that ended in any other way also
    // counts as not saved.
    bool Saved() {
        const engine::Task<bool> saved = service->Synchronize();
        EXPECT_TRUE(RunUntil([&] { return saved.IsDone(); }));
        return saved.Succeeded() && saved.Result();
    }

    std::shared_ptr<AndroidCloudSaveService> service;
    std::optional<bool> started;
    // These run on across restarts within a test; one that starts the framework repeatedly has to
    // set them back itself.
    int readies = 0, failures = 0;
    engine::Tracked owner;
};

TEST_F(CloudSaveTest, ASignedInPlayerGetsTheSnapshotAndEachSaveCommitsTheWholeCache) {
    Store(Cache({{"level", "7"}}));
    Start();
    EXPECT_FALSE(service->IsReady());
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    EXPECT_EQ(started, true);
    EXPECT_TRUE(service->IsCloudAvailable());
    EXPECT_EQ(service->GetString("level", ""), "7");

    service->SetString("coins", "120");
    service->SetInt("wins", 3);
    EXPECT_TRUE(Saved());
    // The first commit closed the snapshot, so the second opens it again.
    service->SetString("coins", "90");
    EXPECT_TRUE(Saved());
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    // The test never sets level after the start. It was read from the first snapshot, and it
    // survives because a commit writes every entry of the cache, not just the changed ones.
    EXPECT_EQ(TextOf(*stored, "level"), "7");
    EXPECT_EQ(TextOf(*stored, "coins"), "90");
    EXPECT_EQ(*stored->at("wins").As<std::int32_t>(), 3);
    // Opening the snapshot again for the second save does not raise Ready a second time.
    EXPECT_EQ(readies, 1);
}

TEST_F(CloudSaveTest, SavesThatMeetARunningOneShareTheNextCommit) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    service->SetString("a", "1");
    // No frame runs between the three calls, so the first save is still under way when the others
    // arrive. Which value the first one commits is left open; the last commit has to hold 2.
    const engine::Task<bool> first = service->Synchronize();
    service->SetString("a", "2");
    const engine::Task<bool> second = service->Synchronize();
    const engine::Task<bool> third = service->Synchronize();
    ASSERT_TRUE(RunUntil([&] { return first.IsDone() && second.IsDone() && third.IsDone(); }));
    EXPECT_TRUE(first.Result() && second.Result() && third.Result());
    EXPECT_EQ(TextOf(*Stored(), "a"), "2");
}

TEST_F(CloudSaveTest, AFailedSignInReportsFailureAndEveryKeyOperationAnswersItsDefault) {
    Games().SetSignInAnswer(holdvane::platform::SignInStatus::InternalError);
    Store(Cache({{"level", "7"}}));
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->InitFailed(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(service->IsReady());
    // The snapshot does hold a level, but it was never read, so the caller's default comes back.
    EXPECT_EQ(service->GetString("level", "none"), "none");
    EXPECT_EQ(service->GetInt("wins", 5), 5);
    service->SetString("level", "9");
    // Without a ready cache the save is refused on the spot: the task is already done, with false,
    // before any frame runs.
    const engine::Task<bool> saved = service->SaveAsync();
    EXPECT_TRUE(saved.IsDone() && !saved.Result());
    EXPECT_TRUE(log.Contains("Google Play Games login failed, cannot connect to cloud services."));
    EXPECT_TRUE(log.Contains("AndroidCloudSaveService :: TryGetValue :: Data cache is not ready yet."));
    EXPECT_EQ(TextOf(*Stored(), "level"), "7");
}

TEST_F(CloudSaveTest, WithManualSignInTheStartGoesOnAndTheCloudWaitsForThePlayer) {
    Start(R"(, "GameServices": {"manualAuthentication": true})");
    EXPECT_EQ(started, true);
    EXPECT_TRUE(service->IsCloudAvailable());
    // Ten frames give an unwanted sign-in the chance to show itself. Neither ready nor failed is a
    // state of its own here, waiting for the player.
    RunFrames(10);
    EXPECT_FALSE(service->IsReady());
    EXPECT_FALSE(service->InitFailed());
    EXPECT_EQ(service->GetString("x", "default"), "default");

    Core::GetService<holdvane::IGameServicesService>()->LogIn();
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    EXPECT_EQ(readies, 1);
}

// An unreadable or unread snapshot leaves the service not ready, reported as failed, and never overwritten.
TEST_F(CloudSaveTest, ASnapshotThatCannotBeReadIsReportedAndKeptWhole) {
    const struct {
        const char* what;
        bool garbage;
        // None means that no request is made to fail, because the stored bytes themselves are the
        // trouble.
        std::optional<FolderSavedGames::Request> failing;
    } cases[]{
        {"undecodable payload", true, std::nullopt},
        {"failed read", false, FolderSavedGames::Request::Read},
        {"failed open", false, FolderSavedGames::Request::Open},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const engine::Bytes garbage{1, 2, 3};
        const engine::Bytes written =
            test.garbage ? garbage : CloudSaveUtility::CompressCloudCache(Cache({{"a", "1"}}));
        ASSERT_TRUE(SavedGames().Store(Snapshot, written));
        // Set before Start, so that the service's first request of this kind meets the failure. It
        // is used up by that one request.
        if (test.failing)
            SavedGames().FailNext(*test.failing, SavedGameStatus::InternalError);
        // The cases share one fixture, so the count from the case before has to go.
        failures = 0;
        Start();
        ASSERT_TRUE(RunUntil([&] { return service->InitFailed(); }));
        EXPECT_EQ(failures, 1);
        EXPECT_FALSE(service->IsReady());
        service->SetString("a", "lost");
        const engine::Task<bool> saved = service->Synchronize();
        RunFrames(5);
        EXPECT_FALSE(saved.Result());
        // Compares raw bytes, since the garbage case has nothing to decode. Neither the new value
        // nor the save may touch them.
        EXPECT_EQ(SavedGames().Stored(Snapshot), written);
        log.Take(engine::LogLevel::Error);
        service.reset();
        Core::Reset();
        // The next case needs a running engine before its Store, and so does TearDown after the
        // last case.
        StartEngine();
    }
}

TEST_F(CloudSaveTest, ASaveWhoseSnapshotCannotBeOpenedAgainEndsWithFalse) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    service->SetString("a", "1");
    EXPECT_TRUE(Saved());
    // The successful commit closed the snapshot, so the next save must open it again and runs into
    // this failure.
    SavedGames().FailNext(FolderSavedGames::Request::Open, SavedGameStatus::TimeOut);
    service->SetString("a", "2");
    EXPECT_FALSE(Saved());
    // The open failure is spent by now, so this save gets as far as its commit and fails there.
    // The cache still holds 2 throughout, which is what the third attempt commits.
    SavedGames().FailNext(FolderSavedGames::Request::Commit, SavedGameStatus::InternalError);
    EXPECT_FALSE(Saved());
    // A failed commit keeps the handle; the next save goes through on it.
    EXPECT_TRUE(Saved());
    EXPECT_EQ(TextOf(*Stored(), "a"), "2");
    log.Take(engine::LogLevel::Error);
}

TEST_F(CloudSaveTest, AConflictBeforeAnyListenerGoesToTheFirstOneOnlyAndTheChosenVersionIsRead) {
    Store(Cache({{"k", "remote"}}));
    Store(Cache({{"k", "local"}}), true);
    Start();
    // The conflict has to be met before anyone subscribes, so the test waits for the log line that
    // says so.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("SaveConflicted event not subscribed yet"); }));
    EXPECT_FALSE(service->IsReady());

    std::vector<std::shared_ptr<ICloudSaveConflictResolver>> first, second;
    service->SaveConflicted.Add(&owner,
                                [&](const std::shared_ptr<ICloudSaveConflictResolver>& r) { first.push_back(r); });
    service->SaveConflicted.Add(&owner,
                                [&](const std::shared_ptr<ICloudSaveConflictResolver>& r) { second.push_back(r); });
    // Adding the first handler delivers the waiting conflict within the call. It is handed over
    // once, so the second handler gets nothing.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(TextOf(*first[0]->RemoteSnapshot(), "k"), "remote");
    EXPECT_EQ(TextOf(*first[0]->LocalSnapshot(), "k"), "local");

    std::optional<bool> resolved;
    first[0]->UseRemote([&](bool success) { resolved = success; });
    EXPECT_EQ(resolved, true);
    // The choice is confirmed at once, but the service becomes ready only after the chosen version
    // has been read, which takes frames.
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    EXPECT_EQ(service->GetString("k", ""), "remote");
    EXPECT_FALSE(std::filesystem::exists(SavedGames().Folder() / "QuarnelCloudCache.diverged"));
    // A resolver takes one answer only.
    std::optional<bool> again;
    first[0]->UseLocal([&](bool success) { again = success; });
    EXPECT_EQ(again, false);
    EXPECT_TRUE(log.Contains("AndroidCloudSaveService :: OnConflictResolved :: Conflict error."));
    log.Take(engine::LogLevel::Error);
}

TEST_F(CloudSaveTest, ACommitOverAVersionThatAnotherDeviceReplacedDivergesAndConflictsAtTheNextStart) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    service->SetString("a", "mine");
    EXPECT_TRUE(Saved());
    // Opened again for the next save, then another device commits first.
    service->SetString("a", "mine again");
    const engine::Task<bool> saving = service->Synchronize();
    // The single frame matters: it lets the save open the snapshot but not yet commit. A store
    // before the open would simply be the version opened, and one after the commit would replace
    // it, so neither would diverge.
    RunFrames(1);
    ASSERT_TRUE(SavedGames().Store(Snapshot, CloudSaveUtility::CompressCloudCache(Cache({{"a", "theirs"}}))));
    ASSERT_TRUE(RunUntil([&] { return saving.IsDone(); }));
    EXPECT_TRUE(std::filesystem::exists(SavedGames().Folder() / "QuarnelCloudCache.diverged"));

    service.reset();
    Core::Reset();
    StartEngine();
    std::shared_ptr<ICloudSaveConflictResolver> conflict;
    Start();
    service->SaveConflicted.Add(&owner, [&](const std::shared_ptr<ICloudSaveConflictResolver>& r) { conflict = r; });
    ASSERT_TRUE(RunUntil([&] { return conflict != nullptr; }));
    // Neither version is lost: the other device's commit stays the current one and is offered as
    // remote, while this device's late commit is offered as local.
    EXPECT_EQ(TextOf(*conflict->RemoteSnapshot(), "a"), "theirs");
    EXPECT_EQ(TextOf(*conflict->LocalSnapshot(), "a"), "mine again");
}

TEST_F(CloudSaveTest, AConflictMetWhileASaveReopensTheSnapshotIsSettledAndTheSaveCommitsTheCurrentCache) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    service->SetString("a", "1");
    EXPECT_TRUE(Saved());
    // Stored after the commit has closed the snapshot, so it is the next save's open that meets
    // the conflict, not the start.
    Store(Cache({{"a", "elsewhere"}}), true);
    std::shared_ptr<ICloudSaveConflictResolver> conflict;
    service->SaveConflicted.Add(&owner, [&](const std::shared_ptr<ICloudSaveConflictResolver>& r) { conflict = r; });
    service->SetString("a", "2");
    const engine::Task<bool> saving = service->Synchronize();
    ASSERT_TRUE(RunUntil([&] { return conflict != nullptr; }));
    // The save stays pending for as long as the conflict is unanswered.
    EXPECT_FALSE(saving.IsDone());
    const engine::Task<bool> resolved = conflict->UseLocalAsync();
    EXPECT_TRUE(resolved.Result());
    ASSERT_TRUE(RunUntil([&] { return saving.IsDone(); }));
    EXPECT_TRUE(saving.Result());
    // The open that the save made reads nothing, so the cache is what the player has now.
    EXPECT_EQ(service->GetString("a", ""), "2");
    // The chosen local version held "elsewhere", but the waiting save then commits the cache over
    // it, so 2 is what remains.
    EXPECT_EQ(TextOf(*Stored(), "a"), "2");
}

TEST_F(CloudSaveTest, ValuesOfAnotherTypeAreRefusedWithTheirKeyAndTypeNamed) {
    CloudCache cache;
    cache.insert_or_assign("speed", engine::Boxed::Of(2.5f));
    cache.insert_or_assign("nothing", engine::Boxed());
    Store(cache);
    Start();
    ASSERT_TRUE(RunUntil([&] { return service->IsReady(); }));
    // The float is not converted: 2.5 asked for as an int gives the default 4 and logs an error,
    // while GetFloat still reads it.
    EXPECT_EQ(service->GetInt("speed", 4), 4);
    EXPECT_FLOAT_EQ(service->GetFloat("speed", 0), 2.5f);
    // A null entry answers by the type asked for: an int falls back to the default 6, but a string
    // reads as empty and not as the default.
    EXPECT_EQ(service->GetInt("nothing", 6), 6);
    EXPECT_EQ(service->GetString("nothing", "default"), "");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains(HasSubstr("AndroidCloudSaveService :: TryGetValue :: Cannot cast value of speed to int.")));
}

/// The payload codec alone.
class CloudPayloadTest : public CloudSaveTest {};

TEST_F(CloudPayloadTest, EveryValueKindAndTheEmptyCacheRoundTrip) {
    CloudCache cache = Cache({{"text", "héllo ✓"}});
    cache.insert_or_assign("int", engine::Boxed::Of(std::int32_t(-7)));
    cache.insert_or_assign("float", engine::Boxed::Of(0.25f));
    // A zero would cut a C string short, and 255 never occurs in UTF-8, so these values show that
    // bytes are not passed through as text.
    cache.insert_or_assign("bytes", engine::Boxed::Of(engine::Bytes{0, 255, 3}));
    cache.insert_or_assign("null", engine::Boxed());
    const auto read = CloudSaveUtility::ParseCompressedCloudData(CloudSaveUtility::CompressCloudCache(cache));
    ASSERT_TRUE(read);
    EXPECT_EQ(TextOf(*read, "text"), "héllo ✓");
    EXPECT_EQ(*read->at("int").As<std::int32_t>(), -7);
    // Exact comparison works because 0.25 is a power of two and has an exact float form.
    EXPECT_EQ(*read->at("float").As<float>(), 0.25f);
    EXPECT_EQ(*read->at("bytes").As<engine::Bytes>(), (engine::Bytes{0, 255, 3}));
    EXPECT_FALSE(read->at("null"));

    const auto empty = CloudSaveUtility::ParseCompressedCloudData(CloudSaveUtility::CompressCloudCache({}));
    // An empty cache must come back as a cache with no entries, since none is the answer for an
    // unreadable payload.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(CloudPayloadTest, ALegacyPayloadIsReadInEitherModeAndGainsTheKeyListOfItsOneChunk) {
    Start(R"(, "cloudsave": {"useDIVIVAndroidProfile": true})");
    EXPECT_EQ(CloudSaveUtility::GetSaveProfile(), "cloudsave");
    const engine::Bytes legacy = CloudSaveUtility::CompressCloudCache(Cache({{"chunk_1_0", "ÿ data"}}));
    // With this setting the cache is written in the legacy form, plain JSON text put through the
    // handler, and not as a serialized graph.
    EXPECT_EQ(legacy, CloudSaveUtility::PluginManagerDataHandler::GetBytes(R"({"chunk_1_0":"ÿ data"})"));
    const auto read = CloudSaveUtility::ParseCompressedCloudData(legacy);
    ASSERT_TRUE(read);
    EXPECT_EQ(TextOf(*read, "chunk_1_0"), "ÿ data");
    // The payload holds no key list. Parsing adds one made from the chunk found, so chunk_1_0
    // alone gives a list of one.
    EXPECT_EQ(TextOf(*read, "cloud_data_provider_keys"), R"(["chunk_1_0"])");
    // Reading a legacy payload is logged at error level even when it works, so the line is looked
    // for among the errors.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains("CloudSaveUtility.ParseCompressedCloudData LEGACY WORKED: 1"));
}

TEST_F(CloudPayloadTest, APayloadInNeitherFormOrNamingAnotherTypeIsNone) {
    CloudCache foreign;
    foreign.insert_or_assign("flag", engine::Boxed::Of(true));
    // Each payload fails in its own way: bytes in no known form, compressed text that is no graph,
    // a proper graph holding a bool, which is not among the accepted value types, and legacy JSON
    // that is an array and not an object.
    const engine::Bytes payloads[]{
        {1, 2, 3},
        CloudSaveUtility::CompressData(engine::AsBytes("not a stored graph")),
        CloudSaveUtility::CompressData(BinarySerializer::Serialize(foreign)),
        CloudSaveUtility::PluginManagerDataHandler::GetBytes("[1, 2]"),
    };
    for (const auto& payload : payloads)
        EXPECT_EQ(CloudSaveUtility::ParseCompressedCloudData(payload), std::nullopt);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains(HasSubstr("CloudSaveUtility.ParseCompressedCloudData LEGACY FAILED")));
}

} // namespace
} // namespace Velmoran::Data
