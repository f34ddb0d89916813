/*
 * Follows one match from its start to the moment its finish is scheduled. Each GameStarted drops
 * the old subscriptions, builds a new results handler with a result for each participant, then
 * subscribes to the events that can end the current mode. Those events close participants'
 * results, and once too few are still in play, or the objectives are settled, a delayed call asks
 * GameManager to finish. Objectives registered here feed the same results: offline directly,
 * online by a message that is stored when it arrives. Ranking and level failure are worked out on
 * request, and are frozen once the level has been settled.
 */
#include "match/rules/gameplay_monitor.h"

#include "combat/powerups/power_up.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "hud/objectives/objectives_ui.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/objectives/composite_objectives.h"
#include "match/rules/game_mode_result.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "progression/live/features.h"
#include "progression/live/level_sequences_handler.h"
#include "services/analytics/exponea_in_game_tracker.h"
#include "tutorial/tutorial_manager.h"
#include "ui/core/window.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace holdvane {

namespace {

/// The finish waits this long after the deciding moment, so that the last hit still counts.
constexpr float FinishDelay = 0.1f; // s

// Not the whole condition: HookWatchers also subscribes any objective-based game to the clock,
// whatever its mode.
bool HasTimeUpWatcher(GameModeType mode) {
    return mode == GameModeType::DeathMatch || mode == GameModeType::Race || mode == GameModeType::Score;
}

// The two challenge modes still get the elimination watcher when objectives are registered,
// because HookWatchers adds it for any objective-based game.
bool HasEliminationWatcher(GameModeType mode) {
    return mode != GameModeType::Challenge && mode != GameModeType::DailyChallenge;
}

} // namespace

GameplayMonitor::GameplayMonitor() = default;
GameplayMonitor::~GameplayMonitor() = default;

// Tries the cached instance, then a component already in the scene, and only then creates one. The
// cache is filled by OnCreate, not here.
engine::Ref<GameplayMonitor> GameplayMonitor::Instance() {
    if (instance)
        return instance;
    if (const auto found = engine::Scenes::FindComponent<GameplayMonitor>())
        return found;
    const auto singletons = engine::Scenes::FindWithTag("Singletons");
    // Without an object tagged "Singletons" the new object gets an empty parent reference.
    engine::SceneObject& made = engine::SceneObject::Create(
        "GameplayMonitor",
        singletons ? engine::Ref<engine::Transform>(&singletons->GetTransform()) : engine::Ref<engine::Transform>());
    return made.AddComponent<GameplayMonitor>();
}

void GameplayMonitor::OnCreate() {
    // The first component to be created keeps the role; a second one does not replace it, and
    // OnDestroy clears the role only for its holder.
    if (!instance)
        instance = this;
}

void GameplayMonitor::OnStart() {
    // Either the manager exists and is hooked now, or the hook waits for InstanceInit. One of the
    // two paths is taken, so GameStarted is subscribed once.
    if (const auto manager = GameManager::Instance())
        HookGameStarted(*manager);
    else
        GameManager::InstanceInit.Add(this, &GameplayMonitor::OnManagerCreated);
    if (MultiplayerInitVoxel::UseMultiplayer()) {
        ownerID = Networking::myID();
        Networking::onMessageRecived.Add(this, [this](int code, const MessageValue& value1, const MessageValue& value2,
                                                      const MessageValue& value3) {
            // std::get_if gives null when the value holds another type, so a message with the
            // wrong payload ends in the log lines below instead of an exception.
            const int* id = std::get_if<int>(&value1);
            if (code == MultiplayerMessages::ObjectiveProgressUpdate) {
                const int* index = std::get_if<int>(&value2);
                const float* reward = std::get_if<float>(&value3);
                if (id && index && reward)
                    OnObjectiveProgressMessage(*id, *index, *reward);
                else
                    engine::LogError("An objective progress message without an id, an index and a reward was ignored");
            } else if (code == MultiplayerMessages::PlayerIsFinished) {
                if (id)
                    OnPlayerFinishedMessage(*id);
                else
                    engine::LogError("A finished-player message without an entity id was ignored");
            }
        });
    }
}

