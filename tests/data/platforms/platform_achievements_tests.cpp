/*
 * Tests the achievement service from its configuration to the back end that carries out its
 * requests, which here only writes log lines. The service looks an achievement up in the
 * configured list and passes the entry found to the back end, so the log shows which entry was
 * chosen. A last test calls the stores' own back ends directly, without the framework.
 */
#include "data/platforms/platform_achievements.h"
#include "data/platforms/platform_managers.h"
#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

namespace Velmoran::Data {
namespace {

using ::testing::ElementsAre;

// Starts the framework by hand on a configuration written for each test, with three achievements
// whose names and ids overlap on purpose of the lookup tests.
class PlatformAchievementsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        // The configuration node and the service are registered before the framework is set up,
        // which has to know them to create them.
        engine::TypeRegistry::Add<PlatformAchievement, PlatformAchievementsConfigNode, PlatformAchievementService,
                                  SteamManager>();
        EngineTest::SetUp();
        // The second entry's name is the first one's id: a name match comes first.
        const std::string config = WithoutOutsideTimeServers(R"({"servicesFacade":{"initializeCoreAutomatically":false},
            "PlatformAchievementsConfigNode":{"achievements":[
                {"name":"achiev_FirstBlood","id":"ach_1","xboxID":11},
                {"name":"ach_1","id":"ach_2","xboxID":12},
                {"name":"achiev_Champ","id":"ach_3","xboxID":13}]}})");
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        // Drops any configuration still cached from an earlier test, so that Setup reads the files
        // just written. TearDown does the same for the test that follows.
        Config::ConfigTools::ResetConfigCache();
        Core::Setup();
        Core::Initialize();
        service = Core::GetService<PlatformAchievementService>();
        ASSERT_TRUE(service);
        // Start-up messages are thrown away, because the tests compare the complete list of lines
        // and one extra line would fail them.
        log.Take(engine::LogLevel::Info);
        log.Take(engine::LogLevel::Error);
    }
    void TearDown() override {
        // The test lets go of its service before the framework is reset, so that it does not keep
        // the service alive past it.
        service.reset();
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    std::shared_ptr<PlatformAchievementService> service;
};

TEST_F(PlatformAchievementsTest, AchievementsAreFoundByNameBeforeIdAndGoToTheLoggingBackEnd) {
    service->Set("achiev_FirstBlood", true);
    // "ach_1" is the name of the second entry and the id of the first. The name wins, so the line
    // logged is for "ach_2". On the next line "ach_3" matches no name and is found by its id.
    service->Set("ach_1", false);
    service->Progress("ach_3", 40);
    EXPECT_FALSE(service->IsAchieved("achiev_Champ"));
    EXPECT_THAT(
        log.Take(engine::LogLevel::Info),
        ElementsAre("Unlocking Achievement: ach_1", "Locking Achievement: ach_2", "Progress Achievement: ach_3 - 40"));
}

TEST_F(PlatformAchievementsTest, AnUnlistedAchievementIsReportedOnceAndTouchesNothing) {
    service->Set("achiev_Missing", true);
    EXPECT_FALSE(service->IsAchieved("achiev_Missing"));
    EXPECT_TRUE(log.Take(engine::LogLevel::Info).empty());
    // Two lines for two calls: each failed lookup reports itself once, and neither reaches the
    // back end, which would have logged an info line.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Achievement with 'achiev_Missing' does not exist in the Steam config node!",
                            "Achievement with 'achiev_Missing' does not exist in the Steam config node!"));
}

TEST_F(PlatformAchievementsTest, LockAllLocksEveryAchievementInListOrder) {
    service->LockAll();
    EXPECT_THAT(log.Take(engine::LogLevel::Info),
                ElementsAre("Locking Achievement: ach_1", "Locking Achievement: ach_2", "Locking Achievement: ach_3"));
}

TEST_F(PlatformAchievementsTest, AStoresManagerStartsTheFrameworkWhenItIsMade) {
    // Undoes the start made by SetUp. Setup alone leaves the framework uninitialized, so any start
    // seen below comes from the component.
    Core::Reset();
    Config::ConfigTools::ResetConfigCache();
    Core::Setup();
    ASSERT_FALSE(Core::IsInitialized());
    engine::SceneObject::Create("Store").AddComponent<SteamManager>();
    // Initialization may still be running when the component has been added, so either state
    // counts. The manager itself stays uninitialized.
    EXPECT_TRUE(Core::IsInitialized() || Core::IsInitializing());
    EXPECT_FALSE(SteamManager::Initialized());
}

TEST(StoreAchievements, TheStoresOwnBackEndsRefuseWhatWouldReachAStore) {
    // The fields are name, id and Xbox number. Xbox uses the number as text, "13", where Epic
    // Games uses the id "ach_3".
    const PlatformAchievement achievement{"achiev_Champ", "ach_3", 13};
    SteamAchievements steam;
    XboxAchievements xbox;
    EXPECT_THROW(steam.Unlock(achievement), NotSupportedError);
    EXPECT_THROW(xbox.IsAchieved(achievement), NotSupportedError);
    EXPECT_EQ(XboxAchievements::ExtractID(achievement), "13");
    EXPECT_EQ(EpicGamesAchievements::ExtractID(achievement), "ach_3");
}

} // namespace
} // namespace Velmoran::Data
