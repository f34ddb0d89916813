#pragma once

#include "engine/core/ref.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <string>

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CountDownHUD;
class GameManager;

/// The pause menu of a match. Where the match is played alone it stops the game's time while it shows, and on closing
/// lets it run again, after the 3-2-1 of `CountDownHUD` in single play; online the window shows while the match goes
/// on. A game that was already paused by something else when the window opened stays paused when it closes.
class PauseWindow : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view Key = "Pause";
    static constexpr std::string_view PreviewKey = "PausePreview";

    /// Pauses and shows; nothing while the game's time is already stopped by something other than the countdown,
    /// or while the controls editor is open.
    void ShowPause();
    /// The next resume skips the countdown.
    void SkipCoutDown() { playCountDown = false; }
    /// The next hide keeps the game paused.
    void SetStayInPause() { _stayInPause = true; }
    void LeavePause() { _stayInPause = false; }
    void ClearStayInPause();
    static void ClearStayInPauseOnAll();
    void ProcessBackRequest() override;

    static bool PauseShown() { return pauseShown; }
    static void SetPauseShown(bool shown) { pauseShown = shown; }
    /// Whether the match may start again in place: alone, or in a room where no other player plays it. A match that
    /// goes on for others has no restart.
    static bool RestartAllowed();
    /// The window registered as "Pause", if any.
    static PauseWindow* Find();
    /// The level group's name in the player's language, or its id where it has none.
    static std::string GroupDisplayName(const std::string& group);

    engine::Ref<Velmoran::UI::Label> levelNameLabel;
    /// Says whether the match stands still behind the window: it does alone, and online it goes on.
    engine::Ref<Velmoran::UI::Label> bodyLabel;
    std::string aloneTextKey = "pause_text";
    std::string onlineTextKey = "pause_text_online";
    /// Starts the level again; offered only where `RestartAllowed`.
    engine::Ref<engine::SceneObject> restartButton;
    /// Closing runs the countdown; re-armed after each resume.
    bool playCountDown = true;
    bool showBackground = true;

    static void Describe(engine::TypeBuilder<PauseWindow>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnDestroy() override;

    bool _pauseStateBeforeMenuOpen = false;
    bool _stayInPause = false;

private:
    void OnHiddenWindow();
    void OnResume();
    void OnLevelLoaded();
    void Subscribe(GameManager& manager);
    void WriteLevelName();
    void WriteBody();
    CountDownHUD* CountDown();

    engine::Ref<CountDownHUD> _countDownHud;
    engine::Ref<GameManager> subscribed;
    static inline bool pauseShown = false;
};

/// The match's full-screen window: the back key during a match opens the pause.
class GameplayWindow : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view Key = "Gameplay";

    void ProcessBackRequest() override;

    static void Describe(engine::TypeBuilder<GameplayWindow>& type);
};

/// Shown when the connection to an online match is lost; the back key leads to the leave-game prompt.
class DisconnectedWindow : public Velmoran::UI::ModalWindow, public Velmoran::UI::IBackRequestHandler {
public:
    void ProcessBackRequest() override;

    static void Describe(engine::TypeBuilder<DisconnectedWindow>& type);
};

} // namespace holdvane
