#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane::Scoring {

/// The clock and result of a finished match that a score is computed from.
struct MatchTimes {
    float ElapsedTime = 0;      ///< s played
    float PenaltyTime = 0;      ///< s added by penalties
    float BestTime = 0;         ///< s, the level's target
    float BestTimeDefault = 0;  ///< s, the level's default target
    float TimeLimitDefault = 0; ///< s, the level's default limit
    bool Failed = false;
};

struct LevelScoreValues {
    static constexpr int TimeScoreMax = 5000;
    static constexpr int TimeScoreMin = 0;
};

/// The score of one played level; all values are zero until `CalculatePoints` runs.
class IScore {
public:
    virtual ~IScore() = default;

    int finalScore = 0;
    int prevScore = 0;
    bool isHighscore = false;
    bool isFirst = false;
    bool AllStars() const { return StarCount == 3; }
    int StarCount = 0;
    /// s: elapsed plus penalty time.
    float ScoredTime = 0;

    /// A failed level scores 0 with 0 stars.
    void CalculatePoints(const MatchTimes& times);
    /// How far the score is into its star band, 0..1; 1 below the first band.
    virtual float CalculateStarsLimit() const = 0;
    virtual int CalculateStarsCount() const = 0;
    virtual int CalculateTimeScore() const = 0;

protected:
    MatchTimes times;
    /// s: elapsed plus penalty time.
    float Time() const { return times.ElapsedTime + times.PenaltyTime; }
};

/// Grows as the time shrinks: the target time gives 5000, half of it 10000. Stars at 2500 and 5000.
class LevelScore : public IScore {
public:
    float CalculateStarsLimit() const override;
    int CalculateStarsCount() const override;
    int CalculateTimeScore() const override;

    /// The result fields, as the player statistics keep them.
    static void Describe(engine::TypeBuilder<LevelScore>& type);
};

/// Stars by time bands: within the default target 3, within half-way to the default limit 2, else 1.
class ReverseTimeScore : public IScore {
public:
    float CalculateStarsLimit() const override;
    int CalculateStarsCount() const override;
    int CalculateTimeScore() const override;
};

/// A drift level scores 0 and takes the stars of `LevelScore` for that score: 1.
class DriftLevelScore : public LevelScore {
public:
    float CalculateStarsLimit() const override { return 1; }
    int CalculateTimeScore() const override { return 0; }
};

} // namespace holdvane::Scoring
