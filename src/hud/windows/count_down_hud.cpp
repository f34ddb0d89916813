/*
 * Runs the 3-2-1 as one routine on the engine host and reports how it ended. PlayCountDown starts
 * Count, which shows the window and steps _current down from 3; if countDownRunning is still set
 * at the end, it raises CountdownFinished. StopCountDown clears that flag, stops the routine and
 * raises CountdownCanceled instead, so a listener that must act on either outcome has to subscribe
 * to both.
 */
#include "hud/windows/count_down_hud.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "presentation/audio/core_audio_source.h"
#include "ui/controls/label.h"

namespace holdvane {

void CountDownHUD::Initialize() {
    HudWindow::Initialize();
    if (effect)
        effect->ResetEffect();
}

void CountDownHUD::PlayCountDown() {
    // A count still under way is stopped first, or two routines would step the same _current.
    if (routine && Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StopRoutine(routine);
    countDownRunning = true;
    // The host runs it: the window's own object may be switched off while it hides.
    if (Velmoran::Core::EngineHost)
        routine = Velmoran::Core::EngineHost->StartRoutine(Count());
}

void CountDownHUD::StopCountDown() {
    countDownRunning = false;
    if (routine && Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StopRoutine(routine);
    routine = {};
    if (effect)
        effect->ResetEffect();
    if (IsVisible() || IsShowing())
        Hide();
    // Raised on each call, even when no count was running: a listener still subscribed is called
    // either way.
    CountdownCanceled.Raise();
}

void CountDownHUD::ShowNumber() {
    if (!label)
        return;
    static constexpr std::string_view texts[] = {"1", "2", "3"};
    const engine::Color colours[] = {_colorOne, _colorTwo, _colorThree};
    // Keeps the index inside both tables, which run from one upwards: a _current of 3 reads entry
    // 2, the text "3" and _colorThree.
    if (_current < 1 || _current > 3)
        return;
    label->SetTextDirectly(std::string(texts[_current - 1]));
    label->SetColor(colours[_current - 1]);
}

void CountDownHUD::PlaySound(std::string_view key) {
    if (!Velmoran::Core::Audio)
        return;
    _sound = Velmoran::Core::Audio->Play(key);
    if (_sound)
        _sound->SetIgnoreListenerPause(true);
}

engine::Routine CountDownHUD::Count() {
    countDownRunning = true;
    _current = 3;
    Show();
    while (_current >= 1 && countDownRunning) {
        ShowNumber();
        PlaySound("countdown");
        // With an effect of 0.2 s and the default display time of 0.25 s a number takes 0.2 + 0.25
        // + 0.2 = 0.65 s. Without an effect the display time alone remains.
        const float duration = effect ? effect->DurationTime() : 0.f;
        if (effect)
            effect->Play();
        co_await engine::RealSeconds(duration);
        co_await engine::RealSeconds(countdownDisplayTime);
        if (effect)
            effect->PlayReverse();
        co_await engine::RealSeconds(duration);
        // After a full count this leaves 0, which Current() returns until the next count sets 3
        // again.
        --_current;
    }
    PlaySound("countdownStart");
    if (effect)
        effect->ResetEffect();
    Hide();
    if (countDownRunning) {
        // Cleared before the event, so that a listener asking CountDownRunning finds the count
        // over.
        countDownRunning = false;
        CountdownFinished.Raise();
    }
}

void CountDownHUD::Describe(engine::TypeBuilder<CountDownHUD>& type) {
    type.Name("Holdvane.UI.CountDownHUD");
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("label", &CountDownHUD::label);
    type.Field("effect", &CountDownHUD::effect);
    type.Field("countdownDisplayTime", &CountDownHUD::countdownDisplayTime);
    type.Field("_colorThree", &CountDownHUD::_colorThree);
    type.Field("_colorTwo", &CountDownHUD::_colorTwo);
    type.Field("_colorOne", &CountDownHUD::_colorOne);
    type.Command("PlayCountDown", &CountDownHUD::PlayCountDown);
    type.Command("StopCountDown", &CountDownHUD::StopCountDown);
    type.Command("CountDownRunning", &CountDownHUD::CountDownRunning);
    type.Command("Current", &CountDownHUD::Current);
}

} // namespace holdvane
