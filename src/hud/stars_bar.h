#pragma once

#include "engine/audio/audio_source.h"
#include "engine/canvas/image.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "match/game_config.h"
#include "ui/controls/label.h"

#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class GameManager;

/// The match timer: the time as text and a bar that empties as the time runs out, and in the last 6 s a ticking
/// count of the whole seconds left that ends with "timeUp".
///
/// In a timed match it is the one reader of `GameManager::TimeLeft` each frame, and reading it past the limit is
/// what raises the match's `TimeUp`: without this bar a timed match does not end.
class StarsBar : public engine::Component {
public:
    /// Below this many seconds left the running-out count shows and ticks.
    static constexpr float RunningOutSeconds = 6;

    static void Describe(engine::TypeBuilder<StarsBar>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

    engine::Routine SubscribeLater();
    void Subscribe(GameManager& manager);
    void OnLevelLoaded();
    void ShowTime(float seconds);
    void RunningOutOfTime(float timeLeft);

    engine::Ref<Velmoran::UI::Label> elapsedTime;
    /// Filled in proportion to the time left.
    engine::Ref<engine::Image> timerProgressBar;
    engine::Ref<engine::SceneObject> runningOutOfTime;
    engine::Ref<Velmoran::UI::Label> runningOutOfTimeLabel;
    engine::Ref<engine::AudioSource> timeSound;
    engine::Ref<engine::AudioSource> timeOutSound;

    TimeFlow _timeFlow = TimeFlow::Increase;
    std::string _sb;
    float totalTime = 0;  ///< s, the time left when the level loaded
    int prevTimeOut = -1; ///< whole seconds last shown by the running-out count
    engine::Ref<GameManager> subscribed;
};

} // namespace holdvane
