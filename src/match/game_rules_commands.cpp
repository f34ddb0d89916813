/*
 * Chooses the mode, level group and level of the next match and writes them into the shared game
 * rules and gameplay settings, where the match code finds them. The mode is set first, because a
 * random battle pick derives its group from it. Stepping through groups also resets the level to
 * the first of the new group, so that the two settings stay a pair. The test loop at the end
 * drives the same commands: the menu starts a battle, the finished battle leads back to the menu.
 */
#include "match/game_rules_commands.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_of.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/states/state_service.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_groups.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/multiplayer_commands.h"
#include "progression/loot/custom_random.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr const char* IntroLevelsIndexKey = "IntroLevelsIndex";

// The modes whose levels are drawn from a "Single_" group. In the others the pick has no
// candidates and ends at `FallbackLevel`.
bool IsBattleMode(GameModeType mode) {
    return mode == GameModeType::LastManStanding || mode == GameModeType::DeathMatch || mode == GameModeType::Race ||
           mode == GameModeType::Score;
}

/// The stored count of deathmatch picks less one; -1 for a new player. Null without player data.
std::shared_ptr<Velmoran::SmartProperty<int>> IntroLevelsIndex() {
    const auto& data = Velmoran::Core::Data;
    // The default of -1 makes the first pick count up to 0, the first position in `IntroLevels`.
    return data ? data->GetProperty<int>(IntroLevelsIndexKey, -1, data->CloudOrDefaultContainer()) : nullptr;
}

} // namespace

// The stored count of picks indexes this list, so reordering or inserting names changes what a
// player partway through the introduction gets next.
const std::vector<std::string>& GameRulesCommands::IntroLevels() {
    static const std::vector<std::string> levels{"level10", "level18", "level07"};
    return levels;
}

void GameRulesCommands::SetGameModeType(std::string mode) {
    // An unknown name is logged and leaves the mode as it was.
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
    // With 5 candidates, 0.5 gives floor(2.5) = 2, and 1 gives 5, which is clamped to 4. With an
    // empty list the upper bound becomes 0 instead of -1, which keeps the clamp valid; the index
    // is then not used.
    const int index = std::clamp(static_cast<int>(std::floor(CustomRandom::Float() * static_cast<float>(count))), 0,
                                 std::max(count - 1, 0));
    if (mode == GameModeType::DeathMatch)
        if (const auto picks = IntroLevelsIndex()) {
            // From -1 the picks give 0, 1 and 2: "level10", "level18", "level07". The fourth gives
            // 3, past the end of the list, and goes on to the random level, as do all later ones.
            const int next = picks->Value() + 1;
            picks->SetValue(next);
            if (next >= 0 && next < static_cast<int>(IntroLevels().size())) {
                // An introduction level is handed out once: the count is kept at once, so that a crash does not
                // give the same one again. Later picks are kept with the next save.
                Velmoran::Core::Data->SavePropertyImmediately(IntroLevelsIndexKey);
                GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
                GameplaySettings::LevelName.SetValue(IntroLevels()[static_cast<std::size_t>(next)]);
                return;
            }
        }
    // The group is written even when it has no levels, so `FallbackLevel` can stand beside a group
    // that does not list it.
    GameplaySettings::LevelGroup.SetValue(group);
    GameplaySettings::LevelName.SetValue(count > 0 ? candidates[static_cast<std::size_t>(index)] : FallbackLevel);
}

void GameRulesCommands::SetMode(GameModeType mode) {
    GameRules::SetGameModeType(mode);
}

namespace {

/// The position `step` places on from `current` in `list` (the first when absent), wrapping round.
std::size_t Stepped(const std::vector<std::string>& list, const std::string& current, bool next) {
    // `list` must not be empty, as its size is the divisor; both callers check first. A step back
    // adds size - 1, since the unsigned position cannot go below 0: from 0 in a list of 4, (0 + 3)
    // % 4 = 3. An absent name counts as position 0, so a step forward from it lands on the second
    // entry.
    const auto found = std::ranges::find(list, current);
    const std::size_t at = found == list.end() ? 0 : static_cast<std::size_t>(found - list.begin());
    return (at + (next ? 1 : list.size() - 1)) % list.size();
}

bool IsChallengeGroup(const std::string& group) {
    return group.find("Challenge") != std::string::npos;
}

} // namespace

void GameRulesCommands::SwapLevel(bool next) {
    const auto& levels = LevelDataManager::Instance().GetLevelList(GameplaySettings::LevelGroup.Value());
    if (levels.empty())
        return;
    GameplaySettings::LevelName.SetValue(levels[Stepped(levels, GameplaySettings::LevelName.Value(), next)]);
}

