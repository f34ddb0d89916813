#pragma once

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_handler.h"

#include <chrono>
#include <thread>

namespace QORVX {

/// Ends the game's client as a closed game ends it: the client, its handler, its settings and its state go, and only
/// what was stored stays.
inline void ForgetClientRun() {
    Client::Destroy();
    QORVXHandler::Reset();
    Configuration::Reset();
    MultiplayerSettings::Reset();
    MultiplayerState::Reset();
    MultiplayerState::isInitialized = false;
    MultiplayerState::pluginsInitialized = false;
}

/// Serves a scripted HTTP server's routes on a free loopback port from a thread of its own, and waits until it
/// answers. One exchange per connection, so that stopping it waits for no idle connection. Gives the port, or 0
/// when none could be taken.
template <class HttpServer>
int ServeOnLoopback(HttpServer& server, std::thread& serving) {
    server.set_keep_alive_max_count(1);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 0;
    serving = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

template <class HttpServer>
void StopServing(HttpServer& server, std::thread& serving) {
    server.stop();
    if (serving.joinable())
        serving.join();
}

} // namespace QORVX
