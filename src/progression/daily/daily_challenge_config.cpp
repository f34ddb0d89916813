/*
 * Turns challenge results into single comparable numbers and back, and looks up levels and reward
 * tables in the daily challenge's configuration. GetUnifiedValue and ParseUnifiedValue are a pair:
 * a change to one formula needs the matching change in the other. The lookups scan short lists
 * from the front and skip null entries, and the Describe functions name the fields for the type
 * system.
 */
#include "progression/daily/daily_challenge_config.h"

#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"
#include "match/level_data_manager.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

// A greater result is always the better one, so a time where shorter is better is subtracted from
// MaxTime. In the combined types the score is the whole part and the time the fraction: score 12
// in 2500 s gives 12 + 1 - 0.25 = 12.75 when shorter is better and 12.25 when longer is. The time
// has to lie between 0 and MaxTime, or it would outweigh a point of score.
float ChallengeScoreValue::GetUnifiedValue(std::int32_t score, float time, ChallengeScoreType type) {
    const auto points = static_cast<float>(score);
    switch (type) {
    case ChallengeScoreType::Score: return points;
    case ChallengeScoreType::TimeIncreasing: return MaxTime - time;
    case ChallengeScoreType::TimeDecreasing: return time;
    case ChallengeScoreType::ScoreAndTimeIncreasing: return points + 1 - time / MaxTime;
    case ChallengeScoreType::ScoreAndTimeDecreasing: return points + time / MaxTime;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return 0;
}

// Undoes the formulas above: 12.75 with ScoreAndTimeIncreasing gives score 12 and (12 - 12.75 + 1)
// * 10000 = 2500 s, and 12.25 with ScoreAndTimeDecreasing gives the same pair. The types that rank
// by one quantity leave the other at 0.
ChallengeScoreValue ChallengeScoreValue::ParseUnifiedValue(float value, ChallengeScoreType type) {
    ChallengeScoreValue parsed;
    const float whole = std::trunc(value);
    const auto n = static_cast<std::int32_t>(whole);
    switch (type) {
    case ChallengeScoreType::Score: parsed.Score = n; break;
    case ChallengeScoreType::TimeIncreasing: parsed.Time = MaxTime - value; break;
    case ChallengeScoreType::TimeDecreasing: parsed.Time = value; break;
    case ChallengeScoreType::ScoreAndTimeIncreasing:
        // A whole number is the score with all the time there is: no run is timed at nothing.
        parsed.Score = n;
        parsed.Time = (whole - value + 1) * MaxTime;
        break;
    case ChallengeScoreType::ScoreAndTimeDecreasing:
        parsed.Score = n;
        parsed.Time = (value - whole) * MaxTime;
        break;
    }
    return parsed;
}

// With thresholds 1, 10 and 100, rank 7 gives tier 1 and rank 500 gives 3, which is no valid
// index, so a caller must compare the result with the number of tiers first. The thresholds have
// to ascend, because the first match wins.
std::size_t ChallengeEventRewards::TierOfRank(std::int32_t rank) const {
    const auto found = std::ranges::find_if(
        challengeRewards, [rank](const ChallengeEventReward& tier) { return tier.ScoreThreshold >= rank; });
    return static_cast<std::size_t>(found - challengeRewards.begin());
}

std::shared_ptr<DailyChallengeSettings> DailyChallengeLoopConfigNode::FindChallengeByID(const std::string& id) const {
    for (const auto& settings : levelsList)
        if (settings && settings->ID() == id)
            return settings;
    Velmoran::Log::Error("Daily Challenge Config doesn't contain settings for level ID: " + id);
    return nullptr;
}

// The table stays owned by challengeRewards, so the pointer must not outlive its entry there.
const ChallengeEventRewards* DailyChallengeLoopConfigNode::FindRewards(std::string_view id) const {
    for (const auto& table : challengeRewards)
        if (table && table->ID == id)
            return table.get();
    return nullptr;
}

std::vector<std::string> DailyChallengeLoopConfigNode::GetLevelGroupIDs() {
    return LevelGroups::GetAllIDs();
}

std::vector<std::string> DailyChallengeLoopConfigNode::GetLevelNamesInGroup(const std::string& group) {
    return LevelDataManager::Instance().GetLevelList(group);
}

void Describe(engine::TypeBuilder<ChallengeScoreType>& type) {
    type.Value("Score", ChallengeScoreType::Score)
        .Value("TimeIncreasing", ChallengeScoreType::TimeIncreasing)
        .Value("TimeDecreasing", ChallengeScoreType::TimeDecreasing)
        .Value("ScoreAndTimeIncreasing", ChallengeScoreType::ScoreAndTimeIncreasing)
        .Value("ScoreAndTimeDecreasing", ChallengeScoreType::ScoreAndTimeDecreasing);
}

void CurrencyReward::Describe(engine::TypeBuilder<CurrencyReward>& type) {
    type.Field("Currency", &CurrencyReward::Currency).Field("Amount", &CurrencyReward::Amount);
}

void ChallengeEventReward::Describe(engine::TypeBuilder<ChallengeEventReward>& type) {
    type.Field("ScoreThreshold", &ChallengeEventReward::ScoreThreshold)
        .Field("LootBoxID", &ChallengeEventReward::LootBoxID)
        .Field("CurrencyRewards", &ChallengeEventReward::CurrencyRewards);
}

void ChallengeEventRewards::Describe(engine::TypeBuilder<ChallengeEventRewards>& type) {
    type.Field("ID", &ChallengeEventRewards::ID)
        .Field("tiersCount", &ChallengeEventRewards::tiersCount)
        .Field("challengeRewards", &ChallengeEventRewards::challengeRewards);
}

void DailyChallengeSettings::Describe(engine::TypeBuilder<DailyChallengeSettings>& type) {
    type.Field("level", &DailyChallengeSettings::level).Field("scoreType", &DailyChallengeSettings::scoreType);
}

void DailyChallengeLoopConfigNode::Describe(engine::TypeBuilder<DailyChallengeLoopConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>()
        .Field("levelsList", &DailyChallengeLoopConfigNode::levelsList)
        .Field("challengeRewards", &DailyChallengeLoopConfigNode::challengeRewards)
        .Field("reward", &DailyChallengeLoopConfigNode::reward);
}

} // namespace holdvane
