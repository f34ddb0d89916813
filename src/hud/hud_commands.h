#pragma once

#include "engine/core/ref.h"
#include "ui/core/window.h"

#include <string>

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The commands that the buttons of the match HUD and of the menus call by name. Each finds what it needs itself;
/// one whose target does not exist does nothing.
class HUDCommands {
public:
    /// The rewarded-video placement of the time-rewind offer.
    static constexpr std::string_view VIDEO_CRASH = "crash";

    // The match.
    /// Shows the loading window and, once it is up, restarts the level in place.
    static void RestartLevel();
    /// After a pre-game interstitial, or at once when none may show: one back request, then `RestartLevel`.
    static void RestartLevelWithAd();
    /// Shows the loading window and loads the level of the gameplay settings; the name given takes no part.
    static void LoadLevel(std::string levelName);
    /// The level after the current one, which may be in the next group.
    static void LoadNextLevel();
    static void NextSequenceLevel();
    static void FinishGame(bool failed);
    static void CancelGameProlongation();
    /// The local player declines another life and is out.
    static void CancelExtraLife();
    static void StopPause();
    static void StartTimeRewind();
    static void StopTimeRewindRegular();
    static void StopTimeRewindBullet();
    static void TimeRewindOnDemand() {}
    static void WatchWideoForTimeRewind();
    /// Once: hides the loading window when the level has loaded.
    static void Instance_LevelLoaded();

    // HUD toggles.
    static void ToggleMinimap();
    static void ToggleCarGUIPanel();
    static void ToggleObjectivesPanel();
    static void ToggleInputDebug();
    static void DropWindow(std::string windowKey);

    // Menu and app.
    static void GoToGarage();
    static void SkipTutorial();
    static void OpenNormalMode();
    static void OpenGarage();
    static void OpenMultiplayerMode();
    static void ShowQuitGame();
    static void QuitGame();
    static void ShowLevels();
    static void ShowLeaderboards();
    static void OpenUnlockLevelMenu(bool autoLoad);
    static void ShowCoinStore();
    /// Opens the platform's review sheet where there is one, and marks the game rated in the player's saved data,
    /// so that the rate prompt stops coming.
    static void RateMe();
    /// Opens the share panel, pointing at the control that has the focus (the button just pressed).
    static void Share();
    static void ShowMoreGames();
    static void OpenStoreLink();
    static void ShowConsent();
    static void OpenConsentManagement();
    static void BuyHardCurrencyDebug(int amount);

    static void Describe(engine::TypeBuilder<HUDCommands>& type);
};

/// A small popup with a header and a message, both by text key.
class IntroModal : public Velmoran::UI::ModalWindow {
public:
    void Show(const std::string& header, const std::string& message);
    using ModalWindow::Show;

    engine::Ref<Velmoran::UI::Label> headerLabel, messageLabel;

    static void Describe(engine::TypeBuilder<IntroModal>& type);
};

} // namespace holdvane
