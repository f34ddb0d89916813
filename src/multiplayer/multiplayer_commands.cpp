/*
 * Carries out the commands that multiplayer buttons invoke by name, once Describe has registered
 * them with the type builder. The handlers are static and keep no state here: they reach the
 * session, the match result, the stored data and the windows through shared services, and check
 * those that may be absent before using them. PauseGoToMenu depends on its order, since the result
 * and the score are dealt with before the session closes and the state changes.
 */
#include "multiplayer/multiplayer_commands.h"

#include "async/client/response_records.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_window.h"
#include "data/service/data_service_interface.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_commands.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/live/battle_loop_config.h"
#include "progression/live/battle_loop_handler.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

namespace holdvane {

using Velmoran::Core;

void MultiplayerCommands::Disconnect() {
    MultiplayerInitVoxel::Disconnect();
}

void MultiplayerCommands::PauseGoToMenu() {
    // The result is looked up by the local player's entity id. Without a monitor or a result the
    // marking is skipped, and the player still leaves for the menu.
    if (const auto monitor = GameplayMonitor::Instance())
        if (GameModeResult* result = monitor->GetResult(MultiplayerInitVoxel::GetLocalPlayersEntityID())) {
            // Both flags are set before HasFinished runs, so that finishing works on a result
            // already marked as left early and disconnected.
            result->SetLeftEarly(true);
            result->Disconnected = true;
            result->HasFinished();
        }
    // The score is reported while the session is still open; the disconnect follows, and the state
    // switch comes last.
    if (BattleLoopHandler* battles = BattleLoopHandler::Instance())
        battles->ReportBattleQORVXScore();
    MultiplayerInitVoxel::Disconnect();
    Velmoran::States::StateCommands::SwitchState("menu");
}

void MultiplayerCommands::ClearData() {
    // With no data service there is nothing to clear or save, so the command goes straight to
    // quitting.
    if (!Core::Data) {
        engine::Engine::Quit();
        return;
    }
    // The callback runs when the service calls it, which need not be before this method returns,
    // so it checks Core::Data again instead of relying on the check above.
    Core::Data->ClearAll([](const auto&) {
        if (Core::Data)
            Core::Data->SaveAllImmediately();
        engine::Engine::Quit();
    });
}

void MultiplayerCommands::LoginToFB() {
    // The cast gives null both for an empty pointer and for a service of another type, so one
    // check covers both cases.
    const auto plugins = std::dynamic_pointer_cast<Velmoran::TestPlugins::TestPluginsService>(Core::Plugins);
    if (!plugins)
        return;
    auto& facebook = plugins->Social().facebook;
    if (!facebook.IsLoggedIn())
        facebook.Login();
}

void MultiplayerCommands::ShowLeaderboards() {
    const std::string id = DailyChallengeLoopHandler::TryGetDailyChallengeID();
    if (!Networking::IsQORVXInitialized() || id.empty()) {
        Velmoran::Log::Warning("QORVX not initialized");
        return;
    }
    QORVX::Betting::ShowBasicLeaderboardsWindow(id, id, QORVX::ChallengeRankingFilter::Global);
}

void MultiplayerCommands::ShowDMLeaderboards() {
    Velmoran::Log::Info("Invoke ShowDMLeaderboards");
    const auto config =
        Core::Config ? Core::Config->GetConfigNode<BattleLoopConfigNode>(BattleLoopConfigNode::ConfigKey) : nullptr;
    // A missing config service and a missing node both end as an empty id, which the next check
    // turns into a warning and an early return.
    const std::string id = config ? config->GetMachmakingID() : std::string();
    if (!Networking::IsQORVXInitialized() || id.empty()) {
        Velmoran::Log::Warning("QORVX not initialized");
        return;
    }
    constexpr std::string_view key = QORVX::BasicLeaderboardsWindowControlExtension::LeagueWindowKey;
    auto* ui = Velmoran::UI::UIService::Current();
    auto* window = ui ? ui->GetWindow<QORVX::IBasicLeaderboardsWindow>(key) : nullptr;
    if (!window) {
        Velmoran::Log::Error(fmt::format("The window \"{}\" is missing or shows no leaderboards", key));
        return;
    }
    window->Show(id, id, QORVX::ChallengeRankingFilter::League);
}

void MultiplayerCommands::Describe(engine::TypeBuilder<MultiplayerCommands>& type) {
    type.Name("Holdvane.MultiplayerCommands");
    // The strings are the names that callers use. Renaming a method leaves them working as long as
    // its string stays the same.
    type.Command("Disconnect", &MultiplayerCommands::Disconnect)
        .Command("PauseGoToMenu", &MultiplayerCommands::PauseGoToMenu)
        .Command("ClearData", &MultiplayerCommands::ClearData)
        .Command("LoginToFB", &MultiplayerCommands::LoginToFB)
        .Command("ShowLeaderboards", &MultiplayerCommands::ShowLeaderboards)
        .Command("ShowDMLeaderboards", &MultiplayerCommands::ShowDMLeaderboards)
        .Command("JoinGame", &MultiplayerCommands::JoinGame)
        .Command("RespawnCar", &MultiplayerCommands::RespawnCar)
        .Command("SetRoomProperty", &MultiplayerCommands::SetRoomProperty)
        .Command("SetMapProperty", &MultiplayerCommands::SetMapProperty);
}

} // namespace holdvane
