/*
 * Joins the rest of the game to the client: it passes the client's events on to the handler's own,
 * forwards scores to the client instance and resolves the client's parameters. The relays are
 * attached before the client is initialised, so an event raised during that step already reaches
 * the handler's listeners. Given values, the given server and the settings read from the file are
 * static and last until Reset.
 */
#include "async/client/qorvx_handler.h"

#include "async/client/client.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/resources/json_value.h"
#include "engine/resources/resources.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"

#include <array>
#include <utility>

namespace QORVX {

namespace {

void RaiseWeekEnded() {
    QORVXHandler::WeekEnded.Raise();
}
void RaiseDayEnded() {
    QORVXHandler::DayEnded.Raise();
}
void RaiseInitialized() {
    QORVXHandler::Initialized.Raise();
}

/// The secrets of the settings file that the server reads too, by the client's names for them. A file that cannot
/// be read is named in the log with the place of its fault; the client then has none of them.
std::map<std::string, std::string, std::less<>> ReadSharedSettings() {
    // An empty map is a valid result that Parameter keeps, so a missing or faulty file is not
    // looked for again at the next lookup.
    std::map<std::string, std::string, std::less<>> secrets;
    const auto path = engine::Resources::FindFile("Core/async_server", ".json");
    if (!path)
        return secrets;
    const auto text = engine::ReadFile(*path);
    if (!text) {
        engine::LogError("{}: the game server's settings cannot be read", path->string());
        return secrets;
    }
    try {
        const engine::JsonValue root = engine::JsonValue::Parse(*text);
        // On the left the key in the file, on the right the name that Parameter is asked for:
        // "sessionSalt" in the file answers "QORVX_salt".
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> names{{
            {"applicationId", "QORVX_id"},
            {"applicationCode", "QORVX_code"},
            {"sessionSalt", "QORVX_salt"},
            {"rewardCode", "QORVX_rewardCode"},
        }};
        for (const auto& [key, parameter] : names)
            if (const engine::JsonValue* value = root.Find(key)) {
                // Thrown to the handler below, so a wrong type is logged and treated like text
                // that does not parse.
                if (!value->IsText())
                    throw engine::ContentError(fmt::format("\"{}\" is not a text", key));
                if (!value->AsText().empty())
                    secrets.emplace(parameter, value->AsText());
            }
    } catch (const engine::ContentError& error) {
        engine::LogError("{}: {}", path->string(), error.what());
        // Drops what was read before the fault: a "rewardCode" that is a number also discards an
        // "applicationId" already stored.
        secrets.clear();
    }
    return secrets;
}

} // namespace

// Each relay is removed before it is added, so a second start does not make one week end raise the
// event twice. Removal needs the same function pointer, which is why the relays are named
// functions.
void QORVXHandler::Relay() {
    MultiplayerState::WeekEnded.RemoveStatic(&RaiseWeekEnded);
    MultiplayerState::WeekEnded.AddStatic(&RaiseWeekEnded);
    MultiplayerState::DayEnded.RemoveStatic(&RaiseDayEnded);
    MultiplayerState::DayEnded.AddStatic(&RaiseDayEnded);
    Client::Initialized.RemoveStatic(&RaiseInitialized);
    Client::Initialized.AddStatic(&RaiseInitialized);
}

void QORVXHandler::StartQORVXManager() {
    Relay();
    Client::Initialize();
}

bool QORVXHandler::IsLoggedIn() {
    return PlayerProfile::isUserRegistered();
}

bool QORVXHandler::IsInitialized() {
    return MultiplayerState::isInitialized;
}

void QORVXHandler::ReportScore(float score, std::optional<std::string> primaryData,
                               const std::optional<std::vector<std::uint8_t>>& additionalData,
                               std::optional<std::string> category) {
    if (Client* client = Client::Instance())
        client->ReportScore(score, std::move(primaryData), additionalData, std::move(category), false);
}

void QORVXHandler::ReportWin(std::optional<std::string> category) {
    if (Client* client = Client::Instance())
        client->ReportScore(1, std::nullopt, std::nullopt, std::move(category), true);
}

void QORVXHandler::ReportAdditiveHighscore(float score) {
    if (Client* client = Client::Instance())
        client->ReportScore(score, std::nullopt, std::nullopt, std::nullopt, true);
}

void QORVXHandler::UseServer(std::string url) {
    if (url.empty())
        return;
    // Copied here because the next statement moves the address away.
    givenServer = url;
    SetParameter("QORVX_SERVER", std::move(url));
    SetParameter("QORVX_ENABLED", "true");
}

std::optional<std::string> QORVXHandler::Parameter(std::string_view key) {
    // An entry found here ends the search even when empty: after setting "QORVX_salt" to an empty
    // text, the file's salt is not consulted.
    if (const auto found = given.find(key); found != given.end())
        return found->second.empty() ? std::nullopt : std::optional(found->second);
    if (const auto& plugins = Velmoran::Core::Plugins) {
        std::string value = plugins->Config().GetParameter(key, "");
        if (!value.empty())
            return value;
    }
    // Read at the first lookup that gets this far, then reused.
    if (!shared)
        shared = ReadSharedSettings();
    if (const auto found = shared->find(key); found != shared->end())
        return found->second;
    return std::nullopt;
}

void QORVXHandler::SetParameter(std::string key, std::string value) {
    given.insert_or_assign(std::move(key), std::move(value));
}

void QORVXHandler::Reset() {
    givenServer.clear();
    given.clear();
    shared.reset();
}

} // namespace QORVX