void GameplayMonitor::OnObjectiveProgressMessage(int id, int objectiveIndex, float reward) {
    // The message never leaves this device, so this peer's own id names the local participant.
    GameModeResult* result = GetResult(id == ownerID ? LocalEntity : id);
    // The cast is null both when there is no result and when the mode ranks by another result
    // kind; in either case the progress is dropped.
    if (auto* objectives = dynamic_cast<ObjectiveModeResult*>(result))
        objectives->UpdateObjectiveScore(objectiveIndex, reward);
}

void GameplayMonitor::OnPlayerFinishedMessage(int entityID) {
    if (GameModeResult* result = GetResult(entityID))
        result->HasFinished();
    // Raised even when no result was found, so the listeners still get to decide whether the match
    // goes on.
    PlayerEliminated.Raise(entityID);
}

void GameplayMonitor::OnManagerCreated(GameManager& manager) {
    // Unsubscribes first, so that a manager created later does not hook this monitor a second
    // time.
    GameManager::InstanceInit.Remove(this, &GameplayMonitor::OnManagerCreated);
    HookGameStarted(manager);
}

void GameplayMonitor::HookGameStarted(GameManager& manager) {
    // Kept so that UnhookWatchers and OnDestroy can unsubscribe from the manager without looking
    // it up again.
    watchedManager = &manager;
    manager.GameStarted.Add(this, &GameplayMonitor::StartGameMonitoring);
}

void GameplayMonitor::OnDestroy() {
    UnhookWatchers();
    Networking::onMessageRecived.RemoveAll(this);
    GameManager::InstanceInit.Remove(this, &GameplayMonitor::OnManagerCreated);
    if (watchedManager)
        watchedManager->GameStarted.Remove(this, &GameplayMonitor::StartGameMonitoring);
    MonitoringStarted.Clear();
    // Objectives are shared and may outlive the monitor, so their events must let go of it before
    // the list is cleared.
    for (const auto& objective : gameplayObjectives) {
        objective->StatusUpdated.Remove(this, &GameplayMonitor::OnObjectiveStatus);
        objective->ProgressUpdated.Remove(this, &GameplayMonitor::OnObjectiveProgress);
    }
    gameplayObjectives.clear();
    resultHandler.reset();
    if (instance.Get() == this)
        instance = {};
}

void GameplayMonitor::StartGameMonitoring() {
    // A restart comes through here without OnDestroy, so the last match's subscriptions have to go
    // first, or each event would be handled twice.
    UnhookWatchers();
    currentGameMode = GameRules::GetGameModeType();
    MultiplayerInitVoxel::OnCarUnregistered.Add(this, &GameplayMonitor::OnCarUnregistered);
    Networking::PlayerLeftRoom.Add(this, &GameplayMonitor::OnPlayerLeftRoom);

    // A new handler each start, so that nothing of a restarted match carries over.
    resultHandler = GameModeResultsHandlerBase::GetHandlerForMode(currentGameMode);
    levelSettled = false;
    // Results are otherwise made on first request. Making them all now matters because
    // AnyPlayersLeft counts existing results only: a participant without one would be missing from
    // the count and could let the match end too soon.
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity)
            resultHandler->GetEntityResults(entity);
    resultHandler->InitAllResults();

    // The results exist before the watchers are hooked, because hooking also starts the
    // objectives, and their progress is written into those results.
    attachedGameMode = currentGameMode;
    HookWatchers();
    if (const auto list = ObjectivesUI::Instance(); list && ObjectivesBasedGame() && list->Object().ActiveInHierarchy())
        list->ShowObjectives();
    MonitoringStarted.Raise();
}

