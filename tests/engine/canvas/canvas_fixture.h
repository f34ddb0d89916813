/*
 * Sets up a running engine with a canvas that fills its window, so that one canvas unit is one
 * pixel and tests can use the same numbers for boxes and pointer positions. The Box helpers build
 * elements under that canvas or a given parent, and tests then run frames and look at the result.
 */
#pragma once

#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {

/// An engine with one overlay canvas of 1280 x 720 units on a window of that size.
class CanvasTest : public EngineTest {
protected:
    CanvasTest() {
        options.width = 1280;
        options.height = 720;
    }

    void SetUp() override {
        EngineTest::SetUp();
        SceneObject& object = SceneObject::Create("Canvas");
        object.AddComponent<RectTransform>();
        canvas = object.AddComponent<Canvas>();
        RunFrames();
    }

    /// A child rectangle at a fixed size, its pivot at (x, y) of the parent's lower left.
    RectTransform& Box(std::string name, Transform& parent, Rect area) {
        SceneObject& object = SceneObject::Create(std::move(name), parent);
        RectTransform& rect = object.AddComponent<RectTransform>();
        // With both anchors on the parent's lower left corner, the size delta is the size itself
        // and the anchored position a plain offset. Other anchors would make both relative to the
        // parent's size.
        rect.SetAnchors(Vector2(0), Vector2(0));
        rect.SetPivot(Vector2(0));
        rect.SetSizeDelta(area.Size());
        rect.SetAnchoredPosition(area.Min());
        return rect;
    }
    RectTransform& Box(std::string name, Rect area) { return Box(std::move(name), canvas->GetTransform(), area); }

    Image& ImageBox(std::string name, Rect area) { return Box(std::move(name), area).Object().AddComponent<Image>(); }

    std::shared_ptr<Font> PlayFont() {
        // Written before the font that names it as a fallback, so that both assets exist when Play
        // is loaded.
        WriteContent("Fonts/Arabic.asset",
                     R"({"$type": "Font", "file": "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"})");
        WriteContent("Fonts/Play.asset", R"({"$type": "Font", "file": "/usr/share/fonts/truetype/play/Play-Regular.ttf",
            "boldFile": "/usr/share/fonts/truetype/play/Play-Bold.ttf", "fallbacks": ["Fonts/Arabic"]})");
        return Resources::Load<Font>("Fonts/Play");
    }

    const CanvasSystem::Statistics& Drawn() { return Engine::System<CanvasSystem>().LastFrame(); }

    Ref<Canvas> canvas;
};

} // namespace engine
