#pragma once

#include "engine/core/event.h"
#include "engine/engine.h"

#include <memory>

namespace engine {

class Texture2D;

/// Tool panels drawn in immediate mode over everything, for developers: consoles, graphs, inspectors. A tool adds a
/// handler to `Drawing` and calls Dear ImGui inside it, once per frame, while its owner lives:
///
///     ToolOverlay::Get().Drawing.Add(this, [] { ImGui::Begin("Frame"); ImGui::Text("%d", Time::FrameCount());
///     ImGui::End(); });
///
/// While nothing listens, the overlay does no work at all.
class ToolOverlay final : public EngineSystem {
public:
    ToolOverlay();
    ~ToolOverlay() override;

    static ToolOverlay& Get() { return Engine::System<ToolOverlay>(); }

    Event<> Drawing;
    /// Whether the tools hold the pointer or the keys in this frame, so that the game can leave them alone.
    bool WantsPointer() const { return wantsPointer; }
    bool WantsKeyboard() const { return wantsKeyboard; }

    /// Scales every tool's text and controls, so that they stay readable on a dense phone screen. 1 at first.
    void SetFontScale(float scale) { fontScale = scale; }
    float FontScale() const { return fontScale; }

    void PrepareDraw() override;

private:
    void FeedInput();
    void Submit();

    struct Context;
    std::unique_ptr<Context> context;
    std::shared_ptr<Texture2D> fontTexture;
    bool wantsPointer = false;
    bool wantsKeyboard = false;
    float fontScale = 1;
};

} // namespace engine
