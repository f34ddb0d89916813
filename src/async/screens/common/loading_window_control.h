#pragma once

#include "engine/core/routine.h"
#include "ui/core/window.h"

#include <string>

namespace engine {
class Image;
}
namespace Velmoran::UI {
class Label;
}

namespace QORVX {

/// A small modal "loading" window with a turning sprite. It is switched on and off directly, outside the window
/// system's history, so a screen can cover itself while it waits for the server.
class LoadingWindowControl : public Velmoran::UI::ModalWindow {
public:
    /// Activates the window, writes the localized loading text and turns the sprite at `speed` degrees per second.
    /// The text key is accepted for callers' convenience; the window always shows "loadingText".
    void Show(float speed, const std::string& loadingTextKey = {});
    using ModalWindow::Show;
    /// Stops the turning and deactivates the window.
    void Hide();
    using ModalWindow::Hide;
    void StartRotation();
    void StopRotation();

    engine::Ref<engine::Image> rotatingSprite;
    engine::Ref<Velmoran::UI::Label> loadingTextLabel;
    float rotationSpeed = 180; ///< degrees per second, read when the turning starts

    static void Describe(engine::TypeBuilder<LoadingWindowControl>& type);

private:
    engine::Routine Rotate();

    engine::Routine rotation;
};

class LoadingWindowControlExtension : public LoadingWindowControl {
public:
    static void Describe(engine::TypeBuilder<LoadingWindowControlExtension>& type);
};

/// Tells the player that an item is still locked; its one button sends them on and closes it.
class ItemLockedPopupControl : public Velmoran::UI::ModalWindow {
public:
    void ShowChests();

    static void Describe(engine::TypeBuilder<ItemLockedPopupControl>& type);
};

class ItemLockedPopupControlExtension : public ItemLockedPopupControl {
public:
    static void Describe(engine::TypeBuilder<ItemLockedPopupControlExtension>& type);
};

} // namespace QORVX
