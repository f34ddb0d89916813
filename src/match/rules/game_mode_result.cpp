/*
 * Turns the end of a match into a summary, a score or time, and a place for each participant. A
 * result is closed by HasFinished, or by ApproximateResult when the match ends first; in the modes
 * that override HasFinished, the first call settles it. The handler for the mode then approximates
 * what is open, sorts by SortingValue with the highest first, and hands out places. Score boosts
 * have to come before a result closes, because the score is read from the collections at that
 * moment. The check for an earned level has to come after the places, because it can depend on
 * them.
 */
#include "match/rules/game_mode_result.h"

#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
#include "foundation/util/text_utils.h"
#include "hud/placement.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// Zero without a match, so a result closed then gets a finish time of 0.
float ElapsedMatchTime() {
    const auto match = GameManager::Instance();
    return match ? match->ElapsedTime : 0.f;
}

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

/// Scores of those who left early sort below every real score.
constexpr float LeftEarlyValue = -100000;

} // namespace

// --- Base ---------------------------------------------------------------------------------------------------------

bool GameModeResult::FinishOnce() {
    // Guards the overrides against a second finish, which would overwrite the time and score.
    // Summary is not changed here: the caller has to set it after a true return, or the next call
    // passes again and stamps a later time.
    if (Summary != ResultSummary::InProgress)
        return false;
    FinishTime = ElapsedMatchTime();
    return true;
}

void GameModeResult::HasFinished() {
    FinishOnce();
}

std::string GameModeResult::DisplayResult() const {
    // Disconnected is tested first, so it wins when both flags are set. The empty text means that
    // neither applies.
    if (Disconnected)
        return "Disconnected";
    if (DidNotFinish)
        return "Did Not Finish";
    return {};
}

void GameModeResult::BoostResultOnEarlyLeave(float, float, float) {}

bool GameModeResult::LeftEarly() const {
    // While the participant is in the session, the flag that every peer sees holds; a leave that this peer saw
    // counts too, as the player object of one who left may stay in the session under another peer's authority.
    if (const NetworkPlayer* player = entity ? entity->networkPlayer.Get() : nullptr; player && player->IsSpawned())
        return leftEarly || player->leftEarly.Get();
    return leftEarly;
}

void GameModeResult::SetLeftEarly(bool value) {
    // The shared flag is written only by the peer with authority over the spawned player. Other
    // peers still keep the local flag, which LeftEarly reads as well.
    if (NetworkPlayer* player = entity ? entity->networkPlayer.Get() : nullptr;
        player && player->IsSpawned() && player->HasStateAuthority())
        player->leftEarly = value;
    leftEarly = value;
}

// Adds up the key over all car IDs of the participant, not just the current car. A missing entity
// or collections manager reads as 0, the same as nothing collected.
float GameModeResult::CollectedAmount(const std::string& key) const {
    const auto collections = CollectionsManager::Instance();
    if (!entity || !collections)
        return 0;
    float sum = 0;
    for (const int carID : entity->GetAllCarIDs())
        sum += collections->GetCarCollection(carID).Get(key);
    return sum;
}

// Credits the current car, whereas CollectedAmount sums over all of them. Without a current car
// the amount is dropped.
void GameModeResult::AddCollected(const std::string& key, float amount) const {
    const auto collections = CollectionsManager::Instance();
    if (!entity || !collections)
        return;
    const auto car = entity->GetCurrentCar();
    if (!car)
        return;
    collections->NewCollect(car->networkingID(), engine::Vector3(0), key, amount, true, false);
}

bool GameModeResult::Alive() const {
    return entity && entity->IsAlive();
}

// --- Modes --------------------------------------------------------------------------------------------------------

void LMSModeResult::HasFinished() {
    // A dead participant also ends as Finished here, only with an hpValue of 0; the modes that use
    // EndScored would mark it Failed.
    if (!FinishOnce())
        return;
    Summary = ResultSummary::Finished;
    hpValue = Alive() ? entity->gameProgress() : 0.f;
}

std::string LMSModeResult::DisplayResult() const {
    // Meaningful only once AssignPlacements has set FinalPlace.
    return std::to_string(FinalPlace);
}

