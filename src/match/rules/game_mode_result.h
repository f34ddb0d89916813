#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class PlayerEntity;
enum class GameModeType;

/// Where a participant's match stands.
enum class ResultSummary : std::int32_t { InProgress = 0, Failed = 1, Finished = 2 };

/// One participant's outcome of a match: when it finished, how it ended and the one number it is ranked by (higher
/// is better). Each mode refines it. A result leaves InProgress once; later finishes change nothing.
class GameModeResult {
public:
    virtual ~GameModeResult() = default;

    const std::shared_ptr<PlayerEntity>& Entity() const { return entity; }
    void SetEntity(std::shared_ptr<PlayerEntity> participant) { entity = std::move(participant); }

    virtual void Init() {}
    /// The participant is out or done: the finish time is the match's elapsed time, taken once.
    virtual void HasFinished();
    /// The end of the match for a participant still playing.
    virtual void ApproximateResult() { HasFinished(); }
    virtual float SortingValue() const { return FinishTime; }
    /// The text of the end screens.
    virtual std::string DisplayResult() const;
    /// The match goes on while at least this many participants are in play.
    virtual int AmountOfPlayersRequired() const { return 2; }
    /// Whether the local participant being out ends its match online.
    virtual bool CanLeaveEarly() const { return false; }
    /// Makes up the score a participant would have made had everyone else not left early.
    virtual void BoostResultOnEarlyLeave(float minFlatBonus, float maxFlatBonus, float multiplier);
    /// For a level played for its pass, once the places are handed out among `participants`: a participant who got
    /// to the end without earning the level has failed it. Modes whose end alone earns the level change nothing.
    virtual void FailIfLevelNotEarned(int participants) { (void)participants; }
    /// Whether the participant reached the end leaving undone the task that its mode sets every match, whatever its
    /// place; only a hunt for coins sets one. Such a match counts as failed, a level from the lists or not.
    virtual bool LeftItsTaskUndone() const { return false; }

    bool IsFinished() const { return Summary != ResultSummary::InProgress; }
    /// Read from the networked player while it is spawned, else the local copy.
    bool LeftEarly() const;
    void SetLeftEarly(bool value);
    /// The participant's count of a collection key over all its cars; 0 without a participant.
    float CollectedAmount(const std::string& key) const;

    int FinalPlace = 0;   ///< 1 for the best; set when the results are finalized
    float FinishTime = 0; ///< s of match time
    ResultSummary Summary = ResultSummary::InProgress;
    bool Disconnected = false;
    bool DidNotFinish = false;

protected:
    /// The base step of `HasFinished`; true when the result was still in progress.
    bool FinishOnce();
    /// Adds to the participant's count through its current car, as a pickup would.
    void AddCollected(const std::string& key, float amount) const;
    bool Alive() const;

    std::shared_ptr<PlayerEntity> entity;
    bool leftEarly = false;
};

/// Last one standing: ranked by the time it lasted, with the health left breaking ties among survivors.
class LMSModeResult : public GameModeResult {
public:
    void HasFinished() override;
    float SortingValue() const override { return FinishTime + hpValue; }
    std::string DisplayResult() const override;
    bool CanLeaveEarly() const override { return true; }

    float hpValue = 0;
};

/// Ranked by "DMScore"; leaving early ranks last.
class DeathMatchModeResult : public GameModeResult {
public:
    void HasFinished() override;
    float SortingValue() const override;
    std::string DisplayResult() const override;
    void BoostResultOnEarlyLeave(float minFlatBonus, float maxFlatBonus, float multiplier) override;
    /// Surviving is not enough for a level: it is earned by a score of one's own and a place in the better half of
    /// the field, the middle place of an odd field included.
    void FailIfLevelNotEarned(int participants) override;
    static bool EarnsTheLevel(int score, int place, int participants);

    int finalScore = 0;
};

/// Ranked by time: finishers first, then those who did not finish, then the disconnected.
class RaceModeResult : public GameModeResult {
public:
    void HasFinished() override;
    /// A racer still on the track is ranked as if it kept its pace to the line.
    void ApproximateResult() override;
    float SortingValue() const override;
    std::string DisplayResult() const override;
    int AmountOfPlayersRequired() const override { return 1; }
    bool CanLeaveEarly() const override { return true; }
    /// Moves a finish that was heard of late back by that delay, never before the start.
    void BackdateFinish(float seconds);
    /// A level's race is passed only over the line: a racer still on the track when the clock ran out keeps the
    /// place its pace gives it, but fails the level.
    void FailIfLevelNotEarned(int participants) override;

