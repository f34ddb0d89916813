/*
 * Turns finished stake games into experience, experience into a chain of level-ups, and last
 * week's rank into a league. Level, experience and the two masking keys are read from and written
 * to the stored properties on each call, while the configuration, lock and cap live in static
 * members until Reset. A gain flows from AddExperience to TryLevelUp and LevelUp, which call each
 * other until the next threshold is out of reach. LoadConfig has to run first: without thresholds
 * the level stays put however much experience is added. The waiting level-up list and the league
 * calculation are separate from that chain.
 */
#include "async/modes/levelling_manager.h"

#include "async/client/client.h"
#include "async/client/league_result.h"
#include "async/client/stored_values.h"
#include "async/modes/betting_manager.h"
#include "data/service/data_service_interface.h"
#include "engine/math/random.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QORVX {

namespace {

using stored::Container;
using stored::Read;
using stored::Write;

/// A masking key: drawn once per install and stored, so that every later read gives the same value.
template <class T>
T MaskingKey(const std::string& key, int from, int to) {
    const auto& data = Velmoran::Core::Data;
    // Without a data container nothing is drawn or stored, so a call made too early gets 0 and a
    // later one can get a different key.
    if (!data)
        return 0;
    if (!data->ContainsPropertyKey(key)) {
        const T value = static_cast<T>(engine::Random::Shared().Range(from, to));
        // The drawn value is handed over as the default of a key known to be absent, and the Save
        // that follows keeps it for later runs. Drawing again for an existing key would make
        // values masked with the old one unreadable.
        data->GetProperty<T>(key, value, Container());
        data->Save(Betting::DataContainerKey());
    }
    return Read<T>(key, T{});
}

bool LevellingEnabled() {
    return Betting::Config().isLevellingEnabled;
}

} // namespace

void LevellingManager::LoadConfig() {
    if (Velmoran::Core::Config)
        levellingConfig = Velmoran::Core::Config->GetConfigNode<LevellingConfig>(LevellingConfig::ConfigKey);
}

void LevellingManager::Reset() {
    levellingConfig.reset();
    isLevellingLocked = false;
    maxLevel.reset();
    BettingBoosts::experienceBoost = 1;
}

int LevellingManager::level() {
    return Read<int>("QORVX_level", 0);
}

void LevellingManager::SetLevel(int value) {
    // With levelling off or no thresholds the value is stored as given and experience stays
    // untouched.
    if (!LevellingEnabled() || ThresholdCount() == 0) {
        Write<int>("QORVX_level", value);
        return;
    }
    // With thresholds 0, 100 and 250, SetLevel(5) stores 2, and an experience of 40 is then raised
    // to 250.
    const int stored = std::min(value, ThresholdCount() - 1);
    Write<int>("QORVX_level", stored);
    if (experience() < Threshold(stored))
        SetExperience(Threshold(stored));
}

int LevellingManager::experience() {
    return Read<int>("QORVX_experience", 0);
}

void LevellingManager::SetExperience(int value) {
    Write<int>("QORVX_experience", value);
}

