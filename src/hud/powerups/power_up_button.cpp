/*
 * Links a HUD button to a power-up in one direction for input and draws the charge ring in the
 * other. Presses arrive through the `ButtonBroadcast` beside the button and go on to the assigned
 * power-up while `forwarding` is set. The highlight and `pressed` follow the pointer even when
 * nothing is assigned. Fill and marks both go through `GetFill`, so a mark stays level with the
 * charge it divides; changing the mapping for one alone would pull them apart.
 */
#include "hud/powerups/power_up_button.h"

#include "combat/powerups/power_up.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "hud/powerups/button_broadcast.h"
#include "hud/powerups/power_up_gui_panel.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

namespace {

engine::Ref<engine::SceneObject> MarkUnder(const engine::SceneObject& mark, engine::SceneObject& parent) {
    engine::SceneObject& copy = engine::Instantiate(mark, {.parent = parent.GetTransform()});
    return copy;
}

void Turn(engine::SceneObject& mark, float degrees) {
    mark.GetTransform().SetLocalEulerAngles(engine::Vector3(0, 0, degrees));
}

} // namespace

void PowerUpButton::OnCreate() {
    TakeBroadcast();
    if (gradient)
        gradient->Object().SetActive(false);
}

void PowerUpButton::OnDestroy() {
    if (buttonBroadcast) {
        buttonBroadcast->ButtonDown.RemoveAll(this);
        buttonBroadcast->ButtonUp.RemoveAll(this);
    }
}

// Called on creation and again on each assignment, so a `thisButton` set later is still picked up.
// The early return once a broadcast is held keeps the handlers from being added twice, which would
// send every press on twice.
void PowerUpButton::TakeBroadcast() {
    if (buttonBroadcast || !thisButton)
        return;
    buttonBroadcast = thisButton->GetComponent<ButtonBroadcast>();
    if (!buttonBroadcast)
        return;
    buttonBroadcast->ButtonDown.Add(this, &PowerUpButton::Down);
    buttonBroadcast->ButtonUp.Add(this, &PowerUpButton::Up);
}

void PowerUpButton::Down() {
    pressed = true;
    if (gradient)
        gradient->Object().SetActive(true);
    // The power-up is held weakly, so the button does not keep it alive; once it is gone the lock
    // gives null and the press only lights the highlight.
    if (const auto powerUp = assignedPowerUp.lock(); powerUp && forwarding)
        powerUp->BroadcastPowerUpUse();
}

void PowerUpButton::Up() {
    pressed = false;
    if (gradient)
        gradient->Object().SetActive(false);
    if (const auto powerUp = assignedPowerUp.lock(); powerUp && forwarding)
        powerUp->BroadcastPowerUpUseStopped();
}

void PowerUpButton::AssignPowerUp(const std::shared_ptr<PowerUp>& powerUp) {
    TakeBroadcast();
    assignedPowerUp = powerUp;
    // Assigning null turns forwarding off, just as `ClearPowerUp` does, but also forgets the
    // power-up.
    forwarding = static_cast<bool>(powerUp);
}

void PowerUpButton::ClearPowerUp() {
    forwarding = false;
}

void PowerUpButton::ShowIcon() {
    if (panel)
        panel->SetToSlot(rectTransform, *this);
    if (effect)
        effect->Play();
}

void PowerUpButton::HideIcon() {
    if (effect && Object().ActiveInHierarchy())
        effect->PlayReverse();
}

void PowerUpButton::Enable() {
    if (thisButton)
        thisButton->SetInteractable(true);
    Object().SetActive(true);
}

// Forwarding stops before anything else. The object is left active, whereas `Enable` does activate
// it, and the effect is reversed only if the object is active in the hierarchy.
void PowerUpButton::Disable() {
    ClearPowerUp();
    if (thisButton)
        thisButton->SetInteractable(false);
    if (effect && Object().ActiveInHierarchy())
        effect->PlayReverse();
}

void PowerUpButton::SetFill(float value) {
    // The charge is clamped first, so the ring stays between its two ends: 0 gives a fill of about
    // 0.083, 0.5 gives 0.5 and 1 gives about 0.917.
    if (imageFill)
        imageFill->SetFillAmount(GetFill(std::clamp(value, 0.f, 1.f)));
}

void PowerUpButton::SetFillEnabled(bool on) {
    if (fillParent)
        fillParent->SetActive(on);
    if (separatorParent)
        separatorParent->SetActive(on);
}

