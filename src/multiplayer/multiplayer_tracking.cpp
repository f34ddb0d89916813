/*
 * Turns the raw counters of a match into coarse figures for a report. The first call that takes
 * the data freezes the play time, so later reads repeat it, while score, trophies and rented car
 * are read afresh on each call. The three bucket functions share one table walk, which picks a
 * rounding step by the size of the value.
 */
#include "multiplayer/multiplayer_tracking.h"

#include "garage/cars/rent_car.h"

#include <algorithm>
#include <cstdlib>

namespace holdvane {

namespace {

/// Rounds down to a multiple of `step`.
constexpr int Down(int value, int step) {
    return value / step * step;
}

/// Below each bound, values round down to the step beside it; at or past the last bound they report `cap`.
struct Band {
    int below;
    int step;
};

// The first band whose bound exceeds the value wins, so the bands must be listed in ascending
// order. With the count bands, 13 skips 6 and 12, falls below 22 and rounds by 3 to 12.
int Bucket(int value, std::initializer_list<Band> bands, int cap) {
    for (const Band& band : bands)
        if (value < band.below)
            return band.step == 1 ? value : Down(value, band.step);
    return cap;
}

} // namespace

MultiplayerTracking::MultiplayerTracking() : started(Clock::now()) {}

std::vector<std::pair<std::string, std::string>> MultiplayerTracking::GetTrackingData() {
    if (!stopped)
        stopped = Clock::now() - started;
    return {{"PlayTime", std::to_string(GetPlayTime())},
            {"TrophyCollected", std::to_string(GetTrophyCollected())},
            {"Score", std::to_string(GetScore())},
            {"RentedIndex", std::to_string(GetRentedCarIndex())}};
}

std::string MultiplayerTracking::GetTrackingDataString() {
    std::string text;
    for (const auto& [key, value] : GetTrackingData()) {
        text += key;
        text += " : ";
        text += value;
        text += '\n';
    }
    return text;
}

int MultiplayerTracking::GetPlayTimeInSeconds() const {
    // Milliseconds are divided as integers, so a part of a second is dropped: 12.9 s reports 12.
    const Clock::duration elapsed = stopped ? *stopped : Clock::now() - started;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 1000);
}

int MultiplayerTracking::GetPlayTime() const {
    return PlayTimeBucket(GetPlayTimeInSeconds());
}

int MultiplayerTracking::GetRentedCarIndex() {
    return RentCar::CarIsRented() ? RentCar::GetCarIndex() : -1;
}

void MultiplayerTracking::SetScore(int value) {
    // The comparison is strict and by magnitude: after 200, a score of -300 replaces it, but -200
    // does not.
    if (score == 0 || std::llabs(value) > std::llabs(score))
        score = value;
}

int MultiplayerTracking::PlayTimeBucket(int seconds) {
    return Bucket(seconds, {{20, 5}, {60, 20}, {240, 30}, {600, 60}, {2000, 180}, {7200, 600}}, 7200);
}

int MultiplayerTracking::CountBucket(int count) {
    return Bucket(count, {{6, 1}, {12, 2}, {22, 3}, {50, 5}}, 50);
}

// Buckets the magnitude and puts the sign back, so gains and losses coarsen alike: -730 falls
// below 1000, rounds by 200 to 600 and reports -600.
int MultiplayerTracking::ScoreBucket(int value) {
    // The lowest int has no opposite; its magnitude is past every band anyway.
    const int magnitude = Bucket(static_cast<int>(std::min<long long>(std::llabs(value), 20000)),
                                 {{50, 20}, {200, 50}, {1000, 200}, {5000, 1000}, {20000, 5000}}, 20000);
    return value < 0 ? -magnitude : magnitude;
}

} // namespace holdvane
