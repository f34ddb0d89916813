#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Velmoran::States {
class State;
}
namespace Velmoran::UI {
class Window;
}

namespace holdvane {

/// Counts the app's starts on its returns from the background, can launch the first unlocked level at the very
/// first start, and shows the cross-promotion interstitial after remotely chosen levels on the end screen.
class CustomPluginAgent : public engine::Tracked {
public:
    static constexpr std::string_view StartsCountKey = "RunsCount";
    static constexpr std::string_view DirectLaunchKey = "WasMenuSkipped";
    static constexpr std::string_view CrossPromoDisplayedKey = "WasCrossPromoDisplayed";
    static constexpr std::string_view CrossPromoLevelsParameter = "SUCCESS_LEVELS_CROSS_PROMO";
    static constexpr std::string_view LastActiveDateKey = "lastActiveDate";
    static constexpr std::string_view EndScreenWindow = "EndGameMenu";
    static constexpr double NewStartHours = 8;

    static CustomPluginAgent& Instance();
    /// Follows the return from the background, the state switches and the shown windows from now on.
    static void Init();

    static std::int32_t StartsCount();
    static void SetStartsCount(std::int32_t value);
    /// Once per installation: the preference lives outside the player's cloud data.
    static bool WasDirectLaunchExecuted();
    static void SetWasDirectLaunchExecuted(bool value);

    /// Launches the first unlocked level unless that was done before.
    static void TryImmediateLaunch();
    void LoadFirstLevelImmediate();
    /// Runs `action` once per level listed (";"-separated, counting from 1) in the remote parameter `remoteKey`, when
    /// the finished level is that one and its flag `prefName` + level group + number is not yet set.
    void ExecuteActionOnLevels(std::string_view remoteKey, std::string_view prefName, const std::string& levelGroup,
                               std::int32_t levelIndex, const std::function<void()>& action);
    /// Counts a start when at least 8 hours passed since the last one counted.
    void CheckStartsCount();
    bool IsNewStart() const;

    /// Forgets the subscriptions and the remembered level, for a process that starts the game again.
    static void ResetForRestart();

    std::int32_t lastLevelIndex = -1;
    std::string gameplayStateName = "gameplay";

private:
    void System_BackFromBackground(bool paused);
    void State_ActiveStateWillChange(Velmoran::States::State* previous, Velmoran::States::State* next);
    void Ui_WindowShown(Velmoran::UI::Window& window);
    engine::Routine WaitAndTryShowingEndScreenContent();
    void TryShowingEndScreenContent();
    static engine::Routine WaitAndLoadLevel();
    /// The first level of the chosen group that is not locked, at the default difficulty, alone with bots.
    static void LaunchFirstOpenLevel();
};

} // namespace holdvane
