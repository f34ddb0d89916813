#include "match/game_rules_commands.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_of.h"
#include "framework/core/core.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr const char* IntroLevelsIndexKey = "IntroLevelsIndex";

bool IsBattleMode(GameModeType mode) {
    return mode == GameModeType::LastManStanding || mode == GameModeType::DeathMatch || mode == GameModeType::Race ||
           mode == GameModeType::Score;
}

/// The stored count of deathmatch picks less one; -1 for a new player. Null without player data.
std::shared_ptr<Velmoran::SmartProperty<int>> IntroLevelsIndex() {
    const auto& data = Velmoran::Core::Data;
    return data ? data->GetProperty<int>(IntroLevelsIndexKey, -1, data->CloudOrDefaultContainer()) : nullptr;
}

} // namespace

const std::vector<std::string>& GameRulesCommands::IntroLevels() {
    static const std::vector<std::string> levels{"level10", "level18", "level07"};
    return levels;
}

void GameRulesCommands::SetGameModeType(std::string mode) {
    const auto type = engine::ParseEnum<GameModeType>(mode);
    if (!type) {
        engine::LogError("No game mode {}", mode);
        return;
    }
    GameRules::SetGameModeType(*type);
}

void GameRulesCommands::PickRandomBattleLevel(bool, int playerTier, bool isLowMemory) {
    const GameModeType mode = GameRules::GetGameModeType();
    const std::string group = "Single_" + engine::EnumName(mode);
    std::vector<std::string> candidates;
    if (IsBattleMode(mode))
        candidates = LevelDataManager::Instance().GetLevelList(group, playerTier, isLowMemory);
    // r may be 1 at the top of its range, and the list may be empty.
    const int count = static_cast<int>(candidates.size());
    const int index = std::clamp(static_cast<int>(std::floor(CustomRandom::Float() * static_cast<float>(count))), 0,
                                 std::max(count - 1, 0));
    if (mode == GameModeType::DeathMatch)
        if (const auto picks = IntroLevelsIndex()) {
            const int next = picks->Value() + 1;
            picks->SetValue(next);
            Velmoran::Core::Data->SavePropertyImmediately(IntroLevelsIndexKey);
            if (next >= 0 && next < static_cast<int>(IntroLevels().size())) {
                GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
                GameplaySettings::LevelName.SetValue(IntroLevels()[static_cast<std::size_t>(next)]);
                return;
            }
        }
    GameplaySettings::LevelGroup.SetValue(group);
    GameplaySettings::LevelName.SetValue(count > 0 ? candidates[static_cast<std::size_t>(index)] : FallbackLevel);
}

void GameRulesCommands::Describe(engine::TypeBuilder<GameRulesCommands>& type) {
    type.Command("SetGameModeType", &GameRulesCommands::SetGameModeType);
    type.Command("PickRandomBattleLevel", &GameRulesCommands::PickRandomBattleLevel);
}

} // namespace holdvane
