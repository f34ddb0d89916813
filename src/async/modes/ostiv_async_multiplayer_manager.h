#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/io/bytes.h"
#include "menus/conditions/show_element_with_condition.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class EventSystem;
class Sprite;
} // namespace engine

namespace holdvane {

class GameManager;
enum class GameResult : std::int32_t;

/// What a ghost challenge is: its level, the opponent's car and ghost, and its seed.
struct MultiplayerData {
    std::string levelName;
    /// The level group.
    std::string gameMode;
    /// The opponent's ghost: a ghost table in the binary object format.
    engine::Bytes additionalData;
    std::string enemyVehicle;
    std::int32_t randomSeed = 0;

    /// enemyVehicle + ":" + randomSeed.
    std::string GeneratePrimaryData() const;

    /// "car:seed" with a known car and a decimal seed, then the category. False, leaving what could not be read
    /// empty, otherwise.
    static bool TryParsePrimaryData(std::string_view value, std::string_view categoryValue, MultiplayerData& data);
    /// "group_level" with a configured group and a level that the group lists. A challenge names its level from
    /// outside the game, so nothing else may reach the level load or the ghost's file name.
    static bool TryParseCategory(std::string_view category, std::string& levelGroup, std::string& levelName);
};

/// The levels that random challenges avoid.
struct OstivAsyncMultiplayerData {
    struct IgnoredLevel {
        std::string levelGroup;
        std::string levelName;
    };
    static inline std::vector<std::string> ignoredLevelGroups;
    static inline std::vector<IgnoredLevel> ignoredLevels;
};

/// The game's agent for ghost challenges of an asynchronous-multiplayer platform: it loads a challenge's level with
/// the opponent's ghost driving beside the player, records the player's own drive and reports the score with that
/// recording. There is no platform on these machines: the agent is never available and its reports are only logged;
/// the challenge operations are what a platform connection would call.
class OstivAsyncMultiplayerManager : public engine::Tracked {
public:
    static constexpr std::string_view menuStateName = "menu";
    static constexpr std::string_view gameplayStateName = "gameplay";
    /// s of real time that a window's animation is given before the agent goes on.
    static constexpr float AnimationWait = 0.35f;

    static OstivAsyncMultiplayerManager& Instance();
    /// Makes the agent; nothing else.
    static void Init();
    static bool IsInitialized() { return false; }
    static bool IsMultiplayerAvailable();
    static void StartMultiplayerGame();

    static inline engine::Event<> MultiplayerInitializedEvent;

    void init() {}
    bool isMultiplayerAvailable() const { return false; }
    void startMultiplayerGame();

    /// Loads the challenge's level after the loading window has shown; a challenge whose level cannot be read loads
    /// nothing and closes the loading window again.
    void PlayChallenge(bool isChallenged, const std::string& primaryData, const engine::Bytes& additionalData,
                       std::optional<float> score, const std::string& opponentName,
                       const std::shared_ptr<engine::Sprite>& profilePicture, const std::string& category,
                       const std::string& avatar);
    /// Leaves a finished match for the menu.
    void BackFromBattleScreen();
    /// Builds the report of the match that just ended and hands it over.
    void reportAsyncMultiplayerScore(GameResult result);
    void reportAsyncMultiplayerScore(int score, const std::string& scoreText, const std::string& category,
                                     const std::string& primaryData, const engine::Bytes& secondaryData);

    void HandleDisableTouchesInGame();
    void HandleEnableTouchesInGame();
    void HandleQORVXInitializedEvent() { OnMultiplayerInitialized(); }
    void HandleLoadSceneStarted(const std::string&) {}

    /// A random level of the groups and levels not ignored; none when every one is.
    std::optional<MultiplayerData> SelectRandomMatchData() const;

    /// Runs `action` after the wait, in real time; without an action it ends at once.
    static engine::Routine WaitForAnimationFinishAndExecute(std::function<void()> action);

    const MultiplayerData& LastMatchData() const { return lastMatchData; }
    int TouchCounter() const { return touchCounter; }

    /// The steps of a challenge, which `PlayChallenge` runs after the wait.
    void StartChallenge(bool isChallenged, const std::string& primaryData, const engine::Bytes& additionalData,
                        std::optional<float> score, const std::string& opponentName, const std::string& category,
                        const std::string& avatar);
    void OnLevelStarted(GameManager& manager);
    void OnVehicleLoaded();

private:
    void OnMultiplayerInitialized();
    /// The ghost manager records the player and plays the opponent from the start, and keeps no file of its own.
    void SetGhostOptions();

    MultiplayerData lastMatchData;
    int touchCounter = 0;
    engine::Ref<GameManager> session;
    engine::Ref<engine::EventSystem> blockedEventSystem;
};

/// Shows its object while the asynchronous-multiplayer platform is available, which it never is here.
class ShowElementWithOstivAsyncMultiplayerAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithOstivAsyncMultiplayerAvailable>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace holdvane