namespace {

/// Whether the racer's networked player says that it crossed the line. The entity keeps the player of the first car
/// that registered under it, which may have come before its owner was known; the current car's owner counts too.
bool CrossedTheLine(const PlayerEntity* entity) {
    if (!entity)
        return false;
    if (entity->networkPlayer && entity->networkPlayer->raceFinished)
        return true;
    const auto car = entity->GetCurrentCar();
    const engine::Ref<NetworkPlayer> owner = car ? car->Player() : engine::Ref<NetworkPlayer>();
    return owner && owner->raceFinished;
}

/// Finished while a car is left, else failed without finishing.
void EndScored(GameModeResult& result, bool alive) {
    // Summary leaves InProgress on both branches, which is what makes FinishOnce refuse later
    // calls.
    if (alive) {
        result.Summary = ResultSummary::Finished;
    } else {
        result.DidNotFinish = true;
        result.Summary = ResultSummary::Failed;
    }
}

std::string ScoreText(const GameModeResult& result, int score) {
    // Leaving early hides both the disconnect and the score.
    if (result.LeftEarly())
        return "Left";
    if (result.Disconnected)
        return "Disconnected";
    return Velmoran::TextUtils::NumberFormat(score);
}

} // namespace

void DeathMatchModeResult::HasFinished() {
    if (!FinishOnce())
        return;
    // The score is frozen here: credits that arrive later change the collections but not
    // finalScore, which sorting and display use.
    finalScore = engine::ToInt(CollectedAmount("DMScore"));
    EndScored(*this, Alive());
}

float DeathMatchModeResult::SortingValue() const {
    // All who left early get the same value, so they tie and share one place below the rest.
    return LeftEarly() ? LeftEarlyValue : static_cast<float>(finalScore);
}

std::string DeathMatchModeResult::DisplayResult() const {
    return ScoreText(*this, finalScore);
}

// Only the difference is credited, since the ledger adds to what is there. With a score of 10,
// bonuses from 5 to 15, a draw of 0.5 and a multiplier of 2, the bonus is 10, the boosted score 40
// and the credit 30.
void DeathMatchModeResult::BoostResultOnEarlyLeave(float minFlatBonus, float maxFlatBonus, float multiplier) {
    const float was = CollectedAmount("DMScore");
    const float bonus = engine::Round(minFlatBonus + (maxFlatBonus - minFlatBonus) * Clamp01(CustomRandom::Float()));
    const float boosted = engine::Round((was + bonus) * multiplier);
    AddCollected("DMScore", boosted - was);
}

bool DeathMatchModeResult::EarnsTheLevel(int score, int place, int participants) {
    // The upper half earns the level, with the middle place included: places 1 to 3 of 5, and 1 to
    // 2 of 4. A place below 1 or a score of 0 never does.
    return score > 0 && place >= 1 && place <= (participants + 1) / 2;
}

void DeathMatchModeResult::FailIfLevelNotEarned(int participants) {
    if (Summary == ResultSummary::Finished && (LeftEarly() || !EarnsTheLevel(finalScore, FinalPlace, participants)))
        Summary = ResultSummary::Failed;
}

void RaceModeResult::HasFinished() {
    if (!FinishOnce())
        return;
    myTime = FinishTime;
    // The racer's progress is fed on its own schedule and may still be short of the line when the racer crosses it,
    // so the race-finished flag decides; a progress at the line counts as well.
    EndScored(*this, CrossedTheLine(entity.get()) || (entity && entity->gameProgress() >= 1.f));
}

void RaceModeResult::BackdateFinish(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return;
    // Moves the finish back, for example from 62 by 1.5 to 60.5, and never before the start.
    // myTime has to follow, because sorting and display read it rather than FinishTime.
    FinishTime = std::max(FinishTime - seconds, 0.f);
    myTime = FinishTime;
}