// Subscribes to just the events that can end this mode. A race, for example, listens for time up,
// eliminations and racers finishing, while a Challenge without objectives gets none of the
// watchers below. UnhookWatchers must undo each subscription added here.
void GameplayMonitor::HookWatchers() {
    watching = true;
    const auto manager = GameManager::Instance();
    watchedManager = manager;
    // A snapshot for the whole match: OfferExtraTime reads it later, when the list of objectives
    // may have changed.
    lastWasObjective = ObjectivesBasedGame();
    if (lastWasObjective) {
        // Every objective in the list is initialized before the first one starts, so a Start may
        // rely on the others being ready.
        InitObjectives();
        StartObjectives();
    }
    if (manager && (HasTimeUpWatcher(attachedGameMode) || lastWasObjective))
        manager->TimeUp.Add(this, &GameplayMonitor::EndGameOnTimeUp);
    if (HasEliminationWatcher(attachedGameMode) || lastWasObjective)
        PlayerEliminated.Add(this, &GameplayMonitor::IsAnyPlayerAlive);
    if (attachedGameMode == GameModeType::Race)
        PlayerRaceFinished.Add(this, &GameplayMonitor::RaceGameOverCheck);
    if (attachedGameMode == GameModeType::Score)
        if (const auto ledger = CollectionsManager::Instance())
            ledger->SignificantComplete.Add(this, &GameplayMonitor::EndOnSignificant);
}

void GameplayMonitor::UnhookWatchers() {
    // These two are added by StartGameMonitoring outside the `watching` flag, so they are removed
    // before the flag is tested.
    MultiplayerInitVoxel::OnCarUnregistered.Remove(this, &GameplayMonitor::OnCarUnregistered);
    Networking::PlayerLeftRoom.Remove(this, &GameplayMonitor::OnPlayerLeftRoom);
    if (!watching)
        return;
    watching = false;
    if (watchedManager)
        watchedManager->TimeUp.Remove(this, &GameplayMonitor::EndGameOnTimeUp);
    // Removed without asking which mode had added them, so a new watcher needs only its Remove
    // here and no copy of the mode conditions.
    PlayerEliminated.Remove(this, &GameplayMonitor::IsAnyPlayerAlive);
    PlayerRaceFinished.Remove(this, &GameplayMonitor::RaceGameOverCheck);
    if (CollectionsManager::Exists())
        CollectionsManager::Instance()->SignificantComplete.Remove(this, &GameplayMonitor::EndOnSignificant);
}

// One registered objective is enough to make any mode objective-based, a race included; a free
// drive counts even with none.
bool GameplayMonitor::ObjectivesBasedGame() const {
    return !gameplayObjectives.empty() || currentGameMode == GameModeType::FreeDrive;
}

// --- Objectives ------------------------------------------------------------------------------------------------------

void GameplayMonitor::RegisterNewObjective(std::shared_ptr<GameplayObjective> objective) {
    if (!objective)
        return;
    // The index is the position at registration: the first objective gets 0, the next 1. It
    // travels with the progress messages and picks the slot in ObjectiveModeResult.
    objective->objectiveIndex = static_cast<int>(gameplayObjectives.size());
    objective->StatusUpdated.Add(this, &GameplayMonitor::OnObjectiveStatus);
    // Objectives without partial rewards report only when their status changes.
    if (objective->PartialProgressReward)
        objective->ProgressUpdated.Add(this, &GameplayMonitor::OnObjectiveProgress);
    gameplayObjectives.push_back(std::move(objective));
}

void GameplayMonitor::UnregisterObjective(GameplayObjective& objective) {
    // Unsubscribe before erasing: the list may hold the last owner, and then `objective` no longer
    // exists after the erase.
    objective.StatusUpdated.Remove(this, &GameplayMonitor::OnObjectiveStatus);
    objective.ProgressUpdated.Remove(this, &GameplayMonitor::OnObjectiveProgress);
    std::erase_if(gameplayObjectives, [&](const auto& entry) { return entry.get() == &objective; });
}

// Returns shared owners in a new list, so the caller can walk it while objectives are registered
// or removed.
std::vector<std::shared_ptr<GameplayObjective>> GameplayMonitor::GetMainObjectives(bool withDependanced) const {
    std::vector<std::shared_ptr<GameplayObjective>> found;
    for (const auto& objective : gameplayObjectives)
        if (!objective->IsOptional() && (withDependanced || !objective->isDependanced))
            found.push_back(objective);
    return found;
}

std::vector<std::shared_ptr<GameplayObjective>> GameplayMonitor::GetOptionalObjectives(bool withDependanced) const {
    std::vector<std::shared_ptr<GameplayObjective>> found;
    for (const auto& objective : gameplayObjectives)
        if (objective->IsOptional() && (withDependanced || !objective->isDependanced))
            found.push_back(objective);
    return found;
}

