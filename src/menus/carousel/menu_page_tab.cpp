#include "menus/carousel/menu_page_tab.h"

#include "engine/reflect/type_builder.h"
#include "menus/carousel/scroll_rect_window.h"

namespace holdvane {

void MenuPageTab::OnCreate() {
    ScrollRectWindow::Selected.Add(
        this, [this](engine::RectTransform& selected, bool visible) { PageSelected(selected, visible); });
}

void MenuPageTab::OnStart() {
    Show(current);
}

void MenuPageTab::OnDestroy() {
    ScrollRectWindow::Selected.RemoveAll(this);
}

void MenuPageTab::PageSelected(engine::RectTransform& selected, bool visible) {
    if (&selected == page.Get())
        Show(visible);
    else if (visible)
        Show(false);
}

void MenuPageTab::Show(bool isCurrent) {
    current = isCurrent;
    if (button) {
        button->colors = isCurrent ? currentColors : otherColors;
        button->RefreshState();
    }
    if (label)
        label->SetColor(isCurrent ? currentLabelColor : otherLabelColor);
}

void MenuPageTab::Describe(engine::TypeBuilder<MenuPageTab>& type) {
    type.Name("Holdvane.UI.MenuPageTab");
    type.Base<engine::Component>();
    type.Field("page", &MenuPageTab::page);
    type.Field("button", &MenuPageTab::button);
    type.Field("label", &MenuPageTab::label);
    type.Field("currentColors", &MenuPageTab::currentColors);
    type.Field("otherColors", &MenuPageTab::otherColors);
    type.Field("currentLabelColor", &MenuPageTab::currentLabelColor);
    type.Field("otherLabelColor", &MenuPageTab::otherLabelColor);
    type.Field("current", &MenuPageTab::current);
    type.Command("IsCurrent", &MenuPageTab::IsCurrent);
}

} // namespace holdvane
