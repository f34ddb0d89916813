#include "async/support/server_game_test.h"

#include <gmock/gmock.h>

#include <mutex>

namespace QORVX {
namespace {

/// The game's client started as the game starts it, against the game's own server in this process on a free
/// loopback port.
class StartupTest : public ServerGameTest {
protected:
    StartupTest() {
        settings = {};
        settings.applicationId = "7";
        settings.applicationCode = "startup-code";
        settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
        settings.rewardCode = "startup-reward";
        serverLog = [this](std::string_view line) {
            std::lock_guard guard(mutex);
            serverLines.emplace_back(line);
        };
    }
    void SetUp() override {
        ServerGameTest::SetUp();
        QORVXHandler::Initialized.Add(&listener, [this] { ++initialized; });
    }

    /// As `--async-server` and the shared settings file set the client up.
    Client& Start(int port) {
        UseTestServer(port, settings.applicationId, settings.applicationCode, settings.sessionSalt,
                      settings.rewardCode);
        QORVXHandler::StartQORVXManager();
        return *Client::Instance();
    }
    int ServerLines(std::string_view part) {
        std::lock_guard guard(mutex);
        return static_cast<int>(std::count_if(serverLines.begin(), serverLines.end(),
                                              [&](const std::string& line) { return line.find(part) != line.npos; }));
    }
    /// Start-up attempts so far.
    int Attempts() {
        int count = 0;
        for (const auto& line : log.Take(engine::LogLevel::Info))
            count += line.starts_with("TryInit, connectedToServer: ");
        return attempts += count;
    }

    std::mutex mutex;
    std::vector<std::string> serverLines;
    int initialized = 0;
    int attempts = 0;
};

TEST_F(StartupTest, TheServerMakesANewPlayerItsGuestAndAReturningOneKeepsHisId) {
    Client& client = Start(server->Port());
    QORVXHandler::StartQORVXManager(); // a second start changes nothing
    EXPECT_EQ(&client, Client::Instance());
    ASSERT_TRUE(RunUntilReally([&] { return client.playerDataSet && client.requestQueue.IsEmpty(); }, 20));
    // A session, the server's settings, a guest id, and the player's data confirmed.
    EXPECT_TRUE(Configuration::SessionId && !Configuration::SessionId->empty());
    EXPECT_TRUE(client.connectedToServer);
    EXPECT_GT(MultiplayerState::GetRemainingTime(), 0);
    const std::string id = PlayerProfile::playerId();
    EXPECT_THAT(id, ::testing::StartsWith("g_"));
    EXPECT_EQ(Configuration::PlayerId, id);
    EXPECT_TRUE(QORVXHandler::IsInitialized());
    EXPECT_EQ(ServerLines("new player"), 1);
    // Once, however long the game then runs: the start-up's next attempt would have come by now.
    const int before = Attempts();
    RunSeconds(11);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(Attempts(), before);

    // The next start of the game takes the stored player into use.
    Client::Destroy();
    MultiplayerState::isInitialized = false;
    MultiplayerState::pluginsInitialized = false;
    Configuration::Reset();
    Client& again = Start(server->Port());
    ASSERT_TRUE(RunUntilReally([&] { return again.playerDataSet && again.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(PlayerProfile::playerId(), id);
    EXPECT_EQ(ServerLines("new player"), 1);
    EXPECT_EQ(initialized, 2);
}

TEST_F(StartupTest, TheLogNamesNeitherThePlayerNorHisSession) {
    Client& client = Start(server->Port());
    ASSERT_TRUE(RunUntilReally([&] { return client.playerDataSet && client.requestQueue.IsEmpty(); }, 20));
    const std::string id = PlayerProfile::playerId(), session = Configuration::SessionId.value_or("");
    ASSERT_THAT(id, ::testing::StartsWith("g_"));
    ASSERT_FALSE(session.empty());
    int lines = 0;
    for (engine::LogLevel level : {engine::LogLevel::Info, engine::LogLevel::Warning, engine::LogLevel::Error})
        for (const std::string& line : log.Take(level)) {
            ++lines;
            EXPECT_EQ(line.find(id), std::string::npos) << line;
            EXPECT_EQ(line.find(session), std::string::npos) << line;
        }
    EXPECT_GT(lines, 5); // the requests and answers were logged, masked
}

TEST_F(StartupTest, WithTheServerDownTheStartIsTriedEveryTenSecondsAndTheGameGoesOn) {
    const int port = server->Port();
    server->Stop();
    server.reset();
    Client& client = Start(port);
    EXPECT_EQ(Attempts(), 1);
    // The failed session start reaches the error handler; nothing is waiting for it.
    ASSERT_TRUE(RunUntilReally([&] { return !log.Take(engine::LogLevel::Error).empty(); }, 20));
    RunSeconds(9.5f);
    EXPECT_EQ(Attempts(), 1);
    RunSeconds(21);
    EXPECT_EQ(Attempts(), 4);
    EXPECT_EQ(client.initializationRetryTime, 10);
    EXPECT_FALSE(QORVXHandler::IsInitialized());
    EXPECT_EQ(initialized, 0);
    // What needs the server waits for it, and harms nothing meanwhile.
    QORVXHandler::ReportWin(std::string("open"));
    RunFrames(10);
    log.Take(engine::LogLevel::Error);
}

TEST_F(StartupTest, AServerThatSaysItIsBusyOrDisabledIsTriedOnlyEveryFifteenMinutes) {
    for (const char* code : {"999", "998"}) {
        SCOPED_TRACE(code);
        server->Admin("ForceError", fmt::format("code={}&count=2", code));
        Client& client = Start(server->Port());
        int unavailable = 0;
        client.ServerUnavailable.Add(&listener, [&] { ++unavailable; });
        ASSERT_TRUE(RunUntilReally([&] { return unavailable == 1; }, 20));
        EXPECT_EQ(client.initializationRetryTime, 900);
        // The attempt already planned comes after its ten seconds, and is refused too; the next waits 900.
        RunSeconds(10.5f);
        ASSERT_TRUE(RunUntilReally([&] { return unavailable == 2; }, 20));
        EXPECT_EQ(Attempts(), 2);
        RunSeconds(880);
        EXPECT_EQ(Attempts(), 2);
        EXPECT_FALSE(QORVXHandler::IsInitialized());
        RunSeconds(20);
        // The third attempt starts a session, whose answer (in real time) tries again at once.
        EXPECT_GE(Attempts(), 3);
        ASSERT_TRUE(RunUntilReally([&] { return client.playerDataSet && client.requestQueue.IsEmpty(); }, 20));
        EXPECT_EQ(initialized, 1);
        log.Take(engine::LogLevel::Error);

        Client::Destroy();
        MultiplayerState::isInitialized = false;
        MultiplayerState::pluginsInitialized = false;
        Configuration::Reset();
        initialized = 0;
        log.Take(engine::LogLevel::Info);
        attempts = 0;
    }
}

} // namespace
} // namespace QORVX
