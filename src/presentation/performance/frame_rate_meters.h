#pragma once

#include "engine/canvas/rect.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <string>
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
    /// The rate as the last display update wrote it, without its unit.
    const std::string& Shown() const { return sFPS; }

    /// The window variant of the readout: the rate and " FPS" in a small window of the tool overlay, over
    /// `startRect`'s size, that may be dragged anywhere on the screen when `allowDrag`. Called inside the overlay's
    /// drawing; nothing opens it yet.
    void DoMyWindow(int windowID);

    float frequency = 0.5f; ///< s between display updates and between watchdog samples
    int nbDecimal = 1;      ///< shown decimals, 0 to 10
    engine::Ref<engine::Text> fpsLabel;
    /// Where the window variant first stands, in pixels from the top left: centred at the bottom of the screen as it
    /// was when the meter was made.
    engine::Rect startRect;
    bool allowDrag = true;
    engine::Color color{1, 1, 1, 1}; ///< of the window variant's text

    static void Describe(engine::TypeBuilder<HUDFPS>& type);

private:
    void OnStart() override;
    void OnFrame() override;
    engine::Routine Display();

    void OnCreate() override;

    float accum = 0; ///< sum of 1 / frame time since the last display update
    int frames = 0;
    float fps = 0;
    std::vector<float> fpsList;
    float sum = 0;
    std::string sFPS;
    engine::Routine display;
};

/// A frame-time readout for developers, drawn in immediate mode: call `DisplayFps` once a frame from inside the
/// tool overlay's drawing.
struct FPS {
    /// Smooths the frame time over about ten frames and writes it, with the rate it gives, at (`x`, `y`) pixels from
    /// the top left, as wide as the screen, in letters a 25th of the screen's height, in the colour given by the
    /// channels 0 to 255 and the opacity 0 to 1.
    static void DisplayFps(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, float a);
    /// The text of the readout for a smoothed frame time of `seconds`: "16.7 ms (60 fps)".
    static std::string Text(float seconds);
    static float Smoothed() { return smoothed; }

private:
    static inline float smoothed = 0;
};

/// Shows the frame rate that the benchmark measured, on its object's label.
class DisplayFPSFromBenchmarking : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DisplayFPSFromBenchmarking>& type);

private:
    void OnEnable() override;
};

} // namespace holdvane