// Stages follow directly after their sequence: A, a sequence S with stages x and y, then B gives
// A, S, x, y, B. Only one level is opened, so a sequence used as a stage appears without its own
// stages.
std::vector<std::shared_ptr<GameplayObjective>> GameplayMonitor::GetAllObjectives() const {
    std::vector<std::shared_ptr<GameplayObjective>> all;
    for (const auto& objective : gameplayObjectives) {
        all.push_back(objective);
        if (const auto sequence = std::dynamic_pointer_cast<SequencedObjective>(objective);
            sequence && sequence->randomizedObjectives)
            for (const auto& stage : *sequence->randomizedObjectives)
                all.push_back(stage);
    }
    return all;
}

// Points earned so far. Objectives that reward something other than ObjectivesScoreID are left out
// here and in GetObjectivesMaxPoints, so the two can be compared.
float GameplayMonitor::GetObjectivesTotalPoints() const {
    float points = 0;
    for (const auto& objective : gameplayObjectives)
        if (objective->rewardID == GameplayObjective::ObjectivesScoreID)
            points += static_cast<float>(objective->GetProgressRewardAmount());
    return points;
}

int GameplayMonitor::GetObjectivesMaxPoints() const {
    int points = 0;
    for (const auto& objective : gameplayObjectives)
        if (objective->rewardID == GameplayObjective::ObjectivesScoreID)
            points += objective->GetMaxRewardValue();
    return points;
}

void GameplayMonitor::InitObjectives() {
    // Walks a copy, because an Init that registers or removes an objective would invalidate
    // iterators into the member list. The copy also keeps each objective alive for the length of
    // the pass.
    const auto objectives = gameplayObjectives;
    for (const auto& objective : objectives)
        objective->Init();
}

void GameplayMonitor::StartObjectives() {
    const auto objectives = gameplayObjectives;
    for (const auto& objective : objectives)
        objective->Start();
}

// Stores the objective's current reward, 0 while it is idle, in the participant's result. Online
// nothing is written here: the message comes back through OnObjectiveProgressMessage, which does
// the write. Listeners then receive the new total, rounded.
void GameplayMonitor::UpdateObjectiveProgress(GameplayObjective& objective) {
    const GameplayObjectiveState state = objective.GetState();
    const float reward = state == GameplayObjectiveState::Idle ? 0.f : objective.GetProgressReward();
    if (MultiplayerInitVoxel::UseMultiplayer()) {
        Networking::SendMessage(NetworkTargets::All, MultiplayerMessages::ObjectiveProgressUpdate, ownerID,
                                objective.objectiveIndex, reward);
    } else if (auto* result = dynamic_cast<ObjectiveModeResult*>(GetResult(LocalEntity))) {
        result->UpdateObjectiveScore(objective.objectiveIndex, reward);
    }
    const float points = ObjectivesBasedGame() ? GetObjectivesTotalPoints() : 0.f;
    TotalProgressUpdated.Raise(engine::Round(points));
}

