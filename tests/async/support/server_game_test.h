#pragma once

#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/reward_manager.h"
#include "async/client/server_message_box.h"
#include "async/client/test_server.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/support/local_server.h"
#include "async/support/scripted_server.h"
#include "engine/core/time.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace QORVX {

/// The game's framework with its data container, the real game server beside it in this process, and the game's
/// client, which each test starts on that server as `--async-server` and the shared settings file start it. A test
/// sets `settings` (the secrets both share) and `nodes` in its constructor; `ForgetTheRun` ends the client as a
/// closed game ends it, keeping only what was stored.
class ServerGameTest : public holdvane::StoreTest {
protected:
    ServerGameTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"]})";
    }

    void SetUp() override {
        RegisterTypes();
        holdvane::StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        server = StartLocalServer(settings, serverLog);
        ASSERT_TRUE(server);
    }
    void TearDown() override {
        ForgetTheRun();
        LetGo();
        // The engine goes first: it closes the connections that it keeps open, which the server would wait for.
        holdvane::StoreTest::TearDown();
        if (server)
            server->Stop();
        server.reset();
        PlayerProfile::Reset();
    }

    /// The types the test's objects need; the client's alone by default.
    virtual void RegisterTypes() { RegisterAsyncTypes(); }

    /// Lets go of what the test keeps beside the client, such as other players' connections, once the client has
    /// ended and before the server stops: a connection kept open would hold the server's stop.
    virtual void LetGo() {}

    /// What a process ends with: only what was stored stays.
    virtual void ForgetTheRun() {
        ForgetClientRun();
        PlayerProfile::isAssignedToLeague = false;
        MatchmakingManager::Reset();
        Betting::Reset();
        LeagueCalculator::Reset();
    }

    /// Points the client at the server with the shared secrets, the reward code given in place of the shared one.
    void Configure(std::optional<std::string> rewardCode = std::nullopt) {
        UseTestServer(server->Port(), settings.applicationId, settings.applicationCode, settings.sessionSalt,
                      rewardCode.value_or(settings.rewardCode));
    }
    /// Configures the client and starts it as the game does; it then works on its own.
    Client& StartClient(std::optional<std::string> rewardCode = std::nullopt) {
        Configure(std::move(rewardCode));
        QORVXHandler::StartQORVXManager();
        return *Client::Instance();
    }
    /// Starts the client and waits until the server has confirmed the player's data.
    Client& StartWithPlayerData() {
        Client& client = StartClient();
        EXPECT_TRUE(RunUntilReally([&] { return client.playerDataSet && client.requestQueue.IsEmpty(); }, 20));
        return client;
    }

    /// Nothing waits in the client's queue and no reward check holds it.
    static bool Idle(Client& client) { return client.requestQueue.IsEmpty() && !client.blockRewardCheck; }

    /// Lets the game's inbox ask the server often enough to have everything that was sent by now.
    void Deliver() {
        const double from = engine::Time::PreciseUnscaledNow();
        ASSERT_TRUE(RunUntilReally(
            [&] {
                return engine::Time::PreciseUnscaledNow() - from > 2 * ServerMessageBox::idlePollInterval &&
                       Client::Instance()->requestQueue.IsEmpty();
            },
            20));
    }

    /// The player's id on the server; empty before the client has one.
    static std::string Own() { return Configuration::PlayerId.value_or(""); }

    asyncserver::ServerSettings settings;
    /// Hears the server's lines when set before `SetUp`.
    std::function<void(std::string_view)> serverLog;
    std::unique_ptr<asyncserver::AsyncServer> server;
};

} // namespace QORVX
