/*
 * Drives AndroidGameServicesService over DesktopGamesPlatform and checks sign-in, achievements,
 * scores and what the service answers while nobody is signed in. A test calls Start with the JSON
 * for the service's own section, runs frames so that the platform's answers can arrive, and then
 * compares the service's view with the one the platform holds. Sign-in results reach the tests as
 * two counters that Start hooks up to the service's events. Some results can only be seen in the
 * log, so those checks read its lines.
 */
#include "devtools/devtools_types.h"
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "platform/games_platform.h"
#include "services/gameservices/game_services_service.h"
#include "services/gameservices/leaderboard_manager.h"
#include "services/services_types.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using platform::DesktopGamesPlatform;
using platform::SignInStatus;

/// The framework started with the games service over the desktop games platform.
class GameServicesTest : public engine::EngineTest {
protected:
    void SetUp() override {
        Velmoran::RegisterFrameworkTypes();
        Velmoran::RegisterDevtoolsTypes();
        RegisterServicesTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        // The test's own shared pointer goes first, so that it does not keep the service alive
        // past the core's reset. The config cache is dropped as well, or this test's configuration
        // could be read by the next one.
        service.reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    DesktopGamesPlatform& Games() { return engine::Engine::System<DesktopGamesPlatform>(); }

    // Takes a complete JSON object as text and places it as the value of "GameServices"; the
    // doubled braces in the format string come out as single ones. The ASSERT macros need a
    // function that returns void, so the service is handed over through the member.
    void Start(std::string_view gameServices = "{}") {
        const std::string config = Velmoran::WithoutOutsideTimeServers(fmt::format(
            R"({{"servicesFacade":{{"initializeCoreAutomatically":false}},"GameServices":{}}})", gameServices));
        WriteContent("Core/config.json", config);
        // The hash is taken from the same string that was written above, after the time servers
        // were dealt with; a hash of any earlier text would not match the file.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        Velmoran::Config::ConfigTools::ResetConfigCache();
        Velmoran::Core::Setup();
        // Empty means that the callback was not called, which is different from a reported
        // failure. No frame runs before the check, so Initialize has to answer before it returns.
        std::optional<bool> started;
        Velmoran::Core::Initialize([&](bool success) { started = success; });
        ASSERT_EQ(started, true);
        service = Velmoran::Core::GetService<AndroidGameServicesService>();
        ASSERT_TRUE(service);
        // Subscribing only now misses no sign-in, because its answer comes on a later frame.
        service->LogInSuccessful.Add(&owner, [this] { ++successes; });
        service->LogInFailed.Add(&owner, [this] { ++failures; });
    }

    std::shared_ptr<AndroidGameServicesService> service;
    // Start does not set these back to 0, so a test that starts twice would see the sum of both
    // runs.
    int successes = 0, failures = 0;
    engine::Tracked owner;
};

TEST_F(GameServicesTest, TheAutomaticSignInAnswersOnALaterFrameAsTheSamePlayerEachRun) {
    Start();
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(service->IsLoggedIn());
    RunFrames(2);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(service->IsLoggedIn());
    EXPECT_EQ(service->DisplayName(), Games().DisplayName());
    const std::string player = service->PlayerID();
    EXPECT_THAT(player, ::testing::StartsWith("desktop-"));

    // Restarts both the core and the engine, with the old service released first. The player's id
    // must come out the same again, so it cannot be one that is drawn anew for each run.
    service.reset();
    Velmoran::Core::Reset();
    StartEngine();
    Start();
    RunFrames(2);
    EXPECT_EQ(service->PlayerID(), player);
}

TEST_F(GameServicesTest, WithManualSignInNothingHappensUntilTheInteractiveOneWhichMayBeCanceled) {
    Start(R"({"manualAuthentication": true})");
    RunFrames(5);
    // Both counters only go up, so a sum of 0 proves that neither event was raised.
    EXPECT_EQ(successes + failures, 0);
    EXPECT_FALSE(service->PlayGamesAvailable());

    // Set before LogIn, so that the request made there meets this answer.
    Games().SetSignInAnswer(SignInStatus::Canceled);
    service->LogIn();
    RunFrames(3);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(service->HasLogInFailed());
    EXPECT_FALSE(service->IsLoggedIn());
    EXPECT_TRUE(log.Contains("AndroidGameServicesService Canceled."));
}

TEST_F(GameServicesTest, WithoutThePlatformThePlayerIsNobodyAndNothingIsShownOrAsked) {
    Start(R"({"manualAuthentication": true})");
    EXPECT_EQ(service->DisplayName(), "no_name");
    EXPECT_EQ(service->PlayerID(), "no_id");
    int shown = 0;
    service->GetAchievementsSuccessful.Add(&owner, [&] { ++shown; });
    service->ShowAchievements();
    EXPECT_EQ(shown, 0);
    // Starts empty, so the comparison below also proves that the callback was called, and that it
    // was called within the request, since no frame runs in between.
    std::optional<std::string> code;
    service->RequestServerSideAccess(false, [&](std::string answer) { code = answer; });
    EXPECT_EQ(code, "");
    EXPECT_FALSE(service->IsAchievementReached("ach_1"));
}

TEST_F(GameServicesTest, AchievementsAreReportedByTheirConfiguredIdInWholeSteps) {
    // The name is configured twice on purpose: the later entry wins, so the steps land on "ach_1"
    // and "old" stays at 0.
    Start(R"({"androidAchievements": [{"Name": "achiev_Win", "Id": "old"}, {"Name": "achiev_Win", "Id": "ach_1"}]})");
    RunFrames(2);
    ASSERT_TRUE(service->IsLoggedIn());
    // The fraction is cut off, not rounded: 55.7 is reported as 55 steps. A name without a
    // configured entry is not passed on as if it were an id.
    service->ReportAchievement("achiev_Win", 55.7f);
    service->ReportAchievement("achiev_Unknown", 100);
    EXPECT_EQ(Games().StepsOf("ach_1"), 55);
    EXPECT_EQ(Games().StepsOf("old"), 0);
    EXPECT_EQ(Games().StepsOf("achiev_Unknown"), 0);

    // The answer is what the platform said by the time of asking; asking again hears the news.
    service->ReportAchievement("achiev_Win", 100);
    EXPECT_FALSE(service->IsAchievementReached("ach_1"));
    RunFrames(2);
    EXPECT_TRUE(service->IsAchievementReached("ach_1"));

    int shown = 0;
    service->GetAchievementsSuccessful.Add(&owner, [&] { ++shown; });
    service->ShowAchievements();
    EXPECT_EQ(shown, 1);
}

TEST_F(GameServicesTest, ScoresGoToTheOneLeaderboardWhateverTheLevel) {
    Start();
    RunFrames(2);
    service->ReportScore(300, "leaderboard_Normal");
    RunFrames(2);
    EXPECT_EQ(Games().BestScore("leaderboard_Normal"), 300);
    EXPECT_TRUE(log.Contains("Score reported successfuly"));

    auto& leaderboards = LeaderboardManager::Instance();
    // Neither the scenery, the difficulty, the car nor the level chooses the board; the log names
    // leaderboard_Normal all the same.
    leaderboards.RegisterScore("Desert", "Hard", "Buggy", "level_03", 1234);
    EXPECT_TRUE(log.Contains("Showing leaderboards score of 1234 in leaderboard leaderboard_Normal"));
    // Without a time scope the board is shown for "All". The error about the leaderboard
    // configuration is part of the expected outcome.
    leaderboards.ShowLeaderboard(std::nullopt);
    EXPECT_TRUE(log.Contains("Showing leaderboards of timescope All"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("Rewrite leaderboard configuration"));
}

} // namespace
} // namespace holdvane