    /// Below this share of the race the pace is not trusted (see ApproximateResult); the projected times still fall
    /// with every step along the route, so a racer barely off the line never outranks one ahead of it.
    static constexpr float MinimumProgress = 0.05f;
    float myTime = 0; ///< s

private:
    bool approximated = false; ///< projected from the racer's pace at the end rather than taken at the line
};

/// Ranked by "Score"; leaving early ranks last.
class ScoreModeResult : public GameModeResult {
public:
    void HasFinished() override;
    float SortingValue() const override;
    std::string DisplayResult() const override;
    int AmountOfPlayersRequired() const override { return 1; }
    void BoostResultOnEarlyLeave(float minFlatBonus, float maxFlatBonus, float multiplier) override;
    /// A hunt's score counts the time it took, so a hunt left idle to the end of its clock would score about its
    /// target time: a participant who got to the end has failed the level unless it was earned.
    void FailIfLevelNotEarned(int participants) override;
    /// A hunt for significant coins asks for all of them before the end, and for some score of the participant's
    /// own while others collected them.
    bool LeftItsTaskUndone() const override;

    int finalScore = 0;
};

/// A level of objectives: all participants rank alike; the referee sums the points.
class ObjectiveModeResult : public GameModeResult {
public:
    void Init() override;
    void HasFinished() override;
    float SortingValue() const override { return 0; }
    std::string DisplayResult() const override { return {}; }
    int AmountOfPlayersRequired() const override { return 1; }
    bool CanLeaveEarly() const override { return true; }
    /// Ignored for an index outside the objectives.
    void UpdateObjectiveScore(int index, float value);

    std::vector<float> results;
};

/// The results of one match, one per participant, and how they are ranked.
class GameModeResultsHandlerBase {
public:
    virtual ~GameModeResultsHandlerBase() = default;

    /// A new handler with the result kind of the mode; modes without one of their own use objective results.
    static std::unique_ptr<GameModeResultsHandlerBase> GetHandlerForMode(GameModeType mode);

    /// The participant's result, made on first request; never null.
    virtual GameModeResult& GetEntityResults(const std::shared_ptr<PlayerEntity>& entity) = 0;
    /// The participant's result, or null when it has none yet.
    virtual GameModeResult* FindEntityResults(const PlayerEntity& entity) = 0;
    virtual std::vector<GameModeResult*> GetAllResults() = 0;
    virtual int AmountOfPlayersRequired() const = 0;
    virtual bool CanLeaveEarly() const = 0;

    void InitAllResults();
    void ApproximateResults();
    /// Approximates the unfinished, sorts from best to worst (ties keep their order) and hands out the places.
    void FinalizeResults();
    /// Ties share the best place of the tie, and the next value skips the shared places: 10, 5, 5, 3 give 1, 2, 2, 4.
    void AssignPlacements();
    /// Results still in progress, bots included.
    int AnyPlayersLeft();
    /// As `AnyPlayersLeft`, humans only.
    int RealPlayersLeft();
    void BoostResultOnEarlyLeave(float minFlatBonus, float maxFlatBonus, float multiplier);
    /// `FailIfLevelNotEarned` on every result, once they are finalized.
    void FailResultsThatDidNotEarnTheLevel();

protected:
    virtual void SortResults() = 0;
};

/// The handler for one result kind.
template <class T>
class GameModeResultsHandler : public GameModeResultsHandlerBase {
public:
    GameModeResult& GetEntityResults(const std::shared_ptr<PlayerEntity>& entity) override {
        if (entity)
            if (GameModeResult* found = FindEntityResults(*entity))
                return *found;
        auto& made = results.emplace_back(std::make_unique<T>());
        made->SetEntity(entity);
        return *made;
    }
    GameModeResult* FindEntityResults(const PlayerEntity& entity) override {
        for (const auto& result : results)
            if (result->Entity().get() == &entity)
                return result.get();
        return nullptr;
    }
    std::vector<GameModeResult*> GetAllResults() override {
        std::vector<GameModeResult*> all;
        all.reserve(results.size());
        for (const auto& result : results)
            all.push_back(result.get());
        return all;
    }
    int AmountOfPlayersRequired() const override { return defaultResult.AmountOfPlayersRequired(); }
    bool CanLeaveEarly() const override { return defaultResult.CanLeaveEarly(); }

protected:
    void SortResults() override;

private:
    std::vector<std::unique_ptr<T>> results;
    T defaultResult;
};

} // namespace holdvane
