#pragma once

#include "engine/core/routine.h"
#include "framework/states/state.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::Audio {
class ICoreAudioSource;
}

namespace holdvane {

/// The app state "menu": the garage scene with the main menu over it. Loading adds the garage scene; the first
/// activation after a load puts back the play settings that a match changed, clears what the match left, shows the
/// main menu windows, then (once the first-run tutorial is done) the waiting reward and promotion popups, and plays
/// the menu music. Unloading fades the music out and unloads the garage.
class MenuState : public Velmoran::States::State {
public:
    static constexpr std::string_view GarageScene = "garage";
    static constexpr std::string_view MenuMusic = "MenuMusic1";
    static constexpr std::string_view MainMenuWindow = "MainMenu";
    static constexpr std::string_view MiscHudWindow = "MiscHUD";
    /// The windows that only the menu uses; they go when it unloads.
    static constexpr std::string_view CommonWindowGroup = "common";
    static constexpr float NarrowRatio = 1.615f;
    static constexpr float MusicFadeIn = 5;      ///< s
    static constexpr float MusicFadeOut = 1.25f; ///< s
    static constexpr int FrameRate = 60;

    /// Screens narrower than 16:9 (a 16:10 one is narrow), measured once per process.
    static bool IsNarrow();
    /// True from the menu's activation until it starts unloading; the music and the daily reward wait for it.
    static bool MenuLoaded() { return loaded; }
    static void SetMenuLoaded(bool value) { loaded = value; }
    /// Fades the menu music in, unless it already plays or the menu was left meanwhile.
    static void PlayMusic();

    /// Set before a switch to "menu" that should open on the garage; the garage hides its menu buttons then.
    static inline bool showGarage = false;
    static inline bool showScenery = false;
    /// True once the menu became active, until a match scene loads; the loading hints of game modes follow it.
    static inline bool wasInMenu = false;
    /// Set by the ad policy when the rate prompt is due on the way back; consumed here.
    static inline bool showRateMe = false;
    /// Flips at every full activation; narrow screens show only the side element that matches it.
    static inline bool ShowButtonSide = true;

    engine::Routine ProcessLoad() override;
    void OnLoaded() override;
    void BecameActive(Velmoran::States::State* previousActiveState) override;
    engine::Routine ProcessUnload(Velmoran::States::State* loadedState) override;
    void OnUnloaded() override;

    /// The main menu window has been hidden (or could not be): show it again with its transition.
    void ShowMainWindow();
    /// What the menu shows once its main window is up, in order.
    void ShowMainWindow2();
    /// Shows the player that saved data was damaged, once the menu is up, and that progress cannot be saved,
    /// each time saving starts to fail; starts the watch that tries failing saves again.
    void TellOfSavingTrouble();

    /// Forgets the music and the flags, for a process that starts the game again from nothing.
    static void ResetForRestart();

    static void Describe(engine::TypeBuilder<MenuState>& type);

private:
    void CleanUpAfterMatch();
    void ApplyMenuSettings();
    static engine::Routine StartTutorialDelay();
    static engine::Routine FreeWhatTheMatchLeft();
    static engine::Routine PlayMusicRoutine();
    /// For the whole run: while saving fails, tries it again now and then, wherever the player is; once it works,
    /// says so in the window that said it failed, if that is still up. Tells what is due whenever the menu is up.
    static engine::Routine WatchSaving();
    /// Shows the notice that is due, if the menu is up and no notice of these stands already.
    static void TellWhatIsDue();
    /// The player closed the window of the kept notices: they are dropped from the store.
    static void NoticesTold();
    static constexpr float SavingRetryInterval = 2; ///< s of real time
    /// The player has been told that saving fails, and not yet that it works again; in that window.
    static inline bool savingFailsTold = false;
    static inline std::string savingNoticeWindow;
    /// The kept notices that the open window tells: they count as told once the player closed it.
    static inline std::vector<std::string> noticesInWindow;
    static inline bool watchingSaving = false;

    std::string garageSceneName;
    bool justLoaded = false;

    static inline std::shared_ptr<Velmoran::Audio::ICoreAudioSource> audio;
    static inline bool loaded = false;
};

} // namespace holdvane
