#include "app/launch.h"

#include "async/client/qorvx_handler.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/session/session.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/session_launcher.h"
#include "platform/remote_config_platform.h"
#include "services/remoteconfig/remote_parameters.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <utility>

namespace holdvane {

std::optional<engine::RegionAddress> ParseRelayAddress(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    engine::RegionAddress address;
    address.name = "given";
    address.host = std::string(text.substr(0, colon));
    address.port = static_cast<std::uint16_t>(port);
    return address;
}

bool IsServerAddress(std::string_view text) {
    for (std::string_view scheme : {"http://", "https://"})
        if (text.starts_with(scheme))
            return text.size() > scheme.size() && text[scheme.size()] != '/';
    return false;
}

std::optional<std::pair<std::string, std::string>> ParseRemoteParameter(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return std::nullopt;
    const std::string_view key = text.substr(0, equals);
    const bool named = std::all_of(key.begin(), key.end(), [](char c) {
        // Feature flags are remote values too: "FTRADS/Banner".
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
    });
    if (!named)
        return std::nullopt;
    return std::pair{std::string(key), std::string(text.substr(equals + 1))};
}

namespace {

/// The boot scene holds what every screen needs (the saving of the player's data, the input, the voxel work): a game
/// started without it would stand at its loading screen for good, so one that cannot be read stops the launch.
void LoadBootScene() {
    std::string problem;
    {
        // Reading the scene names the file and the place of its damage in the log, on this thread.
        const engine::LogListener listener([&](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error && problem.empty() &&
                line.find("Scenes/boot.scene") != std::string_view::npos)
                problem = line;
        });
        if (engine::Scenes::Load("boot", engine::LoadMode::Single))
            return;
    }
    throw std::runtime_error(fmt::format("the game's start-up scene cannot be read: {}; reinstall the game",
                                         problem.empty() ? std::string("Scenes/boot.scene") : problem));
}

} // namespace

void LaunchGame(const LaunchOptions& options) {
    // Without its configuration the game has no screens to show, so it had better say so than open an empty window.
    const bool configured = engine::Resources::FindFile("Core/config", ".json") ||
                            engine::Resources::FindFile("Core/compressed_config", ".bytes") ||
                            engine::Resources::FindFile("Core/compressed_config", ".txt");
    if (!configured)
        throw std::runtime_error("the game's configuration Core/config.json is missing from its content; bake the "
                                 "content again or reinstall the game");
    // A write that the end of the process cut short leaves its half-written file beside the real one.
    if (const auto& data = engine::Engine::Options().dataFolder; !data.empty())
        if (const int removed = engine::RemoveStalePartialFiles(data); removed > 0)
            engine::LogInfo("{} half-written files of an interrupted save were removed from {}", removed,
                            data.string());
    if (!options.relay.empty())
        if (auto address = ParseRelayAddress(options.relay))
            SessionLauncher::SetRelays({*address});
    AutomatedLobby::SetGivenRoom(options.room);
    QORVX::QORVXHandler::UseServer(options.asyncServer);
    if (!options.remoteParameters.empty()) {
        std::map<std::string, std::string> values;
        for (const std::string& text : options.remoteParameters)
            if (auto parameter = ParseRemoteParameter(text))
                values.insert_or_assign(std::move(parameter->first), std::move(parameter->second));
        // They hold from the start, as the values that a device activated on its last run do, and every fetch of the
        // remote configuration delivers them again over its own.
        RemoteParametersUtility::ReceivedParameters(values);
        platform::DesktopRemoteConfig::SetLaunchValues(std::move(values));
    }
    if (engine::Resources::FindFile("Scenes/boot", ".scene"))
        LoadBootScene();
    else
        engine::LogWarning("There is no scene \"boot\" among the game's content, so the screen stays empty");
    Velmoran::Core::Setup();
    // The services go with the engine, while the scenes and every other part of the game still exist; left to the
    // end of the process they would die in no particular order.
    static bool watchesMatchEnds = false;
    if (!std::exchange(watchesMatchEnds, true))
        GameManager::GameStateChangedGlobal.AddStatic(+[](GameState state) {
            // What a match earned is the save a player would miss most: the copy of the last save takes the end
            // screen's save at once rather than within the minute.
            if (state == GameState::EndGameScreen)
                engine::Preferences::Shared().CopyNextWrite();
        });
    static bool closes = false;
    if (!std::exchange(closes, true))
        engine::Engine::Closing.AddStatic(+[] { Velmoran::Core::Reset(); });
}

} // namespace holdvane
