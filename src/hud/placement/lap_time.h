#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <stack>
#include <string>

namespace engine {
class RectTransform;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class MultiplayerCarControllerVoxel;

/// The race's lap panel: times each lap from the green light, and as the local player's car completes one it
/// unfolds for a few seconds with the lap counter, the lap's time and, from the second lap on, the difference to the
/// lap before in green when faster and red when slower.
class LapTime : public engine::Component {
public:
    static engine::Ref<LapTime> Instance() { return instance; }

    /// The lap's time as "m:s.ss", the seconds without a leading zero.
    static std::string FormatLap(float seconds);
    /// The difference as "+s.ss" for a lap as fast or faster, "-s.ss" for a slower one.
    static std::string FormatDifference(double previous, double lap);

    float RunningLap() const { return lapTime; }
    bool Showing() const { return display.IsRunning(); }

    engine::Ref<Velmoran::UI::Label> title, message, argument;
    /// The text key of the word for lap.
    std::string lapTranslation = "hud_lap";
    float holdTime = 3; ///< s the panel stands unfolded

    static void Describe(engine::TypeBuilder<LapTime>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnStep() override;
    void OnFrame() override;
    void OnDestroy() override;
    void AssignTimer() { timerOn = true; }
    void Init();
    void LevelLoaded();
    void GetLocale();
    void ShowLapTime();
    void TimeDisplayRace(float x);
    engine::Routine Assign();
    engine::Routine TextDisplay();

    static inline engine::Ref<LapTime> instance;
    engine::Ref<MultiplayerCarControllerVoxel> carControllerVoxel;
    engine::Ref<engine::RectTransform> rect;
    int localCarID = -1;
    bool timerOn = false;
    float lapTime = 0;
    std::stack<float> times;
    double prevTime = 0;
    std::stack<float> arguments;
    float time = 1;
    engine::Routine display;
    std::string lapTranslated = "Lap";
    bool levelSubscribed = false;
};

} // namespace holdvane
