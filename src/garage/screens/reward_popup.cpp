/*
 * Presents a reward and pays it out once the player collects. Show fills the rows through
 * SetRewards, opens the window and plays the effect; HidePopup starts the closing and calls Grant
 * in the same step. Two flags guard a showing: closing blocks a second close and granted blocks a
 * second payment, and SetRewards resets both. The dimmed background is shown and hidden along with
 * the window.
 */
#include "garage/screens/reward_popup.h"

#include "engine/canvas/image.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "garage/cars/currency_helper.h"
#include "menus/main/menu_window.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/end_screen.h"

#include <string>

namespace holdvane {

namespace {

void SetShown(const engine::Ref<engine::SceneObject>& row, bool shown) {
    if (row)
        row->SetActive(shown);
}

Velmoran::UI::Window* Background() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow(DefinedWindows::background) : nullptr;
}

} // namespace

void RewardPopup::Show(std::int32_t coinCount, std::int32_t gemCount, std::string crateId) {
    SetRewards(coinCount, gemCount, std::move(crateId));
    // The inherited Show without arguments, called after the rows are filled so that the window
    // opens with the right content.
    Show();
    if (showEffect)
        showEffect->Play();
}

void RewardPopup::SetRewards(std::int32_t coinCount, std::int32_t gemCount, std::string crateId) {
    // Clearing both flags makes the popup ready to pay again, so calling this after a collect arms
    // a new payment.
    granted = false;
    closing = false;
    if (crateId.empty()) {
        // crateID keeps its earlier value here. Grant also asks whether the crate row is active,
        // so that old crate is not awarded again.
        SetShown(cratePrize, false);
    } else {
        SetShown(cratePrize, true);
        crateID = std::move(crateId);
        if (chestIcon)
            if (const std::shared_ptr<engine::Sprite> closed = EndScreen::GetCrateClosedVisuals(crateID))
                chestIcon->SetSprite(closed);
    }
    coins = coinCount;
    if (coinLabel)
        coinLabel->SetTextDirectly(std::to_string(coins));
    gems = gemCount;
    if (gemLabel)
        gemLabel->SetTextDirectly(std::to_string(gems));
    SetShown(gemPrize, gems > 0);
    SetShown(coinPrize, coins > 0);
}

void RewardPopup::HidePopup() {
    // While the effect plays back the window is not hidden yet, so closing has to be tested as
    // well.
    if (IsHidden() || closing)
        return;
    closing = true;
    // With an effect, the window hides when the playback finishes, through the handler added in
    // Initialize; without one it has to hide at once.
    if (showEffect)
        showEffect->PlayReverse();
    else
        Hide();
    Grant();
}

void RewardPopup::Grant() {
    // The collect button stays live while the closing effect plays: a second press must not pay again.
    if (granted)
        return;
    granted = true;
    // The crate comes before the store check, so awarding it does not depend on the store being
    // there.
    if (cratePrize && cratePrize->ActiveSelf() && !crateID.empty() && LootHandler::Instance)
        LootHandler::Instance->AwardCrate(crateID);
    if (!Velmoran::Core::Store)
        return;
    if (coins > 0)
        Velmoran::Core::Store->AddCurrency(std::string(CurrencyHelper::SoftCurrency), coins);
    if (gems > 0)
        Velmoran::Core::Store->AddCurrency(std::string(CurrencyHelper::HardCurrency), gems);
}

void RewardPopup::DebugShow() {
    engine::Random& random = engine::Random::Shared();
    Show(random.Range(100, 300), random.Range(0, 3), "");
}

void RewardPopup::Initialize() {
    ModalWindow::Initialize();
    // Completes the close that HidePopup began; without this handler the window would stay open
    // after the effect.
    if (showEffect)
        showEffect->PlayReverseFinished.Add(this, [this] { Hide(); });
}

void RewardPopup::OnWillShow() {
    if (Velmoran::UI::Window* background = Background())
        background->Show();
    ModalWindow::OnWillShow();
}

void RewardPopup::OnWillHide() {
    if (Velmoran::UI::Window* background = Background())
        background->Hide();
    ModalWindow::OnWillHide();
}

void RewardPopup::Describe(engine::TypeBuilder<RewardPopup>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("showEffect", &RewardPopup::showEffect);
    type.Field("coinPrize", &RewardPopup::coinPrize);
    type.Field("gemPrize", &RewardPopup::gemPrize);
    type.Field("cratePrize", &RewardPopup::cratePrize);
    type.Field("coinLabel", &RewardPopup::coinLabel);
    type.Field("gemLabel", &RewardPopup::gemLabel);
    type.Field("chestIcon", &RewardPopup::chestIcon);
    type.Command("HidePopup", &RewardPopup::HidePopup);
    type.Command("DebugShow", &RewardPopup::DebugShow);
}

} // namespace holdvane
