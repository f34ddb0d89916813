/*
 * Draws one achievement row and the menu badge that counts unclaimed prizes. The row reads its
 * values from the achievement's progress whenever UpdateAchievement runs. A press on the claim
 * button locks it and starts AnimateReward, which pays between two fills, redraws the row and
 * refreshes the badge. The badge is reached through the static Instance that AchievementsButton
 * sets on creation, and its number is counted afresh from the handler's achievements at each
 * refresh.
 */
#include "progression/records/achievement_ui.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "garage/cars/currency_helper.h"
#include "progression/items/enchantment_manager.h"
#include "progression/records/achievements.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane::VoxelAchievements {

namespace {

// An object that was not assigned is skipped, so a row may leave out parts of its layout.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (object)
        object->SetActive(on);
}

void SetFill(const engine::Ref<engine::Image>& image, float fill) {
    if (image)
        image->SetFillAmount(fill);
}

} // namespace

void AchievementUI::OnStart() {
    UpdateAchievement();
    UpdateTierIcon();
}

// Redraws the row from the current progress; without an achievement or its progress everything
// stays as it was. It does not switch between bar and claim button, which is left to
// ShowPrizeButton and HidePrizeButton.
void AchievementUI::UpdateAchievement() {
    if (!achievement || !achievement->Progress())
        return;
    const AchievementProgress& progress = *achievement->Progress();
    if (icon) {
        icon->SetSprite(achievement->Icon());
        FitSprite(iconSize, *icon);
    }
    if (title)
        title->SetText(achievement->name);
    if (description)
        description->SetText(achievement->description);
    const int current = progress.CurrentValue();
    const int aim = progress.AimValue();
    // An aim of 0, as an achievement without tiers gives, shows a full bar instead of dividing by
    // zero. A value of 30 towards 120 fills a quarter.
    if (progressBar)
        progressBar->SetFillAmount(aim > 0 ? std::clamp(static_cast<float>(current) / static_cast<float>(aim), 0.f, 1.f)
                                           : 1.f);
    // The value can run past the aim, so it is capped for display: 53 counted towards 50 reads "50
    // / 50".
    if (progressValue)
        progressValue->SetTextDirectly(Velmoran::TextUtils::NumberFormat(std::min(current, aim)) + " / " +
                                       Velmoran::TextUtils::NumberFormat(aim));
    // The number of claimed tiers is also the index of the oldest unclaimed one. With all claimed,
    // GetPrize clamps the index and the last tier's prize stays on show.
    const AchievementPrize* prize = achievement->GetPrize(progress.CollectedTier());
    if (prizeAmount)
        prizeAmount->SetTextDirectly(
            prize ? Velmoran::TextUtils::NumberFormat(CurrencyHelper::AmountArriving(prize->prizeID, prize->ammount))
                  : std::string());
    // A prize in another currency keeps the sprite the image already has and is only fitted again.
    if (prizeIco && prize) {
        if (prize->prizeID == CurrencyHelper::SoftCurrency)
            prizeIco->SetSprite(CurrencyHelper::SoftIcon());
        else if (prize->prizeID == CurrencyHelper::HardCurrency)
            prizeIco->SetSprite(CurrencyHelper::HardIcon());
        FitSprite(prizeIconSize, *prizeIco);
    }
    UpdateTierIcon();
}

void AchievementUI::UpdateTierIcon() {
    if (!tierIcon || !achievement || !achievement->Progress())
        return;
    // The marks of the tiers are the modifiers' ones.
    tierIcon->SetSprite(EnchantmentManager::GetTierICon(achievement->Progress()->CollectedTier()));
}

// In a 96 x 96 box, a 48 x 64 image is smaller both ways, so it scales by 96 / 48 = 2 to 96 x 128,
// past the box in height. A 200 x 100 image scales by 96 / 200 = 0.48 to 96 x 48. A native size
// without area is returned unchanged, which avoids a division by zero.
engine::Vector2 AchievementUI::FittedSize(engine::Vector2 size, engine::Vector2 native) {
    const float w = native.x, h = native.y;
    if (w <= 0 || h <= 0)
        return native;
    float scale = 0;
    if (w < size.x && h < size.y)
        scale = w < h ? size.x / w : size.y / h;
    else
        scale = w < h ? size.y / h : size.x / w;
    return {w * scale, h * scale};
}

void AchievementUI::FitSprite(engine::Vector2 size, engine::Image& image) {
    // The native size is restored first because the fit is computed from the rectangle's size;
    // otherwise a second call would scale the result of the first.
    image.SetNativeSize();
    const engine::Ref<engine::RectTransform> rect = image.Object().GetComponent<engine::RectTransform>();
    if (rect)
        rect->SetSizeDelta(FittedSize(size, rect->SizeDelta()));
}

void AchievementUI::ShowPrizeButton() {
    SetActive(progressbarObject, false);
    if (description)
        description->SetEnabled(false);
    SetActive(prizeObject, true);
    SetActive(completedOverlay, true);
}

void AchievementUI::HidePrizeButton() {
    SetInteractable(true);
    if (description)
        description->SetEnabled(true);
    SetActive(progressbarObject, true);
    SetActive(prizeObject, false);
    SetActive(completedOverlay, false);
}