// With an objective, records its progress and goes on only if it has just been completed or
// failed. With null, judges the whole list because the player is out. `failCheck` makes a failed
// or unmet main objective come back as true without finishing the player; otherwise a failed main
// objective finishes the player and schedules the end. IsAnyPlayerAlive and SetPlayerHasFinished
// ignore the return value.
bool GameplayMonitor::CheckObjectivesStates(GameplayObjective* objective, bool failCheck) {
    if (objective) {
        UpdateObjectiveProgress(*objective);
        const GameplayObjectiveState state = objective->GetState();
        if (state != GameplayObjectiveState::Completed && state != GameplayObjectiveState::Failed)
            return false;
    }
    // A finished player's objectives decide nothing more, so later status changes cannot schedule
    // another finish.
    if (const GameModeResult* local = GetResult(LocalEntity); local && local->IsFinished())
        return false;
    bool mainOk = true;
    bool optionalOk = true;
    for (const auto& entry : gameplayObjectives) {
        const GameplayObjectiveState state = entry->GetState();
        const bool resolved = state == GameplayObjectiveState::Completed || state == GameplayObjectiveState::Failed;
        if (entry->IsOptional()) {
            // Optional objectives delay the end only while open: a failed one is as good as a
            // completed one here.
            if (!resolved)
                optionalOk = optionalOk && entry->IsResolvable();
            continue;
        }
        if (state == GameplayObjectiveState::Completed)
            continue;
        if (state == GameplayObjectiveState::Failed) {
            if (!failCheck) {
                PlayerIsFinished(ResultSummary::Finished, 0);
                CallDelayedFinish();
            }
            return true;
        }
        mainOk = mainOk && entry->IsResolvable();
    }
    // Example: one main objective completed and one optional still open and not resolvable leaves
    // optionalOk false, so play goes on. Once the optional one completes or fails, the match ends.
    if (mainOk && optionalOk) {
        PlayerIsFinished(ResultSummary::Finished, 0);
        CallDelayedFinish();
        return false;
    }
    // Other objectives are still open and the player is still in play, so a single resolved
    // objective ends nothing.
    if (objective)
        return false;
    if (!mainOk && failCheck)
        return true;
    // Closes the result without scheduling the end; that is left to the caller, as
    // SetPlayerHasFinished does.
    PlayerIsFinished(ResultSummary::Finished, 0);
    return false;
}

// --- Results ------------------------------------------------------------------------------------------------------

GameModeResult* GameplayMonitor::GetResult(int entityID) {
    if (!resultHandler)
        return nullptr;
    // LocalEntity is a placeholder for whoever plays on this device, so it is turned into the real
    // entity id before the lookup.
    const int id = entityID == LocalEntity ? MultiplayerInitVoxel::GetLocalPlayersEntityID() : entityID;
    const auto entity = MultiplayerInitVoxel::GetEntity(id);
    // Makes the result if the participant has none yet, unlike the overload taking a PlayerEntity,
    // which only looks.
    return entity ? &resultHandler->GetEntityResults(entity) : nullptr;
}

GameModeResult* GameplayMonitor::GetResult(const PlayerEntity& entity) {
    return resultHandler ? resultHandler->FindEntityResults(entity) : nullptr;
}

std::vector<GameModeResult*> GameplayMonitor::GetResults() {
    return resultHandler ? resultHandler->GetAllResults() : std::vector<GameModeResult*>{};
}

// Each participant needs an entity, a nonempty QORVXid and an existing result. The lookup creates
// nothing, so a participant without a result holds the sending back.
bool GameplayMonitor::CanSendResults() {
    return std::all_of(MultiplayerInitVoxel::PlayerEntities.begin(), MultiplayerInitVoxel::PlayerEntities.end(),
                       [this](const auto& entity) { return entity && !entity->QORVXid.empty() && GetResult(*entity); });
}

// Follows the order of PlayerEntities, not the ranking, and skips participants without a result.
// FinalPlace is still 0 unless the results were finalized first.
std::vector<QORVX::ReportRoomScoreParams::Result> GameplayMonitor::ResultsToQORVXResults() {
    std::vector<QORVX::ReportRoomScoreParams::Result> results;
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        const GameModeResult* result = entity ? GetResult(*entity) : nullptr;
        if (result)
            results.push_back({entity->QORVXid, result->FinalPlace, result->SortingValue()});
    }
    return results;
}

std::string GameplayMonitor::ResultsSummary() {
    // "entity place value" per result, in the handler's order: best first once the match is over.
    std::string summary;
    // Entity 7 in place 1 with a value of 93.5 is written as "7 1 93.50;". A result without a
    // participant shows -1.
    for (const GameModeResult* result : GetResults())
        summary += fmt::format("{} {} {:.2f};", result->Entity() ? result->Entity()->EntityID : -1, result->FinalPlace,
                               result->SortingValue());
    return summary;
}

int GameplayMonitor::GetPlayerResultCount() {
    return static_cast<int>(GetResults().size());
}

// May be called repeatedly while the level is unsettled, each time ranking again. After
// SettleLevelResults the places and summaries stand.
void GameplayMonitor::CalculateGameResults() {
    if (resultHandler && !levelSettled)
        resultHandler->FinalizeResults();
}

