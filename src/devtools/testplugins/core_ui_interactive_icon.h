#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class RawImage;
}

namespace Velmoran::UI {
class Window;
}

namespace Velmoran::TestPlugins::Adverts {

/// The icon of the interactive-icons plug-in: it turns the showing and hiding of the window that holds it into icon
/// events, and a click on it into `Clicked`.
class CoreUIInteractiveIcon : public engine::Component,
                              public engine::IPointerClickHandler,
                              public engine::IPointerDownHandler {
public:
    void Show() { Shown.Raise(); }
    void Hide() { Hidden.Raise(); }
    void Click() { Clicked.Raise(); }

    void OnPointerClick(engine::PointerEventData& data) override;
    /// Taken so that the click comes here, and nothing else.
    void OnPointerDown(engine::PointerEventData&) override {}

    engine::Event<> Clicked;
    engine::Event<> Shown;
    engine::Event<> Hidden;

    /// The icon's picture; the first one on the object or below it when not set.
    engine::Ref<engine::RawImage> image;

    static void Describe(engine::TypeBuilder<CoreUIInteractiveIcon>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    engine::Ref<UI::Window> FindWindow() const;
    void WindowWillShow();
    void WindowWillHide();
};

} // namespace Velmoran::TestPlugins::Adverts
