#pragma once

#include "async/client/request_params.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "match/game_mode_type.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::UI {
class Window;
}

namespace holdvane {

class GameManager;
class GameplayObjective;
class GameModeResult;
class GameModeResultsHandlerBase;
enum class ResultSummary : std::int32_t;
class MultiplayerCarControllerVoxel;
class PlayerEntity;

/// The referee of a match: at each start it makes one result per participant for the mode's results handler,
/// watches what ends the match in that mode (time up, eliminations, race finishes) and then asks the match manager
/// to finish 0.1 s later. After the match it hands out places and crate rewards. One lives in a match scene.
class GameplayMonitor : public engine::Component {
public:
    GameplayMonitor();
    ~GameplayMonitor() override;

    /// The registered referee, else one in the loaded scenes, else a new one under the "Singletons" object.
    static engine::Ref<GameplayMonitor> Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    /// Stands for the local participant wherever an entity id is asked for.
    static constexpr int LocalEntity = -2;
    static constexpr float OutOfLivesDelay = 1.5f; ///< s
    static constexpr std::string_view OutOfLivesWindow = "OutOfLives";
    static constexpr std::string_view OutOfTimeWindow = "OutOfTime";
    static constexpr std::string_view LeaveEarlyWindow = "LeaveEarly";

    /// Builds the results and hooks the mode's watchers; runs at every start of the match, restarts included.
    void StartGameMonitoring();
    /// The participant's result; null before monitoring starts or for an id that names no participant.
    GameModeResult* GetResult(int entityID);
    GameModeResult* GetResult(const PlayerEntity& entity);
    /// After the match, best first.
    std::vector<GameModeResult*> GetResults();
    int GetPlayerResultCount();
    /// Every participant has an id on the async game server and a result, so the room's results can be reported.
    bool CanSendResults();
    /// The room-score report: one line per participant, in the registry's order, with its id on the async game
    /// server, its final place (0 until the results are finalized) and the value that it was ranked by.
    std::vector<QORVX::ReportRoomScoreParams::Result> ResultsToQORVXResults();
    /// "entity place value;" for each result in the order of `GetResults`, the value that it is ranked by, so that
    /// peers can compare their outcomes.
    std::string ResultsSummary();
    /// Approximates the unfinished, sorts and hands out places; the match manager calls it once the match is over.
    void CalculateGameResults();
    /// A level played for its pass is decided as its match ends: the cars are stopped, so the results are finalized
    /// at once, and those who reached the end without earning the level fail it, as does the player of a level of
    /// objectives whose main objectives were not met. The finalizing after the closing move then leaves them as
    /// they are.
    void SettleLevelResults();
    /// Whether every main objective was completed, or would count as won were the match to end now.
    bool MainObjectivesMet() const;

    /// The local participant's crate reward: 3 for first place down to 0 for fourth; 0 after a failure.
    int GetCrateRewardValue();
    int GetCrateRewardValue(const GameModeResult& result) const;

    // What ends the match.
    /// Ends the match, whatever the mode but free driving.
    void CallTimeUp() { CallDelayedFinish(); }
    /// A participant is out or done: decides whether the match goes on for the others. Ignores ids that name no
    /// participant.
    void SetPlayerHasFinished(int entityID);
    /// A participant has lost its last car.
    void OnPlayerEliminated(int entityID);
    /// A participant has crossed the line on its last lap.
    void OnPlayerRaceFinished(int entityID);
    /// A racer simulated on another peer crossed the line `secondsAgo` s before its flag reached this one.
    void OnRemoteRaceFinished(int entityID, float secondsAgo);
    /// The player restarts the level.
    void LevelInterruptedByPlayer();
    /// Shows the out-of-lives window 1.5 s later, when it is still there.
    engine::Routine DelayedOOLWindow(engine::Ref<Velmoran::UI::Window> window);
    /// The local player has lost its last car: offers the out-of-lives window when this match has one. False when
    /// there is none to offer, and the player is out.
    bool OfferExtraLife();
    /// When time runs out in an offline objective match: shows the out-of-time window, whose answer either adds time
    /// or ends the match. False when the match ends at once.
    bool OfferExtraTime();

