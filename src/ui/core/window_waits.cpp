#include "ui/core/window_waits.h"

#include "ui/core/ui_element.h"

namespace Velmoran::UI {

namespace {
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

} // namespace Velmoran::UI
