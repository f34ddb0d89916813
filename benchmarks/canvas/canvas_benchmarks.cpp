#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/font.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/canvas/text.h"
#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"

#include <benchmark/benchmark.h>

namespace engine {
namespace {

EngineOptions QuietOptions() {
    EngineOptions options;
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::None;
    options.simulatedTime = true;
    return options;
}

std::shared_ptr<Font> BodyFont() {
    auto font = std::make_shared<Font>();
    font->file = "/usr/share/fonts/truetype/play/Play-Regular.ttf";
    return font;
}

/// A screen of 500 elements: 250 sliced tiles of one atlas, each with a label.
struct Screen {
    explicit Screen(CanvasRenderMode mode = CanvasRenderMode::Overlay) {
        auto atlas = std::make_shared<Texture2D>(64, 64);
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = atlas;
        sprite->rect = {0, 0, 32, 32};
        sprite->border = {8, 8, 8, 8};
        const auto font = BodyFont();
        SceneObject& root = SceneObject::Create("Canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>().renderMode = mode;
        for (int i = 0; i < 250; ++i) {
            SceneObject& tile = SceneObject::Create("Tile", root.GetTransform());
            RectTransform& rect = tile.AddComponent<RectTransform>();
            rect.SetAnchors(Vector2(0), Vector2(0));
            rect.SetSizeDelta({48, 48});
            rect.SetAnchoredPosition({float(i % 25) * 50 + 24, float(i / 25) * 70 + 24});
            tile.AddComponent<Image>([&](Image& image) {
                image.sprite = sprite;
                image.type = ImageType::Sliced;
            });
            SceneObject& label = SceneObject::Create("Label", tile.GetTransform());
            label.AddComponent<RectTransform>().SetSizeDelta({48, 20});
            texts.push_back(label.AddComponent<Text>([&](Text& text) {
                text.font = font;
                text.fontSize = 14;
                text.text = fmt::format("{}", i);
            }));
        }
    }
    std::vector<Ref<Text>> texts;
};

void Report(benchmark::State& state) {
    const auto& drawn = Engine::System<CanvasSystem>().LastFrame();
    state.counters["drawCalls"] = drawn.drawCalls;
    state.counters["graphicRebuilds"] = drawn.graphicRebuilds;
    state.counters["batchRebuilds"] = drawn.batchRebuilds;
}

/// A frame in which nothing on the screen changes: it should draw from what it kept.
void BM_CanvasStillFrame(benchmark::State& state) {
    Engine engine(QuietOptions());
    Screen screen;
    engine.RunFrame();
    for (auto _ : state)
        engine.RunFrame();
    Report(state);
}
BENCHMARK(BM_CanvasStillFrame)->Unit(benchmark::kMicrosecond);

/// A frame in which one label changes, as a timer does.
void BM_CanvasOneLabelChanges(benchmark::State& state) {
    Engine engine(QuietOptions());
    Screen screen;
    engine.RunFrame();
    int tick = 0;
    for (auto _ : state) {
        screen.texts[0]->SetText(fmt::format("{}", ++tick % 100));
        engine.RunFrame();
    }
    Report(state);
}
BENCHMARK(BM_CanvasOneLabelChanges)->Unit(benchmark::kMicrosecond);

/// Eight rows of the screen move and change scale every frame, as the panels above the cars do: their graphics are
/// written again where they stand in the batches, and only the labels, rasterised at the scale they are seen, build
/// their triangles again.
void BM_CanvasPanelsMove(benchmark::State& state) {
    Engine engine(QuietOptions());
    Screen screen;
    engine.RunFrame();
    std::vector<Ref<RectTransform>> panels;
    for (int row = 0; row < 8; ++row)
        panels.push_back(
            screen.texts[std::size_t(row) * 25]->GetTransform().Parent()->Object().GetComponent<RectTransform>());
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            // Up and down within the gap between rows, so that nothing comes to overlap out of drawing order.
            const float sway = float((tick + int(i) * 7) % 10);
            panels[i]->SetAnchoredPosition({24, float(i) * 70 + 24 + sway});
            panels[i]->GetTransform().SetLocalScale(Vector3(1 + sway / 200, 1 + sway / 200, 1));
        }
        engine.RunFrame();
    }
    Report(state);
}
BENCHMARK(BM_CanvasPanelsMove)->Unit(benchmark::kMicrosecond);

/// The same screen on a camera's plane while the camera drives on: it should keep its batches.
void BM_CanvasFollowsItsCamera(benchmark::State& state) {
    Engine engine(QuietOptions());
    SceneObject& eye = SceneObject::Create("Eye");
    eye.AddComponent<Camera>();
    Screen screen(CanvasRenderMode::Camera);
    engine.RunFrame();
    float z = 0;
    for (auto _ : state) {
        eye.GetTransform().SetPosition({0, 0, z += 0.1f});
        engine.RunFrame();
    }
    Report(state);
}
BENCHMARK(BM_CanvasFollowsItsCamera)->Unit(benchmark::kMicrosecond);

/// Laying out a list of 200 rows again, as when one is added.
void BM_CanvasListLayout(benchmark::State& state) {
    Engine engine(QuietOptions());
    SceneObject& root = SceneObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    SceneObject& list = SceneObject::Create("List", root.GetTransform());
    RectTransform& rect = list.AddComponent<RectTransform>();
    rect.SetSizeDelta({400, 600});
    list.AddComponent<VerticalLayoutGroup>().spacing = 4;
    list.AddComponent<ContentSizeFitter>().verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 200; ++i) {
        SceneObject& row = SceneObject::Create("Row", list.GetTransform());
        row.AddComponent<RectTransform>();
        row.AddComponent<LayoutElement>().preferredHeight = 40;
    }
    for (auto _ : state)
        LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}
BENCHMARK(BM_CanvasListLayout)->Unit(benchmark::kMicrosecond);

/// Shaping and breaking a paragraph of mixed scripts, without rasterising.
void BM_TextLayoutParagraph(benchmark::State& state) {
    Engine engine(QuietOptions());
    const auto font = BodyFont();
    auto arabic = std::make_shared<Font>();
    arabic->file = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
    font->fallbacks.push_back(arabic);
    TextLayoutSettings settings;
    settings.font = font.get();
    settings.area = {0, 0, 500, 400};
    settings.measureOnly = true;
    const std::string text = "Your progress in this round will be lost. Прогресс заезда будет потерян. "
                             "سيضيع تقدمك في هذه الجولة. <color=#ff8a1f>Leave</color> the race?";
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutText(text, settings));
}
BENCHMARK(BM_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace engine
