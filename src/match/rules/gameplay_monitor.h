#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "match/game_mode_type.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class GameManager;
class GameModeResult;
class GameModeResultsHandlerBase;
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

    /// Builds the results and hooks the mode's watchers; runs at every start of the match, restarts included.
    void StartGameMonitoring();
    /// The participant's result; null before monitoring starts or for an id that names no participant.
    GameModeResult* GetResult(int entityID);
    GameModeResult* GetResult(const PlayerEntity& entity);
    /// After the match, best first.
    std::vector<GameModeResult*> GetResults();
    int GetPlayerResultCount();
    /// Approximates the unfinished, sorts and hands out places; the match manager calls it once the match is over.
    void CalculateGameResults();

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
    /// The player restarts the level.
    void LevelInterruptedByPlayer();

    /// Free driving, or a level with objectives.
    bool ObjectivesBasedGame() const;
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
    void HookGameStarted(GameManager& manager);
    void OnManagerCreated(GameManager& manager);
    void HookWatchers();
    void UnhookWatchers();
    void EndGameOnTimeUp() { CallDelayedFinish(); }
    void IsAnyPlayerAlive(int entityID);
    void RaceGameOverCheck(int entityID) { SetPlayerHasFinished(entityID); }
    void MarkFinished(int entityID);
    void OnCarUnregistered(MultiplayerCarControllerVoxel& car);
    void CallDelayedFinish();

    std::unique_ptr<GameModeResultsHandlerBase> resultHandler;
    GameModeType currentGameMode = GameModeType::DeathMatch;
    GameModeType attachedGameMode = GameModeType::DeathMatch;
    bool watching = false;
    engine::Ref<GameManager> watchedManager;

    static inline engine::Ref<GameplayMonitor> instance;
};

} // namespace holdvane
