#include "engine/canvas/tool_overlay.h"
#include "engine/input/injected_input.h"
#include "support/engine_test.h"

#include <imgui.h>

namespace engine {
namespace {

using ToolOverlayTest = EngineTest;

TEST_F(ToolOverlayTest, PanelsAreDrawnEachFrameAndTakeThePointer) {
    int frames = 0;
    bool clicked = false;
    Tracked owner;
    ToolOverlay::Get().Drawing.Add(&owner, [&] {
        ++frames;
        ImGui::SetNextWindowPos({20, 20});
        ImGui::SetNextWindowSize({300, 200});
        ImGui::Begin("Tools");
        clicked |= ImGui::Button("Press", {200, 60});
        ImGui::End();
    });
    // Dear ImGui counts from the top of a 720-pixel window; pointers count from the bottom.
    InjectedInput::PointerMove({60, 720 - 70});
    RunFrames(3);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(ToolOverlay::Get().WantsPointer());
    InjectedInput::Click({60, 720 - 70});
    RunFrames(3);
    EXPECT_TRUE(clicked);
    InjectedInput::PointerMove({900, 100});
    RunFrames(2);
    EXPECT_FALSE(ToolOverlay::Get().WantsPointer());

    // A tool that throws halfway through a panel is reported, and the others go on.
    Tracked faulty;
    ToolOverlay::Get().Drawing.Add(&faulty, [] {
        ImGui::Begin("Broken");
        throw std::runtime_error("broken tool");
    });
    RunFrames(2);
    EXPECT_EQ(log.Take(LogLevel::Fault).size(), 2u);
    EXPECT_EQ(frames, 3 + 3 + 2 + 2);
}

} // namespace
} // namespace engine
