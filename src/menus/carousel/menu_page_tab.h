#pragma once

#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/scene/component.h"

namespace holdvane {

/// A tab of the main menu's bar that shows whether its page is the one in view: the page's tab wears the colours of
/// a main button, the others those of a quieter one. It follows the page carousel, so a page reached by any road
/// (its tab, a shortcut on another page, the keys or the pad) lights its own tab. While the tab has the focus, up
/// goes to the nearest control of the page in view, never across it to the bar at the top of the screen.
class MenuPageTab : public engine::Component {
public:
    engine::Ref<engine::RectTransform> page;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> label;
    engine::ColorBlock currentColors;
    engine::ColorBlock otherColors;
    engine::Color currentLabelColor = engine::Color::black;
    engine::Color otherLabelColor = engine::Color::white;
    /// Whether the tab starts as the current page's.
    bool current = false;

    void Show(bool isCurrent);
    bool IsCurrent() const { return current; }

    static void Describe(engine::TypeBuilder<MenuPageTab>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnFrame() override;
    void PageSelected(engine::RectTransform& selected, bool visible);
    /// The nearest control of the page in view above the tab's button; null when that page has none.
    engine::Ref<engine::Selectable> UpIntoPage() const;

    /// The page that the carousel shows, whichever tab is its own.
    static inline engine::Ref<engine::RectTransform> shownPage;
};

} // namespace holdvane
