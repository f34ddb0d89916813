/*
 * Lets one achievements content object serve two places, a standalone window and a page of the
 * sliding menu. The button moves the content into the page's safe area on start and whenever a
 * slider is entered; the window takes it back each time it is about to show, and once more when
 * the button is destroyed. The content has one parent at a time, so the last move decides where it
 * appears.
 */
#include "menus/achievements/achievements_window.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "progression/records/achievements_manager.h"
#include "ui/service/ui_service.h"
#include "worldmap/menu/sliding_window.h"

namespace holdvane {

namespace {

/// The borrowed content always sits at the origin of its new parent, at its own size.
void PlaceContent(engine::Transform& content, engine::Transform& parent) {
    // The parent changes first, because the anchored position and the local scale set below are
    // relative to it.
    content.SetParent(parent, engine::Keep::LocalPose);
    if (const engine::Ref<engine::RectTransform> rect = content.Object().GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({0, 0});
    content.SetLocalScale({1, 1, 1});
}

// Null without a UI service or without the window; callers look it up on each use and check the
// result.
AchievementsWindow* FindWindow() {
    auto* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<AchievementsWindow>() : nullptr;
}

} // namespace

void AchievementsWindow::OnWillShow() {
    // The page may have taken the content since the last show, so it is fetched back every time.
    ReparentContent();
    GetTransform().SetSiblingIndex(1);
    // The base step also raises the will-show event, on which the rows are refreshed.
    StandardWindow::OnWillShow();
}

void AchievementsWindow::ReparentContent() {
    if (!content)
        return;
    PlaceContent(*content, GetTransform());
    // Puts the content ahead of the window's other children in sibling order.
    content->SetAsFirstSibling();
}

void AchievementsWindow::Describe(engine::TypeBuilder<AchievementsWindow>& type) {
    type.Name("Holdvane.UI.AchievementsWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("content", &AchievementsWindow::content);
    type.Command("ReparentContent", &AchievementsWindow::ReparentContent);
}

void AchievementsSlidingButton::OnStart() {
    // Borrows at once, as the event covers later entries only.
    ReparentStoreWindowContent();
    SlidingWindows::SlidingWindowManager::OnSliderEnter.Add(this,
                                                            &AchievementsSlidingButton::ReparentStoreWindowContent);
}

void AchievementsSlidingButton::OnDestroy() {
    // The event is static and outlives the button, so the subscription has to be removed here.
    SlidingWindows::SlidingWindowManager::OnSliderEnter.RemoveAll(this);
    if (AchievementsWindow* window = FindWindow()) {
        try {
            // Hands the content back, so that it does not stay under the page and go down with it.
            // Standard exceptions are swallowed to keep them from leaving the teardown.
            window->ReparentContent();
        } catch (const std::exception&) {
        }
    }
}

// If the window, its content or the safe area is missing, the content stays where it is.
void AchievementsSlidingButton::ReparentStoreWindowContent() {
    AchievementsWindow* window = FindWindow();
    if (!window || !window->content || !slidingWindow || !slidingWindow->safeArea)
        return;
    PlaceContent(*window->content, slidingWindow->safeArea->Object().GetTransform());
}

// Does nothing while no achievements manager exists.
void AchievementsSlidingButton::OnSelected() {
    if (const auto& manager = VoxelAchievements::AchievementsManager::Instance)
        manager->Update_UI_Achievements();
}

void AchievementsSlidingButton::Describe(engine::TypeBuilder<AchievementsSlidingButton>& type) {
    type.Name("Holdvane.UI.AchievementsSlidingButton");
    type.Base<engine::Component>();
    type.Field("slidingWindow", &AchievementsSlidingButton::slidingWindow);
    type.Command("ReparentStoreWindowContent", &AchievementsSlidingButton::ReparentStoreWindowContent);
    type.Command("OnSelected", &AchievementsSlidingButton::OnSelected);
}

} // namespace holdvane