void AchievementUI::SetInteractable(bool on) {
    if (prizeButton)
        prizeButton->SetInteractable(on);
}

void AchievementUI::GetPrize() {
    // A press while the fill runs would pay a second prize before the first is shown.
    if (prizeButton && !prizeButton->Interactable())
        return;
    // Locked before the routine starts, so the check above turns away further presses until the
    // button is released again.
    SetInteractable(false);
    StartRoutine(AnimateReward());
}

int AchievementUI::PrizesWaiting() const {
    return achievement ? achievement->PrizesToCollectCount() : 0;
}

int AchievementUI::CountedValue() const {
    return achievement && achievement->Progress() ? achievement->Progress()->CurrentValue() : 0;
}

// Empties the first mask, pays, then fills the second. Each stage adds frame time times
// animationSpeed until it reaches 1, so a speed of 2 takes half a second per stage. The speed must
// be above zero, or the first loop never ends and the prize is not paid.
engine::Routine AchievementUI::AnimateReward() {
    float progress = 0;
    SetFill(mask1Image, 1);
    SetFill(mask2Image, 1);
    if (Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play("task_completed");
    while (progress < 1) {
        co_await engine::NextFrame();
        progress += engine::Time::Delta() * animationSpeed;
        // The last frame usually overshoots 1, so the fill is capped.
        SetFill(mask1Image, 1 - std::min(progress, 1.f));
    }
    if (achievement) {
        achievement->CollectPrize();
        // Redrawn after the payment, because the claimed tier has moved on and the row now shows
        // the next prize. The claim button stays while further tiers wait.
        UpdateAchievement();
        if (!achievement->IsPrizeToCollect())
            HidePrizeButton();
    }
    // The payment lowered the number of waiting prizes, so the menu's badge is counted again.
    AchievementsButton::UpdateNotification();
    progress = 0;
    SetFill(mask2Image, 0);
    SetFill(mask1Image, 1);
    while (progress < 1) {
        co_await engine::NextFrame();
        progress += engine::Time::Delta() * animationSpeed;
        SetFill(mask2Image, std::min(progress, 1.f));
    }
    SetInteractable(true);
}

// `achievement` is not described, as it is a plain pointer set when the row is built.
void AchievementUI::Describe(engine::TypeBuilder<AchievementUI>& type) {
    using U = AchievementUI;
    type.Name("VoxelAchievements.AchievementUI");
    type.Base<engine::Component>();
    type.Field("icon", &U::icon);
    type.Field("title", &U::title);
    type.Field("description", &U::description);
    type.Field("progressBar", &U::progressBar);
    type.Field("progressValue", &U::progressValue);
    type.Field("prizeObject", &U::prizeObject);
    type.Field("progressbarObject", &U::progressbarObject);
    type.Field("prizeIco", &U::prizeIco);
    type.Field("prizeAmount", &U::prizeAmount);
    type.Field("tierIcon", &U::tierIcon);
    type.Field("iconSize", &U::iconSize);
    type.Field("prizeIconSize", &U::prizeIconSize);
    type.Field("mask1Image", &U::mask1Image);
    type.Field("mask2Image", &U::mask2Image);
    type.Field("animationSpeed", &U::animationSpeed);
    type.Field("prizeButton", &U::prizeButton);
    type.Field("completedOverlay", &U::completedOverlay);
    type.Command("GetPrize", &U::GetPrize);
    type.Command("PrizesWaiting", &U::PrizesWaiting);
    type.Command("CountedValue", &U::CountedValue);
}

} // namespace holdvane::VoxelAchievements

namespace holdvane {

void AchievementsButton::OnCreate() {
    Instance = engine::Ref<AchievementsButton>(*this);
}

void AchievementsButton::OnStart() {
    // Prizes may be claimed while the window is open, so the badge is counted again as it hides.
    // Without the service or the window only this refresh is missing.
    if (auto* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* window = ui->GetWindow("Achievements"))
            window->WillHide.Add(this, &AchievementsButton::ShowNotification);
    ShowNotification();
}

void AchievementsButton::OnEnable() {
    ShowNotification();
}

// With nothing waiting the badge object is switched off and the label keeps its last number, which
// is rewritten before the badge counts again.
void AchievementsButton::ShowNotification() {
    const int waiting = AchievementsHandler::PrizesToCollect();
    if (notificationBck)
        notificationBck->SetActive(waiting >= 1);
    if (waiting >= 1 && notificationLabel)
        notificationLabel->SetTextDirectly(std::to_string(waiting));
}

void AchievementsButton::UpdateNotification() {
    // A disabled button can be passed over, because OnEnable counts again when it returns.
    if (Instance && Instance->Enabled())
        Instance->ShowNotification();
}

void AchievementsButton::Describe(engine::TypeBuilder<AchievementsButton>& type) {
    type.Name("Holdvane.UI.AchievementsButton");
    type.Base<engine::Component>();
    type.Field("notificationBck", &AchievementsButton::notificationBck);
    type.Field("notificationLabel", &AchievementsButton::notificationLabel);
    type.Command("ShowNotification", &AchievementsButton::ShowNotification);
}

} // namespace holdvane