void GameplayMonitor::SettleLevelResults() {
    if (!resultHandler || levelSettled)
        return;
    // The places must come first: whether a level is earned can depend on the place, as it does in
    // a deathmatch.
    resultHandler->FinalizeResults();
    resultHandler->FailResultsThatDidNotEarnTheLevel();
    // A level of objectives is earned by its main objectives, however long the player lasted.
    if (GameModeResult* local = GetResult(LocalEntity);
        local && local->Summary == ResultSummary::Finished && !MainObjectivesMet())
        local->Summary = ResultSummary::Failed;
    levelSettled = true;
}

// An open main objective counts as met if it is resolvable; a failed one never does. With no
// objectives at all this is true, so other modes are not failed by it.
bool GameplayMonitor::MainObjectivesMet() const {
    return std::ranges::all_of(gameplayObjectives, [](const auto& objective) {
        const GameplayObjectiveState state = objective->GetState();
        return objective->IsOptional() || state == GameplayObjectiveState::Completed ||
               (state != GameplayObjectiveState::Failed && objective->IsResolvable());
    });
}

int GameplayMonitor::GetCrateRewardValue() {
    const GameModeResult* result = GetResult(LocalEntity);
    return result ? GetCrateRewardValue(*result) : 0;
}

int GameplayMonitor::GetCrateRewardValue(const GameModeResult& result) const {
    // Tested first because the objective formula below pays at least 1, which a failed match must
    // not earn.
    if (result.Summary == ResultSummary::Failed)
        return 0;
    // Before the places are handed out a result has none, and earns nothing yet.
    if (!ObjectivesBasedGame())
        return result.FinalPlace > 0 ? 4 - result.FinalPlace : 0;
    // The points are a float, so the division keeps its fraction and the cast drops it at the end:
    // 60 points give 2.4 and so 2, 20 give 0.8 and are raised to 1, 100 give 4 and are cut to 3.
    return std::clamp(static_cast<int>(GetObjectivesTotalPoints() / 100 * 4), 1, 3);
}

// --- The end of a match -------------------------------------------------------------------------------------------

void GameplayMonitor::CallDelayedFinish() {
    // A free drive only ends when the player leaves.
    if (currentGameMode == GameModeType::FreeDrive)
        return;
    // Several deciding moments may each schedule a finish; the match manager takes only the first.
    CallAfter(FinishDelay, [] {
        // Looked up when the delay is over, since the manager may be gone by then; the callback
        // captures nothing from this monitor.
        if (const auto manager = GameManager::Instance())
            manager->FinishMultiplayerGame();
    });
}

// Works offline only. Online, results are closed by the finished-player message or by
// SetPlayerHasFinished.
void GameplayMonitor::PlayerIsFinished(ResultSummary, int entityID) {
    if (MultiplayerInitVoxel::UseMultiplayer())
        return;
    if (GameModeResult* result = GetResult(entityID); result && !result->IsFinished())
        result->HasFinished();
}

// Offline the result is closed before the event goes out, so listeners already see the participant
// as finished.
void GameplayMonitor::OnPlayerEliminated(int entityID) {
    PlayerIsFinished(ResultSummary::Finished, entityID);
    PlayerEliminated.Raise(entityID);
}

void GameplayMonitor::OnPlayerRaceFinished(int entityID) {
    PlayerRaceFinished.Raise(entityID);
}

void GameplayMonitor::OnRemoteRaceFinished(int entityID, float secondsAgo) {
    // Once this peer's match is over its results stand.
    if (const auto manager = GameManager::Instance(); !manager || manager->State() != GameState::Playing)
        return;
    GameModeResult* result = GetResult(entityID);
    // Read before the event is raised, because its listeners may close the result. Only a finish
    // caused by this very call is moved back: one taken at 61.0 s and heard of 0.3 s late becomes
    // 60.7 s, while a result that was closed earlier keeps its time.
    const bool wasRunning = result && !result->IsFinished();
    OnPlayerRaceFinished(entityID);
    // The finish happened on the racer's own peer a network trip ago; its time is the one every peer ranks by.
    if (auto* race = dynamic_cast<RaceModeResult*>(result); race && wasRunning && race->IsFinished())
        race->BackdateFinish(secondsAgo);
}

