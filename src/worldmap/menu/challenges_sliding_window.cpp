#include "worldmap/menu/challenges_sliding_window.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/screens/car_upgrade_ui.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "menus/carousel/scroll_rect_window.h"
#include "progression/live/features.h"
#include "tutorial/tutorial_handler.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_frame.h"

namespace holdvane::SlidingWindows {

void ChallengesSlidingWindow::Selected() {
    SlidingWindow::Selected();
    if (const auto frame = VoxelLevel::WorldFrame::Instance; frame && frame->horizontalRectSnap)
        frame->horizontalRectSnap->SetEnabled(true);
    if (VoxelLevel::World::Shown())
        VoxelLevel::World::ForceShow();
    // The second tutorial leads a new player off the tutorial's page to the first levels once.
    if (Features::State(Features::TutorialV2ID) && !TutorialHandler::ChallengesTutorialCompleted2())
        VoxelLevel::WorldFrame::TutorialV2();
    Shown.Raise();
}

void ChallengesSlidingWindow::Open() {
    auto* page = SlidingWindowManager::GetWindow<ChallengesSlidingWindow>();
    if (!page || !page->Rect())
        return;
    if (const auto pages = page->GetComponentInParent<ScrollRectWindow>())
        pages->SetCurrentElementAndMove(*page->Rect());
}

void ChallengesSlidingWindow::ParentChallenges() {
    if (container)
        VoxelLevel::WorldFrame::SetParent(*container);
}

void ChallengesSlidingWindow::RefreshCanvas() {
    if (canvasGroup)
        canvasGroup->ignoreParentGroups = !canvasGroup->ignoreParentGroups;
}

void ChallengesSlidingWindow::Describe(engine::TypeBuilder<ChallengesSlidingWindow>& type) {
    type.Name("SlidingWindows.ChallengesSlidingWindow");
    type.Base<SlidingWindow>();
    type.Field("container", &ChallengesSlidingWindow::container);
    type.Field("canvasGroup", &ChallengesSlidingWindow::canvasGroup);
    type.Field("challengesButton", &ChallengesSlidingWindow::challengesButton);
    type.Command("Open", &ChallengesSlidingWindow::Open);
    type.Command("ParentChallenges", &ChallengesSlidingWindow::ParentChallenges);
    type.Command("ReparentChallenges", &ChallengesSlidingWindow::ReparentChallenges);
    type.Command("RefreshCanvas", &ChallengesSlidingWindow::RefreshCanvas);
}

void ChallengesScreenSwipe::OnStart() {
    if (const auto frame = VoxelLevel::WorldFrame::Instance) {
        if (!scrollRectSnap)
            scrollRectSnap = frame->horizontalRectSnap;
        if (!target)
            target = frame->content;
    }
}

void ChallengesScreenSwipe::OnPointerDown(engine::PointerEventData& data) {
    isPressed = true;
    dragDelta = engine::Vector2(0);
    // A finger on the map closes the garage's upgrade panels, as one on the garage's car does.
    CarUpgradeUI::OnCloseAll();
    currentTouchPosition = data.position;
}

void ChallengesScreenSwipe::OnDrag(engine::PointerEventData& data) {
    if (scrollRectSnap)
        scrollRectSnap->SetDragging(true);
    // The moves since the last frame add up; each moves the pages once, so that they stop with a finger that
    // rests rather than running on by its last step.
    dragDelta += currentTouchPosition - data.position;
    currentTouchPosition = data.position;
}

void ChallengesScreenSwipe::OnFrame() {
    if (!target || !isPressed || engine::Length(dragDelta) <= 1)
        return;
    distance = dragDelta.x * swipeSpeed;
    dragDelta = engine::Vector2(0);
    // The pages lie where their rectangle's anchored position puts them, which the pager measures its pages by: the
    // screen's step is turned into the pager's own units.
    const engine::Ref<engine::Transform> parent = target->GetTransform().Parent();
    const float step = parent ? parent->InverseTransformVector(engine::Vector3(distance, 0, 0)).x : distance;
    target->SetAnchoredPosition(target->AnchoredPosition() - engine::Vector2(step, 0));
}

void ChallengesScreenSwipe::OnPointerUp(engine::PointerEventData&) {
    isPressed = false;
    if (!scrollRectSnap)
        return;
    scrollRectSnap->SetDragging(false);
    scrollRectSnap->SetCurrentElementAndMove(scrollRectSnap->GetClosestIndex());
}

void ChallengesScreenSwipe::Describe(engine::TypeBuilder<ChallengesScreenSwipe>& type) {
    type.Name("SlidingWindows.ChallengesScreenSwipe");
    type.Base<engine::Component>();
    type.Field("swipeSpeed", &ChallengesScreenSwipe::swipeSpeed);
    type.Field("target", &ChallengesScreenSwipe::target);
    type.Field("scrollRectSnap", &ChallengesScreenSwipe::scrollRectSnap);
}

} // namespace holdvane::SlidingWindows
