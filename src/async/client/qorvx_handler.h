#pragma once

#include "async/client/request.h"

#include <optional>
#include <string>

namespace QORVX {

/// How the rest of the game starts the game server's client, asks whether it is ready and reports scores.
class QORVXHandler {
public:
    /// Creates the client and starts it on the plug-in service's remote parameters; a second call does nothing.
    /// False when it did not start (already started, no plug-in service, or settings missing).
    static bool StartQORVXManager();
    /// A player id is stored.
    static bool IsLoggedIn();
    static bool IsInitialized();
    /// These need a started client; without one they do nothing.
    static void ReportScore(float score, std::optional<std::string> primaryData, std::optional<std::string> category);
    /// Adds 1 to the category's additive score.
    static void ReportWin(std::optional<std::string> category);
    static void ReportAdditiveHighscore(float score);
};

} // namespace QORVX
