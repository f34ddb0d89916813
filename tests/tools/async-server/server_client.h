#pragma once

#include "async-server/async_server.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace asyncserver::testing {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

/// The URL-encoded body of a form, its fields in their order.
std::string FormBody(const Fields& form);

/// Secrets of the tests' own, so that nothing here leans on the content's file.
ServerSettings TestSettings();

/// Talks to a server over HTTP as the game's client does: stamps and signs each form, keeps the session and the
/// player's id.
class GameClient {
public:
    GameClient(int port, ServerSettings settings);
    ~GameClient();
    GameClient(GameClient&&) noexcept;

    /// Connects from this address of the machine from now on, as a game on another machine would have its own.
    void ComeFrom(const std::string& address);
    /// Sends these headers with every request from now on.
    void SendHeaders(const Fields& headers);

    /// Posts a call and gives the whole answer's body. `stamp` sets the form's "r", else a fresh one is made.
    std::string Post(const std::string& call, const Fields& fields = {}, std::string stamp = {});
    /// Posts a call and parses the answer.
    Json Call(const std::string& call, const Fields& fields = {}, std::string stamp = {});
    /// Posts exactly this body.
    std::string PostRaw(const std::string& path, const std::string& body);
    Json Admin(const std::string& call, const Fields& fields = {});
    /// Uploads a file as the game does, signed by the player's key: the answer's status and text. `number` sets the
    /// call's number, else a new one is taken.
    std::pair<int, std::string> Upload(const std::string& bytes, const std::string& name = "run.bin",
                                       const std::string& type = "application/octet-stream", std::string number = {});
    /// The form that sends a recorded run to the slot that a score's answer named, signed as the game signs it.
    Fields GhostForm(const std::string& slot, const std::string& run);
    /// The query that asks for the player's own graph path ("{id}/me/friends"), signed as the game signs it.
    std::string GraphQuery(const std::string& path);
    /// The next call's number, greater than all before of this client.
    std::int64_t NextNumber() { return ++number; }

    /// A session, then a guest id.
    void SignUp(const std::string& nickname = "Tester", const std::string& country = "de");
    void StartSession();

    /// The stamp of the last call posted.
    const std::string& LastStamp() const { return lastStamp; }
    /// The fields of the last call posted, as they went on the wire.
    const Fields& LastForm() const { return lastForm; }
    std::string player;
    /// The key that the server gave with the guest id; a new session proves the player with it.
    std::string key;
    std::string session;
    ServerSettings settings;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    std::string lastStamp;
    Fields lastForm;
    int counter = 0;
    /// From the clock, as the game counts, so that a client in the session of one before goes on above its numbers.
    std::int64_t number =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::map<std::string, std::int64_t> numbers;
};

/// An account of a crowd's: a session, a guest id taken by a signed call that leaves all that a game may leave, and a
/// few calls whose stamps and answers the server keeps. Whether the account was made.
bool MakeCrowdAccount(GameClient& crowd);

/// The player starts a session, reports a score and sends his data, as his game does at its start: empty when each
/// call succeeded, else the call and its answer.
std::string PlaysAsAtAStart(GameClient& who, int score);

} // namespace asyncserver::testing
