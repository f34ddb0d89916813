#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class PlayerEntity;
enum class GameModeType;

/// The live ranking of a match: feeds each participant's progress by the game mode (in a race its share of the laps
/// covered along the waypoints, its "DMScore" or "Score", or in last man standing its car's health), sorts the
/// participants by it four times a second and writes each one's index into it: 0 is the one with the least progress,
/// the count minus one the leader. Equal progress keeps the order of the pass before, so places do not flicker.
class Placement : public engine::Component {
public:
    static constexpr float RankingInterval = 0.25f; ///< s of game time
    static constexpr float ScoreInterval = 1;       ///< s of game time
    static constexpr float RacerInterval = 0.05f;   ///< s of game time between two racers of the race feed

    /// A participant's index changed in a pass: the participant and its new index.
    static inline engine::Event<PlayerEntity&, int> PlacementChanged;
    /// Once after a pass that changed any index: whether the local participant moved, and whether up.
    engine::Event<bool, bool> PlaceWasChanged;

    /// The order of the last pass, from the last place to the leader.
    std::vector<std::shared_ptr<PlayerEntity>> sortedEntities;

    void StartTracking();
    void StopTracking();
    /// One ranking pass over `sortedEntities`.
    void Rank();

    /// A racer's share of the whole race: the waypoints passed over all laps, plus the part of the current leg
    /// already covered. A racer that has finished counts as 1, so nobody still driving overtakes it. Null when the
    /// racer's position on the route cannot be read (no networked player or car, or a waypoint out of range).
    static std::optional<float> RaceProgressOf(const PlayerEntity& racer);

    /// The participant list as the progress feeds last read it.
    std::vector<std::shared_ptr<PlayerEntity>> entities;
    /// Whether the local racer had finished when the race feed last looked.
    bool raceFinished = false;

    static void Describe(engine::TypeBuilder<Placement>& type);

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Init();
    void GameFinished();
    void StartPlacementTracking();
    void LMSProgress(int carViewID, float health);
    engine::Routine CalculatePosition();
    engine::Routine RaceProgress();
    engine::Routine ScoreNDeathMatchProgress(std::string key);

    engine::Routine calculateInstance;
    GameModeType rules{};
    int localEntityID = -1;
    bool lmsSubscribed = false;
};

} // namespace holdvane
