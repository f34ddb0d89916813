#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace holdvane {

class Vehicle;

/// The states of a running match; `None` while its scene loads.
enum class GameState : std::int32_t {
    None = 0,
    LoadingLevel = 1,
    RestartingLevel = 2,
    StartLights = 3,
    Playing = 4,
    CheckingContinue = 5,
    EndGameAnimation = 6,
    EndGameScreen = 7,
    EndGameStory = 8,
};

/// The running match: its state, the player's vehicle, and the notices of its level and vehicle being ready. One
/// lives in a match scene; outside a match there is none.
class GameManager : public engine::Component {
public:
    /// Null outside a match.
    static engine::Ref<GameManager> Instance();

    GameState State() const { return gameState; }
    /// Raises `GameStateChanged` on a real change.
    void SetState(GameState state);

    engine::Ref<holdvane::Vehicle> Vehicle() const { return vehicle; }
    /// Raises `VehicleLoaded`.
    void SetVehicle(engine::Ref<holdvane::Vehicle> playerVehicle);
    /// The local player's car is taken over: the same as `SetVehicle`, ignored for none.
    void OnVehicleLoaded(engine::Ref<holdvane::Vehicle> playerVehicle);
    /// The trailer hitched to the player's vehicle in levels that have one; null otherwise.
    engine::Ref<holdvane::Vehicle> Trailer() const { return trailer; }
    void SetTrailer(engine::Ref<holdvane::Vehicle> hitched) { trailer = hitched; }
    /// The level, its scenery and the cars are ready.
    void NotifyLevelLoaded();
    /// Once every car of the match is ready: the start lights come, the local cars are switched on, the level counts
    /// as loaded and the match camera follows the player's car.
    void SignalLoadingFinished();
    bool IsLevelLoaded() const { return levelLoaded; }

    engine::Event<GameState> GameStateChanged;
    engine::Event<> LevelLoaded;
    engine::Event<> VehicleLoaded;
    /// The match has been decided and its results are on their way.
    engine::Event<> GameFinished;

    /// Each time a match manager sets itself up.
    static inline engine::Event<GameManager&> InstanceInit;
    /// False while the match is hidden, which pauses the recurring physics casts and the cars.
    static inline bool GameVisible = true;
    /// True while the match is being played.
    static inline bool GameplayActive = false;

    static void Describe(engine::TypeBuilder<GameManager>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    engine::Routine WaitForAwakesAndSignalLevelLoaded();

    GameState gameState = GameState::None;
    engine::Ref<holdvane::Vehicle> vehicle;
    engine::Ref<holdvane::Vehicle> trailer;
    bool levelLoaded = false;

    static inline engine::Ref<GameManager> instance;
};

} // namespace holdvane
