#pragma once

#include "engine/canvas/event_system.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/core/event.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
class RectTransform;
}

namespace Velmoran {

class PlayerController;
namespace UI {
class IWindow;
class Window;
} // namespace UI

/// What to switch on for one control scheme ("Keyboard&Mouse", "Touch", "Gamepad").
struct ControllerSettings {
    std::string id;
    engine::Event<bool> Enabled;
    std::vector<engine::CommandBinding> onEnabled;

    void Raise(bool on) {
        Enabled.Raise(on);
        engine::InvokeAll(onEnabled, engine::Boxed::Of(on));
    }

    static void Describe(engine::TypeBuilder<ControllerSettings>& type);
};

/// Switches objects by the control scheme of a player: of a fixed one, or of the one used last.
class ControllerObjects : public engine::Component {
public:
    void OnInputChanged(PlayerController* player);
    void OnMouseWasLast(bool) {}

    std::vector<ControllerSettings> Controllers;
    engine::Ref<PlayerController> Controller;

    static void Describe(engine::TypeBuilder<ControllerObjects>& type);

private:
    void OnEnable() override;
    void OnDisable() override;

    ControllerSettings* Last = nullptr;
};

/// The window service's shown and hidden notices of the window beside it, or of the windows named, as events.
class WindowShownHiddenEvents : public engine::Component {
public:
    /// Selects the object for the players when it is active.
    void Select(engine::Ref<engine::SceneObject> object);
    void SelectNextFrame(engine::Ref<engine::SceneObject> object);
    /// Waits until the object is active, then a frame more.
    void SelectWhenActivated(engine::Ref<engine::SceneObject> object);

    std::vector<std::string> customWindowKeys;
    engine::Event<> onShown, onHidden;
    std::vector<engine::CommandBinding> onShownEvent, onHiddenEvent;

    static void Describe(engine::TypeBuilder<WindowShownHiddenEvents>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    bool IsCorrectWindow(const UI::Window& window) const;
    void OnWindowShown(UI::Window& window);
    void OnWindowHidden(UI::Window& window);
    static engine::Routine SelectLater(engine::Ref<WindowShownHiddenEvents> owner,
                                       engine::Ref<engine::SceneObject> object, bool waitForActive);

    engine::Ref<UI::Window> window;
};

/// Puts its list's content at a fixed place whenever its control is selected.
class AdjustScrollOnSelect : public engine::Component, public engine::ISelectHandler {
public:
    void OnSelect(engine::BaseEventData& data) override;

    engine::Ref<engine::RectTransform> contentParent;
    float x = 0;
    float y = -50;
    bool instant = false;

    static void Describe(engine::TypeBuilder<AdjustScrollOnSelect>& type);
};

/// A list that pointers cannot drag: it moves only as code and navigation scroll it.
class CustomScrollRect : public engine::ScrollRect {
public:
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData&) override {}

    static void Describe(engine::TypeBuilder<CustomScrollRect>& type);
};

} // namespace Velmoran
