/*
 * Saves ghosts through the manager and follows them over HTTP to a server running inside the test.
 * The fixture starts the server, registers a player, and only then points the game at the server's
 * port. The outcome of an upload comes back through two static events, which fill the uploaded and
 * failed fields. Tests therefore save, run the engine until one of the two is set, and clear them
 * before the next upload.
 */
#include "async-server/async_server.h"
#include "async/client/configuration.h"
#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/server_connect.h"
#include "engine/net/http.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/gameplay_settings.h"
#include "support/engine_test.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace holdvane {
namespace {

/// A saved ghost goes to the test server, whose answer is the link that hands it back.
class GhostUploadTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        asyncserver::ServerOptions options;
        // Port 0 lets the system pick a free one; Port() tells which, so the address can be built
        // only after Open.
        options.port = 0;
        server = std::make_unique<asyncserver::AsyncServer>(std::move(options));
        std::string whyNot;
        ASSERT_TRUE(server->Open(&whyNot)) << whyNot;
        server->Start();
        SignUp();
        ServerConnect::SetHost(fmt::format("http://127.0.0.1:{}/", server->Port()));
        GameplaySettings::LevelGroup.SetValue("Single_Race");
        GameplaySettings::LevelName.SetValue("level02");
        GameplaySettings::VehicleType.SetValue("Jeep");
        engine::SceneObject& object = engine::SceneObject::Create("Ghosts");
        manager = &object.AddComponent<GhostManager>();
        object.AddComponent<ServerConnect>();
        ServerConnect::DataUploaded.Add(manager.Get(), [this](std::string text) { uploaded = text; });
        ServerConnect::FailedWhenConnectingWithServer.Add(manager.Get(), [this](std::string text) { failed = text; });
    }
    /// The game's player on the server, as its client registers him: an upload is his.
    void SignUp() {
        const std::string start = "0123456789abcdef", guest = "0123456789abcdee";
        // Asks the server object directly, without HTTP. Here auth is the hash of r alone, while
        // the guest request hashes r wrapped as "a::r:" and also carries the session id from this
        // answer.
        const auto session =
            nlohmann::json::parse(server->Answer("StartSession", "r=" + start + "&auth=" + asyncserver::Md5(start)));
        const std::string id = session["Data"]["sessid"];
        const auto player = nlohmann::json::parse(
            server->Answer("GetGuestId", fmt::format("r={}&auth={}&sessid={}&Nnam=Racer", guest,
                                                     asyncserver::Md5(fmt::format("a::{}:", guest)), id)));
        // These are static settings, so they last beyond this test until TearDown resets them.
        QORVX::Configuration::SetSessionId(id);
        QORVX::Configuration::SetPlayerId(player["Data"]["GId"].get<std::string>());
        QORVX::Configuration::PlayerKey = player["Data"]["Pk"].get<std::string>();
    }
    // Clears the static player and host so that a later test in the same process does not use this
    // server. The server stops last, after the engine part has been torn down.
    void TearDown() override {
        QORVX::Configuration::Reset();
        ServerConnect::SetHost({});
        EngineTest::TearDown();
        server->Stop();
    }

    // Makes a waiting call out of the callback: the engine runs until the answer arrives or the
    // time limit of 10 is up. A timeout records a failure and returns a default response instead
    // of reading an empty optional.
    engine::HttpResponse Fetch(engine::HttpRequest request) {
        std::optional<engine::HttpResponse> answer;
        engine::Http::Shared().Send(std::move(request), [&](engine::HttpResponse response) { answer = response; });
        EXPECT_TRUE(RunUntilReally([&] { return answer.has_value(); }, 10));
        return answer.value_or(engine::HttpResponse{});
    }

    std::unique_ptr<asyncserver::AsyncServer> server;
    engine::Ref<GhostManager> manager;
    // Empty until an event arrives. Tests wait for either one, so a failed upload ends the wait at
    // once instead of running into the timeout.
    std::optional<std::string> uploaded, failed;
};

TEST_F(GhostUploadTest, ASavedGhostReachesTheServerWhichHandsItBack) {
    std::vector<std::uint8_t> ghost(150 * 1024);
    // i * 7 alone repeats every 256 bytes; i / 300 shifts the pattern so that a lost or swapped
    // block shows. Byte 44 is 52, while byte 300, at the same place in the cycle, is 53.
    for (std::size_t i = 0; i < ghost.size(); ++i)
        ghost[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
    // The last argument asks for the upload as well as the local file.
    ASSERT_TRUE(manager->Save(ghost, ".bin", true));
    ASSERT_TRUE(RunUntilReally([&] { return uploaded || failed; }, 10));
    // The message is built only if the check fails, and then failed is set, because the wait above
    // ended with one of the two.
    ASSERT_TRUE(uploaded) << *failed;
    // The server puts its own part before the underscore; the rest is the manager's file name,
    // made from the race, vehicle and level chosen in SetUp.
    EXPECT_THAT(*uploaded, ::testing::EndsWith("_ghost__Single_Race_Jeep_level02.bin"));
    const engine::HttpResponse back = Fetch(engine::HttpRequest::Get(*uploaded));
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(back.body, std::string(ghost.begin(), ghost.end()));
    // Served as data, whatever type the upload named.
    EXPECT_EQ(back.Header("Content-Type").value_or(""), "application/octet-stream");
    EXPECT_EQ(Fetch(engine::HttpRequest::Get(fmt::format("http://127.0.0.1:{}/uploads/999", server->Port()))).status,
              404);
}

TEST_F(GhostUploadTest, ARefusedUploadTellsTheServersAnswerAndLogsIt) {
    // Another form than the game's: the server says why, and the game hears that text.
    const engine::HttpResponse refused = Fetch(engine::HttpRequest::PostMultipart(
        ServerConnect::URL(), {{"action", "delete", "", ""}, {"file", "x", "a.bin", "application/bin"}}));
    EXPECT_EQ(refused.status, 400);
    EXPECT_THAT(refused.body, ::testing::HasSubstr("level upload"));

    // A file upload that fails passes on the server's answer, and the manager logs it.
    const std::vector<std::uint8_t> huge(asyncserver::AsyncServer::largestUpload + 1000, 1);
    // Save still succeeds, because its result covers the local file; the refusal arrives later
    // through the event.
    ASSERT_TRUE(manager->Save(huge, ".bin", true));
    ASSERT_TRUE(RunUntilReally([&] { return uploaded || failed; }, 10));
    ASSERT_TRUE(failed);
    EXPECT_THAT(*failed, ::testing::HasSubstr("larger than"));
    const auto lines = log.Take(engine::LogLevel::Warning);
    EXPECT_TRUE(std::ranges::any_of(
        lines, [](const std::string& line) { return line.starts_with("Error while uploading data the file is"); }));
    // A form upload that fails passes on the transfer's error.
    failed.reset();
    ServerConnect::UploadData({{"a", "b"}}, fmt::format("http://127.0.0.1:{}/nothing-here", server->Port()));
    ASSERT_TRUE(RunUntilReally([&] { return uploaded || failed; }, 10));
    EXPECT_EQ(failed.value_or(""), "HTTP 404");
    log.Take(engine::LogLevel::Warning);
    // Without a server the ghost is still saved, and nothing is sent.
    ServerConnect::SetHost({});
    uploaded.reset(), failed.reset();
    ASSERT_TRUE(manager->Save({1, 2, 3}, ".bin", true));
    // There is no event to wait for, so a few frames give an unwanted one the chance to show up.
    RunFrames(10);
    EXPECT_FALSE(uploaded || failed);
}

} // namespace
} // namespace holdvane
