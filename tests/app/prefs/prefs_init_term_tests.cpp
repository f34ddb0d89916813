#include "app/launch.h"
#include "app/states/init_state.h"
#include "data/cloud/android_cloud_save_service.h"
#include "data/cloud/cloud_save_utility.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "game_types.h"
#include "platform/saved_games.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using Velmoran::Data::CloudCache;
using Velmoran::Data::CloudSaveUtility;

/// The game as the player launches it, on the shipped configuration and content.
class PrefsInitTermTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        InitState::ResetForRestart();
        EngineTest::TearDown();
    }
    std::string ActiveKey() const {
        auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
        return states && states->Active() ? states->Active()->Identifier : "none";
    }
    static engine::Bytes Payload(const std::string& value) {
        CloudCache cache;
        cache.insert_or_assign("owner", engine::Boxed::Of(value));
        return CloudSaveUtility::CompressCloudCache(cache);
    }
};

TEST_F(PrefsInitTermTest, TwoDivergingSnapshotsAtStartAreSettledForTheRemoteOneAndTheMenuIsReached) {
    auto& savedGames = engine::Engine::System<platform::FolderSavedGames>();
    ASSERT_TRUE(savedGames.Store("QuarnelCloudCache", Payload("remote")));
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

} // namespace
} // namespace holdvane
