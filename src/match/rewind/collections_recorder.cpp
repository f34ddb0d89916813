/*
 * Keeps a timed history of selected per-car collection counts and writes the values of an earlier
 * moment back into the ledger during a rewind. Follow adds a car and key to the history, after
 * which RecordFrame samples the ledger and SetFrame restores from the same history. Leave drops a
 * key for every car and bars it from being followed again until Reset.
 */
#include "match/rewind/collections_recorder.h"

#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/rewind/game_state_recorder.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <algorithm>

namespace holdvane {

void CollectionsRecorder::Follow(int carID, std::string_view key) {
    if (carID < 0 || key.empty() || !CollectionsManager::Exists() || std::ranges::find(left, key) != left.end())
        return;
    // Only the peer that drives a car counts for it.
    const auto car = MultiplayerInitVoxel::GetCar(carID);
    if (!car || !car->IsLocalCar())
        return;
    // Registration comes before the new entry is added, because RegisterRecorder calls InitObject,
    // which empties the counts. While recording is unavailable nothing is stored, so a later call
    // tries again.
    if (!registered) {
        if (!GameStateRecorder::Exists() || !GameStateRecorder::RecordingEnabled())
            return;
        GameStateRecorder::Instance()->RegisterRecorder(*this);
        registered = true;
    }
    if (std::ranges::any_of(state.counts,
                            [&](const State::Count& count) { return count.carID == carID && count.key == key; }))
        return;
    // The count as it stood before the element's first change to it.
    const auto match = GameManager::Instance();
    State::Count& count = state.counts.emplace_back(State::Count{carID, std::string(key), {}});
    count.changes.AddChange(match ? match->ElapsedTime : 0.f,
                            CollectionsManager::Instance()->GetCarCollectionCount(carID, key));
}

// The key is remembered even when no car follows it yet, so that a later Follow for it is turned
// away as well.
void CollectionsRecorder::Leave(std::string_view key) {
    if (std::ranges::find(left, key) == left.end())
        left.emplace_back(key);
    std::erase_if(state.counts, [&](const State::Count& count) { return count.key == key; });
}

// The recorder stays registered here; only the histories and the barred keys go.
void CollectionsRecorder::Reset() {
    state.counts.clear();
    left.clear();
}

void CollectionsRecorder::InitObject(float depth) {
    bufferLengthSeconds = depth;
    state.counts.clear();
}

void CollectionsRecorder::RecordFrame(float time) {
    const auto ledger = CollectionsManager::Instance();
    if (!ledger)
        return;
    for (State::Count& count : state.counts) {
        count.changes.AddChangeIfDifferent(time, ledger->GetCarCollectionCount(count.carID, count.key));
    }
}

void CollectionsRecorder::SetFrame(float time) {
    const auto ledger = CollectionsManager::Instance();
    if (!ledger)
        return;
    for (const State::Count& count : state.counts)
        if (!count.changes.Changes().empty())
            ledger->RestoreCount(count.carID, count.key, count.changes.GetValue(time));
}

void CollectionsRecorder::StopRewind(float time) {
    for (State::Count& count : state.counts)
        count.changes.RemoveToTime(time);
}

void CollectionsRecorder::Deregister() {
    if (registered && GameStateRecorder::Exists())
        GameStateRecorder::Instance()->DeregisterRecorder(*this);
    // Cleared even when the match's recorder is already gone, so the next Follow can register
    // anew.
    registered = false;
}

} // namespace holdvane
