#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/bounds.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
}
namespace Velmoran::UI {
class Window;
}

namespace holdvane {

class EndGameAnimation;
class Vehicle;
struct LevelSettings;
namespace Scoring {
class IScore;
struct LevelScoreData;
} // namespace Scoring
enum class GameModeType;

/// Whether a match is being played. Setting it moves the banner lock of the gameplay state: a stop releases it, a
/// start holds it by the state's own rule; setting the value it has does nothing.
class GameplayActiveFlag {
public:
    GameplayActiveFlag& operator=(bool active);
    operator bool() const { return value; }

private:
    bool value = false;
};

/// The states of a running match. Others compare them by number, so values and order are fixed.
enum class GameState : std::int32_t {
    LoadingScene = 0, ///< while the match scene loads
    LoadingLevel = 1,
    RestartingLevel = 2,
    StartLights = 3,
    Playing = 4,
    CheckingContinue = 5,
    EndGameAnimation = 6,
    EndGameScreen = 7,
    EndGameStory = 8,
};

enum class GameResult : std::int32_t { Finished = 0, Failed = 1 };

/// The boxes round the player's car and its trailers, measured as they stand at the origin unturned: the car's own
/// size, whichever way it faces.
struct VehicleSize {
    engine::Bounds totalBounds;
    engine::Bounds cabBounds;
    std::vector<engine::Bounds> trailersBounds;
};

/// Runs one match in the match scene: loads the level of the gameplay settings with its scenery, takes the match
/// through its states from loading to the end screen, keeps the match clock, restarts in place and leaves to the
/// menu. One lives in a match scene; outside a match there is none.
class GameManager : public engine::Component {
public:
    /// Null outside a match.
    static engine::Ref<GameManager> Instance();
    /// A match manager is registered; never searches.
    static bool Exists() { return static_cast<bool>(instance); }

    GameState State() const { return gameState; }
    /// Raises `GameStateChanged`, then `GameStateChangedGlobal`, on a real change only.
    void SetState(GameState state);
    /// Online, the session's time of this moment becomes the origin of the match clock; called at the green light.
    void MarkNetworkingTimeStart();

    // Loading.
    /// Loads the level, scenery, group, difficulty and vehicle of the gameplay settings.
    void LoadLevel();
    /// Refused, with a warning, while a load runs. The scenery comes from the game configuration; `sceneryName` is
    /// only logged.
    void LoadLevel(const std::string& levelName, const std::string& sceneryName, const std::string& levelGroup,
                   const std::string& gameDifficulty, const std::string& vehicleType);
    /// Places the loaded level again without reloading its scenery scene.
    void RestartLevel();
    /// Arms the start: state `StartLights` and `GameStarted`; offline at once after loading, online when every
    /// peer is ready.
    void StartWaitingForPlayer();
    void StartGame() { StartWaitingForPlayer(); }
    /// Leaves the session, then the match for the menu once the loading window is up.
    void Exit();
    /// The nearest parent of `child` whose object is a level element; null when none is.
    static engine::Ref<engine::Transform> GetLevelElementRoot(const engine::Transform& child);
    static void ExitGame();
    static void HideLoading();
    engine::Routine HideLoadingAfter(float seconds);

    bool IsLevelLoaded() const { return isLevelLoaded; }
    bool IsLoadingLevel() const { return isLoadingLevel; }
    bool IsGameStarted() const { return isGameStarted; }
    /// 0 to 100: how far the level has loaded.
    float LoadingProgress() const { return loadingProgress; }
    const std::string& LastLoadedScenery() const { return lastLoadedScenery; }

