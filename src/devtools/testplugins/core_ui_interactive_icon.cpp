/*
 * Turns the showing and hiding of the window above the icon in the scene into the icon's Shown and
 * Hidden events, and a pointer click into Clicked. OnCreate finds the window and subscribes to it,
 * and OnDestroy repeats the same search to unsubscribe. Without a window only the clicks and the
 * direct calls raise events.
 */
#include "devtools/testplugins/core_ui_interactive_icon.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"
#include "ui/core/window.h"

namespace Velmoran::TestPlugins::Adverts {

void CoreUIInteractiveIcon::OnCreate() {
    if (!image)
        image = GetComponentInChildren<engine::RawImage>(engine::Inactive::Include);
    Log::Info("InitializeWindowEvents");
    const engine::Ref<UI::Window> window = FindWindow();
    if (!window) {
        Log::Error("Core UI Interactive Icon has to be placed in a window to work");
        return;
    }
    // A window already on screen may have raised WillShow before this icon subscribed, so its
    // handler is called by hand once.
    if (window->IsShowing() || window->IsVisible())
        WindowWillShow();
    window->WillShow.Add(this, &CoreUIInteractiveIcon::WindowWillShow);
    window->WillHide.Add(this, &CoreUIInteractiveIcon::WindowWillHide);
}

void CoreUIInteractiveIcon::OnDestroy() {
    if (const engine::Ref<UI::Window> window = FindWindow()) {
        // Taken off so that a window outliving the icon does not call into it.
        window->WillShow.RemoveAll(this);
        window->WillHide.RemoveAll(this);
    }
}

engine::Ref<UI::Window> CoreUIInteractiveIcon::FindWindow() const {
    return GetComponentInParent<UI::Window>(engine::Inactive::Include);
}

void CoreUIInteractiveIcon::OnPointerClick(engine::PointerEventData&) {
    Clicked.Raise();
}

void CoreUIInteractiveIcon::WindowWillShow() {
    Log::Info("Advert icon will show.");
    Shown.Raise();
}

void CoreUIInteractiveIcon::WindowWillHide() {
    Log::Info("Advert icon will hide");
    Hidden.Raise();
}

void CoreUIInteractiveIcon::Describe(engine::TypeBuilder<CoreUIInteractiveIcon>& type) {
    type.Name("Velmoran.TestPlugins.Adverts.CoreUIInteractiveIcon");
    type.Base<engine::Component>();
    type.Field("image", &CoreUIInteractiveIcon::image);
}

} // namespace Velmoran::TestPlugins::Adverts
