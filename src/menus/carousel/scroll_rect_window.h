#pragma once

#include "menus/carousel/scroll_rect_snap.h"

namespace holdvane {

/// The main menu's page carousel. Only code moves it, one page at a time, animated; a drag never does. It tells the
/// sliding pages which page became or stopped being current, except for the page that already is current.
class ScrollRectWindow : public ScrollRectSnap {
public:
    void ManageSelection(engine::RectTransform* page, bool visible) override;

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    /// A page's rectangle, and whether it became current (true) or stopped being current (false).
    static inline engine::Event<engine::RectTransform&, bool> Selected;

    static void Describe(engine::TypeBuilder<ScrollRectWindow>& type);

protected:
    void UpdateSnap() override;
    void LateUpdateSnap() override {}
};

} // namespace holdvane
