/*
 * Connects the HUD to the match's state recorder: a window shown during a rewind, a button that
 * offers one, scrub buttons, a slider and a fade for images. The scrub buttons and the slider meet
 * in a named float property that holds the position as a fraction of the recorded window. The
 * slider binding listens to that property and turns each change into a recorder time. State
 * changes drive the window, the binding and the fade, while the offer button checks its conditions
 * every frame.
 */
#include "hud/rewind/rewind_controls.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/util/smart_property.h"
#include "match/game_manager.h"
#include "multiplayer/networking.h"
#include "ui/controls/label.h"
#include "ui/input/player_controller.h"

#include <cmath>

namespace holdvane {

namespace {

using State = GameStateRecorder::RecorderState;

/// The rewind position shared by the slider and the scrub buttons; it lasts as long as the process.
std::shared_ptr<Velmoran::SmartProperty<float>> RewindPosition(const std::string& name) {
    // Users of the same name meet in one property through the data service. Without the service
    // each caller gets its own property, starting at 0.
    if (Velmoran::Core::Data)
        return Velmoran::Core::Data->GetTemporaryProperty<float>(name, 0.f);
    return std::make_shared<Velmoran::SmartProperty<float>>(0.f);
}

/// The time rewind, when the match has one that records.
engine::Ref<GameStateRecorder> RecordingRecorder() {
    // An empty result tells the components below that there is nothing to subscribe to.
    if (!GameStateRecorder::Exists() || !GameStateRecorder::RecordingEnabled())
        return {};
    return GameStateRecorder::Instance();
}

} // namespace

// The window of a rewind.

void TimeRewindHud::Initialize() {
    HudWindow::Initialize();
    // Kept in a member so that OnDestroy unsubscribes from the same recorder.
    recorder = RecordingRecorder();
    if (recorder)
        recorder->StateChanged.Add(this, &TimeRewindHud::HandleStateChanged);
}

void TimeRewindHud::OnDestroy() {
    if (recorder)
        recorder->StateChanged.RemoveAll(this);
    HudWindow::OnDestroy();
}

void TimeRewindHud::HandleStateChanged(State state) {
    // Any state other than Rewinding closes the window.
    if (state == State::Rewinding)
        Show();
    else
        Hide();
}

// The button that starts a rewind.

void TimeRewindButton::OnFrame() {
    if (!button)
        return;
    const auto recorder =
        GameStateRecorder::Exists() ? GameStateRecorder::Instance() : engine::Ref<GameStateRecorder>();
    // A rewind is offered only with something recorded, while the recorder is in its recording
    // state and enabled, and outside online matches. During a rewind the state differs, so the
    // offer disappears by itself.
    const bool offer = recorder && recorder->HasRecording() && recorder->State() == State::Recording &&
                       GameStateRecorder::RecordingEnabled() && Networking::OfflineOrSingle();
    if (button->ActiveSelf() != offer)
        button->SetActive(offer);
}

// Scrubbing by holding a button.

void MoveRecording::OnCreate() {
    _sliderValue = RewindPosition(sliderPropertyName);
}

void MoveRecording::OnPointerDown(engine::PointerEventData&) {
    Start();
}

// Begins one scrub; a second press while one runs is ignored. _running must be true before the
// routine starts, because its loop ends as soon as the flag is false.
void MoveRecording::Start() {
    if (_running)
        return;
    _running = true;
    _byInput = false;
    scrub = StartRoutine(Scrub());
}

// Lets a held input work like a pointer press. Only a scrub begun here is ended here, so a pointer
// hold is not cut short because the input is up.
void MoveRecording::OnFrame() {
    if (!heldByInput)
        return;
    const bool held = Velmoran::PlayerController::GetButtonGlobal(input);
    if (held && !_running) {
        Start();
        // Set after Start, which clears it.
        _byInput = true;
    } else if (!held && _running && _byInput) {
        Stop();
    }
}

void MoveRecording::OnDisable() {
    // A disabled button may never get its pointer release, so the scrub ends here.
    Stop();
}

void MoveRecording::OnPointerUp(engine::PointerEventData&) {
    Stop();
}

void MoveRecording::OnPointerExit(engine::PointerEventData&) {
    Stop();
}

// Several events can end the same hold, such as a release followed by an exit; the guard makes the
// later ones do nothing.
void MoveRecording::Stop() {
    if (!_running)
        return;
    _running = false;
    _byInput = false;
    StopRoutine(scrub);
    scrub = {};
}

// Writes the scrub position once per frame while held. If the match stands 15 s into a 20 s
// window, then with a moveSpeed of 2 and a sign of -1, a hold of 1.5 s gives 15 - 3 = 12 s,
// written as 0.6.
engine::Routine MoveRecording::Scrub() {
    // The moment the hold began. It is not moved on in the loop, so the difference below is the
    // whole time held, not one frame's share.
    _lastTime = static_cast<float>(engine::Time::Realtime());
    const float sign = static_cast<float>(direction);
    while (_running) {
        const auto recorder =
            GameStateRecorder::Exists() ? GameStateRecorder::Instance() : engine::Ref<GameStateRecorder>();
        const auto manager = GameManager::Instance();
        // An empty window would mean dividing by zero below.
        if (recorder && manager && recorder->WindowLength() > 0) {
            // Measured from the current match time, so the offset grows with the time held.
            const float held = static_cast<float>(engine::Time::Realtime()) - _lastTime;
            const float time = manager->ElapsedTime - recorder->RecordingStartTime() + moveSpeed * sign * held;
            _sliderValue->SetValue(time / recorder->WindowLength());
        }
        co_await engine::NextFrame();
    }
}

// The slider.

void GameRewindSliderBinding::OnCreate() {
    _sliderValue = RewindPosition(sliderPropertyName);
}

void GameRewindSliderBinding::OnStart() {
    recorder = RecordingRecorder();
    if (recorder)
        recorder->StateChanged.Add(this, &GameRewindSliderBinding::HandleStateChanged);
    // The bar may first come in with the rewind it shows already under way.
    ShowDepth();
    // The scrub buttons move the shared position; the slider follows it and sets it when dragged.
    _sliderValue->ValueChanged.Add(this, [this](float value) {
        // Setting the slider without notifying breaks the circle in which the slider sets the
        // property and the property sets the slider.
        if (slider)
            slider->SetValueWithoutNotify(value);
        HandleValueChanged(value);
    });
    // Dragging only writes the property. The recorder is then moved by the handler above, on the
    // same path as for the scrub buttons.
    if (slider)
        slider->ValueChanged.Add(this, [this](float value) { _sliderValue->SetValue(value); });
}

void GameRewindSliderBinding::OnDestroy() {
    if (recorder)
        recorder->StateChanged.RemoveAll(this);
    // The property can outlive this object, and the handler captures this, so it must be removed
    // here.
    _sliderValue->ValueChanged.RemoveAll(this);
    if (slider)
        slider->ValueChanged.RemoveAll(this);
}

void GameRewindSliderBinding::ShowDepth() {
    // Rounded to whole seconds: a buffer of 29.6 s is shown as 30.
    if (depthLabel && recorder)
        depthLabel->SetText(depthKey, {std::to_string(std::lround(recorder->bufferLengthSeconds))});
}

void GameRewindSliderBinding::HandleStateChanged(State state) {
    if (state != State::Rewinding)
        return;
    ShowDepth();
    // A rewind opens at the newest end of the window. The play button is hidden directly
    // afterwards, so this does not depend on the property reporting a change when it already stood
    // at 1.
    _sliderValue->SetValue(1);
    if (playButton)
        playButton->SetActive(false);
}

// Maps the fraction onto match time: with a recording that starts at 40 s and a window of 20 s,
// 0.5 gives 50 s. Outside a rewind the value is ignored, since the property can change at other
// times too.
void GameRewindSliderBinding::HandleValueChanged(float value) {
    const auto current = GameStateRecorder::Exists() ? GameStateRecorder::Instance() : engine::Ref<GameStateRecorder>();
    if (!current || current->State() != State::Rewinding)
        return;
    const float window = current->WindowLength();
    current->SetTime(current->RecordingStartTime() + window * value);
    // Shown once the position is clearly away from the newest end. In a 20 s window, 0.94 leaves
    // 1.2 s and shows it, while 0.96 leaves 0.8 s and hides it. In a 5 s window, 0.85 leaves only
    // 0.75 s but is below 0.9, so it shows.
    if (playButton)
        playButton->SetActive(value < 0.9f || (1 - value) * window > 1);
}

// Fading images out while rewinding.

void MakeImagesTransparentWithGameRecorderState::OnStart() {
    recorder = RecordingRecorder();
    if (!recorder)
        return;
    if (!effect)
        effect = GetComponent<Velmoran::Effects::Effect>();
    // Images set on the component take precedence; an empty list is filled from the children,
    // hidden ones included.
    if (images.empty())
        images = GetComponentsInChildren<engine::Image>(engine::Inactive::Include);
    if (effect)
        effect->Initialize();
    // SetState is overloaded, and the lambda picks the version that takes the state.
    recorder->StateChanged.Add(this, [this](State state) { SetState(state); });
}

void MakeImagesTransparentWithGameRecorderState::OnDestroy() {
    if (recorder)
        recorder->StateChanged.RemoveAll(this);
}

// Progress 1 is the end reached in stateTransparent and 0 the end for every other state. An
// enabled component in an active object plays its way there; otherwise the effect jumps straight
// to the end, so it already matches when the object is shown again.
void MakeImagesTransparentWithGameRecorderState::SetState(State elementState) {
    if (!effect)
        return;
    const bool playing = Enabled() && Object().ActiveInHierarchy();
    if (elementState == stateTransparent) {
        if (playing)
            effect->Play();
        else
            effect->SetProgress(1);
    } else if (playing) {
        effect->PlayReverse();
    } else {
        effect->SetProgress(0);
    }
}

// Applies the recorder's current state on demand, without waiting for a change.
void MakeImagesTransparentWithGameRecorderState::SetState() {
    if (GameStateRecorder::Exists())
        SetState(GameStateRecorder::Instance()->State());
}

// Descriptions.

void TimeRewindHud::Describe(engine::TypeBuilder<TimeRewindHud>& type) {
    type.Name("Holdvane.UI.TimeRewindHud");
    type.Base<Velmoran::UI::HudWindow>();
}

void TimeRewindButton::Describe(engine::TypeBuilder<TimeRewindButton>& type) {
    type.Name("Holdvane.UI.TimeRewindButton");
    type.Base<engine::Component>();
    type.Field("button", &TimeRewindButton::button);
}

void Describe(engine::TypeBuilder<MoveRecording::Direction>& type) {
    type.Value("Increasing", MoveRecording::Direction::Increasing)
        .Value("Decreasing", MoveRecording::Direction::Decreasing);
}

void MoveRecording::Describe(engine::TypeBuilder<MoveRecording>& type) {
    type.Name("Holdvane.UI.MoveRecording");
    type.Base<engine::Component>();
    type.Field("direction", &MoveRecording::direction);
    type.Field("moveSpeed", &MoveRecording::moveSpeed);
    type.Field("sliderPropertyName", &MoveRecording::sliderPropertyName);
    type.Field("heldByInput", &MoveRecording::heldByInput);
    type.Field("input", &MoveRecording::input);
}

void GameRewindSliderBinding::Describe(engine::TypeBuilder<GameRewindSliderBinding>& type) {
    type.Name("Holdvane.UI.GameRewindSliderBinding");
    type.Base<engine::Component>();
    type.Field("sliderPropertyName", &GameRewindSliderBinding::sliderPropertyName);
    type.Field("playButton", &GameRewindSliderBinding::playButton);
    type.Field("slider", &GameRewindSliderBinding::slider);
    type.Field("depthLabel", &GameRewindSliderBinding::depthLabel);
    type.Field("depthKey", &GameRewindSliderBinding::depthKey);
    type.Command("HandleValueChanged", &GameRewindSliderBinding::HandleValueChanged);
}

void MakeImagesTransparentWithGameRecorderState::Describe(
    engine::TypeBuilder<MakeImagesTransparentWithGameRecorderState>& type) {
    type.Base<engine::Component>();
    type.Field("stateTransparent", &MakeImagesTransparentWithGameRecorderState::stateTransparent);
    type.Field("effect", &MakeImagesTransparentWithGameRecorderState::effect);
    type.Field("images", &MakeImagesTransparentWithGameRecorderState::images);
    // The cast selects the overload without arguments; the bare name would be ambiguous.
    type.Command("SetState", static_cast<void (MakeImagesTransparentWithGameRecorderState::*)()>(
                                 &MakeImagesTransparentWithGameRecorderState::SetState));
}

} // namespace holdvane
