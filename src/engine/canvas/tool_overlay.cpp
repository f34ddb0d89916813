/*
 * Runs Dear ImGui for the tool panels and turns its draw data into engine overlay draws.
 * PrepareDraw leads each frame: it builds the context and font texture on the first frame that has
 * a live handler, feeds input, raises Drawing between NewFrame and Render, stores what the tools
 * capture, and submits the result. Dear ImGui measures y from the top while the engine measures it
 * from the bottom, so positions, clip rectangles and texture rows are flipped on the way through.
 */
#include "engine/canvas/tool_overlay.h"

#include "engine/canvas/screen.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

namespace engine {

// Keeps Dear ImGui's type out of the header. The pointer stays null until PrepareDraw first finds
// a handler.
struct ToolOverlay::Context {
    ImGuiContext* imgui = nullptr;
};

namespace {

/// The tool overlay draws above every canvas.
constexpr int overlayOrder = 1 << 20;

// Serves both directions: PrepareDraw uses it to tell Dear ImGui which KeysDown slot belongs to
// each of its keys, and FeedInput fills those same slots. A key that is not listed here never
// reaches the tools as a key press.
constexpr std::pair<ImGuiKey_, Key> keyMap[]{
    {ImGuiKey_Tab, Key::Tab},
    {ImGuiKey_LeftArrow, Key::LeftArrow},
    {ImGuiKey_RightArrow, Key::RightArrow},
    {ImGuiKey_UpArrow, Key::UpArrow},
    {ImGuiKey_DownArrow, Key::DownArrow},
    {ImGuiKey_PageUp, Key::PageUp},
    {ImGuiKey_PageDown, Key::PageDown},
    {ImGuiKey_Home, Key::Home},
    {ImGuiKey_End, Key::End},
    {ImGuiKey_Insert, Key::Insert},
    {ImGuiKey_Delete, Key::Delete},
    {ImGuiKey_Backspace, Key::Backspace},
    {ImGuiKey_Space, Key::Space},
    {ImGuiKey_Enter, Key::Enter},
    {ImGuiKey_Escape, Key::Escape},
    {ImGuiKey_KeyPadEnter, Key::NumpadEnter},
    {ImGuiKey_A, Key::A},
    {ImGuiKey_C, Key::C},
    {ImGuiKey_V, Key::V},
    {ImGuiKey_X, Key::X},
    {ImGuiKey_Y, Key::Y},
    {ImGuiKey_Z, Key::Z},
};

// The text is static because Dear ImGui receives a bare pointer, which must outlive this call; it
// holds until the next read.
const char* ReadClipboard(void*) {
    static std::string text;
    text = Input::ClipboardText();
    return text.c_str();
}

void WriteClipboard(void*, const char* text) {
    Input::SetClipboardText(text ? text : "");
}

void ReportRecovery(void*, const char* message, ...) {
    LogWarning("Tool overlay: {}", message);
}

} // namespace

ToolOverlay::ToolOverlay() : context(std::make_unique<Context>()) {}

ToolOverlay::~ToolOverlay() {
    if (context->imgui)
        ImGui::DestroyContext(context->imgui);
}

// Needs the current ImGui context to be set, and must run before NewFrame, which reads these
// values.
void ToolOverlay::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    const Vector2 size = Screen::Size();
    io.DisplaySize = {size.x, size.y};
    // Dear ImGui requires a positive time step, so a frame that reports zero still advances a
    // little.
    io.DeltaTime = std::max(Time::UnscaledDelta(), 1e-4f);
    io.FontGlobalScale = fontScale;
    const Mouse& mouse = Input::Mouse();
    // Dear ImGui counts y from the top.
    io.MousePos =
        mouse.Present() ? ImVec2(mouse.Position().x, size.y - mouse.Position().y) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = mouse.Held(MouseButton::Left);
    // On a touch screen the first finger is the pointer: down while it touches, and where it was last.
    const std::span<const Touch> touches = Input::Touches();
    // A held left mouse button takes precedence over touches. In the frame where the finger lifts,
    // the position is still given but the button is up, so the release lands on the control under
    // the finger.
    if (!touches.empty() && !io.MouseDown[0]) {
        const Touch& finger = touches.front();
        io.MousePos = ImVec2(finger.position.x, size.y - finger.position.y);
        io.MouseDown[0] = finger.phase != TouchPhase::Ended && finger.phase != TouchPhase::Canceled;
    }
    io.MouseDown[1] = mouse.Held(MouseButton::Right);
    io.MouseDown[2] = mouse.Held(MouseButton::Middle);
    // Added rather than assigned, since Dear ImGui gathers wheel movement and clears it itself
    // when the frame ends.
    io.MouseWheel += mouse.Scroll().y;
    io.MouseWheelH += mouse.Scroll().x;
    const Keyboard& keyboard = Input::Keyboard();
    for (const auto& [ours, key] : keyMap)
        io.KeysDown[static_cast<int>(key)] = keyboard.Held(key);
    io.KeyCtrl = keyboard.Held(Key::LeftCtrl) || keyboard.Held(Key::RightCtrl);
    io.KeyShift = keyboard.Held(Key::LeftShift) || keyboard.Held(Key::RightShift);
    io.KeyAlt = keyboard.Held(Key::LeftAlt) || keyboard.Held(Key::RightAlt);
    io.KeySuper = keyboard.Held(Key::LeftMeta) || keyboard.Held(Key::RightMeta);
    if (!keyboard.TypedText().empty())
        io.AddInputCharactersUTF8(keyboard.TypedText().c_str());
}