int LevellingManager::Xor() {
    return MaskingKey<int>("qorvx_xor", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::uint16_t LevellingManager::SmallXor() {
    return MaskingKey<std::uint16_t>("qorvx_small_xor", 0, 65535);
}

int LevellingManager::ThresholdCount() {
    if (!levellingConfig || !levellingConfig->experienceForLevelThresholds)
        return 0;
    return static_cast<int>(levellingConfig->experienceForLevelThresholds->size());
}

int LevellingManager::Threshold(int of) {
    // An index outside the list, or a missing list, gives 0, so callers can ask for a level's
    // floor without checking first.
    if (of < 0 || of >= ThresholdCount())
        return 0;
    return (*levellingConfig->experienceForLevelThresholds)[static_cast<std::size_t>(of)].totalExperiencePointsNeeded;
}

int LevellingManager::currentLevelExperienceAcquired() {
    return experience() - Threshold(level());
}

int LevellingManager::nextLevelExperienceRequired() {
    const int current = level();
    if (current + 1 >= ThresholdCount())
        return 1;
    // With thresholds 0, 100 and 250, level 1 spans 150 points; at 130 experience 30 of them are
    // acquired and the progress is 0.2.
    return Threshold(current + 1) - Threshold(current);
}

float LevellingManager::currentLevelProgress() {
    if (level() + 1 >= ThresholdCount())
        return 0;
    return static_cast<float>(currentLevelExperienceAcquired()) / static_cast<float>(nextLevelExperienceRequired());
}

float LevellingManager::ResultMultiplier(EloWinner winner) {
    // The defaults of the config struct stand in until a configuration is loaded. A lost game has
    // no multiplier of its own and earns the plain base gain.
    static const LevellingConfig defaults;
    const LevellingConfig& config = levellingConfig ? *levellingConfig : defaults;
    switch (winner) {
    case EloWinner::Player: return config.winExperienceMultiplier;
    case EloWinner::Draw: return config.drawExperienceMultiplier;
    case EloWinner::Opponent: break;
    }
    return 1;
}

void LevellingManager::AddExperience(const StakeLevel& stakeLevel, EloWinner winner) {
    if (isLevellingLocked)
        return;
    float prestige = 1;
    const std::string currentPrestige = BettingManager::currentPrestige();
    // The first entry with the current prestige's id decides; with no match the factor stays 1.
    if (LevellingEnabled() && levellingConfig && levellingConfig->prestigeMultipliers && !currentPrestige.empty())
        for (const auto& multiplier : *levellingConfig->prestigeMultipliers)
            if (multiplier.prestigeID == currentPrestige) {
                prestige = static_cast<float>(multiplier.experienceMultiplier);
                break;
            }
    // The fraction is cut only after all factors are applied: base 25, win multiplier 1.5 and
    // prestige 2 give 75, whereas cutting 37.5 first would give 74.
    const float gain = prestige * (ResultMultiplier(winner) * static_cast<float>(stakeLevel.baseExperienceGain)) *
                       BettingBoosts::experienceBoost;
    AddExperience(static_cast<int>(std::trunc(gain)));
}

void LevellingManager::AddExperience(int experienceGain) {
    if (isLevellingLocked)
        return;
    // At the cap, as under the lock, the gain is dropped before the event, so listeners hear
    // nothing of it.
    if (maxLevel && level() >= *maxLevel)
        return;
    experienceGained.Raise(experienceGain);
    SetExperience(experience() + experienceGain);
    TryLevelUp();
}

int LevellingManager::GetExperienceForLevel(const std::string& levelID, EloWinner winner) {
    const StakeLevel* found = BettingManager::GetStakeLevelWithID(levelID);
    if (!found)
        return -1;
    // Must use the same multiplier and truncation as AddExperience, or the forecast would differ
    // from the gain of an unboosted game.
    return static_cast<int>(std::trunc(ResultMultiplier(winner) * static_cast<float>(found->baseExperienceGain)));
}

void LevellingManager::ResetExperience() {
    // Experience goes first because SetLevel may raise it again to the floor of level 0. In the
    // opposite order it could end below that floor.
    SetExperience(0);
    SetLevel(0);
}

void LevellingManager::ShowTutorialLevelUpWindow() {
    // Adds exactly what is missing: with thresholds 100 and 250 around level 1 and 130 experience,
    // that is 150 - 30 = 120, which reaches 250 and triggers the level-up.
    AddExperience(nextLevelExperienceRequired() - currentLevelExperienceAcquired());
    Betting::CheckLevelUp();
}

void LevellingManager::LockLevelling(bool shouldLowerExperienceToMinimumOnCurrentLevel) {
    isLevellingLocked = true;
    // The lock stops only the AddExperience methods, so this direct write still takes effect.
    if (shouldLowerExperienceToMinimumOnCurrentLevel)
        SetExperience(Threshold(level()));
}

// Returns true when at least one level was gained. LevelUp relies on this to know whether a deeper
// call has already reported the final level.
bool LevellingManager::TryLevelUp() {
    if (level() + 1 >= ThresholdCount())
        return false;
    if (experience() < Threshold(level() + 1))
        return false;
    LevelUp();
    // After the whole chain: experience past the cap level's floor is dropped.
    if (maxLevel && level() == *maxLevel)
        SetExperience(Threshold(level()));
    return true;
}

void LevellingManager::LevelUp() {
    // Makes no experience check of its own; SetLevel lifts experience to the new floor if needed.
    // The level is stored before the event, so listeners that read level() see the new one. With
    // thresholds 0, 100 and 250, 260 experience at level 0 raises the event for 1 and 2 but sends
    // only 2.
    SetLevel(level() + 1);
    OnLevelUp(level());
    if (TryLevelUp())
        return;
    // Only the last level of a chain goes to the server.
    if (Client* client = Client::Instance())
        client->SetLevelRequest(level());
}

void LevelUpManager::AddCollectedLevelUp(int reached) {
    std::vector<int> list = GetAllCollectedLevelUps().value_or(std::vector<int>{});
    if (std::ranges::find(list, reached) == list.end())
        list.push_back(reached);
    Write<std::vector<int>>(std::string(levelUpItemsKey), std::move(list));
}

int LevelUpManager::GetCollectedLevelUp() {
    const auto list = GetAllCollectedLevelUps();
    // 0 stands for an empty list, so use IsCollectedLevelUpAvailable to learn whether anything
    // waits.
    return list && !list->empty() ? list->front() : 0;
}

std::optional<std::vector<int>> LevelUpManager::GetAllCollectedLevelUps() {
    const std::string key(levelUpItemsKey);
    if (!Velmoran::Core::Data || !Velmoran::Core::Data->ContainsPropertyKey(key))
        return std::nullopt;
    return Read<std::vector<int>>(key, {});
}

void LevelUpManager::RemoveCollectedLevelUp(int value) {
    auto list = GetAllCollectedLevelUps();
    if (!list || list->empty())
        return;
    // One erase is enough because AddCollectedLevelUp admits no duplicates. After the last removal
    // an empty list stays stored, which differs from none.
    if (const auto found = std::ranges::find(*list, value); found != list->end())
        list->erase(found);
    Write<std::vector<int>>(std::string(levelUpItemsKey), std::move(*list));
}

bool LevelUpManager::IsCollectedLevelUpAvailable() {
    const auto list = GetAllCollectedLevelUps();
    return list && !list->empty();
}

const LeagueConfig& LeagueCalculator::Config() {
    if (!config && Velmoran::Core::Config)
        config = Velmoran::Core::Config->GetConfigNode<LeagueConfig>(LeagueConfig::ConfigKey);
    if (!config)
        config = std::make_shared<LeagueConfig>();
    return *config;
}

bool LeagueCalculator::promotionAllowed() {
    if (!Config().allowPromotionManualy)
        return true;
    return Read<bool>("qorvx_promotion_allowed", false);
}

void LeagueCalculator::SetPromotionAllowed(bool value) {
    Write<bool>("qorvx_promotion_allowed", value);
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->Save(Betting::DataContainerKey());
}

int LeagueCalculator::CalculateLeague(const LeagueResult* lastWeekResult) {
    if (!lastWeekResult || !lastWeekResult->league)
        return 0;
    const int last = *lastWeekResult->league;
    int result = last;
    const LeagueConfig& leagues = Config();
    if (leagues.leagues && promotionAllowed()) {
        const auto& own = *leagues.leagues;
        const auto& framework = Betting::Config().leagues;
        // The longer list sets the top: 3 own leagues and 5 framework leagues give top 4.
        const int count = static_cast<int>(std::max(own.size(), framework ? framework->size() : std::size_t{0}));
        const int top = std::max(count - 1, 0);
        const int index = leagues.useTheSamePromotionRangesForAllLeagues ? 0 : last;
        if (index >= 0 && index < static_cast<int>(own.size()))
            for (const auto& range : own[static_cast<std::size_t>(index)].promotionRanges)
                if (range.from <= lastWeekResult->rank && lastWeekResult->rank <= range.to)
                    result = std::clamp(last + range.promotion, 0, top);
    }
    // A demotion by range stands whatever the score, and any nonzero score keeps the result.
    if (result < last || lastWeekResult->score != 0)
        return result;
    // Not demoted and nothing scored: no promotion, and a demotion when the settings ask for one.
    return leagues.demoteUserWithZeroScore ? std::max(last - 1, 0) : last;
}

} // namespace QORVX
