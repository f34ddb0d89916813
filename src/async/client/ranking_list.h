#pragma once

#include "async/client/data_records.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// A ranking answer: its rows, the count of the whole ranking and the league week it belongs to, with the runs of
/// equal rewards that the leaderboards draw as reward tiers.
template <class T>
struct RankingList {
    /// A run of neighbouring rows that pay the same reward; positions are 1-based places in `rankings`, both ends
    /// included.
    struct RewardRange {
        /// The whole reward of the run, when the run was found by the reward dictionaries; empty otherwise.
        std::map<std::string, std::int32_t> rewards;
        std::int32_t amount = 0;
        int beginning = 0;
        int end = 0;

        bool operator==(const RewardRange&) const = default;
    };

    std::optional<std::vector<T>> rankings;
    std::int32_t totalRecordsCount = 0;       ///< rows in the whole ranking, not only these
    std::optional<std::int32_t> league;       ///< "CL"
    std::optional<std::int32_t> secondsToEnd; ///< s until the week ends
    std::optional<std::int32_t> week;
    std::optional<WeeklyLeaderboardsResult> lastWeekResults;

    /// Runs by each row's "COINS".
    std::vector<RewardRange> rewardRanges() const {
        return GetRewardRanges([](const T& row) { return row.rewardAmount(); });
    }
    /// Runs by each row's "COINS2".
    std::vector<RewardRange> secondaryRewardRanges() const {
        return GetRewardRanges([](const T& row) { return row.secondaryRewardAmount(); });
    }

    /// Runs of rows with the same amount of 1 or more; rows below 1 belong to no run.
    std::vector<RewardRange> GetRewardRanges(const std::function<std::int32_t(const T&)>& selector) const {
        std::vector<RewardRange> ranges;
        if (!rankings)
            return ranges;
        std::optional<RewardRange> open;
        for (int i = 0; i < static_cast<int>(rankings->size()); ++i) {
            const std::int32_t amount = selector((*rankings)[i]);
            if (open && amount == open->amount)
                continue;
            if (open) {
                open->end = i;
                ranges.push_back(*open);
                open.reset();
            }
            if (amount >= 1)
                open = RewardRange{{}, amount, i + 1, 0};
        }
        if (open) {
            open->end = static_cast<int>(rankings->size());
            ranges.push_back(*open);
        }
        return ranges;
    }

    /// Runs of rows whose whole reward dictionaries are equal and not worth nothing.
    std::vector<RewardRange> GetRewardRanges() const {
        std::vector<RewardRange> ranges;
        if (!rankings)
            return ranges;
        std::optional<RewardRange> open;
        for (int i = 0; i < static_cast<int>(rankings->size()); ++i) {
            const auto& row = (*rankings)[i];
            const std::map<std::string, std::int32_t> none;
            const auto& rewards = row.rewards ? *row.rewards : none;
            std::int64_t total = 0;
            for (const auto& [key, value] : rewards)
                total += value;
            if (open && total != 0 && rewards == open->rewards)
                continue;
            if (open) {
                open->end = i;
                ranges.push_back(*open);
                open.reset();
            }
            if (total >= 1)
                open = RewardRange{rewards, 0, i + 1, 0};
        }
        if (open) {
            open->end = static_cast<int>(rankings->size());
            ranges.push_back(*open);
        }
        return ranges;
    }
};

} // namespace QORVX
