#include "engine/render/window.h"

#include "engine/core/log.h"
#include "engine/render/internal/device.h"
#include "engine/render/internal/pass_clock.h"
#include "engine/render/internal/readback.h"
#include "engine/render/texture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

struct Window::Context {
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    /// Passed by the device once the last offscreen frame is drawn.
    GLsync lastFrameDrawn = nullptr;
};

Window::Window() : context(std::make_unique<Context>()) {
    const EngineOptions& options = Engine::Options();
    size = {std::max(options.width, 1), std::max(options.height, 1)};
    fullscreen = options.fullscreen;
    if (options.video != EngineOptions::Video::None)
        Open();
}

Window::~Window() {
    Close();
}

namespace {

bool OpenSurfaceless(EGLDisplay& display, EGLContext& context) {
    const auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        LogError("EGL cannot make a display without a window system");
        return false;
    }
    display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        LogError("EGL offers no offscreen display (0x{:x})", eglGetError());
        display = EGL_NO_DISPLAY;
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        LogError("EGL cannot make an OpenGL ES 3.0 context without a window (0x{:x})", eglGetError());
        eglTerminate(display);
        display = EGL_NO_DISPLAY;
        return false;
    }
    return true;
}

/// SDL's drivers that draw into memory only; chosen by hand (SDL_VIDEODRIVER), they are what was asked for.
bool IsHeadless(std::string_view driver) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    return (driver == "offscreen" || driver == "dummy") && !(chosen && driver == chosen);
}

} // namespace

std::string BreakLines(std::string_view text, std::size_t width) {
    const auto length = [](std::string_view piece) {
        return static_cast<std::size_t>(std::count_if(
            piece.begin(), piece.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    std::string broken;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        std::size_t used = 0;
        while (!line.empty()) {
            const std::size_t wordEnd = std::min(line.find(' '), line.size());
            std::string_view word = line.substr(0, wordEnd);
            line.remove_prefix(std::min(wordEnd + 1, line.size()));
            while (length(word) > width) {
                if (used > 0) {
                    broken += '\n';
                    used = 0;
                }
                // Cut after `width` characters, never inside one.
                std::size_t cut = 0;
                for (std::size_t count = 0; cut < word.size() && count < width; ++count)
                    for (++cut; cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80;)
                        ++cut;
                broken += word.substr(0, cut);
                broken += '\n';
                word.remove_prefix(cut);
            }
            if (word.empty())
                continue;
            if (used > 0 && used + 1 + length(word) > width) {
                broken += '\n';
                used = 0;
            } else if (used > 0) {
                broken += ' ';
                ++used;
            }
            broken += word;
            used += length(word);
        }
        if (lineEnd == text.size())
            break;
        broken += '\n';
        lineStart = lineEnd + 1;
    }
    return broken;
}

bool ShowMessageWindow(const std::string& title, const std::string& text) {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && (std::string_view(chosen) == "offscreen" || std::string_view(chosen) == "dummy")) {
        return false;
    }
    // The window works before SDL is started and whether or not a game window is open.
    const std::string lines = BreakLines(text, MessageLineLength);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), lines.c_str(), nullptr) == 0)
        return true;
    LogWarning("Could not show the message window \"{}\": {}", title, SDL_GetError());
    return false;
}

