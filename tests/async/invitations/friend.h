#pragma once

#include "async/client/configuration.h"
#include "engine/io/crypto.h"
#include "tools/async-server/server_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QORVX {

using asyncserver::testing::GameClient;
using asyncserver::testing::Json;

/// Another player, who speaks the handshake's messages to the game's player through the server's message box.
struct FriendsGame {
    FriendsGame(int port, const std::string& name) : client(port, asyncserver::testing::TestSettings()) {
        client.SignUp(name);
    }

    /// The room that both sides name for a category: the hash of both ids, the smaller first, and the category.
    std::string Room(const std::string& category) const {
        const std::string own = Configuration::PlayerId.value_or("");
        const std::string& id = client.player;
        return engine::Md5Hex((own < id ? own + id : id + own) + category);
    }
    void Send(Json message) {
        message["receiver"] = Configuration::PlayerId.value_or("");
        const Json answer =
            client.Call("SendMessage", {{"To", Configuration::PlayerId.value_or("")}, {"M", message.dump()}});
        ASSERT_EQ(answer["Ss"], true) << answer.dump();
    }
    void Invite(const std::string& category, const std::string& room = {}) {
        Send({{"type", "direct"},
              {"request", "request"},
              {"room", room.empty() ? Room(category) : room},
              {"category", category},
              {"name", "friend"},
              {"level", 3}});
    }
    void Answer(const std::string& room, bool yes) {
        Send({{"type", "direct"}, {"request", "response"}, {"result", yes}, {"room", room}, {"category", "duel"}});
    }
    void Confirm(const std::string& room, bool yes) {
        Send({{"type", "direct"}, {"request", "confirm"}, {"result", yes}, {"room", room}});
    }
    /// The messages that wait for this player, which the question takes out of the box.
    std::vector<Json> Inbox() {
        std::vector<Json> messages;
        const Json answer = client.Call("GetMessages");
        for (const Json& entry : answer["Data"]["Msgs"])
            messages.push_back(entry["M"]);
        return messages;
    }
    /// Waits until the game has sent at least that many messages, and gives what came.
    std::vector<Json> AwaitInbox(const std::function<bool(const std::function<bool()>&, float)>& runUntil,
                                 std::size_t count = 1) {
        std::vector<Json> messages;
        EXPECT_TRUE(runUntil(
            [&] {
                for (Json& message : Inbox())
                    messages.push_back(std::move(message));
                return messages.size() >= count;
            },
            20));
        return messages;
    }

    GameClient client;
};

} // namespace QORVX