void GameRulesCommands::StepGroup(bool next, bool skipChallenges) {
    const std::vector<std::string> groups = LevelGroups::GetAllIDs();
    if (groups.empty())
        return;
    std::string group = GameplaySettings::LevelGroup.Value();
    // At most one round, so that a list of challenges only leaves the group as it was.
    for (std::size_t tries = 0; tries < groups.size(); ++tries) {
        // Each try steps on from the group just reached, not from the chosen one: in A,
        // Challenge1, B, going forward from A passes Challenge1 and stops at B.
        group = groups[Stepped(groups, group, next)];
        if (!skipChallenges || !IsChallengeGroup(group))
            break;
    }
    // The loop can also end on a challenge after a full round; leaving here keeps both group and
    // level untouched.
    if (skipChallenges && IsChallengeGroup(group))
        return;
    GameplaySettings::LevelGroup.SetValue(group);
    const auto& levels = LevelDataManager::Instance().GetLevelList(group);
    // A group without levels clears the level name, so that no level of the previous group stays
    // chosen.
    GameplaySettings::LevelName.SetValue(levels.empty() ? std::string() : levels.front());
    // Comes after both settings are written, because the running rules adapt to the newly chosen
    // group. Without a manager or rules, only the settings change.
    if (const auto manager = GameRulesManager::Instance(); manager && manager->CurrentRules)
        manager->CurrentRules->UpdateGameModeBasedOnLevelGroup(true);
}

void GameRulesCommands::SwapLevelGroup(bool next) {
    StepGroup(next, true);
}

void GameRulesCommands::SwapLevelGroupWithChallenges(bool next) {
    StepGroup(next, false);
}

void GameRulesCommands::SwapOutOfChallengeMode() {
    if (IsChallengeGroup(GameplaySettings::LevelGroup.Value()))
        SwapLevelGroup(true);
}

void GameRulesCommands::SetMultiplayerDefaultsIfNecessary() {
    // This has to come before the check for an empty name: changing the group can itself clear the
    // level, and the fallback then fills it.
    SwapOutOfChallengeMode();
    if (GameplaySettings::LevelName.Value().empty())
        GameplaySettings::LevelName.SetValue(FallbackLevel);
}

void DeathmatchTest::MenuLoaded() {
    // The wait runs as a routine on the engine host; without a host nothing is started.
    if (active && Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(StartBattleLater());
}

void DeathmatchTest::GameOverReached() {
    if (active && Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(ReturnToMenuLater());
}

engine::Routine DeathmatchTest::StartBattleLater() {
    co_await engine::RealSeconds(2);
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    // Mode and gameplay type are both set before the lobby is asked to start, as the battle is to
    // run with them. Without the UI service or the lobby window, the loop stops here.
    GameRulesCommands::SetGameModeTypeToMultiDeathMatch();
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (AutomatedLobby* lobby = ui ? ui->GetWindow<AutomatedLobby>() : nullptr)
        lobby->StartBattleMode();
}

engine::Routine DeathmatchTest::ReturnToMenuLater() {
    co_await engine::RealSeconds(5);
    // The session is closed before the switch to the menu, whose main window then starts the next
    // round through `MenuLoaded`.
    MultiplayerCommands::Disconnect();
    if (const auto states = Velmoran::States::StateService::Current())
        states->SwitchState("menu");
}

void DeathmatchTest::Describe(engine::TypeBuilder<DeathmatchTest>& type) {
    type.Command("ToggleActive", &DeathmatchTest::ToggleActive);
}

void GameRulesCommands::Describe(engine::TypeBuilder<GameRulesCommands>& type) {
    type.Command("SetGameModeType", &GameRulesCommands::SetGameModeType);
    type.Command("PickRandomBattleLevel", &GameRulesCommands::PickRandomBattleLevel);
    type.Command("SetGameModeTypeToChallenges", &GameRulesCommands::SetGameModeTypeToChallenges);
    type.Command("SetGameModeTypeToFreedrive", &GameRulesCommands::SetGameModeTypeToFreedrive);
    type.Command("SetGameModeTypeToDailyChallenge", &GameRulesCommands::SetGameModeTypeToDailyChallenge);
    type.Command("SetGameModeTypeToMultiScore", &GameRulesCommands::SetGameModeTypeToMultiScore);
    type.Command("SetGameModeTypeToMultiRace", &GameRulesCommands::SetGameModeTypeToMultiRace);
    type.Command("SetGameModeTypeToMultiDeathMatch", &GameRulesCommands::SetGameModeTypeToMultiDeathMatch);
    type.Command("SetGameModeTypeToMultiLMS", &GameRulesCommands::SetGameModeTypeToMultiLMS);
    // The single and multi commands of race and score set the same mode; whether the match is
    // online is held by `GameplaySettings::GameplayType`, which these commands leave alone.
    type.Command("SetGameModeTypeToSingleRace", &GameRulesCommands::SetGameModeTypeToSingleRace);
    type.Command("SetGameModeTypeToSingleScore", &GameRulesCommands::SetGameModeTypeToSingleScore);
    type.Command("SwapLevel", &GameRulesCommands::SwapLevel);
    type.Command("SwapLevelGroup", &GameRulesCommands::SwapLevelGroup);
    type.Command("SwapLevelGroupWithChallenges", &GameRulesCommands::SwapLevelGroupWithChallenges);
    type.Command("SwapOutOfChallengeMode", &GameRulesCommands::SwapOutOfChallengeMode);
    type.Command("SetMultiplayerDefaultsIfNecessary", &GameRulesCommands::SetMultiplayerDefaultsIfNecessary);
}

} // namespace holdvane
