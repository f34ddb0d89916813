#pragma once

#include "engine/animation/timeline.h"
#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/scene/component.h"
#include "presentation/effects/image_effect_transition.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// Plays the timelines of an intro or cut-scene object and knows when they are done. Players started under a
/// non-empty id are tracked until they stop; the id "intro" holds the start lights back. It also holds the state of
/// the one slow-motion cut-scene that a mega slam plays: the black bars, the banner, the slowed match around a clip
/// that runs at normal speed, and the window of 3.5 s in which no second one starts.
class TimelineDirectorController : public engine::Component {
public:
    using UpdateMode = engine::TimelineDirector::UpdateMode;
    static constexpr std::string_view IntroID = "intro";
    static constexpr std::string_view CutsceneID = "cutscene";
    /// The camera intro of the gameplay visuals that a mega slam plays.
    static constexpr std::string_view CutsceneIntroName = "Cutscene";
    static constexpr float cutsceneWindow = 3.5f; ///< s of game time after a cut-scene in which none starts
    static constexpr float slowTimeScale = 0.01f;
    static constexpr float slowBlend = 0.1f; ///< of the remaining difference, per frame

    void Play(bool isIntro, std::optional<UpdateMode> updateMode = {});
    void Play(const std::string& id, std::optional<UpdateMode> updateMode = {});
    void ClearCutsceneFlag() { CutsceneActive = false; }

    static bool IsIntroPlaying();
    static void SetDefaultLevelIntro(engine::Ref<TimelineDirectorController> intro);
    static engine::Ref<TimelineDirectorController> DefaultLevelIntro() { return defaultLevelIntro; }
    /// Plays the level's intro untracked, so that the start lights do not wait for it; true when it started.
    static bool TryPlayLevelDefaultIntro();
    static bool CutsceneActiveTimer();
    static bool CutsceneActiveMixed() { return CutsceneActive && CutsceneActiveTimer(); }
    /// The mega-slam scene about `target`, for a player alone with the slam camera on.
    static void PlayCutscene(engine::Ref<engine::Transform> target);
    /// Jumps every player under "intro" to its end and forgets them.
    static void SkipIntros();
    /// The same for every tracked player.
    static void SkipAll();
    /// The players still running under `id`; null for an id never played.
    static const std::vector<engine::Ref<engine::TimelineDirector>>* Tracked(std::string_view id);
    /// Forgets the class-wide state, for a new match.
    static void ResetStatics();

    std::vector<engine::Ref<engine::TimelineDirector>> playables;
    /// Every player started under a non-empty id has stopped.
    engine::Event<> PlaybackFinished;

    static inline engine::Event<> IntroFinished;
    static inline engine::Ref<engine::Transform> CutsceneTarget;
    static inline bool CutsceneActive = false;

    static void Describe(engine::TypeBuilder<TimelineDirectorController>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    /// The black bars over a slam's replay.
    FixedTransitionUser BarsEffect{ImageEffectTransitionType::CinematicBars};

    void OnPlayerStopped(engine::TimelineDirector& player, const std::string& id);
    void OnCutsceneFinished();
    void OnGamePaused(bool paused);
    static void JumpToEnd(std::vector<engine::Ref<engine::TimelineDirector>>& players);

    static inline engine::OrderedMap<std::string, std::vector<engine::Ref<engine::TimelineDirector>>> trackedPlayables;
    static inline engine::Ref<TimelineDirectorController> defaultLevelIntro;
    static inline float lastCutscene = -1000;
    static inline engine::Ref<TimelineDirectorController> runningCutscene;
};

} // namespace holdvane
