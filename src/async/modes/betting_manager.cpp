#include "async/modes/betting_manager.h"

#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <ranges>
#include <vector>

namespace QORVX {

namespace {

void CollectLevelUp(int level) {
    LevelUpManager::AddCollectedLevelUp(level);
}

} // namespace

void BettingManager::Init() {
    // Without a configuration yet the settings are read on first use, so that they are not fixed at the defaults.
    if (Velmoran::Core::Config) {
        LoadConfig();
        if (Betting::Config().isLevellingEnabled)
            LevellingManager::LoadConfig();
    }
    // Once however often the client starts: each level-up is collected once.
    LevellingManager::leveledUp.RemoveStatic(&CollectLevelUp);
    LevellingManager::leveledUp.AddStatic(&CollectLevelUp);
    // TODO(async): BettingBoosts::ResetBoosts, once the stake coins bring the boosts; the rest of the stake
    // manager's start-up comes with the stake manager.
}

void BettingManager::LoadConfig() {
    Betting::Reset();
    Betting::Config();
    ResourcesManager::LoadResources();
}

void BettingManager::UpdateLeagueThresholds(const std::optional<std::vector<int>>& leagueThresholds) {
    const BettingConfig& config = Betting::Config();
    if (!leagueThresholds || !config.isLevellingEnabled || !config.leagues || config.leagues->empty())
        return;
    const std::vector<std::shared_ptr<League>>& leagues = *config.leagues;
    if (leagues[0])
        leagues[0]->minLevel = 0;
    const std::vector<int>& thresholds = *leagueThresholds;
    for (std::size_t i = 0; i < thresholds.size() && i < leagues.size(); ++i) {
        if (!leagues[i])
            continue;
        leagues[i]->index = static_cast<std::int32_t>(i);
        if (i + 1 < leagues.size() && leagues[i + 1])
            leagues[i + 1]->minLevel = thresholds[i];
        leagues[i]->maxLevel = thresholds[i] - 1;
    }
}

void BettingManager::UpdateStakes(const std::string& updatedStakes) {
    // TODO(async): the stake levels of the stake mode's configuration once the stake manager owns them.
    for (const auto part : std::views::split(updatedStakes, ';')) {
        std::vector<std::string> fields;
        for (const auto field : std::views::split(part, ','))
            fields.emplace_back(field.begin(), field.end());
        if (fields.size() < 2)
            continue;
        const auto level = std::ranges::find(LevellingManager::stakeLevels, fields[0], &StakeLevel::levelId);
        if (level == LevellingManager::stakeLevels.end())
            continue;
        std::int32_t amount = 0;
        const std::string& text = fields[1];
        if (std::from_chars(text.data(), text.data() + text.size(), amount).ptr != text.data() + text.size())
            amount = 0;
        if (amount != 0)
            level->stakeAmount = amount;
    }
}

} // namespace QORVX