void ToolOverlay::Submit() {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data)
        return;
    const float height = Screen::Size().y;
    std::vector<OverlayVertex> vertices;
    std::vector<std::uint16_t> indices;
    // Each command list has its own vertices, which all of its commands share; the indices are
    // rebuilt for each command.
    for (int list = 0; list < data->CmdListsCount; ++list) {
        const ImDrawList& commands = *data->CmdLists[list];
        vertices.clear();
        for (const ImDrawVert& vertex : commands.VtxBuffer) {
            const ImU32 c = vertex.col;
            // The packed colour has red in its lowest byte and alpha in its highest: 0x80FF0000
            // becomes blue 255 with alpha 128.
            vertices.push_back(
                {{vertex.pos.x, height - vertex.pos.y},
                 {vertex.uv.x, 1 - vertex.uv.y},
                 Color32(std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24))});
        }
        for (const ImDrawCmd& command : commands.CmdBuffer) {
            // A command with a user callback carries no triangles to draw, and the callback is not
            // run here.
            if (command.UserCallback || command.ElemCount == 0)
                continue;
            indices.clear();
            // Indices count from the command's VtxOffset, but the whole vertex list is passed
            // along, so the offset is added: index 5 at offset 100 becomes 105.
            for (unsigned i = 0; i < command.ElemCount; ++i)
                indices.push_back(std::uint16_t(commands.IdxBuffer[int(command.IdxOffset + i)] + command.VtxOffset));
            const ImVec4& clip = command.ClipRect;
            // The clip rectangle comes as left, top, right, bottom. On a screen 1080 high, a clip
            // from y 100 to 300 starts at 780 from the bottom and is 200 high.
            const PixelRect pixels{int(clip.x), int(height - clip.w), int(clip.z - clip.x), int(clip.w - clip.y)};
            Graphics::DrawOverlay({vertices, indices, fontTexture, nullptr, overlayOrder, pixels});
        }
    }
}

void ToolOverlay::PrepareDraw() {
    if (!Drawing.HasHandlers())
        return;
    if (!context->imgui) {
        context->imgui = ImGui::CreateContext();
        ImGui::SetCurrentContext(context->imgui);
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name Dear ImGui neither loads nor saves window layouts.
        io.IniFilename = nullptr;
        io.GetClipboardTextFn = &ReadClipboard;
        io.SetClipboardTextFn = &WriteClipboard;
        for (const auto& [theirs, ours] : keyMap)
            io.KeyMap[theirs] = static_cast<int>(ours);
        ImGui::StyleColorsDark();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Asking for the pixels also builds the atlas, which NewFrame needs to find ready.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        fontTexture = std::make_shared<Texture2D>(width, height);
        // Our rows run upwards; the atlas's downwards, which the flipped v above undoes.
        std::vector<Color32> block(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Row 0 of the block takes the atlas's last row: with a height of 64, y 0 reads
                // row 63. The factor 4 is the bytes per pixel.
                const unsigned char* p =
                    pixels + (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
                block[std::size_t(y) * std::size_t(width) + std::size_t(x)] = Color32(p[0], p[1], p[2], p[3]);
            }
        fontTexture->SetPixels32(block);
        fontTexture->Apply();
        fontTexture->SetName("ToolOverlayFont");
    }
    ImGui::SetCurrentContext(context->imgui);
    FeedInput();
    ImGui::NewFrame();
    RunGuarded("a tool overlay", [&] { Drawing.Raise(); });
    // A tool that threw may have left windows open: close them, so that the frame still ends.
    ImGui::ErrorCheckEndFrameRecover(&ReportRecovery);
    ImGui::Render();
    // Read after the tools have run, so that the flags already account for this frame's windows.
    wantsPointer = ImGui::GetIO().WantCaptureMouse;
    wantsKeyboard = ImGui::GetIO().WantCaptureKeyboard;
    Submit();
}

} // namespace engine