void RaceModeResult::ApproximateResult() {
    if (IsFinished())
        return;
    // Estimates the finishing time from the pace so far: 60 seconds at progress 0.5 gives 120. The
    // two formulas meet at MinimumProgress; at half of it the time is 1.5 times the one there, and
    // at zero it is double. Negative progress is raised to 0 first, which keeps the stretch within
    // that double.
    FinishTime = ElapsedMatchTime();
    // The fed progress may be a pass of the field old: where the racer stands now on the route decides.
    const float progress =
        entity ? std::max(Placement::RaceProgressOf(*entity).value_or(entity->gameProgress()), 0.f) : 0.f;
    // Below the least progress the pace says little: the time is the one at that pace, stretched up to twice that
    // for a racer that never left the line, so that every step further along still ranks higher.
    myTime = progress >= MinimumProgress ? FinishTime / progress
                                         : FinishTime / MinimumProgress * (2 - progress / MinimumProgress);
    Summary = ResultSummary::Finished;
    approximated = true;
}

void RaceModeResult::FailIfLevelNotEarned(int) {
    // An approximated racer counts as Finished for the ranking, but did not reach the line, so it
    // fails the level here.
    if (Summary == ResultSummary::Finished && (approximated || LeftEarly()))
        Summary = ResultSummary::Failed;
}

float RaceModeResult::SortingValue() const {
    // Higher sorts first, so a finisher's time is negated and the fastest leads. For the others a
    // longer time ranks higher. At a time of 80 a finisher gets -80, one who did not finish -9920,
    // and a disconnected one -99920. Finishers stay ahead as long as the two times compared add up
    // to less than 10000.
    if (Disconnected)
        return myTime - 100000;
    if (DidNotFinish)
        return myTime - 10000;
    return -myTime;
}

std::string RaceModeResult::DisplayResult() const {
    if (Disconnected || DidNotFinish)
        return GameModeResult::DisplayResult();
    return Velmoran::TextUtils::TimeFormater(myTime);
}

void ScoreModeResult::HasFinished() {
    if (!FinishOnce())
        return;
    finalScore = engine::ToInt(CollectedAmount("Score"));
    EndScored(*this, Alive());
}

float ScoreModeResult::SortingValue() const {
    return LeftEarly() ? LeftEarlyValue : static_cast<float>(finalScore);
}

std::string ScoreModeResult::DisplayResult() const {
    return ScoreText(*this, finalScore);
}

void ScoreModeResult::BoostResultOnEarlyLeave(float, float, float multiplier) {
    const float was = CollectedAmount("Score");
    float value = was;
    // This tests the multiplier as passed in, so it has to precede the reduction below. For draws
    // from 0 to 1 it adds 0, 50 or 100.
    if (multiplier > 3)
        value += 50 * engine::Round(2 * CustomRandom::Float());
    // Scales a large multiplier by 0.2 to 0.6, but not below 1: 4 with a draw of 0.5 becomes 1.6.
    if (multiplier > 2)
        multiplier = std::max(multiplier * (0.2f + 0.4f * Clamp01(CustomRandom::Float())), 1.f);
    // The integer division drops the remainder to keep a multiple of 50: 280 times 1.6 is 448,
    // which becomes 400.
    const int boosted = engine::RoundToInt(multiplier * value) / 50 * 50;
    AddCollected("Score", static_cast<float>(boosted) - was);
    engine::LogError("BoostResultOnEarlyLeave was {} // modified {} // API test {}", was, boosted,
                     CollectedAmount("Score"));
}

void ScoreModeResult::FailIfLevelNotEarned(int) {
    if (Summary == ResultSummary::Finished && LeftItsTaskUndone())
        Summary = ResultSummary::Failed;
}

bool ScoreModeResult::LeftItsTaskUndone() const {
    const auto collections = CollectionsManager::Exists() ? CollectionsManager::Instance() : nullptr;
    // With no significant collectibles there is no task to miss, so the result stays as it is,
    // even at a score of 0.
    if (!collections || collections->SignificantCollectibles() <= 0)
        return false;
    return collections->CollectedSignificantCollectibles() < collections->SignificantCollectibles() ||
           CollectedAmount("Score") <= 0;
}

void ObjectiveModeResult::Init() {
    // Makes one zeroed slot per objective. It has to run before UpdateObjectiveScore, which
    // ignores an index without a slot.
    results.assign(GameplayMonitor::Exists() ? GameplayMonitor::Instance()->GetObjectives().size() : 0, 0.f);
}

void ObjectiveModeResult::HasFinished() {
    if (FinishOnce())
        Summary = ResultSummary::Finished;
}