    /// Free driving, or a level with objectives.
    bool ObjectivesBasedGame() const;

    // Objectives.
    /// The objective's place in the list becomes its index; the referee follows its states.
    void RegisterNewObjective(std::shared_ptr<GameplayObjective> objective);
    void UnregisterObjective(GameplayObjective& objective);
    const std::vector<std::shared_ptr<GameplayObjective>>& GetObjectives() const { return gameplayObjectives; }
    std::vector<std::shared_ptr<GameplayObjective>> GetMainObjectives(bool withDependanced = false) const;
    std::vector<std::shared_ptr<GameplayObjective>> GetOptionalObjectives(bool withDependanced = false) const;
    /// Every objective, each sequence followed by its stages.
    std::vector<std::shared_ptr<GameplayObjective>> GetAllObjectives() const;
    /// The earned points of the objectives that reward "ObjectivesScore".
    float GetObjectivesTotalPoints() const;
    int GetObjectivesMaxPoints() const;
    float GetPlayersTotalPoints(int) const { return ObjectivesBasedGame() ? GetObjectivesTotalPoints() : 0.f; }
    float GetPlayersPercentageScore(int) const { return GetPlayersTotalPoints(0) / 100; }
    /// Decides the match from the objectives' states; true when a main objective failed (or, checking for a
    /// failure, when the main objectives cannot be won).
    bool CheckObjectivesStates(GameplayObjective* objective, bool failCheck = false);
    void UpdateObjectiveProgress(GameplayObjective& objective);
    /// The participant's result is finished, when it is not yet; a single-player match only. The summary is not
    /// taken: the result's own finish decides how it ended.
    void PlayerIsFinished(ResultSummary summary, int entityID);
    void InitObjectives();
    void StartObjectives();
    GameModeType CurrentGameMode() const { return currentGameMode; }

    engine::Event<int> PlayerEliminated;
    engine::Event<int> PlayerRaceFinished;
    /// The objectives' points, rounded.
    engine::Event<float> TotalProgressUpdated;
    static inline engine::Event<> MonitoringStarted;

    static void Describe(engine::TypeBuilder<GameplayMonitor>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    /// The session's three-value messages: objective progress of a participant, and a finished one.
    void OnObjectiveProgressMessage(int id, int objectiveIndex, float reward);
    void OnPlayerFinishedMessage(int entityID);
    void HookGameStarted(GameManager& manager);
    void OnManagerCreated(GameManager& manager);
    void HookWatchers();
    void UnhookWatchers();
    /// A timed match ends, unless the player of an offline objective match is offered more time first.
    void EndGameOnTimeUp();
    void IsAnyPlayerAlive(int entityID);
    /// The level's analytics hear that the player ran out of lives.
    static void ReportOutOfLives();
    void RaceGameOverCheck(int entityID) { SetPlayerHasFinished(entityID); }
    void OnCarUnregistered(MultiplayerCarControllerVoxel& car);
    /// A player who leaves the room during the match has left it early, also where his car stays in the scene
    /// under another peer's authority.
    void OnPlayerLeftRoom(int player);
    /// The participant's result counts as left early while the match is loading or under way.
    void MarkLeftEarly(const PlayerEntity& entity);
    void CallDelayedFinish();

    void OnObjectiveStatus(GameplayObjective& objective) { CheckObjectivesStates(&objective); }
    void OnObjectiveProgress(GameplayObjective& objective) { UpdateObjectiveProgress(objective); }
    void EndOnSignificant() { CallDelayedFinish(); }

    std::unique_ptr<GameModeResultsHandlerBase> resultHandler;
    bool levelSettled = false; ///< the results of this start are settled for its level
    std::vector<std::shared_ptr<GameplayObjective>> gameplayObjectives;
    bool lastWasObjective = false;
    GameModeType currentGameMode = GameModeType::DeathMatch;
    GameModeType attachedGameMode = GameModeType::DeathMatch;
    bool watching = false;
    engine::Ref<GameManager> watchedManager;
    /// This peer's network id in an online match, sent with objective progress; -1 otherwise.
    int ownerID = -1;

    static inline engine::Ref<GameplayMonitor> instance;
};

} // namespace holdvane
