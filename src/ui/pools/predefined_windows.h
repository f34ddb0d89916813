#pragma once

#include "engine/core/event.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Slider;
class Text;
} // namespace engine

namespace Velmoran::UI::PredefinedWindows {
struct MessageDialogContent;
}

namespace Velmoran::UI {

/// The window shown while a state switch loads.
class ILoadingWindow {
public:
    virtual ~ILoadingWindow() = default;
    /// 0 to 1.
    virtual float LoadingProgress() const = 0;
    virtual void SetLoadingProgress(float progress) = 0;
};

/// The window that blocks the screen while an activity runs.
class IActivityWindow {
public:
    virtual ~IActivityWindow() = default;
};

/// A question or notice with a title, a message and a row of buttons.
class IMessageDialog {
public:
    using PressCallback = std::function<void(int)>;

    virtual ~IMessageDialog() = default;
    /// Gives the key of the window that shows it; the callback hears the index of the pressed button.
    virtual std::string Show(const PredefinedWindows::MessageDialogContent& content, PressCallback callback) = 0;
    virtual void Show(const PredefinedWindows::MessageDialogContent& content) = 0;
};

class IMessageDialogWindow : public IMessageDialog {
public:
    using IMessageDialog::Show;
    /// Plain texts, not localization keys.
    virtual void Show(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttonTexts) = 0;
    virtual void Show(const std::string& title, const std::string& message, const std::vector<std::string>& buttonTexts,
                      PressCallback callback) = 0;

    /// The index of the pressed button.
    engine::Event<int> ButtonPressed;
};

/// Finds the framework's own windows by their role among the registered ones, anew on every call.
class PredefinedWindowsFinder {
public:
    /// Null when none is registered, or when there is no UI service.
    ILoadingWindow* LoadingWindow() const;
    IMessageDialog* MessageDialog() const;
    IMessageDialogWindow* MessageDialogWindow() const;
    Window* ActivityWindow() const;
};

/// Blocks the screen while an activity runs: it shows past the queue, above every other window, and refuses the
/// back key.
class ActivityWindow : public ModalWindow, public IActivityWindow, public IBackRequestHandler {
public:
    static constexpr int RenderingLayer = 1073741823;

    int RenderLayer() const override { return RenderingLayer; }
    void ProcessBackRequest() override;
    void Show(ShowArgs args) override;
    using ModalWindow::Show;

    static void Describe(engine::TypeBuilder<ActivityWindow>& type);
};

/// Covers the screen while a state switch loads, with a bar of the progress.
class LoadingWindow : public ModalWindow, public ILoadingWindow {
public:
    float LoadingProgress() const override { return loadingProgress; }
    void SetLoadingProgress(float progress) override;

    /// Shows the progress when set.
    engine::Ref<engine::Slider> progressBar;

    static void Describe(engine::TypeBuilder<LoadingWindow>& type);

protected:
    /// Follows the state service's progress.
    void Initialize() override;
    /// Whether the state service's progress moves the bar now: a game whose own loading moves it says no meanwhile,
    /// so that the two do not take turns at it.
    virtual bool FollowsStateProgress() const { return true; }

private:
    void FollowStateProgress(float progress);

    float loadingProgress = 0;
};

/// The message dialog. Registered as a pool origin, so that each call shows a copy of its own: several dialogs may
/// be open at once, the latest in front. A press hides the copy and reports the button's index.
class MessageDialog : public ModalWindow, public IMessageDialogWindow {
public:
    std::string Show(const PredefinedWindows::MessageDialogContent& content, PressCallback callback) override;
    void Show(const PredefinedWindows::MessageDialogContent& content) override;
    void Show(const std::string& title, const std::string& message,
              const std::vector<std::string>& buttonTexts) override;
    void Show(const std::string& title, const std::string& message, const std::vector<std::string>& buttonTexts,
              PressCallback callback) override;
    using ModalWindow::Show;

    /// Presses the button with that index, as a click does; for the buttons' commands.
    void Press(int index);

    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> message;
    /// The buttons that can be offered, in order; those beyond the texts given are hidden.
    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<engine::Ref<engine::Text>> buttonLabels;

    static void Describe(engine::TypeBuilder<MessageDialog>& type);

protected:
    void Initialize() override;
    void OnHidden() override;

private:
    /// The copy that shows these texts.
    MessageDialog& Present(const std::string& titleText, const std::string& messageText,
                           const std::vector<std::string>& buttonTexts, PressCallback callback, int pressOnHide);

    PressCallback pressCallback;
    int buttonToPressWhenHiding = -1;
    bool pressed = false;
};

} // namespace Velmoran::UI
