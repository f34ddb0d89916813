/*
 * Moves a flat reward card between the crate window's grid and its animation anchor, and plays the
 * animator states that go with the moves. Showing lifts the card out of the grid before the "Show"
 * state starts. Hiding only starts the "Hide" state; the way back begins when the animator leaves
 * that state, which the state behaviour at the end reports to the card. After a short delay the
 * card is then reset and returned to the grid, where the next show can pick it up.
 */
#include "progression/loot/loot_crate_card.h"

#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/logging/log.h"
#include "progression/loot/loot_crate_window.h"
#include "ui/controls/label.h"
#include "ui/controls/label_utility.h"

namespace holdvane {

namespace {

// An unset rect becomes an empty reference here, so callers can pass optional anchors without a
// check of their own.
engine::Ref<engine::Transform> TransformOf(const engine::Ref<engine::RectTransform>& rect) {
    return rect ? engine::Ref<engine::Transform>(&rect->GetTransform()) : engine::Ref<engine::Transform>{};
}

} // namespace

LootCrateWindow* LootCrateCard::Window() {
    return LootCrateWindow::Instance.Get();
}

void LootCrateCard::ShowCard(const std::string& displayName, const std::string& amount, const std::string& description,
                             std::shared_ptr<engine::Sprite> sprite) {
    // The texts and the picture go in before the object is activated, so the card does not appear
    // with its previous reward.
    SetText(displayNameLabel, displayName);
    SetText(amountLabel, amount);
    SetText(descriptionLabel, description);
    if (image)
        image->SetSprite(std::move(sprite));
    Object().SetActive(true);
}

void LootCrateCard::Detach() {
    LootCrateWindow* window = Window();
    if (!window)
        return;
    GetTransform().SetParent(engine::Ref<engine::Transform>(&window->GetTransform()), engine::Keep::WorldPose);
    if (!rect)
        return;
    // Outside the grid no layout sizes the card, so it takes over the cell size; with a cell of
    // 200 by 300, its size delta becomes 200 by 300.
    if (window->cardsAnchor)
        if (const auto grid = window->cardsAnchor->Object().GetComponent<engine::GridLayoutGroup>())
            rect->SetSizeDelta(grid->cellSize);
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
}

void LootCrateCard::Attach(engine::Ref<engine::Transform> parent) {
    GetTransform().SetParent(parent, engine::Keep::WorldPose);
}

void LootCrateCard::ShowAnimation() {
    Velmoran::Log::Info("Show Animation Start");
    // Detaching comes first because it fixes the size and the anchors; the card then moves under
    // the animation anchor. Without a window both moves are skipped and the animation plays where
    // the card stands.
    Detach();
    if (LootCrateWindow* window = Window())
        Attach(TransformOf(window->cardAnimationAnchor));
    if (!anim)
        return;
    // The animator is switched on again here because the end of a hide animation leaves it
    // disabled.
    anim->speed = 1;
    anim->SetEnabled(true);
    anim->Play(ShowState);
}

void LootCrateCard::HideAnimation() {
    Velmoran::Log::Info("Hide Animation Start");
    if (!anim)
        return;
    anim->speed = 1;
    anim->SetEnabled(true);
    anim->Play(HideState);
}

void LootCrateCard::OnAnimationHideEnded() {
    Velmoran::Log::Info("On Animation Ended");
    if (anim)
        anim->SetEnabled(false);
    StartRoutine(ResetLater());
}

engine::Routine LootCrateCard::ResetLater() {
    co_await engine::Seconds(ResetDelay);
    ResetPos();
}

void LootCrateCard::ResetPos() {
    if (overlay)
        overlay->SetActive(false);
    // The identity rotation, with the real part first.
    GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    GetTransform().SetLocalScale(engine::Vector3(1));
    if (LootCrateWindow* window = Window())
        Attach(TransformOf(window->cardsAnchor));
}

void LootCrateCard::ResetCard() {
    // Unlike the end of a hide animation, this goes back to the grid at once, without the delay.
    if (anim)
        anim->Play(IdleState);
    ResetPos();
}

void LootCrateCard::Describe(engine::TypeBuilder<LootCrateCard>& type) {
    type.Base<engine::Component>();
    type.Field("displayNameLabel", &LootCrateCard::displayNameLabel);
    type.Field("amountLabel", &LootCrateCard::amountLabel);
    type.Field("descriptionLabel", &LootCrateCard::descriptionLabel);
    type.Field("image", &LootCrateCard::image);
    type.Field("overlay", &LootCrateCard::overlay);
    type.Field("anim", &LootCrateCard::anim);
    type.Field("rect", &LootCrateCard::rect);
    type.Command("ShowAnimation", &LootCrateCard::ShowAnimation);
    type.Command("HideAnimation", &LootCrateCard::HideAnimation);
    type.Command("ResetCard", &LootCrateCard::ResetCard);
}

void LootCrateCardAnimatorState::Initialize() {
    if (initialized)
        return;
    // The hashes are computed once, so a state name changed after the first enter or exit has no
    // effect.
    initialized = true;
    showHash = engine::Animator::StringToHash(showAnimationName);
    hideHash = engine::Animator::StringToHash(hideAnimationName);
}

void LootCrateCardAnimatorState::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    Initialize();
}

void LootCrateCardAnimatorState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int) {
    Initialize();
    // Leaving any other state, such as "Show" or "Idle", must not send the card back to the grid.
    if (state.shortNameHash != hideHash)
        return;
    Velmoran::Log::Info("Hash name Hide");
    if (const auto card = animator.Object().GetComponent<LootCrateCard>())
        card->OnAnimationHideEnded();
}

void LootCrateCardAnimatorState::Describe(engine::TypeBuilder<LootCrateCardAnimatorState>& type) {
    type.Base<engine::AnimatorStateBehaviour>();
    type.Field("showAnimationName", &LootCrateCardAnimatorState::showAnimationName);
    type.Field("hideAnimationName", &LootCrateCardAnimatorState::hideAnimationName);
}

} // namespace holdvane
