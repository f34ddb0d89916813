#pragma once

#include "engine/core/event.h"
#include "engine/engine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RenderTexture;
class Texture2D;

/// Shows a message in a desktop window of its own and waits until the player closes it: for what the game cannot say
/// on its own screens, such as that it cannot start, or that it quits with changes it could not save. Returns false,
/// showing nothing, where there is no display, or where SDL_VIDEODRIVER asks for a driver that draws into memory only
/// (offscreen, dummy), as tests do.
/// The text is broken into lines of at most `MessageLineLength` characters, so that its window fits on any screen.
bool ShowMessageWindow(const std::string& title, const std::string& text);
constexpr std::size_t MessageLineLength = 60;
/// The text with each of its lines broken at spaces into lines of at most `width` characters (UTF-8 ones, counted
/// whole); a word longer than that is cut where it reaches it.
std::string BreakLines(std::string_view text, std::size_t width);

/// The program's window and its OpenGL ES 3.0 context, as `EngineOptions::video` asks: a real window on SDL, an
/// offscreen context that needs no display, or none at all. With none, every renderer still runs its logic and
/// read-backs give transparent black. Made on first use, and shown at the end of each frame's drawing.
class Window : public EngineSystem {
public:
    Window();
    ~Window() override;

    /// The picture's size in pixels. Without a display it is the size asked for.
    Vector2Int Size() const { return size; }
    int Width() const { return size.x; }
    int Height() const { return size.y; }
    /// Sizes below 1 become 1.
    void SetSize(Vector2Int newSize);
    bool Fullscreen() const { return fullscreen; }
    void SetFullscreen(bool on);

    /// Whether the display may blank and the device sleep while the program runs; true at first.
    bool ScreenSleepAllowed() const { return screenSleepAllowed; }
    void SetScreenSleepAllowed(bool allowed);

    /// Whether there is a GL context, so that drawing really happens.
    bool HasGraphics() const { return hasGraphics; }
    /// Whether there is a window on a display.
    bool IsVisible() const;
    /// Why the window that was asked for could not be opened, such as "there is no display"; empty when it is open
    /// or none was asked for.
    const std::string& WindowFailure() const { return windowFailure; }
    /// Where the window's top left corner of drawing lies on the display, in the display's pixels; none without a
    /// window.
    std::optional<Vector2Int> ScreenPosition() const;
    /// The device's own name, such as "llvmpipe"; empty without graphics.
    const std::string& RendererName() const { return rendererName; }

    /// Raised after a change of size, with the new size.
    Event<Vector2Int> Resized;
    /// The event pump calls this when the display has resized the window.
    void NoteResized(Vector2Int newSize);

    /// The last frame shown, row after row from the bottom left.
    std::vector<Color32> ReadFrame() const;
    std::shared_ptr<Texture2D> CaptureFrame() const;
    /// The last frame as a PNG. False, with an error logged, when it cannot be written.
    bool SaveScreenshot(const std::filesystem::path& file) const;

    /// The context for this thread again, after something else took it.
    void MakeCurrent();
    /// The picture that cameras without a target draw into, at the window's size; null without graphics. It is the
    /// window's own picture when `DrawsIntoWindow`.
    RenderTexture* FrameTexture() const { return frame.get(); }
    /// Whether frames are drawn straight into the window rather than into a picture of their own that is copied to
    /// it when shown.
    bool DrawsIntoWindow() const { return drawsIntoWindow; }

    /// Shows the frame.
    void EndFrame() override;

private:
    struct Context;

    void Open();
    void Close();
    bool KeepsShownPicture();
    /// Hands an offscreen frame to the device, as showing a window's does.
    void EndOffscreenFrame();

    std::unique_ptr<Context> context;
    std::unique_ptr<RenderTexture> frame;
    Vector2Int size{1280, 720};
    bool fullscreen = false;
    bool hasGraphics = false;
    bool drawsIntoWindow = false;
    std::string windowFailure;
    bool screenSleepAllowed = true;
    std::string rendererName;
};

} // namespace engine
