#pragma once

#include "async/client/qorvx_handler.h"

#include <fmt/format.h>

#include <string>

namespace QORVX {

/// Gives the game's client a server on this loopback port and the secrets that it shares with the server, as
/// `--async-server` and the shared settings file give them to the game; `QORVXHandler::StartQORVXManager` then starts
/// it. An empty secret counts as none.
inline void UseTestServer(int port, const std::string& applicationId, const std::string& applicationCode,
                          const std::string& sessionSalt, const std::string& rewardCode) {
    QORVXHandler::UseServer(fmt::format("http://127.0.0.1:{}/", port));
    QORVXHandler::SetParameter("QORVX_id", applicationId);
    QORVXHandler::SetParameter("QORVX_code", applicationCode);
    QORVXHandler::SetParameter("QORVX_salt", sessionSalt);
    QORVXHandler::SetParameter("QORVX_rewardCode", rewardCode);
}

} // namespace QORVX
