#include "hud/stars_bar.h"

#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "presentation/audio/audio_config_node.h"

#include <cmath>

namespace holdvane {

namespace {

bool SoundEffectsMuted() {
    return Velmoran::Core::Audio && Velmoran::Core::Audio->IsMuted(Velmoran::Audio::SoundType::Sfx);
}

void Play(const engine::Ref<engine::AudioSource>& source) {
    if (source && !SoundEffectsMuted())
        source->Play();
}

} // namespace

void StarsBar::OnStart() {
    StartRoutine(SubscribeLater());
}

engine::Routine StarsBar::SubscribeLater() {
    // The match manager of the same scene may set itself up in these frames.
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (const auto manager = GameManager::Instance())
        Subscribe(*manager);
    else
        GameManager::InstanceInit.Add(this, &StarsBar::Subscribe);
    _sb.reserve(16);
}

void StarsBar::Subscribe(GameManager& manager) {
    if (subscribed)
        subscribed->LevelLoaded.RemoveAll(this);
    subscribed = &manager;
    manager.LevelLoaded.Add(this, &StarsBar::OnLevelLoaded);
    // A level that finished loading in the frames waited is shown at once.
    if (manager.IsLevelLoaded())
        OnLevelLoaded();
}

void StarsBar::OnDestroy() {
    GameManager::InstanceInit.RemoveAll(this);
    if (subscribed)
        subscribed->LevelLoaded.RemoveAll(this);
}

void StarsBar::OnLevelLoaded() {
    const auto manager = GameManager::Instance();
    if (!manager)
        return;
    totalTime = manager->TimeLeft();
    StopAllRoutines();
    if (timerProgressBar)
        timerProgressBar->SetFillAmount(1);
    _timeFlow = GameConfigDataManager::Instance().Config().TimeSettings.TimeFlow;
    if (runningOutOfTime)
        runningOutOfTime->SetActive(false);
    prevTimeOut = -1;
    // A level without a limit has no clock to run: the bar stands still and says so.
    if (manager->TimeLimit == 0) {
        SetEnabled(false);
        if (elapsedTime)
            elapsedTime->SetTextDirectly("--:--:--");
        return;
    }
    // Until the start a countdown shows the whole time that it will run from, not a clock already run out.
    ShowTime(_timeFlow == TimeFlow::Increase ? 0.f : totalTime);
    SetEnabled(true);
}

void StarsBar::OnFrame() {
    const auto manager = GameManager::Instance();
    if (!manager || manager->State() != GameState::Playing)
        return;
    if (_timeFlow == TimeFlow::Increase) {
        // A match with a limit is over at its limit, whatever keeps it in play (an online match waiting for its
        // room, a lost connection): its clock stops there.
        ShowTime(std::min(manager->ElapsedTime + manager->PenaltyTime, manager->TimeLimit));
        return;
    }
    const float left = manager->TimeLeft();
    if (left < RunningOutSeconds)
        RunningOutOfTime(left);
    else if (runningOutOfTime)
        runningOutOfTime->SetActive(false);
    ShowTime(left);
    if (timerProgressBar && totalTime > 0)
        timerProgressBar->SetFillAmount(left / totalTime);
}

void StarsBar::ShowTime(float seconds) {
    if (elapsedTime)
        elapsedTime->SetTextDirectly(Velmoran::TextUtils::TimeFormater(seconds, _sb));
}

void StarsBar::RunningOutOfTime(float timeLeft) {
    if (runningOutOfTime)
        runningOutOfTime->SetActive(true);
    const int seconds = std::isfinite(timeLeft) ? static_cast<int>(std::max(timeLeft, 0.f)) : 0;
    if (seconds != prevTimeOut) {
        if (seconds > 0) {
            Play(timeSound);
            if (runningOutOfTimeLabel)
                runningOutOfTimeLabel->SetTextDirectly(std::to_string(seconds));
        } else {
            Play(timeOutSound);
            if (runningOutOfTimeLabel)
                runningOutOfTimeLabel->SetText("timeUp");
        }
    }
    prevTimeOut = seconds;
}

void StarsBar::Describe(engine::TypeBuilder<StarsBar>& type) {
    type.Base<engine::Component>();
    type.Field("elapsedTime", &StarsBar::elapsedTime);
    type.Field("timerProgressBar", &StarsBar::timerProgressBar);
    type.Field("runningOutOfTime", &StarsBar::runningOutOfTime);
    type.Field("runningOutOfTimeLabel", &StarsBar::runningOutOfTimeLabel);
    type.Field("timeSound", &StarsBar::timeSound);
    type.Field("timeOutSound", &StarsBar::timeOutSound);
}

} // namespace holdvane
