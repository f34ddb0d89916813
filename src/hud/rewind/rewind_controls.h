#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "match/rewind/game_state_recorder.h"
#include "ui/core/window.h"
#include "ui/input/player_inputs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Slider;
} // namespace engine
namespace Velmoran {
template <class T>
class SmartProperty;
}
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The HUD window of a rewinding match; a `RewindMenuController` beside the recorder shows and hides it.
class TimeRewindHud : public Velmoran::UI::HudWindow {
public:
    /// Shown while the match is being rewound, hidden in every other state of the recorder.
    void HandleStateChanged(GameStateRecorder::RecorderState state);

    static void Describe(engine::TypeBuilder<TimeRewindHud>& type);

protected:
    void Initialize() override;
    void OnDestroy() override;

private:
    engine::Ref<GameStateRecorder> recorder;
};

/// Shows the button that starts a rewind only in a match that can be rewound: offline or a battle against bots in a
/// session of its own, with the remote switch on and something recorded.
class TimeRewindButton : public engine::Component {
public:
    engine::Ref<engine::SceneObject> button;

    static void Describe(engine::TypeBuilder<TimeRewindButton>& type);

private:
    void OnFrame() override;
};

/// Held down, moves the rewind position forwards or backwards from the current match time, the further the longer
/// it is held; lifting the finger or sliding off the button stops it. With `heldByInput`, holding that key or pad
/// button scrubs the same way, for a player without a pointer.
class MoveRecording : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerExitHandler {
public:
    enum class Direction : std::int32_t { Increasing = 1, Decreasing = -1 };

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    bool Running() const { return _running; }

    Direction direction = Direction::Increasing;
    float moveSpeed = 5; ///< s of match time per s held
    std::string sliderPropertyName = "timeRewindValue";
    bool heldByInput = false;
    Velmoran::PlayerInputs input = Velmoran::PlayerInputs::LeftShoulder;

    static void Describe(engine::TypeBuilder<MoveRecording>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    void Start();
    void Stop();
    engine::Routine Scrub();

    bool _running = false;
    bool _byInput = false;
    float _lastTime = 0;
    engine::Routine scrub;
    std::shared_ptr<Velmoran::SmartProperty<float>> _sliderValue;
};

/// Couples the rewind slider to the time rewind: entering a rewind puts the slider at its newest moment, and moving
/// the slider sets the match time. The play button shows once the chosen moment lies far enough back. The depth label,
/// where there is one, says how many seconds the rewind reaches back on this device.
class GameRewindSliderBinding : public engine::Component {
public:
    void HandleStateChanged(GameStateRecorder::RecorderState state);
    void HandleValueChanged(float value);

    std::string sliderPropertyName = "timeRewindValue";
    engine::Ref<engine::SceneObject> playButton;
    /// The slider that shows the rewind position and, dragged, sets it.
    engine::Ref<engine::Slider> slider;
    engine::Ref<Velmoran::UI::Label> depthLabel;
    std::string depthKey = "rewind_depth";

    static void Describe(engine::TypeBuilder<GameRewindSliderBinding>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowDepth();

    std::shared_ptr<Velmoran::SmartProperty<float>> _sliderValue;
    engine::Ref<GameStateRecorder> recorder;
};

/// Fades its images out while the time rewind is in one chosen state, and back in otherwise.
class MakeImagesTransparentWithGameRecorderState : public engine::Component {
public:
    void SetState(GameStateRecorder::RecorderState elementState);
    /// With the recorder's current state.
    void SetState();

    GameStateRecorder::RecorderState stateTransparent = GameStateRecorder::RecorderState::Rewinding;
    engine::Ref<Velmoran::Effects::Effect> effect;
    std::vector<engine::Ref<engine::Image>> images;

    static void Describe(engine::TypeBuilder<MakeImagesTransparentWithGameRecorderState>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<GameStateRecorder> recorder;
};

void Describe(engine::TypeBuilder<MoveRecording::Direction>& type);

} // namespace holdvane