    // Clock.
    /// Takes the match's times from the loaded level and the rules; runs at each load and restart.
    void ResetStateParams();
    /// s left, never below 0. Reading it at or past the limit while playing raises `TimeUp`, on every such read;
    /// with no limit (0) it is always 0.
    float TimeLeft();
    /// A negative penalty is a bonus. Ignored in a level without time limit.
    void ApplyTimePenalty(float penalty);
    /// Adds to the penalty time without telling anyone, even in a level without time limit.
    void AddPenalty(float penaltyTime) { PenaltyTime += penaltyTime; }
    /// Lengthens the match by `value` seconds.
    void IncreaseTimeLimit(float value) { TimeLimit += value; }
    /// Raises `GamePaused`, then stops time, or sets its scale back to 1 whatever it was before the pause.
    void PauseLevel(bool pause);
    /// For a hidden window "HelpModal": stops listening, raises `GamePaused(false)` and lets time run at its normal
    /// pace. Nothing attaches it.
    void Core_Ui_windowHidden(Velmoran::UI::Window& window);
    /// Stops listening to the chase camera's look-at animation and turns the camera back. Nothing attaches it.
    void HandleLookAtAnimationFinished();
    /// The sound follows the game's time scale, so the second flag changes nothing.
    void PauseLevel(bool pauseGameplay, bool pauseAudio);
    /// Pauses at once, for windows that open over a running match.
    void PauseLevelImmediate();
    bool IsPaused() const;
    /// The normal end of a match, once per match: counts the level as played, raises `GameFinished` and plays
    /// the end-game animation. Ignored while restarting.
    void FinishMultiplayerGame();
    /// Slows the match down for its closing camera move; the end screen state follows when the move is over.
    void PlayEndGameAnimation(GameResult result);
    /// As a finished match.
    void PlayEndGameAnimation() { PlayEndGameAnimation(GameResult::Finished); }
    /// The closing move of a finished match, without the rest of the normal end.
    void HandleFinishGame() { PlayEndGameAnimation(); }
    /// The scene's closing camera move, found when the manager starts.
    engine::Ref<holdvane::EndGameAnimation> EndGameAnimation();
    /// The gameplay settings' level's position in its group's list, and the score records of the group; then the
    /// unlock check.
    void ReloadCurrentLevelsData();
    /// Levels unlock in blocks of the group's "levelUnlockInterval" (1 without it): once every level of a block is
    /// played with at least one star, the next block opens. Only while a level score exists.
    void UnlockNextLevelCheck();
    /// The record of the current level; null when the level is not in its group's list.
    std::shared_ptr<Scoring::LevelScoreData> CurrentScoreData() const;
    /// Writes the level's score into its record (best score, best time, stars, gold at three stars), marks the score
    /// as a first completion or a new best, runs the unlock check and saves the group's records; a finished level
    /// also reports the sum of the bests to the leaderboard.
    void SaveLevelScore();
    /// Reports the sum of the best scores of every configured level group, for this difficulty and vehicle type.
    void RegisterModeScore();
    /// The group after `levelGroup` in the configured play order, when it is of the same kind; empty otherwise.
    static std::string GetNextLevelGroup(const std::string& levelGroup);
    /// The level after `levelIndex` of the chosen group, else the first of the next group, which `levelGroup`
    /// becomes. With neither, the chosen group moves on to the next configured one, and its level and group are
    /// given.
    static std::string GetNextLevelName(std::string& levelGroup, int levelIndex);
    /// The group after the chosen one holds levels: what `GetNextLevelName` answers without moving the group.
    static bool HasNextLevelGroup();

    float ElapsedTime = 0;     ///< s since the start
    float NetworkingStart = 0; ///< s of session time at the green light, online
    float PenaltyTime = 0;     ///< s; bonuses count negative
    float TimeLimit = 0;       ///< s; 0 enforces none
    float TimeLimitDefault = 0;
    float BestTime = 0;
    float BestTimeDefault = 0;
    bool IsInfiniteTime = false;
    int LevelIndex = -1;
    /// The stored records of the chosen group's levels, in level-list order.
    std::vector<std::shared_ptr<Scoring::LevelScoreData>> CurrentModeScoreData;
    GameResult Result = GameResult::Finished;
    /// The score of the level being played, of the kind the game configuration's scoring mode names; made anew at
    /// each set-up of a level.
    std::shared_ptr<Scoring::IScore> Score;
    /// The last unlock check opened at least one level.
    bool NextWasUnlocked = false;
    /// The level after the current one can be played.
    bool NextUnlocked = false;
    std::shared_ptr<const LevelSettings> CurrentLevelSettings() const { return currentLevelSettings; }

    // The player's car.
    engine::Ref<holdvane::Vehicle> Vehicle() const { return vehicle; }
    /// Takes over the local player's car; raises `VehicleLoaded`. Ignored for none.
    void SetVehicle(engine::Ref<holdvane::Vehicle> playerVehicle);
    /// The local player's car is taken over: the same as `SetVehicle`.
    void OnVehicleLoaded(engine::Ref<holdvane::Vehicle> playerVehicle) { SetVehicle(playerVehicle); }
    /// The trailer hitched to the player's vehicle in levels that have one; null otherwise.
    engine::Ref<holdvane::Vehicle> Trailer() const { return trailer; }
    /// The trailer's box joins the car's size.
    void SetTrailer(engine::Ref<holdvane::Vehicle> hitched);
    /// The size of the car and its trailer, measured when each was taken over; a car whose body was not yet built
    /// then is measured when its size is first asked for.
    const holdvane::VehicleSize& VehicleSize();

