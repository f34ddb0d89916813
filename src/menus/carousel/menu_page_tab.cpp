/*
 * Colours a menu tab by whether its page is in view and steers the focus from the tab up into that
 * page. Page events set both the tab's own state and the shown page, which is shared by all tabs,
 * so a tab can lead into a page that is not its own. While the tab's button holds the focus, each
 * frame searches that page for the nearest control above and rewrites the button's navigation
 * links.
 */
#include "menus/carousel/menu_page_tab.h"

#include "engine/canvas/event_system.h"
#include "engine/engine.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/window.h"
#include "menus/carousel/scroll_rect_window.h"

#include <optional>

namespace holdvane {

void MenuPageTab::OnCreate() {
    ScrollRectWindow::Selected.Add(
        this, [this](engine::RectTransform& selected, bool visible) { PageSelected(selected, visible); });
}

void MenuPageTab::OnStart() {
    // Applies the configured starting state; page events take over from there.
    Show(current);
}

void MenuPageTab::OnDestroy() {
    // The event is static and its handler holds `this`, so it must not outlive the tab.
    ScrollRectWindow::Selected.RemoveAll(this);
}

// The tab's own page passes its visibility straight on. Another page darkens this tab only by
// coming into view; its leaving says nothing about this one. Every tab writes the same shown page,
// so the order in which they hear the event does not matter.
void MenuPageTab::PageSelected(engine::RectTransform& selected, bool visible) {
    if (visible)
        shownPage = engine::Ref<engine::RectTransform>(&selected);
    if (&selected == page.Get())
        Show(visible);
    else if (visible)
        Show(false);
}

void MenuPageTab::OnFrame() {
    const engine::Ref<engine::EventSystem> system = engine::EventSystem::Current();
    if (!button || !system || system->CurrentSelected() != engine::Ref<engine::SceneObject>(&button->Object()))
        return;
    // The next move from the tab: along the bar as ever, and up into the page in view.
    const engine::Ref<engine::Selectable> up = UpIntoPage();
    engine::Navigation& navigation = button->navigation;
    // Reset first, so that a page with nothing above leaves the tab on automatic and not on the
    // links of an earlier frame.
    navigation.mode = engine::NavigationMode::Automatic;
    if (!up)
        return;
    // The sideways and downward neighbours are looked up while the mode is still automatic, then
    // stored as fixed links beside the one into the page.
    const engine::Ref<engine::Selectable> left = button->FindSelectable({-1, 0});
    const engine::Ref<engine::Selectable> right = button->FindSelectable({1, 0});
    const engine::Ref<engine::Selectable> down = button->FindSelectable({0, -1});
    navigation.mode = engine::NavigationMode::Explicit;
    navigation.selectOnUp = up;
    navigation.selectOnLeft = left;
    navigation.selectOnRight = right;
    navigation.selectOnDown = down;
}

engine::Ref<engine::Selectable> MenuPageTab::UpIntoPage() const {
    const std::optional<engine::Vector2> from = button ? button->WindowCentre() : std::nullopt;
    if (!shownPage || !from)
        return {};
    // Height grows upwards here: a control counts as above when its y is greater than the tab's.
    // Centres outside the window are skipped, so the focus does not jump to a control scrolled out
    // of sight.
    const engine::Vector2 window(engine::Engine::System<engine::Window>().Size());
    engine::Ref<engine::Selectable> nearest;
    float nearestDistance = 0;
    for (engine::Selectable* other : engine::Selectable::All()) {
        if (other == button.Get() || !other->IsInteractable() ||
            other->navigation.mode == engine::NavigationMode::None ||
            !other->GetTransform().IsChildOf(shownPage->GetTransform()))
            continue;
        const std::optional<engine::Vector2> at = other->WindowCentre();
        if (!at || at->x < 0 || at->y < 0 || at->x > window.x || at->y > window.y || at->y <= from->y)
            continue;
        // Squared lengths order the same way as lengths: an offset of (3, 4) gives 25 and loses to
        // (0, 4) with 16.
        const float distance = engine::SquaredLength(*at - *from);
        if (!nearest || distance < nearestDistance) {
            nearest = engine::Ref<engine::Selectable>(other);
            nearestDistance = distance;
        }
    }
    return nearest;
}

void MenuPageTab::Show(bool isCurrent) {
    current = isCurrent;
    if (button) {
        // The colours are replaced before the refresh, so the refresh works with the new set.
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
