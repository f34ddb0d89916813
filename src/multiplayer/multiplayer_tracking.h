#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace holdvane {

/// The analytics summary of one online match: play time, trophies, score, events and the rented car. Every number
/// is coarsened into buckets before it is reported, so that no report singles a player out. The clock runs from
/// creation until the data is first taken.
class MultiplayerTracking {
public:
    MultiplayerTracking();

    /// Stops the clock; the keys "PlayTime", "TrophyCollected", "Score" and "RentedIndex", in that order.
    std::vector<std::pair<std::string, std::string>> GetTrackingData();
    /// The same pairs, one "key : value" a line.
    std::string GetTrackingDataString();

    int GetPlayTime() const;
    int GetPlayTimeInSeconds() const;
    int GetTrophyCollected() const { return CountBucket(TrophyCollected); }
    int GetScore() const { return ScoreBucket(score); }
    int GetEventsCount() const { return CountBucket(EventCount); }
    /// -1 without a rented car.
    static int GetRentedCarIndex();

    /// Keeps the first non-zero score of the largest magnitude, sign and all.
    void SetScore(int value);
    int Score() const { return score; }

    int TrophyCollected = 0;
    int EventCount = 0;

    static int PlayTimeBucket(int seconds);
    static int CountBucket(int count);
    static int ScoreBucket(int score);

private:
    using Clock = std::chrono::steady_clock;

    int score = 0;
    Clock::time_point started;
    /// Set once the data has been taken.
    std::optional<Clock::duration> stopped;
};

} // namespace holdvane