    /// Marks the level loaded and raises `LevelLoaded`, as the end of loading does.
    void NotifyLevelLoaded();
    /// Once every car of the match is ready: the start lights come, the local cars are switched on, the level counts
    /// as loaded and the match camera follows the player's car.
    void SignalLoadingFinished();

    engine::Event<GameState> GameStateChanged;
    engine::Event<> LevelPreload;
    engine::Event<> ScenryUnloaded;
    engine::Event<> LevelLoaded;
    engine::Event<> VehicleLoaded;
    engine::Event<> GameStarted;
    engine::Event<> GameRestart;
    engine::Event<bool> GamePaused;
    engine::Event<> EndGameAnimationStarted;
    /// The match has been decided and its results are on their way.
    engine::Event<> GameFinished;
    engine::Event<float> TimePenaltyApplied;
    engine::Event<> TimeUp;
    engine::Event<> LevelDataReloaded;

    /// Each time a match manager registers.
    static inline engine::Event<GameManager&> InstanceInit;
    static inline engine::Event<GameState> GameStateChangedGlobal;
    /// When a match manager goes.
    static inline engine::Event<> Destroy;
    /// False while the level is hidden, which pauses the recurring physics casts and the cars.
    static inline bool GameVisible = true;
    /// True while the match is being played.
    static inline GameplayActiveFlag GameplayActive;

    /// The gameplay camera, off while loading.
    engine::Ref<engine::Camera> GameCamera;
    /// Starts loading the gameplay settings' level when the component is created, as the match scene's does.
    /// Without it the match only waits for the cars already in the scene and then starts.
    bool loadOnCreate = false;
    /// Name of the scenery whose scene is loaded; a scene may preset it.
    std::string lastLoadedScenery;

    static void Describe(engine::TypeBuilder<GameManager>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnQuit() override;

private:
    /// Real seconds that loading waits for the bots of an online match before it goes on without the rest.
    static constexpr double botWaitLimit = 20;
    /// Real seconds that loading waits for the records of another peer's car before it goes on without that car.
    static constexpr double carWaitLimit = 30;

    void OnFrame() override;

    engine::Routine LoadingSequence(std::string levelName, std::string levelGroup, std::string difficulty,
                                    std::string vehicleType);
    engine::Routine WaitAndResetElements();
    engine::Routine WaitForAwakesAndSignalLevelLoaded();
    void LoadScenery();
    /// Raises the loading value that the loading screen shows; it never goes back but when a new load resets it.
    void SetLoadingProgress(float progress);
    void ShowLoadingProgress(std::int32_t value);
    void NewGameplaySeed();
    /// Cars placed while the arena is still being built must not fall: gravity is off until loading finishes.
    void HoldGravity();
    void ReleaseGravity();
    /// Alone or in single mode: every participant's object is ready for a new match, and the bots' go, as the bot
    /// spawner brings them back.
    static void ResetPlayers();
    /// Until the local player's car records are complete, as spawning its cars needs them.
    static engine::Routine WaitForLocalCarSetups();
    void EndGameAnimationFinished();
    void CalculateResults();

    GameState gameState = GameState::LoadingScene;
    bool isLevelLoaded = false;
    bool isLoadingLevel = false;
    std::optional<engine::Vector3> heldGravity;
    bool isGameStarted = false;
    bool wasFinished = false;
    float loadingProgress = 0;
    std::string sceneryVariant;
    std::shared_ptr<const LevelSettings> currentLevelSettings;
    engine::Ref<holdvane::Vehicle> vehicle;
    engine::Ref<holdvane::Vehicle> trailer;
    holdvane::VehicleSize vehicleSize;
    engine::Ref<holdvane::EndGameAnimation> endGameAnimation;

    static inline engine::Ref<GameManager> instance;
};

void Describe(engine::TypeBuilder<GameState>& type);
void Describe(engine::TypeBuilder<GameResult>& type);

} // namespace holdvane
