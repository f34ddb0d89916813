/*
 * Starts a show or hide and lets a coroutine wait, frame by frame, until it is no longer under
 * way. The key versions find the window through the current service and finish at once when there
 * is none.
 */
#include "ui/core/window_waits.h"

#include "ui/core/ui_element.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace Velmoran::UI {

namespace {
// False also once the element is destroyed or its request has failed, so the end of a wait does
// not prove success.
bool ShowUnderWay(const engine::Ref<UIElement>& element) {
    return element && !element->IsVisible() && (element->IsShowing() || element->IsRegisteredInShowQueue());
}
bool HideUnderWay(const engine::Ref<UIElement>& element) {
    return element && !element->IsHidden() && (element->IsHiding() || element->IsRegisteredInHideQueue());
}
} // namespace

engine::Routine WaitForWindowShow(engine::Ref<UIElement> element) {
    if (!element)
        co_return;
    element->Show();
    while (ShowUnderWay(element))
        co_await engine::NextFrame();
}

engine::Routine WaitForWindowHide(engine::Ref<UIElement> element) {
    if (!element)
        co_return;
    element->Hide();
    while (HideUnderWay(element))
        co_await engine::NextFrame();
}

namespace {
engine::Ref<UIElement> Registered(std::string_view windowKey) {
    const UIService* service = UIService::Current();
    return engine::Ref<UIElement>(service ? service->GetWindow(windowKey) : nullptr);
}
} // namespace

engine::Routine WaitForWindowShow(std::string_view windowKey) {
    // The key is looked up during this call, so the view need not outlive it.
    return WaitForWindowShow(Registered(windowKey));
}

engine::Routine WaitForWindowHide(std::string_view windowKey) {
    return WaitForWindowHide(Registered(windowKey));
}

} // namespace Velmoran::UI