void GameplayMonitor::IsAnyPlayerAlive(int entityID) {
    // Outside a level sequence the objectives are judged first, with `failCheck` set, so a failed
    // main objective schedules nothing by itself and SetPlayerHasFinished decides about the end.
    if (ObjectivesBasedGame() && !LevelSequencesHandler::ActiveSequence()) {
        ReportOutOfLives();
        CheckObjectivesStates(nullptr, true);
    }
    SetPlayerHasFinished(entityID);
}

void GameplayMonitor::ReportOutOfLives() {
    if (const auto* tracker = ExponeaImplementation::ExponeaInGameTracker::Instance(); tracker && tracker->FailCause())
        tracker->FailCause()->SetValue("outOfLives");
}

// Closes one participant's result and decides whether the match goes on. In an online
// last-one-standing match of four where the local player survives, the first two eliminations
// leave 3 and then 2 in play, which meets the required 2; the third leaves 1, and the finish is
// scheduled. If the local player is the one out, that mode ends on this device at once.
void GameplayMonitor::SetPlayerHasFinished(int entityID) {
    GameModeResult* result = GetResult(entityID);
    if (!result)
        return;
    result->HasFinished();

    const bool objectiveGame = ObjectivesBasedGame();
    const int localID = MultiplayerInitVoxel::GetLocalPlayersEntityID();
    const bool isLocal = entityID == LocalEntity || entityID == localID;
    // Counted after HasFinished above, so the participant who is now out is no longer included.
    const int left = resultHandler->AnyPlayersLeft();
    const bool single = !MultiplayerInitVoxel::UseMultiplayer();
    // Offline the local player being out ends any mode; online only the modes that allow it.
    const bool canLeave = isLocal && (single || resultHandler->CanLeaveEarly());
    const bool earlySkip = Features::State(Features::EarlyDeathSkipID) && !TutorialManager::Running();
    if (isLocal)
        DrivetrainPowerUp::StopPlayersNitro();

    if (!canLeave && left >= resultHandler->AmountOfPlayersRequired()) {
        // The match goes on for the others.
        if (isLocal && !objectiveGame) {
            ReportOutOfLives();
            GameManager::GameplayActive = false;
            const auto manager = GameManager::Instance();
            if (earlySkip && manager && manager->ElapsedTime > 0) {
                // The score is scaled up by the share of the match that was missed: out after 60 s
                // of 180 gives 3, and out after 10 s would give 18 but is capped at 8. The
                // positive elapsed time tested above keeps the division valid, and a NaN, which
                // std::min would pass through, becomes 1.
                const float multiplier = std::min(manager->TimeLimit / manager->ElapsedTime, 8.f);
                resultHandler->BoostResultOnEarlyLeave(400, 1000, std::isfinite(multiplier) ? multiplier : 1.f);
            }
            // Without the early skip the player stays in the running match, with the window on
            // screen, and the function returns below. With it, control falls through and the match
            // ends here although others are still playing.
            if (!earlySkip) {
                if (Velmoran::UI::Window* window =
                        Velmoran::Core::UI ? Velmoran::Core::UI->GetWindow(LeaveEarlyWindow) : nullptr)
                    window->Show();
                Networking::GiveUpMaster();
            }
        }
        if (!(isLocal && earlySkip && !objectiveGame))
            return;
    }
    if (objectiveGame)
        CheckObjectivesStates(nullptr, false);
    engine::LogError("ending game, no players left alive");
    Networking::GiveUpMaster();
    CallDelayedFinish();
}

void GameplayMonitor::OnCarUnregistered(MultiplayerCarControllerVoxel& car) {
    if (const auto& entity = car.Entity())
        MarkLeftEarly(*entity);
}

void GameplayMonitor::OnPlayerLeftRoom(int player) {
    // Only a human's own participant leaves with him: the bots that his device drove pass to another peer.
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity && entity->entityType == EntityType::RemotePlayer && entity->OwnerID == player) {
            engine::LogInfo("Participant {} left the match with its player", entity->EntityID);
            MarkLeftEarly(*entity);
        }
}

