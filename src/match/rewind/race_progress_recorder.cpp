/*
 * Keeps a timeline of due gate and lap for the player of each locally driven car, and writes those
 * values back while a rewind is scrubbed. Recording feeds the timelines, showing a moment reads
 * them and notes which players it altered, and stopping cuts them at the resume time and uses that
 * note to redirect the bots. The note must last through the whole scrub, so it is emptied only on
 * stopping or on registration.
 */
#include "match/rewind/race_progress_recorder.h"

#include "combat/bots/path_ai.h"
#include "engine/scene/scene_object.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"

#include <algorithm>

namespace holdvane {

void RaceProgressRecorder::InitObject(float depth) {
    bufferLengthSeconds = depth;
    state.cars.clear();
    setBack.clear();
}

void RaceProgressRecorder::RecordFrame(float time) {
    // Only the peer that drives a car counts its gates, so only those cars are kept.
    for (const auto& car : MultiplayerInitVoxel::cars) {
        if (!car || !car->IsLocalCar())
            continue;
        const engine::Ref<NetworkPlayer> player = car->Player();
        if (!player)
            continue;
        // Cars are matched by player, and one first met in mid-match gets its timeline from that
        // frame on.
        auto found = std::ranges::find(state.cars, player, &State::Car::player);
        if (found == state.cars.end())
            found = state.cars.insert(state.cars.end(), State::Car{player, {}});
        found->changes.AddChangeIfDifferent(time, Progress{player->currentWaypoint.Get(), player->currentLap.Get()});
    }
}

void RaceProgressRecorder::SetFrame(float time) {
    for (const State::Car& car : state.cars) {
        NetworkPlayer* player = car.player.Get();
        if (!player || player->raceFinished || car.changes.Changes().empty())
            continue;
        const Progress then = car.changes.GetValue(time);
        // With gate 4 due from 50 s and gate 5 from 52 s, a scrub to 51 puts gate 4 back; a
        // further step to 51.5 finds it already there and changes nothing.
        if (then == Progress{player->currentWaypoint.Get(), player->currentLap.Get()})
            continue;
        player->currentWaypoint = then.waypoint;
        player->currentLap = then.lap;
        // One entry per player, however many steps alter it; scrubbing forth again does not take
        // it off.
        if (std::ranges::find(setBack, car.player) == setBack.end())
            setBack.push_back(car.player);
        if (WaypointManager::Exists())
            WaypointManager::Instance()->RaceProgressRestored(*player);
    }
}

void RaceProgressRecorder::StopRewind(float time) {
    for (State::Car& car : state.cars)
        car.changes.RemoveToTime(time);
    // A bot aims at a point past the gate it is due at; one whose due gate changed takes up the route again.
    for (const auto& car : MultiplayerInitVoxel::cars)
        if (car && car->Player() && std::ranges::find(setBack, car->Player()) != setBack.end())
            if (const auto bot = car->GetComponent<PathAI>())
                bot->TakeUpRouteAgain();
    setBack.clear();
}

} // namespace holdvane
