/*
 * Records frame times, turns them into a bar graph with two lines of figures, and fills the panel
 * section that controls it. While measuring, the host's update adds a sample to the buffer; while
 * the graph is also visible, the displayer rebuilds a grid of pixels from that buffer at a limited
 * rate. The overlay's GUI event then paints the finished grid through ImGui. Measuring and showing
 * are separate states, so samples can gather while the graph is hidden. OnInitialize has to come
 * first, because it creates the buffer and the displayer that the service and the panel work on.
 */
#include "devtools/testergui/fps_counter.h"

#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/prefs_param.h"
#include "engine/canvas/screen.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <limits>

namespace Velmoran::TesterGUI {

namespace {

// Starting values for the search below, chosen so that the first positive sample replaces both.
// With no positive sample they come back unchanged, the low one above the high one.
constexpr float noneLow = 2147483648.f;
constexpr float noneHigh = -2147483648.f;

// Multiplies the alpha and drops the fraction: half of 255 is 127.5 and becomes 127. The clamp
// comes before the cast because converting a float outside the range of a byte is undefined.
engine::Color32 ScaledAlpha(engine::Color32 color, float opacity) {
    color.a = static_cast<std::uint8_t>(std::clamp(std::trunc(opacity * color.a), 0.f, 255.f));
    return color;
}

/// Read when the graph is shown and by the panel's sliders, which take the graph to their values when the panel is
/// built: with one default for both, a graph that was never moved stays along the bottom, clear of the overlay's bar.
struct Bound {
    std::string_view key;
    float fallback;
};
// The order is a contract: SetVisbile and FillContent both pick the edge by index, and the slider
// labels follow the same order. Y counts downwards, so 0.86 to 0.95 is a strip near the bottom of
// the screen.
constexpr Bound bounds[4]{{"fpsXStart", 0.02f}, {"fpsXEnd", 0.98f}, {"fpsYStart", 0.86f}, {"fpsYEnd", 0.95f}};

/// The place of a pixel in a texture's rows, counted in the index type so that a large texture cannot overflow it.
std::size_t PixelIndex(int x, int y, int width) {
    // Row after row: in a texture 100 wide, x 3 and y 2 give 3 + 2 * 100 = 203.
    return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

} // namespace

// Zero entries are skipped; otherwise one of them would become the shortest time.
std::pair<float, float> FrameTimeBuffer::GetMinMaxFromRange() const {
    float low = noneLow, high = noneHigh;
    for (const float value : buffer)
        if (value > 0) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    return {low, high};
}

float FrameTimeBuffer::GetAverageFrameTime(std::int32_t steps) const {
    if (steps <= 0)
        return 0;
    float sum = 0;
    const std::int32_t count = Count();
    // The smaller of the two counts keeps the index from falling below 0 when more steps are asked
    // for than the buffer has entries.
    for (std::int32_t i = 0; i < std::min(steps, count); ++i) {
        const float value = (*this)[count - 1 - i];
        if (value > 0)
            sum += value;
    }
    return sum / static_cast<float>(steps);
}

// The graph

FpsGraphDisplayer::FpsGraphDisplayer(FPSCounterSettings& settings, FrameTimeBuffer& buffer)
    : settings(settings), buffer(buffer) {
    const NormalizedRect& rect = settings.initialRectNormalized;
    xStart = rect.x;
    yStart = rect.y;
    xEnd = rect.x + rect.width;
    yEnd = rect.y + rect.height;
    RecaluclateRect();
    PrepareTexture();
}

FpsGraphDisplayer::~FpsGraphDisplayer() = default;

// The edges are kept as fractions of the screen, so a rectangle in pixels is divided by the screen
// size first: x 100 on a screen 1000 wide is stored as 0.1.
void FpsGraphDisplayer::SetRect(Rect rect, bool normalized) {
    if (!normalized) {
        const engine::Vector2 size = engine::Screen::Size();
        rect = {rect.x / size.x, rect.y / size.y, rect.width / size.x, rect.height / size.y};
    }
    xStart = rect.x;
    xEnd = rect.x + rect.width;
    yStart = rect.y;
    yEnd = rect.y + rect.height;
    RecaluclateRect();
}

// The sliders move each edge alone, so a start may pass its end. Minimum and absolute value still
// give a proper rectangle: from 0.98 to 0.02 on 1000 pixels gives x 20 and width 960.
void FpsGraphDisplayer::RecaluclateRect() {
    const engine::Vector2 size = engine::Screen::Size();
    currentRect = {std::min(xStart, xEnd) * size.x, std::min(yStart, yEnd) * size.y, std::abs(xEnd - xStart) * size.x,
                   std::abs(yEnd - yStart) * size.y};
}

// Paints the layers that stay the same between redraws: fill, stripes, grey column, guide lines,
// each over the one before. Opacity is worked into the colours here, so a change of colour,
// opacity or size reaches the grid only when this runs again.
void FpsGraphDisplayer::PrepareTexture() {
    const int width = settings.sampleCount, height = settings.textureHeight;
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    mPixelsBg.assign(total, {});
    mPixels.assign(total, {});
    timeToPixelRatio = static_cast<float>(height) / maxFrameTime;
    plotColor = ScaledAlpha(settings.plotColor, settings.opacity);
    markerColor = ScaledAlpha(settings.markerColor, settings.opacity);
    const auto at = [&](int x, int y) -> engine::Color32& { return mPixelsBg[PixelIndex(x, y, width)]; };
    std::fill(mPixelsBg.begin(), mPixelsBg.end(), ScaledAlpha(settings.bgColor, settings.opacity));
    // At least 1, since a step of 0 would keep the stripe loop from ending. A width of 100 gives a
    // step of 6, with stripes at 0, 6, 12 and so on up to 96.
    const int step = std::max(1, width / 16);
    for (int x = 0; x < width; x += step)
        for (int y = 0; y < height; ++y)
            at(x, y) = ScaledAlpha(settings.bgColorAlt, settings.opacity);
    if (width >= 2)
        for (int y = 0; y < height; ++y)
            at(width - 2, y) = engine::Color32(128, 128, 128, 128);
    // Rounded down to whole rows: a height of 64 puts the guides at rows 19 and 38.
    for (const int row : {static_cast<int>(std::floor(0.3 * height)), static_cast<int>(std::floor(0.6 * height))})
        if (row < height)
            for (int x = 0; x < width; ++x)
                at(x, row) = ScaledAlpha(settings.guidesColor, settings.opacity);
}

std::string FpsGraphDisplayer::Ms(float seconds) {
    if (seconds == 0)
        return "NaN";
    // Rounded up to whole milliseconds: 0.0167 s shows as 17.
    return fmt::format("{}ms", std::ceil(seconds * 1000));
}

std::string FpsGraphDisplayer::Fps(float seconds) {
    if (seconds == 0)
        return "NaN";
    // Dividing 10 by the time, rounding and dividing by 10 again keeps one decimal: 0.03 s gives
    // 333.3, then 333, then 33.3.
    return fmt::format("{} FPS", std::nearbyint(10 / seconds) / 10);
}

void FpsGraphDisplayer::UpdateStats() {
    const float last = buffer.LastAddedValue();
    // A moving average that starts from the first sample instead of climbing from 0. With a weight
    // of 0.1, an average of 0.02 and a new time of 0.05 give 0.005 + 0.018 = 0.023.
    averageTime = last * averageWeight + (averageTime == 0 ? last : averageTime) * (1 - averageWeight);
    const auto [low, high] = buffer.GetMinMaxFromRange();
    // The longest frame time is the lowest rate, so "Low" is filled from high: 0.05 s is 20 FPS.
    stats[0] = "Low: " + Ms(high) + "/" + Fps(high) + " High: " + Ms(low) + "/" + Fps(low);
    stats[1] = "Current average  " + Fps(averageTime) + " last time " + Ms(last) + " ";
}

void FpsGraphDisplayer::RedrawTexture(bool force) {
    const float now = engine::Time::UnscaledNow();
    if (!force && now - lastRefresh < settings.textureRefreshInterval)
        return;
    if (mPixelsBg.empty())
        PrepareTexture();
    UpdateStats();
    // Starting from the background wipes the bars of the previous redraw. The loop reads one
    // buffer entry per column, so the buffer must hold at least sampleCount entries.
    mPixels = mPixelsBg;
    const int width = settings.sampleCount, height = settings.textureHeight;
    for (int x = 0; x < width; ++x) {
        const float value = buffer[x];
        // Tested before the value is treated as a time, so that a marker becomes a column of its
        // own colour and not a bar.
        if (value == specialMarkerValue) {
            for (int y = 0; y <= height - 2; ++y)
                mPixels[PixelIndex(x, y, width)] = markerColor;
            continue;
        }
        if (value == 0)
            continue;
        int h = static_cast<int>(std::ceil((value - minFrameTime) * timeToPixelRatio)) + 1;
        // A frame too long for the graph fills its column: at height 100, h becomes 98 and the
        // loop below runs through row 99. A shorter one with h 22 fills rows 0 to 23.
        if (h > height - 3)
            h = height - 2;
        for (int y = 0; y <= h + 1 && y < height; ++y)
            mPixels[PixelIndex(x, y, width)] = plotColor;
    }
    lastRefresh = now;
}

void FpsGraphDisplayer::DrawGraph() {
    const int width = settings.sampleCount, height = settings.textureHeight;
    // The grid is indexed by the current settings, so nothing is drawn while its size does not
    // match them.
    if (mPixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) || width <= 0 ||
        height <= 0)
        return;
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    const float columnWidth = currentRect.width / static_cast<float>(width);
    const float rowHeight = currentRect.height / static_cast<float>(height);
    const auto colour = [](engine::Color32 c) { return IM_COL32(c.r, c.g, c.b, c.a); };
    // Runs of one colour per column; row 0 is the bottom one.
    for (int x = 0; x < width; ++x) {
        int start = 0;
        // Goes one step past the last row so that the final run is drawn too; the check on y keeps
        // that step from reading a pixel. A bar over a plain background thus costs two rectangles,
        // not one per row.
        for (int y = 1; y <= height; ++y) {
            const auto& first = mPixels[PixelIndex(x, start, width)];
            if (y < height) {
                const auto& here = mPixels[PixelIndex(x, y, width)];
                if (here.r == first.r && here.g == first.g && here.b == first.b && here.a == first.a)
                    continue;
            }
            if (first.a > 0) {
                const float left = currentRect.x + static_cast<float>(x) * columnWidth;
                const float bottom = currentRect.y + currentRect.height - static_cast<float>(start) * rowHeight;
                const float top = currentRect.y + currentRect.height - static_cast<float>(y) * rowHeight;
                draw.AddRectFilled({left, top}, {left + columnWidth, bottom}, colour(first));
            }
            start = y;
        }
    }
    const float scale = ImGui::GetIO().FontGlobalScale;
    const float size = static_cast<float>(settings.fontSize) * std::max(1.f, scale);
    // The text stays stronger than the graph: opacity 0.4 gives 0.6, and from about 0.67 it is
    // fully opaque.
    const ImU32 text = ImGui::ColorConvertFloat4ToU32({1, 1, 1, std::min(1.f, 1.5f * settings.opacity)});
    for (int i = 0; i < 2; ++i)
        draw.AddText(nullptr, size, {currentRect.x + 5, currentRect.y + 5 + static_cast<float>(i) * (size + 3)}, text,
                     stats[static_cast<std::size_t>(i)].c_str());
}

// The service

FpsCounterService::FpsCounterService() = default;
FpsCounterService::~FpsCounterService() = default;

// The limits are applied before the buffer and the displayer are built, because both take their
// size from these settings. The displayer comes last, as it is handed references to the other two.
void FpsCounterService::OnInitialize() {
    settings = TesterGUIConfigNode::Get()->fpsCounterSettings;
    // The stripes, the ring and the grey column need at least 16 columns.
    settings.sampleCount = std::max(16, settings.sampleCount);
    settings.textureHeight = std::max(4, settings.textureHeight);
    samples = std::make_unique<FrameTimeBuffer>(settings.sampleCount);
    displayer = std::make_unique<FpsGraphDisplayer>(settings, *samples);
    // Background capture does not subscribe to the overlay's visibility, so hiding the overlay
    // does not stop it.
    if (settings.captureInTheBackground)
        StartMeasurements();
    else if (auto overlay = Core::GetService<ITesterGUIService>())
        overlay->OnVisibilityChanged.Add(this, &FpsCounterService::OnOverlayVisibility);
}

void FpsCounterService::OnOverlayVisibility(bool visible) {
    if (visible)
        StartMeasurements();
    else if (stopMeasuringWhenTesterGuiIsHidden)
        StopMeasurements();
}

// The handlers call into this service, so they must be gone before it is.
void FpsCounterService::OnDeinitialize() {
    StopMeasurements();
    if (TesterGUIDocumentHandler::HasInstance())
        TesterGUIDocumentHandler::Instance().onGUIEvent.RemoveAll(this);
    if (auto overlay = Core::GetService<ITesterGUIService>())
        overlay->OnVisibilityChanged.RemoveAll(this);
    isVisible = false;
}

void FpsCounterService::SetVisbile(bool visible) {
    // Showing twice would otherwise add a second draw handler and paint the graph twice per event.
    if (visible == isVisible)
        return;
    if (visible)
        for (int i = 0; i < 4; ++i) {
            const float value = FloatParam(bounds[i].key, bounds[i].fallback).Value();
            switch (i) {
            case 0: displayer->SetXStart(value); break;
            case 1: displayer->SetXEnd(value); break;
            case 2: displayer->SetYStart(value); break;
            default: displayer->SetYEnd(value); break;
            }
        }
    isVisible = visible;
    if (visible) {
        TesterGUIDocumentHandler::Instance().onGUIEvent.Add(this, [this] { displayer->DrawGraph(); });
        StartMeasurements();
    } else if (TesterGUIDocumentHandler::HasInstance()) {
        // Measuring goes on after the graph is hidden, so it has recent frames when shown again.
        TesterGUIDocumentHandler::Instance().onGUIEvent.RemoveAll(this);
    }
}

// The marker takes a sample's place in the buffer and so gets a column of its own in the graph.
void FpsCounterService::PlaceFPSMarker(std::string) {
    samples->Add(FpsGraphDisplayer::specialMarkerValue);
}

void FpsCounterService::StartMeasurements() {
    // A second subscription would record every frame twice. Without a host the flag stays false,
    // so a later call can still start.
    if (isMeasuring || !Core::EngineHost)
        return;
    isMeasuring = true;
    Core::EngineHost->Update.Add(this, &FpsCounterService::CaptureSample);
    Core::EngineHost->Update.Add(this, &FpsCounterService::RedrawTextureOnGUIIfVisible);
}

void FpsCounterService::StopMeasurements() {
    if (!isMeasuring)
        return;
    isMeasuring = false;
    if (Core::EngineHost)
        Core::EngineHost->Update.RemoveAll(this);
}

void FpsCounterService::CaptureSample() {
    samples->Add(engine::Time::UnscaledDelta());
}

void FpsCounterService::RedrawTextureOnGUIIfVisible() {
    if (isVisible)
        displayer->RedrawTexture();
}

void FpsCounterService::Describe(engine::TypeBuilder<FpsCounterService>& type) {
    type.Base<CoreService>();
    // It draws into the overlay and samples the frames on the host, so it cannot run without either.
    type.Attribute(RequiredServices{{"Velmoran.TesterGUI.TesterGUIService", "Velmoran.IEngineHostService"}});
}

// The panel

void FpsCounterFoldout::FillContent(IElementFactory& factory) {
    auto service = Core::GetService<FpsCounterService>();
    if (!service)
        return;
    // The callbacks below keep this plain pointer, so the service must outlive the panel's
    // elements.
    FpsCounterService* counter = service.get();
    auto show = factory.AddButton("Show Fps Counter", {});
    auto hide = factory.AddButton("Hide Fps Counter", {});
    // Plain pointers, because a button whose own handler held a shared pointer to it would keep
    // itself alive.
    Button* showButton = show.get();
    Button* hideButton = hide.get();
    show->onClicked.push_back([counter, showButton, hideButton] {
        counter->Show();
        showButton->enabled = false;
        hideButton->enabled = true;
    });
    hide->onClicked.push_back([counter, showButton, hideButton] {
        counter->Hide();
        showButton->enabled = true;
        hideButton->enabled = false;
    });
    show->enabled = !counter->IsVisible();
    hide->enabled = counter->IsVisible();

    auto opacity = factory.GetSlider("Opacity", "fpsOpacity", 0.8f,
                                     [counter](float value) { counter->Displayer().SetOpacity(value); });
    opacity->low = 0.2f;
    factory.Add(opacity);

    auto positioning = factory.AddSubFactory("Positioning");
    std::array<std::shared_ptr<Slider>, 4> sliders;
    const std::array<std::string, 4> labels{"X Start", "X End", "Y Start", "Y End"};
    for (int i = 0; i < 4; ++i) {
        sliders[static_cast<std::size_t>(i)] =
            positioning->GetSlider(labels[static_cast<std::size_t>(i)], std::string(bounds[i].key), bounds[i].fallback,
                                   [counter, i](float value) {
                                       auto& graph = counter->Displayer();
                                       switch (i) {
                                       case 0: graph.SetXStart(value); break;
                                       case 1: graph.SetXEnd(value); break;
                                       case 2: graph.SetYStart(value); break;
                                       default: graph.SetYEnd(value); break;
                                       }
                                   });
        positioning->Add(sliders[static_cast<std::size_t>(i)]);
    }
    auto& graph = counter->Displayer();
    // Value handlers hear changes only, so the starting values are handed to the graph directly.
    graph.SetXStart(sliders[0]->Value());
    graph.SetXEnd(sliders[1]->Value());
    graph.SetYStart(sliders[2]->Value());
    graph.SetYEnd(sliders[3]->Value());
    // Goes through SetValue so that the handlers move the graph; an edge already at its value is
    // left alone. The bottom preset repeats the fallbacks in bounds, so the two should change
    // together.
    const auto place = [sliders](std::array<float, 4> values) {
        for (std::size_t i = 0; i < 4; ++i)
            sliders[i]->SetValue(values[i]);
    };
    positioning->AddButton("Position on top", [place] { place({0.025f, 0.98f, 0.01f, 0.12f}); });
    positioning->AddButton("Position on Bottom", [place] { place({0.02f, 0.98f, 0.86f, 0.95f}); });

    frameRateSlider = factory.GetSlider("Target Frame Rate", 5, 60, 60);
    Slider* rate = frameRateSlider.get();
    frameRateSlider->RegisterValueChanged([rate](float, float value) {
        const int target = static_cast<int>(value);
        engine::Time::SetTargetFrameRate(target);
        // The slider yields fractions, and 59.7 is cut to 59. Writing the whole number back
        // without notifying keeps this handler from being called again from within itself.
        rate->SetValueWithoutNotify(static_cast<float>(target));
        if (rate->valueLabel)
            rate->valueLabel->text = fmt::format("{}", target);
        if (auto overlay = ElementFactory::Service())
            overlay->DisplayStatus(fmt::format("Set target frame rate = {0} ", engine::Time::TargetFrameRate()));
    });
    factory.Add(frameRateSlider);
    factory.AddButton("Place marker", [counter] { counter->PlaceFPSMarker({}); });
}

void FpsCounterFoldout::Describe(engine::TypeBuilder<FpsCounterFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

} // namespace Velmoran::TesterGUI
