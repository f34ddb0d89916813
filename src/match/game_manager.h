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
    /// The trailer hitched to the player's vehicle in levels that have one; null otherwise.
    engine::Ref<holdvane::Vehicle> Trailer() const { return trailer; }
    void SetTrailer(engine::Ref<holdvane::Vehicle> hitched) { trailer = hitched; }
    /// The level, its scenery and the cars are ready.
    void NotifyLevelLoaded();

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
    void OnDestroy() override;

    GameState gameState = GameState::None;
    engine::Ref<holdvane::Vehicle> vehicle;
    engine::Ref<holdvane::Vehicle> trailer;

    static inline engine::Ref<GameManager> instance;
};

} // namespace holdvane
