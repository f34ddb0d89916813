#pragma once

#include "engine/core/routine.h"
#include "framework/states/state.h"

#include <memory>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::Audio {
class ICoreAudioSource;
}

namespace Velmoran::States {
class StateService;
}

namespace holdvane {

/// The app state "gameplay": a running match. Once the match scene "game" is loaded it wires the match music to the
/// match's events, re-enables input, decides whether banners are locked for the match, and shows the pause window
/// when the app goes to the background during a single-player match. Leaving it tears the match down in a fixed
/// order, so that nothing of one match reaches the next.
class GameplayState : public Velmoran::States::State {
public:
    static constexpr std::string_view MatchScene = "game";
    /// Followed by 0, 1 or 2: the match music rotates over three tracks.
    static constexpr std::string_view MusicPrefix = "GameMusic";
    static constexpr int MusicTracks = 3;
    static constexpr std::string_view PauseWindow = "Pause";
    static constexpr std::string_view BackgroundWindow = "Background";
    static constexpr float MusicFadeOut = 1.25f;      ///< s
    static constexpr float AbortedLevelReturn = 0.1f; ///< s of game time

    /// From the match scene's load until its unloading starts.
    static bool IsInGame() { return isInGame; }
    static void SetIsInGame(bool value) { isInGame = value; }
    /// Whether this state holds the banner display lock. Each real change is exactly one raise or one release, so
    /// the lock stays balanced; setting the value it has does nothing.
    static bool BannersLocked() { return bannersLocked; }
    static void SetBannersLocked(bool locked);
    /// What the match's banner lock is: locked on narrow screens or when banners are off in play, else while the
    /// first-run tutorial is not done.
    static bool BannersWanted();

    /// Set when a match scene loads; the menu reads and clears it to know that it comes back from a match.
    static inline bool wasInGame = false;

    void OnLoaded() override;
    engine::Routine ProcessUnload(Velmoran::States::State* loadedState) override;
    void OnUnloaded() override;

    /// The match music now playing; null outside a match.
    static const std::shared_ptr<Velmoran::Audio::ICoreAudioSource>& MusicSource() { return audio; }
    /// The index of the next match music.
    static int NextMusicIndex() { return cnt; }
    /// Forgets the music, the flags and the banner lock's state, for a process that starts the game again.
    static void ResetForRestart();
    /// Keeps what a match allocates in memory of its own from the switch into this state to the switch out of it,
    /// so that the match leaves the common heap as it found it.
    static void FollowStateChanges(Velmoran::States::StateService& states);

    static void Describe(engine::TypeBuilder<GameplayState>& type);

private:
    void GameManager_Instance_LevelLoaded();
    void GameManager_Instance_GameFinished();
    void StartLights_OnGreenLights();
    void OnApplicationPause(bool paused);
    void Unsubscribe();
    static engine::Routine ReloadMenuAfterDelay();

    static inline std::shared_ptr<Velmoran::Audio::ICoreAudioSource> audio;
    static inline bool isInGame = false;
    static inline bool bannersLocked = false;
    static inline int cnt = 0;
};

/// A state with no behaviour of its own, for moments that need none of the others.
class EmptyState : public Velmoran::States::State {
public:
    static void Describe(engine::TypeBuilder<EmptyState>& type);
};

} // namespace holdvane
