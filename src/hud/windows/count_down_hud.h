#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "ui/core/window.h"

#include <memory>
#include <string>

namespace Velmoran::Audio {
class ICoreAudioSource;
}
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The 3-2-1 before a paused single-player match goes on. Every wait is in real time, since the game's time stands
/// still meanwhile, and its beeps are heard through the paused listener. A full count lasts three times twice the
/// effect's duration plus `countdownDisplayTime`.
class CountDownHUD : public Velmoran::UI::HudWindow {
public:
    void PlayCountDown();
    /// Stops a running count and raises `CountdownCanceled`.
    void StopCountDown();
    bool CountDownRunning() const { return countDownRunning; }
    int Current() const { return _current; }

    engine::Event<> CountdownFinished;
    engine::Event<> CountdownCanceled;

    engine::Ref<Velmoran::UI::Label> label;
    /// Pops each number in and out.
    engine::Ref<Velmoran::Effects::Effect> effect;
    float countdownDisplayTime = 0.25f; ///< s each number stands
    engine::Color _colorThree{1, 0, 0, 1}, _colorTwo{1, 0.66f, 0, 1}, _colorOne{0.29f, 0.69f, 0.02f, 1};

    static void Describe(engine::TypeBuilder<CountDownHUD>& type);

protected:
    void Initialize() override;

private:
    engine::Routine Count();
    void ShowNumber();
    void PlaySound(std::string_view key);

    int _current = 3;
    bool countDownRunning = false;
    engine::Routine routine;
    std::shared_ptr<Velmoran::Audio::ICoreAudioSource> _sound;
};

} // namespace holdvane