// Grows the list to `count` marks, then turns and shows the first `count` - 1. For 3 charges the
// step is 120, and the marks at 120 and 240 degrees land on the ring at about 130 and 230. The
// step is a whole number of degrees, so 7 charges use 51 and the marks fall slightly short of the
// exact sevenths.
void PowerUpButton::BuildSeparators(int count) {
    if (separatorTemplate && separatorParent)
        while (static_cast<int>(separators.size()) < count)
            separators.push_back(MarkUnder(*separatorTemplate, *separatorParent));
    // No charge, or a single one, has no boundary to mark.
    if (count < 1)
        return;
    const int step = 360 / count;
    for (int i = 1; i < static_cast<int>(separators.size()); ++i) {
        const auto& mark = separators[static_cast<std::size_t>(i - 1)];
        if (!mark)
            continue;
        if (i < count) {
            mark->SetActive(true);
            Turn(*mark, GetAngle(static_cast<float>(step * i)));
        } else {
            // Marks left from a larger count are hidden and kept for reuse: going from 4 charges
            // to 2 shows the first and hides the next two.
            mark->SetActive(false);
        }
    }
}

void PowerUpButton::DisableSeperators() {
    for (const auto& mark : separators)
        if (mark)
            mark->SetActive(false);
}

// Makes new marks on each call and hands them to the caller without adding them to `separators`,
// so `BuildSeparators` and `DisableSeperators` do not reach them. The angles set are world angles,
// not relative to `parent` as in `BuildSeparators`.
std::vector<engine::Ref<engine::SceneObject>>
PowerUpButton::CreateSeperators(int count, const engine::SceneObject& mark, engine::SceneObject& parent) {
    std::vector<engine::Ref<engine::SceneObject>> marks;
    if (count < 1)
        return marks;
    const int step = 360 / count;
    for (int j = 0; j < count; ++j) {
        marks.push_back(MarkUnder(mark, parent));
        if (j < count - 1) {
            marks.back()->SetActive(true);
            marks.back()->GetTransform().SetEulerAngles(
                engine::Vector3(0, 0, GetAngle(static_cast<float>(step * (j + 1))) + 180));
        }
    }
    return marks;
}

std::vector<engine::Ref<engine::SceneObject>> PowerUpButton::CreateSeperators(float amount, float sepAmount,
                                                                              const engine::SceneObject& mark,
                                                                              engine::SceneObject& parent) {
    std::vector<engine::Ref<engine::SceneObject>> marks;
    if (sepAmount <= 0 || amount <= 0)
        return marks;
    const int n = static_cast<int>(amount / sepAmount) + 1;
    const int share = 360 / n; // a whole number of degrees
    // Stretches the even share to the real spacing. For an amount of 100 marked every 30, n is 4
    // and the share 90; dividing by 100 / 120 gives 108 degrees, which is 30 hundredths of the
    // circle. The last part, from 90 to 100, is the shorter one.
    const float step = static_cast<float>(share) / (amount / (static_cast<float>(n) * sepAmount));
    for (int j = 0; j < n; ++j) {
        marks.push_back(MarkUnder(mark, parent));
        if (j < n - 1) {
            marks.back()->SetActive(true);
            marks.back()->GetTransform().SetEulerAngles(
                engine::Vector3(0, 0, GetAngle(step * static_cast<float>(j + 1)) + 123));
        }
    }
    return marks;
}

void PowerUpButton::Describe(engine::TypeBuilder<PowerUpButton>& type) {
    using B = PowerUpButton;
    // `buttonBroadcast`, `separators` and `panel` are not registered as fields: the first two are
    // filled by the code above, and `panel` has to be set by whoever owns the button before
    // `ShowIcon` can place it.
    type.Base<engine::Component>();
    type.Field("thisButton", &B::thisButton);
    type.Field("icon", &B::icon);
    type.Field("imageFill", &B::imageFill);
    type.Field("fillParent", &B::fillParent);
    type.Field("separatorParent", &B::separatorParent);
    type.Field("separatorTemplate", &B::separatorTemplate);
    type.Field("rectTransform", &B::rectTransform);
    type.Field("gradient", &B::gradient);
    type.Field("effect", &B::effect);
    type.Field("cooldownFill", &B::cooldownFill);
    type.Field("cooldownTxt", &B::cooldownTxt);
    type.Command("Pressed", &B::Pressed);
}

} // namespace holdvane