void Window::Open() {
    const bool wantWindow = Engine::Options().video == EngineOptions::Video::Window;
    windowFailure.clear();
    // Mesa's software renderer takes a shortcut of its own for some flat, textured draws that test no depth, the
    // HUD's among them, and there it costs a battle's HUD about 1.2 ms a frame more of the renderer's threads than its
    // general path does. The shortcut is left out unless the environment already tunes that renderer; other drivers
    // read nothing of it. It is read once, as the driver starts, so it is set before any display is opened.
    setenv("LP_PERF", "no_linear", 0);
    if (wantWindow) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            windowFailure = fmt::format("there is no display ({})", SDL_GetError());
            LogWarning("There is no display ({}); drawing offscreen instead", SDL_GetError());
        } else if (const std::string driver = SDL_GetCurrentVideoDriver(); IsHeadless(driver)) {
            // Without a display SDL falls back on a driver that shows nothing: the game would run where nobody can
            // see it.
            windowFailure = "there is no display to open a window on";
            LogWarning("There is no display (only SDL's {} video driver); drawing offscreen instead", driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        } else {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            if (fullscreen)
                flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            const std::string& title = Engine::Options().title;
            // On X the context is made through GLX first: a software renderer's frames then reach the display
            // through memory that the two share, where through EGL every frame's pixels go down the display's
            // socket, and the display server spends milliseconds a frame taking them in. EGL is the way where GLX
            // offers no OpenGL ES 3.0 context. Cameras draw straight into the window's picture when it keeps what
            // it showed (see below), with depth as in a picture of their own; a display that offers no window with
            // depth gets one without, drawn into through a picture of its own.
            for (const char* throughEgl : {"0", "1"}) {
                SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, throughEgl);
                SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, throughEgl);
                for (const int depth : {24, 0}) {
                    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
                    context->window =
                        SDL_CreateWindow(title.empty() ? "Holdvane" : title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
                    if (context->window)
                        context->sdlContext = SDL_GL_CreateContext(context->window);
                    if (context->sdlContext)
                        break;
                    if (context->window)
                        SDL_DestroyWindow(context->window);
                    context->window = nullptr;
                }
                if (context->sdlContext)
                    break;
            }
            if (!context->sdlContext) {
                windowFailure = fmt::format("no OpenGL ES 3.0 context can be made for a window ({})", SDL_GetError());
                LogWarning("No OpenGL ES 3.0 context for a window ({}); drawing offscreen instead", SDL_GetError());
                if (context->window)
                    SDL_DestroyWindow(context->window);
                context->window = nullptr;
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            } else {
                SDL_GL_SetSwapInterval(0);
                if (!screenSleepAllowed)
                    SDL_DisableScreenSaver();
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(context->window, &w, &h);
                size = {std::max(w, 1), std::max(h, 1)};
            }
        }
    }
    if (!context->sdlContext && !OpenSurfaceless(context->display, context->eglContext)) {
        if (wantWindow && windowFailure.empty())
            windowFailure = "no OpenGL ES 3.0 context can be made";
        return;
    }
    hasGraphics = true;
    detail::SetDeviceReady(true);
    rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    LogInfo("Drawing with {} ({})", rendererName, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    // A window whose picture still holds the last frame after it was shown is drawn into itself: the frame is
    // then not drawn into a picture of its own and copied into the window, a full pass over every pixel that a
    // software renderer pays dearly for, and read-backs and screenshots read the window's picture. Elsewhere the
    // frame is drawn offscreen and copied, so that it can be read back after it is shown.
    drawsIntoWindow = context->sdlContext && KeepsShownPicture();
    if (context->sdlContext)
        LogInfo("The window's frames are shown through {}", eglGetCurrentContext() != EGL_NO_CONTEXT ? "EGL" : "GLX");
    frame = std::make_unique<RenderTexture>(size.x, size.y, 24);
    frame->SetName("Frame");
    if (drawsIntoWindow) {
        detail::SetWindowPicture(frame.get());
        LogInfo("Frames are drawn straight into the window");
    }
}

bool Window::KeepsShownPicture() {
    int depth = 0;
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth) != 0 || depth < 24)
        return false;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE) {
        EGLint behaviour = 0;
        return eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
               eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
    }
    // GLX has no way to ask for it, so two frames of nearly black shades are shown and each looked for in the
    // window's picture afterwards: a window that swaps between two pictures gives back the one before, or nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const std::uint8_t shade : {3, 6}) {
        glClearColor(shade / 255.0f, 0, shade / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(context->window);
        std::uint8_t pixel[4] = {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (glGetError() != GL_NO_ERROR || pixel[0] != shade || pixel[1] != 0 || pixel[2] != shade)
            return false;
    }
    return true;
}

