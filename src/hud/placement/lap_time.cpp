/*
 * Runs a lap clock in fixed steps from the green lights and unfolds a panel when the local car
 * reports a finished lap. `Assign` waits for that car and subscribes `ShowLapTime`, which puts the
 * clock's value on `arguments` and starts `TextDisplay` unless it is running. `TextDisplay` takes
 * the values off, lets `TimeDisplayRace` fill the labels and zero the clock, and animates the
 * panel's height. `times` carries one lap over to the next for the difference. A level load
 * empties both stacks and stops the clock until the next green light.
 */
#include "hud/placement/lap_time.h"

#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/color.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "hud/start_lights.h"
#include "match/game_manager.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <cmath>

namespace holdvane {

namespace {

constexpr float DebounceStep = 0.02f; ///< taken off the lap debounce every frame
constexpr engine::Color Faster{0, 1, 0, 1};
constexpr engine::Color Slower{1, 0, 0, 1};

void ShowLabel(const engine::Ref<Velmoran::UI::Label>& label, bool shown) {
    if (label)
        label->Object().SetActive(shown);
}

} // namespace

// 83.5 s holds one whole minute and leaves 23.5, which gives "1:23.50"; 65 s gives "1:5.00".
std::string LapTime::FormatLap(float seconds) {
    const int minutes = static_cast<int>(seconds / 60);
    return fmt::format("{}:{:.2f}", minutes, seconds - 60.f * static_cast<float>(minutes));
}

// A lap of 61.25 s after one of 62.5 s gives "+1.25": the sign tells the time gained, not the time
// added. The minus is written by hand, so the number formatted is never negative.
std::string LapTime::FormatDifference(double previous, double lap) {
    const double d = previous - lap;
    return d >= 0 ? fmt::format("+{:.2f}", d) : fmt::format("-{:.2f}", -d);
}

void LapTime::OnCreate() {
    instance = *this;
    rect = GetComponent<engine::RectTransform>();
    StartLights::OnGreenLights.Add(this, &LapTime::AssignTimer);
    // LevelLoaded gets two handlers, this one for the timing state and one in `OnStart` for the
    // labels. The RemoveAll in `OnDestroy` takes off both.
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.Add(this, &LapTime::Init);
    if (Velmoran::Core::Localization)
        Velmoran::Core::Localization->LanguageChanged.Add(this, [this](const auto&) { GetLocale(); });
}

void LapTime::OnStart() {
    GetLocale();
    if (const auto manager = GameManager::Instance()) {
        manager->LevelLoaded.Add(this, &LapTime::LevelLoaded);
        levelSubscribed = true;
    }
    ShowLabel(title, false);
    ShowLabel(message, false);
    ShowLabel(argument, false);
    // The panel finds the local car itself: nothing else would hand it over.
    StartRoutine(Assign());
}

void LapTime::OnDestroy() {
    if (carControllerVoxel)
        carControllerVoxel->OnLapFinished.RemoveAll(this);
    StartLights::OnGreenLights.RemoveAll(this);
    if (Velmoran::Core::Localization)
        Velmoran::Core::Localization->LanguageChanged.RemoveAll(this);
    if (const auto manager = GameManager::Instance())
        manager->LevelLoaded.RemoveAll(this);
    // Only the panel that is still registered clears the static reference, so destroying an older
    // panel leaves a newer one in place.
    if (instance.Get() == this)
        instance = {};
}

void LapTime::GetLocale() {
    if (Velmoran::Core::Localization)
        lapTranslated = Velmoran::Core::Localization->GetString(lapTranslation);
}

void LapTime::Init() {
    // 0 stands for no earlier lap: `TimeDisplayRace` then leaves the difference empty, so laps are
    // not compared across levels.
    prevTime = 0;
    times = {};
    arguments = {};
    timerOn = false;
    lapTime = 0;
}

void LapTime::LevelLoaded() {
    ShowLabel(argument, false);
    ShowLabel(message, false);
    ShowLabel(title, false);
    // Back to the empty handle the panel starts with, which lets `ShowLapTime` start a new
    // display.
    display = {};
}

void LapTime::OnStep() {
    // The flag is set by the green lights and cleared by `Init`, so time spent waiting on the grid
    // is not counted.
    if (timerOn)
        lapTime += engine::Time::FixedDelta();
}

void LapTime::OnFrame() {
    // The debounce counts frames, not seconds: 1 / 0.02 is about fifty, under a second at 60
    // frames per second but well over one at 30. As `time` also starts at 1, a lap event in the
    // panel's first fifty or so frames is ignored too.
    time -= DebounceStep;
}

engine::Routine LapTime::Assign() {
    while (!instance) {
        engine::LogInfo("instance is null");
        co_await engine::EndOfFrame();
    }
    engine::Ref<MultiplayerCarControllerVoxel> car;
    // The local entity and its car may turn up at any time after the panel, so they are looked for
    // once a frame, without a time limit.
    while (!car) {
        if (const auto local = MultiplayerInitVoxel::GetLocalEntity())
            car = local->GetCurrentCar();
        if (!car)
            co_await engine::NextFrame();
    }
    localCarID = car->EntityID();
    co_await engine::NextFrame();
    // The car can go away during the frame just waited, so the reference is tested again before it
    // is used.
    if (!car)
        co_return;
    carControllerVoxel = car;
    car->OnLapFinished.Add(this, &LapTime::ShowLapTime);
    co_await engine::NextFrame();
}

void LapTime::ShowLapTime() {
    // A second lap event within about fifty frames of the first is the same lap.
    if (time < 0) {
        arguments.push(lapTime);
        time = 1;
    }
    // A display already running picks the new value up when its loop comes round, so no second
    // routine is started to scale the same panel.
    if (!display.IsRunning())
        display = StartRoutine(TextDisplay());
}

void LapTime::TimeDisplayRace(float x) {
    lapTime = 0;
    // `times` holds one lap at most: the previous one is taken off here and the current one pushed
    // at the end. The first lap finds it empty and has nothing to compare with.
    if (!times.empty()) {
        ShowLabel(argument, true);
        prevTime = times.top();
        times.pop();
    } else {
        ShowLabel(argument, false);
    }
    ShowLabel(message, true);
    ShowLabel(title, true);
    int lap = 0, laps = 0;
    if (carControllerVoxel)
        if (const auto player = carControllerVoxel->Player()) {
            lap = player->currentLap;
            laps = player->totalLaps;
        }
    if (title)
        title->SetTextDirectly(fmt::format("{}: {}/{}", lapTranslated, lap, laps));
    if (message)
        message->SetTextDirectly(FormatLap(x));
    if (prevTime != 0) {
        if (message)
            message->alignment = engine::TextAnchor::MiddleCenter;
        if (argument) {
            const double d = prevTime - static_cast<double>(x);
            argument->SetColor(d >= 0 ? Faster : Slower);
            argument->SetTextDirectly(FormatDifference(prevTime, x));
        }
    } else {
        if (message)
            message->alignment = engine::TextAnchor::MiddleRight;
        if (argument)
            argument->SetTextDirectly("");
    }
    if (message)
        message->MarkDirty();
    times.push(x);
}

engine::Routine LapTime::TextDisplay() {
    const auto ease = AutoEase::FromType(EaseType::BackOut);
    while (!arguments.empty()) {
        const float x = arguments.top();
        arguments.pop();
        TimeDisplayRace(x);
        float y = 0;
        if (rect)
            rect->GetTransform().SetLocalScale({1, 0, 0});
        // Adding twice the frame's time unfolds the panel in about half a second at any frame
        // rate. The last step can pass 1, so the value given to the curve is capped; folding
        // mirrors this down to 0.
        while (y < 1) {
            y += 2 * engine::Time::Delta();
            if (rect)
                rect->GetTransform().SetLocalScale({1, ease(std::min(y, 1.f)), 0});
            co_await engine::NextFrame();
        }
        co_await engine::Seconds(holdTime);
        while (y > 0) {
            y -= 2 * engine::Time::Delta();
            if (rect)
                rect->GetTransform().SetLocalScale({1, ease(std::max(y, 0.f)), 0});
            co_await engine::NextFrame();
        }
        ShowLabel(argument, false);
        ShowLabel(message, false);
        ShowLabel(title, false);
        co_await engine::NextFrame();
    }
}

void LapTime::Describe(engine::TypeBuilder<LapTime>& type) {
    type.Base<engine::Component>();
    type.Field("title", &LapTime::title);
    type.Field("message", &LapTime::message);
    type.Field("argument", &LapTime::argument);
    type.Field("lapTranslation", &LapTime::lapTranslation);
    type.Field("holdTime", &LapTime::holdTime);
    type.Command("Showing", &LapTime::Showing);
}

} // namespace holdvane
