/*
 * Measures, shows and judges the frame rate. HUDFPS sums the rate of each frame, and its display
 * routine turns the sum into a mean once per interval for the label and the window. A watchdog
 * collects a few samples after each start and may lower the performance class and the quality
 * level once. The other two types only show text: one a smoothed frame time, the other a rate
 * saved by the benchmark.
 */
#include "presentation/performance/frame_rate_meters.h"

#include "engine/canvas/text.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/quality.h"
#include "engine/render/window.h"
#include "framework/logging/log.h"
#include "presentation/performance/benchmark.h"
#include "presentation/performance/device_performance.h"

#include <imgui.h>

#include <algorithm>
#include <numeric>

namespace holdvane {

using Velmoran::Log;

namespace {

// The mean must fall below this to count as slow; exactly 23 passes.
constexpr float lowFrameRate = 23;
constexpr std::size_t watchdogSamples = 6;

engine::Vector2Int ScreenSize() {
    return engine::Engine::Exists() ? engine::Engine::System<engine::Window>().Size() : engine::Vector2Int(0, 0);
}

} // namespace

void HUDFPS::OnCreate() {
    const engine::Vector2Int screen = ScreenSize();
    // Near the bottom centre: a 1920 by 1080 screen puts the corner at 922, 1020.
    startRect = {static_cast<float>(screen.x) * 0.5f - 38, static_cast<float>(screen.y) - 60, 75, 50};
}

void HUDFPS::DoMyWindow(int windowID) {
    // The position is only a first proposal, so a dragged window stays where it was put, while the
    // size is forced on each draw.
    ImGui::SetNextWindowPos({startRect.x, startRect.y}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({startRect.width, startRect.height}, ImGuiCond_Always);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (!allowDrag)
        flags |= ImGuiWindowFlags_NoMove;
    // ImGui hides what follows ## but uses it for the window's identity, so different ids give
    // separate windows with the same title.
    const std::string title = fmt::format("FPS##{}", windowID);
    if (ImGui::Begin(title.c_str(), nullptr, flags))
        ImGui::TextColored({color.r, color.g, color.b, color.a}, "%s FPS", sFPS.c_str());
    // ImGui requires End even when Begin returns false.
    ImGui::End();
}

void HUDFPS::OnStart() {
    StartCounter();
}

void HUDFPS::StartCounter() {
    // Without this a second start would leave two display routines, each clearing the counters the
    // other is averaging.
    StopCounter();
    display = StartRoutine(Display());
    // A new round judges its own samples: the sum of an earlier one would weigh in its mean.
    fpsList.clear();
    sum = 0;
    CallRepeating(
        1, frequency, [this] { AddFPS(); }, "AddFPS");
}

void HUDFPS::StopCounter() {
    if (display)
        display.Stop();
}

void HUDFPS::OnFrame() {
    const float delta = engine::Time::UnscaledDelta();
    // A zero delta would make the division below infinite and spoil the whole interval's mean.
    if (delta <= 0)
        return;
    accum += 1 / delta;
    ++frames;
}

engine::Routine HUDFPS::Display() {
    for (;;) {
        // Before the first counted frame there is no rate to show.
        if (frames > 0) {
            // This is the mean of the frame rates, not frames over time: frames of 10 ms and 40 ms
            // give (100 + 25) / 2 = 62.5, though two frames in 50 ms make 40 per second.
            fps = accum / static_cast<float>(frames);
            // fmt rejects a negative precision, hence the clamp.
            sFPS = fmt::format("{:.{}f}", fps, std::clamp(nbDecimal, 0, 10));
            if (fpsLabel) {
                fpsLabel->SetText(sFPS);
                // Green from 30 up, red below 10, yellow between.
                fpsLabel->SetColor(fps >= 30  ? engine::Color(0, 1, 0, 1)
                                   : fps < 10 ? engine::Color(1, 0, 0, 1)
                                              : engine::Color(1, 235.f / 255, 4.f / 255, 1));
            }
            accum = 0;
            frames = 0;
        }
        co_await engine::Seconds(frequency);
    }
}

void HUDFPS::AddSample(float rate) {
    // A full list means the verdict has been given; further samples are ignored until StartCounter
    // empties it.
    if (fpsList.size() >= watchdogSamples)
        return;
    // Rates of 0, as before the first measured interval, do not count towards the six.
    if (rate > 0)
        fpsList.push_back(rate);
    if (fpsList.size() < watchdogSamples)
        return;
    CancelCalls("AddFPS");
    sum += std::accumulate(fpsList.begin(), fpsList.end(), 0.f);
    // Samples 20, 22, 21, 25, 24 and 20 add up to 132, a mean of 22, which is slow.
    if (sum / static_cast<float>(fpsList.size()) >= lowFrameRate)
        return;
    // A slow stretch may take a fast device down to `Medium`, but a slower class stays where it is.
    DevicePerformance& performance = DevicePerformance::Instance();
    // Taking the minimum works because the enum runs from slower to faster classes.
    performance.SetPerformanceClass(std::min(performance.PerformanceClass(), DevicePerformanceClass::Medium));
    // Done after the class change, so this level prevails over one set in the course of it. Where
    // no such level is installed, only the class changes.
    if (engine::QualitySettings::IndexOf("HalfRes") >= 0) {
        engine::QualitySettings::SetLevel("HalfRes");
        Log::Warning("-----> Setting Quality to: HalfRes <-----");
    }
}

// For example, 0.02 gives "20.0 ms (50 fps)".
std::string FPS::Text(float seconds) {
    return engine::FormatGrouped(seconds * 1000, "", 1) + " ms (" + engine::FormatGrouped(1 / seconds, "", 0) + " fps)";
}

void FPS::DisplayFps(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, float a) {
    // Each call moves a tenth of the way to the latest frame: from 20 ms, a 30 ms frame gives 21
    // ms. Single spikes barely show, and a lasting change takes about 22 calls to come 90%
    // through.
    smoothed += (engine::Time::UnscaledDelta() - smoothed) * 0.1f;
    const engine::Vector2Int screen = ScreenSize();
    const float height = static_cast<float>(screen.y);
    const std::string text = Text(smoothed);
    // Upper-left aligned in a line as wide as the screen; the letters stand taller than the line, as they are meant to.
    ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), height / 25,
                                            ImVec2(static_cast<float>(x), static_cast<float>(y)),
                                            IM_COL32(r, g, b, static_cast<int>(std::clamp(a, 0.f, 1.f) * 255)),
                                            text.c_str(), nullptr, static_cast<float>(screen.x));
}

void DisplayFPSFromBenchmarking::OnEnable() {
    const auto label = GetComponent<engine::Text>();
    if (!label)
        return;
    float value = 0;
    // Read again on each enabling, so a newer record shows up the next time the object is enabled.
    ResultSaver::ReadRecord("FPS", value);
    label->SetText("TEST FPS: " + engine::FormatGrouped(value, ",", 2));
}

// Of the members used above, only these three are registered; the running sums and samples are
// rebuilt in play.
void HUDFPS::Describe(engine::TypeBuilder<HUDFPS>& type) {
    type.Base<engine::Component>();
    type.Field("frequency", &HUDFPS::frequency);
    type.Field("nbDecimal", &HUDFPS::nbDecimal);
    type.Field("fpsLabel", &HUDFPS::fpsLabel);
}

void DisplayFPSFromBenchmarking::Describe(engine::TypeBuilder<DisplayFPSFromBenchmarking>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
