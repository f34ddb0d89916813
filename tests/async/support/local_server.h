#pragma once

#include "async-server/async_server.h"
#include "async/client/test_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace QORVX {

/// The game's own server in this process on a free loopback port, open and answering; null, with the test failed,
/// when it cannot open. `log` hears its lines about the calls.
inline std::unique_ptr<asyncserver::AsyncServer> StartLocalServer(asyncserver::ServerSettings settings,
                                                                  std::function<void(std::string_view)> log = {}) {
    asyncserver::ServerOptions options;
    options.port = 0;
    options.settings = std::move(settings);
    options.log = std::move(log);
    auto server = std::make_unique<asyncserver::AsyncServer>(std::move(options));
    std::string whyNot;
    if (!server->Open(&whyNot)) {
        ADD_FAILURE() << "the test server does not open: " << whyNot;
        return nullptr;
    }
    server->Start();
    return server;
}

} // namespace QORVX
