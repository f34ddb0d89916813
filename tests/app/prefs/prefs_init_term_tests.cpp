/*
 * Checks how start-up settles data conflicts and how often saves go through. The cloud tests store
 * two diverging snapshots before the launch, because start-up reads them and does not reach the
 * menu while the conflict is open. `PrefsInitTerm` answers for the remote side there, but keeps
 * the current data when a data service conflict is handed to it. The batching test presses save at
 * chosen moments of game time and counts the saves of the local container.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/prefs/prefs_init_term.h"
#include "app/prefs/save_batching.h"
#include "data/cloud/android_cloud_save_service.h"
#include "data/cloud/cloud_save_utility.h"
#include "data/controllers/data_conflict_controller.h"
#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "platform/saved_games.h"

namespace holdvane {
namespace {

using Velmoran::Data::CloudCache;
using Velmoran::Data::CloudSaveUtility;

class PrefsInitTermTest : public LaunchedGameTest {
protected:
    // Packs a cache with the single key "owner" in the compressed form the snapshots are stored
    // in. The value names the side it stands for, so reading "owner" later tells which side won.
    static engine::Bytes Payload(const std::string& value) {
        CloudCache cache;
        cache.insert_or_assign("owner", engine::Boxed::Of(value));
        return CloudSaveUtility::CompressCloudCache(cache);
    }
};

TEST_F(PrefsInitTermTest, TwoDivergingSnapshotsAtStartAreSettledForTheRemoteOneAndTheMenuIsReached) {
    auto& savedGames = engine::Engine::System<platform::FolderSavedGames>();
    ASSERT_TRUE(savedGames.Store("QuarnelCloudCache", Payload("remote")));
    // The last argument makes this a second, diverging snapshot under the same name; the "remote"
    // one stored before it stays the other side.
    ASSERT_TRUE(savedGames.Store("QuarnelCloudCache", Payload("local"), true));
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    const auto cloud = Velmoran::Core::GetService<Velmoran::Data::AndroidCloudSaveService>();
    ASSERT_TRUE(cloud && cloud->IsReady());
    EXPECT_EQ(cloud->GetString("owner", ""), "remote");
    // The game's modules may store values of their own once started; the snapshot keeps the remote side's.
    const auto stored = savedGames.Stored("QuarnelCloudCache");
    ASSERT_TRUE(stored);
    const auto snapshot = CloudSaveUtility::ParseCompressedCloudData(*stored);
    ASSERT_TRUE(snapshot && snapshot->contains("owner"));
    EXPECT_EQ(snapshot->at("owner").ToString(), "remote");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("USE REMOTE RESOLVE: True"));
}

TEST_F(PrefsInitTermTest, AConflictMetBeforeItStartedIsStillSettledForTheRemoteOne) {
    auto& savedGames = engine::Engine::System<platform::FolderSavedGames>();
    ASSERT_TRUE(savedGames.Store("QuarnelCloudCache", Payload("remote")));
    ASSERT_TRUE(savedGames.Store("QuarnelCloudCache", Payload("local"), true));
    // A boot scene without the component: the conflict reaches only the cloud's data provider, which answers nothing.
    WriteContent("Scenes/boot.scene", R"({"children": []})");
    LaunchGame();
    const auto cloud = Velmoran::Core::GetService<Velmoran::Data::AndroidCloudSaveService>();
    // Without the service the condition stays false, so the wait runs out and fails here, before
    // the pointer is used further down.
    ASSERT_TRUE(RunUntil([&] { return cloud && !cloud->UnresolvedConflicts().empty(); }, 10));
    log.Take(engine::LogLevel::Warning);
    // Gives start-up a second in which it could wrongly go on; the open conflict has to keep it
    // from the menu.
    RunSeconds(1);
    EXPECT_NE(ActiveKey(), "menu");

    // The conflict was raised before this component existed, so it has to look for one already
    // waiting and not just for new ones.
    engine::SceneObject::Create("Prefs").AddComponent<PrefsInitTerm>();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    EXPECT_TRUE(cloud->UnresolvedConflicts().empty());
    EXPECT_EQ(cloud->GetString("owner", ""), "remote");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("USE REMOTE RESOLVE: True"));
    // This bare boot scene lacks the performance settings, which the start-up warns about.
    log.Take(engine::LogLevel::Warning);
}

TEST_F(PrefsInitTermTest, ADataServiceConflictKeepsTheDataOnThisDevice) {
    // Records the one answer it is given.
    struct Answered : Velmoran::Data::IDataConflict {
        // The answers are appended, not assigned, so a second one would show: "currentcurrent"
        // fails the comparison at the end.
        std::string answer;
        // Stays empty; it is a member because the getter below returns a reference, which must
        // outlive the call.
        engine::OrderedMap<std::string, std::shared_ptr<Velmoran::Data::IDataContainerConflict>> none;
        bool IsResolved() const override { return !answer.empty(); }
        const engine::OrderedMap<std::string, std::shared_ptr<Velmoran::Data::IDataContainerConflict>>&
        DataContainersConflicts() const override {
            return none;
        }
        void UseCurrentData() override { answer += "current"; }
        void UseAlternativeData() override { answer += "alternative"; }
        void ConflictResolutionFailed() override { answer += "failed"; }
    } conflict;
    // Nothing is launched here: the conflict is handed over directly and has to be answered within
    // the call, as no frame runs before the check.
    engine::SceneObject::Create("Prefs").AddComponent<PrefsInitTerm>().Conflict(conflict);
    EXPECT_EQ(conflict.answer, "current");
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

using SaveBatchingTest = LaunchedGameTest;

TEST_F(SaveBatchingTest, SavesTheLocalContainerAtMostOnceEveryFiveSecondsOfPlay) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    engine::SceneObject& holder = engine::SceneObject::Create("Saver");
    auto& batching = holder.AddComponent<SaveBatching>();
    int saves = 0;
    engine::Tracked owner;
    // The comparison adds 1 for the local container and 0 for any other.
    Velmoran::Core::Data->WillSaveContainer.Add(&owner, [&](const std::string& key) { saves += key == "Local"; });
    // Whether a press saved, whatever else saves the container meanwhile.
    const auto pressSaves = [&] {
        const int before = saves;
        batching.SaveAllImmediately();
        // Read straight after the press, so a save has to announce itself within the call to be
        // counted.
        return saves > before;
    };
    // The start counts as the last save, so a press within five seconds of it is dropped.
    const float started = engine::Time::Now();
    // A launch that took longer than the interval has nothing left to drop, so this part is
    // skipped. After 3.2 seconds, for example, the press is dropped and the wait is 5 - 3.2 + 0.1
    // = 1.9 seconds, which ends at 5.1.
    if (started < SaveBatching::MinimumInterval) {
        EXPECT_FALSE(pressSaves());
        RunSeconds(SaveBatching::MinimumInterval - started + 0.1f);
    }
    EXPECT_TRUE(pressSaves());
    RunSeconds(4.9f);
    EXPECT_FALSE(pressSaves());
    // Now 5.1 seconds after the last save. The press dropped at 4.9 must not have restarted the
    // interval, or this one would come only 0.2 seconds into it.
    RunSeconds(0.2f);
    EXPECT_TRUE(pressSaves());
}

} // namespace
} // namespace holdvane
