#pragma once

#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Text;
}

namespace holdvane {

/// An on-screen frame-rate label that doubles as a watchdog: when its first six samples after it starts average
/// below 23 frames per second, it lowers the device's class to `Medium` (never raises it) and draws at "HalfRes".
class HUDFPS : public engine::Component {
public:
    /// Counts from now and arms the watchdog for a round of six samples of its own, as at its start.
    void StartCounter();
    void StopCounter();
    /// Takes the shown rate as one watchdog sample.
    void AddFPS() { AddSample(fps); }
    /// One watchdog sample, in frames per second; the sixth positive one decides, once per component.
    void AddSample(float rate);

    float Fps() const { return fps; }

    float frequency = 0.5f; ///< s between display updates and between watchdog samples
    int nbDecimal = 1;      ///< shown decimals, 0 to 10
    engine::Ref<engine::Text> fpsLabel;

    static void Describe(engine::TypeBuilder<HUDFPS>& type);

private:
    void OnStart() override;
    void OnFrame() override;
    engine::Routine Display();

    float accum = 0; ///< sum of 1 / frame time since the last display update
    int frames = 0;
    float fps = 0;
    std::vector<float> fpsList;
    float sum = 0;
    engine::Routine display;
};

/// Shows the frame rate that the benchmark measured, on its object's label.
class DisplayFPSFromBenchmarking : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DisplayFPSFromBenchmarking>& type);

private:
    void OnEnable() override;
};

} // namespace holdvane
