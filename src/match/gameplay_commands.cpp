/*
 * Static entry points that pass a button's or scenario's call on to the match objects, registered
 * by name in `Describe`.
 */
#include "match/gameplay_commands.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"
#include "match/level_groups.h"
#include "match/rules/gameplay_monitor.h"

namespace holdvane {

void GameplayCommands::RestartGameplay() {
    // Without a game manager the call does nothing.
    if (const auto manager = GameManager::Instance())
        manager->RestartLevel();
}

void GameplayCommands::LoadNextLevel() {
    engine::LogError("[NOT IMPLEMENTED] Load Next Level");
}

void GameplayCommands::EndMatch() {
    // Checked first because the command can be called when no match is being monitored; it then
    // has no effect.
    if (GameplayMonitor::Exists())
        GameplayMonitor::Instance()->CallTimeUp();
}

void GameplayCommands::UseLevel(std::string category) {
    LevelGroupAndName(category).Use();
}

void GameplayCommands::Describe(engine::TypeBuilder<GameplayCommands>& type) {
    type.Command("RestartGameplay", &GameplayCommands::RestartGameplay);
    type.Command("LoadNextLevel", &GameplayCommands::LoadNextLevel);
    type.Command("UseLevel", &GameplayCommands::UseLevel);
    type.Command("EndMatch", &GameplayCommands::EndMatch);
}

} // namespace holdvane
