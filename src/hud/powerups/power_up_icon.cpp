/*
 * Slides power-up icons into a row, fades them out and closes the gaps they leave. The panel takes
 * broadcasts of global power-ups, looks up the prepared icon by id and passes it to SetIcon, which
 * keeps activeIcons in row order. An icon's positionIndex follows its place in that list, so each
 * removal moves the later icons one slot along. An icon runs one motion at a time: whatever starts
 * a slide or a fade first stops both.
 */
#include "hud/powerups/power_up_icon.h"

#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "menus/widgets/auto.h"

#include <algorithm>

namespace holdvane {

namespace {

// The clamp makes progress land on exactly 1, which ends the loops. At a speed of 0.7 and frames
// of 0.02 s a step is 0.014, so a slide takes 72 steps.
float Towards(float value, float step) {
    return std::min(value + step, 1.f);
}

} // namespace

void PowerUpIcon::OnCreate() {
    if (!canvasGroup)
        canvasGroup = GetComponent<engine::CanvasGroup>();
    // The icon stays invisible until its first slide fades it in.
    if (canvasGroup)
        canvasGroup->SetAlpha(0);
}

// Eases position and alpha together from start to target. With reset and positionIndex 0 the slide
// starts at slot 3, x = -13.79 + 3 × 6.6 = 6.01, and ends at x = -13.79.
engine::Routine PowerUpIcon::SetToPosition(bool reset) {
    co_await engine::NextFrame();
    engine::Transform& transform = GetTransform();
    // Read after the wait, so an interrupted icon goes on from where it stands, at the alpha it
    // has then.
    engine::Vector3 start = transform.LocalPosition();
    float startAlpha = canvasGroup ? canvasGroup->Alpha() : 1.f;
    if (reset) {
        start = SlotPosition(static_cast<float>(positionIndex + 3));
        startAlpha = 0;
        powerUpCount = 1;
    }
    // The target is fixed for the whole slide. A later change of positionIndex takes effect only
    // through a new routine.
    const engine::Vector3 target = SlotPosition(static_cast<float>(positionIndex));
    const engine::Vector3 range = target - start;
    const float colorRange = 1 - startAlpha;
    for (float progress = 0; progress < 1;) {
        progress = Towards(progress, speed * engine::Time::Delta());
        const float e = AutoEase::CubeInOut(progress);
        if (canvasGroup)
            canvasGroup->SetAlpha(startAlpha + colorRange * e);
        transform.SetLocalPosition(start + range * e);
        if (progress < 1)
            co_await engine::NextFrame();
    }
    if (canvasGroup)
        canvasGroup->SetAlpha(1);
    transform.SetLocalPosition(target);
}

// Sinks the icon by 3 units while its alpha falls in proportion from its current value: from 0.6,
// halfway through the easing gives 0.3. Without a canvas group the icon neither fades nor moves.
engine::Routine PowerUpIcon::FadeOut() {
    co_await engine::NextFrame();
    if (!canvasGroup)
        co_return;
    engine::Transform& transform = GetTransform();
    const engine::Vector3 start = transform.LocalPosition();
    const engine::Vector3 target = start + engine::Vector3(0, -3, 0);
    const float startAlpha = canvasGroup->Alpha();
    for (float progress = 0; progress < 1;) {
        progress = Towards(progress, speed * engine::Time::Delta());
        const float e = AutoEase::CubeInOut(progress);
        canvasGroup->SetAlpha(startAlpha * (1 - e));
        transform.SetLocalPosition(start + (target - start) * e);
        if (progress < 1)
            co_await engine::NextFrame();
    }
    canvasGroup->SetAlpha(0);
    transform.SetLocalPosition(target);
    if (stackable)
        powerUpCount = 0;
}

// Both routines write the same position and alpha, so one left running would fight the next.
void PowerUpIcon::StopBoth() {
    positionInstance.Stop();
    positionInstance = {};
    fadeInstance.Stop();
    fadeInstance = {};
}

void PowerUpIcon::ShowIcon() {
    // Must be read before everMoved is set below, or no show would ever start from the entry.
    const bool fromEntry = !everMoved;
    StopBoth();
    everMoved = true;
    positionInstance = StartRoutine(SetToPosition(fromEntry));
}

void PowerUpIcon::HideIcon() {
    StopBoth();
    everMoved = true;
    fadeInstance = StartRoutine(FadeOut());
}

void PowerUpIcon::ReadjustPosition() {
    // The index changes before the routine starts, because SetToPosition takes its target from it.
    --positionIndex;
    StopBoth();
    everMoved = true;
    positionInstance = StartRoutine(SetToPosition(false));
}

void PowerUpIcon::IncreaseCount() {
    if (!stackable)
        return;
    ++powerUpCount;
    engine::LogError("Increased Count to :{}", powerUpCount);
}

void PowerUpIcon::DecreaseCount() {
    if (!stackable)
        return;
    // The count stops at 1 here; taking the last one away is left to SetIcon.
    if (powerUpCount > 1)
        --powerUpCount;
    engine::LogError("Decreased Count to :{}", powerUpCount);
}

void PowerUpIcon::Describe(engine::TypeBuilder<PowerUpIcon>& type) {
    type.Base<engine::Component>();
    type.Field("icon", &PowerUpIcon::icon);
    type.Field("stackable", &PowerUpIcon::stackable);
    type.Field("timer", &PowerUpIcon::timer);
    type.Field("canvasGroup", &PowerUpIcon::canvasGroup);
    type.Field("positionIndex", &PowerUpIcon::positionIndex);
    type.Field("powerUpCount", &PowerUpIcon::powerUpCount);
}

// GlobalPowerUpsPanel ------------------------------------------------------------------------------------------

void GlobalPowerUpsPanel::OnStart() {
    PowerUpSync::OnPowerUpBroadcast.Add(this, &GlobalPowerUpsPanel::OnPowerUp);
}

void GlobalPowerUpsPanel::OnDestroy() {
    PowerUpSync::OnPowerUpBroadcast.RemoveAll(this);
}

engine::Ref<PowerUpIcon> GlobalPowerUpsPanel::GetPowerUpIcon(std::string_view id) const {
    for (const IconObject& entry : powerUpIconObjects)
        if (entry.ID == id)
            return entry.icon;
    return {};
}

// The key is ignored, so a global power-up shows whichever car it came from. An id without a
// prepared icon shows nothing.
void GlobalPowerUpsPanel::OnPowerUp(int, std::shared_ptr<PowerUp> powerUp, bool active) {
    if (!powerUp || !powerUp->data || powerUp->data->powerUpScope != PowerUpScope::Global)
        return;
    const auto found = GetPowerUpIcon(powerUp->data->id);
    if (!found)
        return;
    if (active)
        powerUp->AttachIcon(*found);
    SetIcon(powerUp->data->id, active, found);
}

// Adds, counts or removes one icon. For a stackable icon, on, on, off, off gives counts of 1, 2
// and 1 and then removal. An icon that does not stack stays at 1, so the first off removes it.
void GlobalPowerUpsPanel::SetIcon(const std::string& key, bool active, engine::Ref<PowerUpIcon> icon) {
    if (!icon)
        icon = GetPowerUpIcon(key);
    if (!icon)
        return;
    const auto at = std::find(activeIcons.begin(), activeIcons.end(), icon);
    if (active) {
        if (at != activeIcons.end()) {
            icon->IncreaseCount();
            return;
        }
        activeIcons.push_back(icon);
        icon->powerUpCount = 1;
        // A new icon joins at the end: with two already shown it gets index 2.
        icon->positionIndex = static_cast<int>(activeIcons.size()) - 1;
        icon->ShowIcon();
        return;
    }
    if (at == activeIcons.end())
        return;
    if (icon->powerUpCount != 1) {
        icon->DecreaseCount();
        return;
    }
    // Taken before the erase, which invalidates the iterator. With icons in slots 0, 1 and 2,
    // removing the middle one gives place 1, and the icon with index 2 then moves to slot 1.
    const int place = static_cast<int>(at - activeIcons.begin());
    icon->powerUpCount = 0;
    icon->HideIcon();
    activeIcons.erase(at);
    for (const auto& other : activeIcons)
        if (other && other->positionIndex >= place)
            other->ReadjustPosition();
}

void GlobalPowerUpsPanel::IconObject::Describe(engine::TypeBuilder<IconObject>& type) {
    type.Field("ID", &IconObject::ID);
    type.Field("icon", &IconObject::icon);
}

void GlobalPowerUpsPanel::Describe(engine::TypeBuilder<GlobalPowerUpsPanel>& type) {
    type.Base<engine::Component>();
    type.Field("powerUpIconObjects", &GlobalPowerUpsPanel::powerUpIconObjects);
    type.Command("ShownCount", &GlobalPowerUpsPanel::ShownCount);
}

} // namespace holdvane