void ObjectiveModeResult::UpdateObjectiveScore(int index, float value) {
    if (index >= 0 && index < static_cast<int>(results.size()))
        results[static_cast<std::size_t>(index)] = value;
}

// --- Handler ------------------------------------------------------------------------------------------------------

std::unique_ptr<GameModeResultsHandlerBase> GameModeResultsHandlerBase::GetHandlerForMode(GameModeType mode) {
    switch (mode) {
    case GameModeType::LastManStanding: return std::make_unique<GameModeResultsHandler<LMSModeResult>>();
    case GameModeType::DeathMatch: return std::make_unique<GameModeResultsHandler<DeathMatchModeResult>>();
    case GameModeType::Race: return std::make_unique<GameModeResultsHandler<RaceModeResult>>();
    case GameModeType::Score: return std::make_unique<GameModeResultsHandler<ScoreModeResult>>();
    // Any mode without a case of its own is judged by objectives.
    default: return std::make_unique<GameModeResultsHandler<ObjectiveModeResult>>();
    }
}

void GameModeResultsHandlerBase::InitAllResults() {
    for (GameModeResult* result : GetAllResults())
        result->Init();
}

void GameModeResultsHandlerBase::ApproximateResults() {
    for (GameModeResult* result : GetAllResults())
        if (!result->IsFinished())
            result->ApproximateResult();
}

void GameModeResultsHandlerBase::FinalizeResults() {
    engine::LogError("FinalizeResults");
    // The order matters: open results need a value before they can be sorted, and places are read
    // off the sorted order.
    ApproximateResults();
    SortResults();
    AssignPlacements();
}

void GameModeResultsHandlerBase::AssignPlacements() {
    const std::vector<GameModeResult*> all = GetAllResults();
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Equal values share the place of the first in their run, and the next one skips ahead:
        // 30, 30, 20 gives places 1, 1, 3. Ties are found only between neighbours, so the results
        // must already be sorted.
        if (i == 0 || all[i]->SortingValue() != all[i - 1]->SortingValue())
            runStart = i;
        all[i]->FinalPlace = static_cast<int>(runStart) + 1;
    }
}

// Gives the number of open results, bots included, not just whether there are any.
int GameModeResultsHandlerBase::AnyPlayersLeft() {
    int left = 0;
    for (const GameModeResult* result : GetAllResults())
        left += !result->IsFinished();
    return left;
}

int GameModeResultsHandlerBase::RealPlayersLeft() {
    int left = 0;
    // A result without an entity is not counted as a player.
    for (const GameModeResult* result : GetAllResults())
        left += !result->IsFinished() && result->Entity() && result->Entity()->IsPlayer();
    return left;
}

void GameModeResultsHandlerBase::BoostResultOnEarlyLeave(float minFlatBonus, float maxFlatBonus, float multiplier) {
    for (GameModeResult* result : GetAllResults())
        if (!result->IsFinished())
            result->BoostResultOnEarlyLeave(minFlatBonus, maxFlatBonus, multiplier);
}

void GameModeResultsHandlerBase::FailResultsThatDidNotEarnTheLevel() {
    const std::vector<GameModeResult*> all = GetAllResults();
    // Call it after FinalizeResults, as a deathmatch result is judged by its FinalPlace. It
    // changes summaries only; the places stay.
    for (GameModeResult* result : all)
        result->FailIfLevelNotEarned(static_cast<int>(all.size()));
}

template <class T>
void GameModeResultsHandler<T>::SortResults() {
    // Being stable, the sort leaves tied participants in their earlier order.
    std::ranges::stable_sort(results,
                             [](const auto& a, const auto& b) { return a->SortingValue() > b->SortingValue(); });
}

// SortResults is defined in this source file, so code elsewhere that uses a handler type relies on
// its instantiation here. A new result type needs a line here as well as a case in
// GetHandlerForMode.
template class GameModeResultsHandler<LMSModeResult>;
template class GameModeResultsHandler<DeathMatchModeResult>;
template class GameModeResultsHandler<RaceModeResult>;
template class GameModeResultsHandler<ScoreModeResult>;
template class GameModeResultsHandler<ObjectiveModeResult>;

} // namespace holdvane