void GameplayMonitor::MarkLeftEarly(const PlayerEntity& entity) {
    const auto manager = GameManager::Instance();
    if (!resultHandler || !manager)
        return;
    // A car unregistered after play has ended must not turn its participant into one who left
    // early.
    const GameState state = manager->State();
    if (state != GameState::LoadingLevel && state != GameState::StartLights && state != GameState::Playing)
        return;
    GameModeResult* result = resultHandler->FindEntityResults(entity);
    if (!result)
        return;
    // Both flags are set before HasFinished, so they already hold when the mode works out the
    // outcome.
    result->SetLeftEarly(true);
    result->Disconnected = true;
    result->HasFinished();
}

// The window is taken by value because the routine outlives the call that started it, and tested
// again after the wait because it may have been destroyed meanwhile.
engine::Routine GameplayMonitor::DelayedOOLWindow(engine::Ref<Velmoran::UI::Window> window) {
    co_await engine::Seconds(OutOfLivesDelay);
    if (window)
        window->Show();
}

// True means that the offer is on its way and the player's fate is open, so the caller must not
// put the player out yet. False means that no offer can be made.
bool GameplayMonitor::OfferExtraLife() {
    // Online the other peers must hear at once that the player is out, so only an offline match waits for an answer.
    if (MultiplayerInitVoxel::UseMultiplayer() || !Velmoran::Core::UI)
        return false;
    const auto manager = GameManager::Instance();
    if (!manager || manager->State() != GameState::Playing)
        return false;
    const engine::Ref<Velmoran::UI::Window> window(Velmoran::Core::UI->GetWindow(OutOfLivesWindow));
    if (!window)
        return false;
    // Declining (HUDCommands.CancelExtraLife) puts the player out; a continuation brings the car back.
    StartRoutine(DelayedOOLWindow(window));
    return true;
}

// True means that the finish has to wait for the player's answer. It stays true on repeated calls
// while the window is already open, so EndGameOnTimeUp schedules nothing behind it.
bool GameplayMonitor::OfferExtraTime() {
    // Against others the clock is the same for everyone; only a player racing the clock alone may buy more.
    if (!lastWasObjective || currentGameMode == GameModeType::FreeDrive || MultiplayerInitVoxel::UseMultiplayer() ||
        !Velmoran::Core::UI)
        return false;
    const auto manager = GameManager::Instance();
    if (!manager || manager->State() != GameState::Playing || manager->IsInfiniteTime)
        return false;
    Velmoran::UI::Window* window = Velmoran::Core::UI->GetWindow(OutOfTimeWindow);
    if (!window)
        return false;
    // The clock tells of the time up on every read until the player answers: the window is offered once.
    if (window->IsHidden())
        window->Show();
    return true;
}

void GameplayMonitor::EndGameOnTimeUp() {
    if (!OfferExtraTime())
        CallDelayedFinish();
}

void GameplayMonitor::LevelInterruptedByPlayer() {
    if (const auto lights = StartLights::Instance())
        lights->ResetGreenLight();
    // The objective result is closed before the state changes below.
    if (!gameplayObjectives.empty())
        PlayerIsFinished(ResultSummary::Finished, 0);
    if (const auto manager = GameManager::Instance())
        manager->SetState(GameState::LoadingLevel);
}

void GameplayMonitor::Describe(engine::TypeBuilder<GameplayMonitor>& type) {
    type.Base<engine::Component>();
    type.Command("CallTimeUp", &GameplayMonitor::CallTimeUp);
    type.Command("ResultsSummary", &GameplayMonitor::ResultsSummary);
    type.Command("GetPlayerResultCount", &GameplayMonitor::GetPlayerResultCount);
    // The cast picks the overload without parameters; the bare name would be ambiguous.
    type.Command("GetCrateRewardValue", static_cast<int (GameplayMonitor::*)()>(&GameplayMonitor::GetCrateRewardValue));
    type.Command("GetObjectivesTotalPoints", &GameplayMonitor::GetObjectivesTotalPoints);
    type.Command("ObjectivesBasedGame", &GameplayMonitor::ObjectivesBasedGame);
}

} // namespace holdvane
