/*
 * Turns a match's times into points and stars. CalculatePoints stores the times first, because the
 * virtual score and star methods read them through Time(), and a failed match ends at zero before
 * either of them runs. LevelScore takes its stars from the points, while ReverseTimeScore takes
 * them straight from the time.
 */
#include "progression/records/level_score.h"

#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"

namespace holdvane::Scoring {

namespace {
constexpr float M = static_cast<float>(LevelScoreValues::TimeScoreMax);
constexpr float H = M * 0.5f;
} // namespace

void IScore::CalculatePoints(const MatchTimes& matchTimes) {
    times = matchTimes;
    ScoredTime = Time();
    if (times.Failed) {
        finalScore = 0;
        StarCount = 0;
        return;
    }
    finalScore = CalculateTimeScore();
    StarCount = CalculateStarsCount();
}

int LevelScore::CalculateTimeScore() const {
    const float t = Time();
    // Times up to 0.05 s count as 0.1 s, which keeps the divisor above zero. A target of 30 s
    // finished in 60 s gives 30 / 60 * 5000 = 2500.
    const float d = t > 0.05f ? t : 0.1f;
    return engine::RoundToInt(times.BestTime / d * M);
}

int LevelScore::CalculateStarsCount() const {
    const float s = static_cast<float>(CalculateTimeScore());
    return s >= M ? 3 : s >= H ? 2 : 1;
}

float LevelScore::CalculateStarsLimit() const {
    const float s = static_cast<float>(CalculateTimeScore());
    if (s >= M)
        return (s - M) / M;
    if (s >= H)
        return (s - H) / (M - H);
    return 1;
}

int ReverseTimeScore::CalculateTimeScore() const {
    const float t = Time();
    return t <= 0 ? 0 : engine::RoundToInt(times.BestTimeDefault * M / t);
}

int ReverseTimeScore::CalculateStarsCount() const {
    const float t = Time();
    const float b = times.BestTimeDefault;
    // The two-star limit lies midway between target and limit: 60 s and 120 s give 90 s, so a time
    // of 75 s earns 2 stars.
    const float k = b + (times.TimeLimitDefault - b) * 0.5f;
    return t <= b ? 3 : t <= k ? 2 : 1;
}

float ReverseTimeScore::CalculateStarsLimit() const {
    const float t = Time();
    const float b = times.BestTimeDefault;
    const float k = b + (times.TimeLimitDefault - b) * 0.5f;
    if (t <= b)
        return (b - t) / b;
    if (t <= k)
        return (k - t) / k;
    return 1;
}

void LevelScore::Describe(engine::TypeBuilder<LevelScore>& type) {
    type.Name("Holdvane.Scoring.LevelScore");
    type.Field("finalScore", &LevelScore::finalScore);
    type.Field("prevScore", &LevelScore::prevScore);
    type.Field("isHighscore", &LevelScore::isHighscore);
    type.Field("isFirst", &LevelScore::isFirst);
    type.Field("StarCount", &LevelScore::StarCount);
    type.Field("ScoredTime", &LevelScore::ScoredTime);
}

} // namespace holdvane::Scoring
