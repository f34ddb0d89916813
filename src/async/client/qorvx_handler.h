#pragma once

#include "engine/core/event.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

/// How the rest of the game starts the game server's client, asks whether it is ready and reports scores.
class QORVXHandler {
public:
    /// Creates the client once, on its persistent object "QORVX"; the client then starts itself as the framework,
    /// its data container and the plug-ins become ready. A second call does nothing.
    static void StartQORVXManager();
    /// A player id is stored.
    static bool IsLoggedIn();
    static bool IsInitialized();
    /// These need a started client; without one they do nothing.
    /// With `additionalData`, the recorded run of a best score goes to the server too.
    static void ReportScore(float score, std::optional<std::string> primaryData,
                            const std::optional<std::vector<std::uint8_t>>& additionalData,
                            std::optional<std::string> category);
    /// Adds 1 to the category's additive score.
    static void ReportWin(std::optional<std::string> category);
    static void ReportAdditiveHighscore(float score);

    /// A server named when the game was started: the client talks to it, and the framework counts as enabled
    /// whatever the plug-ins' parameters say. An empty address changes nothing.
    static void UseServer(std::string url);
    /// The address given to `UseServer`; empty without one.
    static const std::string& GivenServer() { return givenServer; }
    /// A remote parameter of the client: one given at start-up, else the plug-in service's, else one of the
    /// secrets of the settings file that the game shares with its server ("QORVX_id", "QORVX_code",
    /// "QORVX_salt", "QORVX_rewardCode"). None when it is empty everywhere.
    static std::optional<std::string> Parameter(std::string_view key);
    /// A parameter that overrides the plug-in service's and the settings file's for the rest of the run; an empty
    /// value stands for none.
    static void SetParameter(std::string key, std::string value);
    /// Forgets the given server and parameters and the settings file read, for a new start in the same process.
    static void Reset();

    /// The league week or the day has ended; the client has become initialised.
    static inline engine::Event<> WeekEnded, DayEnded, Initialized;

private:
    static void Relay();

    static inline std::string givenServer;
    static inline std::map<std::string, std::string, std::less<>> given;
    static inline std::optional<std::map<std::string, std::string, std::less<>>> shared;
};

} // namespace QORVX