void Window::SetScreenSleepAllowed(bool allowed) {
    screenSleepAllowed = allowed;
    if (!context->window)
        return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void Window::Close() {
    if (context->lastFrameDrawn) {
        glDeleteSync(context->lastFrameDrawn);
        context->lastFrameDrawn = nullptr;
    }
    detail::SetWindowPicture(nullptr);
    drawsIntoWindow = false;
    frame.reset();
    if (hasGraphics)
        detail::SetDeviceReady(false);
    hasGraphics = false;
    if (context->sdlContext) {
        SDL_GL_DeleteContext(context->sdlContext);
        SDL_DestroyWindow(context->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        context->sdlContext = nullptr;
        context->window = nullptr;
    }
    if (context->display != EGL_NO_DISPLAY) {
        eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(context->display, context->eglContext);
        // The display stays initialised: terminating it unloads the driver, which leaves its own memory behind, and
        // the next engine of the process takes the same display again.
        context->display = EGL_NO_DISPLAY;
    }
}

bool Window::IsVisible() const {
    return context->window != nullptr;
}

std::optional<Vector2Int> Window::ScreenPosition() const {
    if (!context->window)
        return std::nullopt;
    Vector2Int at;
    SDL_GetWindowPosition(context->window, &at.x, &at.y);
    return at;
}

void Window::SetSize(Vector2Int newSize) {
    newSize = glm::max(newSize, Vector2Int(1));
    if (context->window) {
        SDL_SetWindowSize(context->window, newSize.x, newSize.y);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(context->window, &w, &h);
        newSize = {std::max(w, 1), std::max(h, 1)};
    }
    NoteResized(newSize);
}

void Window::SetFullscreen(bool on) {
    fullscreen = on;
    if (context->window) {
        SDL_SetWindowFullscreen(context->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(context->window, &w, &h);
        NoteResized({w, h});
    }
}

void Window::NoteResized(Vector2Int newSize) {
    newSize = glm::max(newSize, Vector2Int(1));
    if (newSize == size)
        return;
    size = newSize;
    if (frame) {
        frame = std::make_unique<RenderTexture>(size.x, size.y, 24);
        frame->SetName("Frame");
        if (drawsIntoWindow)
            detail::SetWindowPicture(frame.get());
    }
    Resized.Raise(size);
}

std::vector<Color32> Window::ReadFrame() const {
    if (!frame)
        return std::vector<Color32>(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y));
    return frame->ReadPixels();
}

std::shared_ptr<Texture2D> Window::CaptureFrame() const {
    auto picture = std::make_shared<Texture2D>(size.x, size.y);
    picture->SetPixels32(ReadFrame());
    picture->Apply();
    return picture;
}

bool Window::SaveScreenshot(const std::filesystem::path& file) const {
    return detail::WritePng(file, size.x, size.y, ReadFrame());
}

void Window::MakeCurrent() {
    if (context->sdlContext)
        SDL_GL_MakeCurrent(context->window, context->sdlContext);
    else if (context->display != EGL_NO_DISPLAY)
        eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->eglContext);
}

void Window::EndFrame() {
    if (!frame)
        return;
    if (!context->window) {
        EndOffscreenFrame();
        return;
    }
    if (drawsIntoWindow) {
        SDL_GL_SwapWindow(context->window);
        detail::PassClock::FrameShown();
        return;
    }
    detail::GpuTexture::Get(*frame);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, detail::FramebufferOf(*frame));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(context->window);
    detail::PassClock::FrameShown();
}

void Window::EndOffscreenFrame() {
    // Showing a window's frame hands the device all that was asked of it, and waits while frames pile up. An
    // offscreen frame is shown to nobody, so without this the driver keeps queuing every frame's commands, with the
    // buffers and copies they hold, until something is read back: hundreds of megabytes a minute of a menu. The frame
    // is sent on, and the one before it is waited for, so that no more than one frame waits behind the one drawn.
    const GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (context->lastFrameDrawn) {
        constexpr GLuint64 patience = 10'000'000'000; // nanoseconds; a frame that takes longer is not waited for
        glClientWaitSync(context->lastFrameDrawn, 0, patience);
        glDeleteSync(context->lastFrameDrawn);
    }
    context->lastFrameDrawn = drawn;
}

namespace detail {

std::vector<Color32> ReadTarget(RenderTexture& target) {
    std::vector<Color32> pixels(static_cast<std::size_t>(target.Width()) * static_cast<std::size_t>(target.Height()));
    if (!DeviceReady())
        return pixels;
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(target));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (target.Format() == TextureFormat::RgbaHalf) {
        std::vector<float> values(pixels.size() * 4);
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_FLOAT, values.data());
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = Color32(Color(values[i * 4], values[i * 4 + 1], values[i * 4 + 2], values[i * 4 + 3]));
    } else {
        glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    CheckErrors("read-back");
    return pixels;
}

} // namespace detail

} // namespace engine
