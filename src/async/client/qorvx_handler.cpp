#include "async/client/qorvx_handler.h"

#include "async/client/client.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"

namespace QORVX {

bool QORVXHandler::StartQORVXManager() {
    if (Client::Instance())
        return false;
    Client& client = Client::Initialize();
    const auto plugins = Velmoran::Core::Plugins;
    if (!plugins)
        return false;
    return client.OnPluginsInitialized([plugins](std::string_view key) -> std::optional<std::string> {
        std::string value = plugins->Config().GetParameter(key, "");
        return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
    });
}

bool QORVXHandler::IsLoggedIn() {
    return PlayerProfile::isUserRegistered();
}

bool QORVXHandler::IsInitialized() {
    return MultiplayerState::isInitialized;
}

void QORVXHandler::ReportScore(float score, std::optional<std::string> primaryData,
                               std::optional<std::string> category) {
    if (Client* client = Client::Instance())
        client->ReportScore(score, std::move(primaryData), std::move(category), false);
}

void QORVXHandler::ReportWin(std::optional<std::string> category) {
    if (Client* client = Client::Instance())
        client->ReportScore(1, std::nullopt, std::move(category), true);
}

void QORVXHandler::ReportAdditiveHighscore(float score) {
    if (Client* client = Client::Instance())
        client->ReportScore(score, std::nullopt, std::nullopt, true);
}

} // namespace QORVX
