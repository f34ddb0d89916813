#pragma once

#include "devtools/testergui/tester_gui_config_node.h"
#include "devtools/testergui/tester_gui_service.h"
#include "engine/math/color.h"
#include "framework/core/core_service.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmoran::TesterGUI {

/// A ring of fixed size that overwrites its oldest entry; positions count from the oldest.
template <class T>
class Buffer {
public:
    explicit Buffer(std::int32_t size) : length(std::max(1, size)), buffer(static_cast<std::size_t>(length)) {}

    void Add(T value) {
        buffer[static_cast<std::size_t>(writeIndex)] = value;
        lastAddedValue = value;
        writeIndex = (writeIndex + 1) % length;
        ++totalSamples;
    }
    std::int32_t Count() const { return std::min(totalSamples, length); }
    std::int32_t Length() const { return length; }
    T operator[](std::int32_t position) const {
        position %= length;
        if (position < 0)
            position += length;
        const std::int32_t slot = totalSamples <= length ? position : (position + writeIndex) % length;
        return buffer[static_cast<std::size_t>(slot)];
    }
    void Clear() {
        writeIndex = 0;
        totalSamples = 0;
        std::fill(buffer.begin(), buffer.end(), T{});
    }
    T LastAddedValue() const { return lastAddedValue; }
    /// Each slot as stored, for scans that need no order.
    const std::vector<T>& Slots() const { return buffer; }

protected:
    std::int32_t length;
    std::vector<T> buffer;
    std::int32_t writeIndex = 0;
    std::int32_t totalSamples = 0;
    T lastAddedValue{};
};

/// Frame durations in seconds; -1 marks a marker.
class FrameTimeBuffer : public Buffer<float> {
public:
    using Buffer::Buffer;
    /// The least and greatest values above 0; (2147483648, -2147483648) when there is none.
    std::pair<float, float> GetMinMaxFromRange() const;
    /// The sum of the values above 0 among the `steps` newest, divided by `steps`.
    float GetAverageFrameTime(std::int32_t steps) const;
};

/// Draws the ring as bars over the game, with two lines of statistics.
class FpsGraphDisplayer {
public:
    static constexpr float specialMarkerValue = -1;

    FpsGraphDisplayer(FPSCounterSettings& settings, FrameTimeBuffer& buffer);
    ~FpsGraphDisplayer();

    float XStart() const { return xStart; }
    float XEnd() const { return xEnd; }
    float YStart() const { return yStart; }
    float YEnd() const { return yEnd; }
    void SetXStart(float value) {
        xStart = value;
        RecaluclateRect();
    }
    void SetXEnd(float value) {
        xEnd = value;
        RecaluclateRect();
    }
    void SetYStart(float value) {
        yStart = value;
        RecaluclateRect();
    }
    void SetYEnd(float value) {
        yEnd = value;
        RecaluclateRect();
    }
    float Opacity() const { return settings.opacity; }
    void SetOpacity(float value) {
        settings.opacity = value;
        PrepareTexture();
    }
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
    };
    void SetRect(Rect rect, bool normalized);
    void RecaluclateRect();
    /// In pixels, from the top left.
    const Rect& CurrentRect() const { return currentRect; }

    void PrepareTexture();
    /// At most once per refresh interval of real time.
    void RedrawTexture(bool force = false);
    void DrawGraph();

    const std::vector<engine::Color32>& Pixels() const { return mPixels; }
    const std::array<std::string, 2>& Stats() const { return stats; }
    int Width() const { return settings.sampleCount; }
    int Height() const { return settings.textureHeight; }

    static std::string Ms(float seconds);
    static std::string Fps(float seconds);

private:
    void UpdateStats();

    FPSCounterSettings& settings;
    FrameTimeBuffer& buffer;
    std::vector<engine::Color32> mPixelsBg, mPixels;
    float lastRefresh = -1000;
    float timeToPixelRatio = 0;
    Rect currentRect;
    float xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
    engine::Color32 plotColor, markerColor;
    float averageTime = 0;
    float averageWeight = 0.1f;
    float maxFrameTime = 0.1f;
    float minFrameTime = 1.f / 90;
    std::array<std::string, 2> stats;
};

/// Measures every frame and, when asked, draws the last seconds of frame times over the game; the graph stays when
/// the overlay closes.
class FpsCounterService : public CoreService {
public:
    FpsCounterService();
    ~FpsCounterService() override;

    void SetVisbile(bool visible);
    void Show() { SetVisbile(true); }
    void Hide() { SetVisbile(false); }
    bool IsVisible() const { return isVisible; }
    void PlaceFPSMarker(std::string description);
    void StartMeasurements();
    void StopMeasurements();
    bool IsMeasuring() const { return isMeasuring; }
    void CaptureSample();
    void RedrawTextureOnGUIIfVisible();
    void Reset() { samples->Clear(); }
    float GetAverageOfLastFrameTimes(std::int32_t frameCount) const { return samples->GetAverageFrameTime(frameCount); }
    FpsGraphDisplayer& Displayer() { return *displayer; }
    FrameTimeBuffer& Samples() { return *samples; }
    FPSCounterSettings& Settings() { return settings; }
    bool stopMeasuringWhenTesterGuiIsHidden = false;

    static void Describe(engine::TypeBuilder<FpsCounterService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void OnOverlayVisibility(bool visible);

    std::unique_ptr<FpsGraphDisplayer> displayer;
    bool isVisible = false;
    std::unique_ptr<FrameTimeBuffer> samples;
    FPSCounterSettings settings;
    bool isMeasuring = false;
};

/// The tool panel "FPS Counter".
class FpsCounterFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "FPS Counter"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<FpsCounterFoldout>& type);

private:
    std::shared_ptr<Slider> frameRateSlider;
};

} // namespace Velmoran::TesterGUI
