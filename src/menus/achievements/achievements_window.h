#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

namespace engine {
class Transform;
}
namespace holdvane::SlidingWindows {
class SlidingWindow;
}

namespace holdvane {

/// The achievements screen. The menu's achievements page borrows its content; the window takes it back whenever it
/// shows on its own.
class AchievementsWindow : public Velmoran::UI::StandardWindow {
public:
    /// Takes the content back from the page that borrowed it, as its first child.
    void ReparentContent();

    engine::Ref<engine::Transform> content;

    static void Describe(engine::TypeBuilder<AchievementsWindow>& type);

protected:
    void OnWillShow() override;
};

/// The menu's achievements page: it shows the achievements screen's content inside itself from its start and at
/// every entry into the menu, refreshes the rows when selected, and hands the content back when it goes.
class AchievementsSlidingButton : public engine::Component {
public:
    void ReparentStoreWindowContent();
    /// Bound to the page's selection.
    void OnSelected();

    engine::Ref<SlidingWindows::SlidingWindow> slidingWindow;

    static void Describe(engine::TypeBuilder<AchievementsSlidingButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
