#pragma once

#include "async-server/async_server.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace asyncserver::testing {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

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
    /// Uploads a file as the game does, signed by the player's key: the answer's status and text.
    std::pair<int, std::string> Upload(const std::string& bytes, const std::string& name = "run.bin",
                                       const std::string& type = "application/octet-stream");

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
};

} // namespace asyncserver::testing
