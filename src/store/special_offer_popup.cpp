/*
 * Shows the running special offer and keeps its countdown current while the window is open. Each
 * showing rebuilds the contents from the offer module's data and then subscribes to the offer's
 * timer and to its end; hiding removes both subscriptions. Buying is passed to the module, and the
 * window closes when the module reports that the offer has ended.
 */
#include "store/special_offer_popup.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_offer_module.h"
#include "progression/live/special_offer_widgets.h"
#include "store/special_offer_config.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

namespace holdvane {

using namespace Velmoran;

void SpecialOfferPopup::Describe(engine::TypeBuilder<SpecialOfferPopup>& type) {
    type.Base<UI::ModalWindow>();
    type.Field("title", &SpecialOfferPopup::title);
    type.Field("subtitle", &SpecialOfferPopup::subtitle);
    type.Field("price", &SpecialOfferPopup::price);
    type.Field("percentOff", &SpecialOfferPopup::percentOff);
    type.Field("timer", &SpecialOfferPopup::timer);
    type.Field("rewardTemplate", &SpecialOfferPopup::rewardTemplate);
    type.Field("rewardsParent", &SpecialOfferPopup::rewardsParent);
    type.Field("buyButton", &SpecialOfferPopup::buyButton);
    type.Command("Buy", &SpecialOfferPopup::Buy);
}

void SpecialOfferPopup::OnWillShow() {
    Fill();
    Follow();
    ModalWindow::OnWillShow();
}

void SpecialOfferPopup::OnHidden() {
    Unfollow();
    ModalWindow::OnHidden();
}

void SpecialOfferPopup::Fill() {
    // Rows of an earlier showing are removed first, otherwise each new showing would add its
    // rewards below the old ones.
    for (const auto& row : rows)
        if (row)
            engine::DestroyImmediately(row);
    rows.clear();
    rewardTexts.clear();
    SpecialOfferModule* module = SpecialOfferModule::Instance();
    const auto data = module ? module->GetOfferData() : nullptr;
    // Without a running offer the button is hidden and the method stops below, which leaves the
    // other labels as they were.
    if (buyButton)
        buyButton->SetActive(data != nullptr);
    if (!data)
        return;
    // The title changes only when the store knows the item and the item has a name key; otherwise
    // the label keeps its present text.
    if (const StoreItem* item = Core::Store ? Core::Store->GetStoreItem(data->storeKey) : nullptr;
        title && item && !item->ItemNameLocaleKey().empty())
        title->SetText(item->ItemNameLocaleKey());
    if (subtitle)
        subtitle->SetText(data->subtitleLocale);
    if (percentOff) {
        // At 0 percent the label is hidden, so that no empty saving is advertised.
        percentOff->Object().SetActive(data->percentOff > 0);
        percentOff->SetParameter(0, std::to_string(data->percentOff));
    }
    // The empty currency id asks for the real-money price. The result is finished text, so it
    // bypasses the locale lookup that the title and subtitle keys go through.
    if (price && Core::Store)
        price->SetTextDirectly(Core::Store->GetItemFormattedPrice(data->storeKey, "", PriceFormat::Symbol));
    // Works on copies, so nothing done to a reward for display reaches the configuration. A null
    // reward or a missing template adds neither a row nor a text, which keeps `rewardTexts` in
    // step with `rows`.
    for (const auto& reward : data->CopyRewards()) {
        if (!reward || !rewardTemplate)
            continue;
        // The answer is not used: the reward gets its row either way.
        reward->IsAvailable();
        const std::string text = reward->GetDisplayText();
        rewardTexts.push_back(text);
        const engine::Ref<engine::Transform> parent =
            rewardsParent ? rewardsParent : engine::Ref<engine::Transform>(&GetTransform());
        engine::SceneObject& row = engine::Instantiate(*rewardTemplate, {.parent = parent, .active = true});
        rows.emplace_back(&row);
        // The children "Text" and "Icon" are optional; a template without one simply leaves that
        // part out.
        if (const auto label = row.GetTransform().Find("Text"))
            if (const auto textLabel = label->Object().GetComponent<UI::Label>())
                textLabel->SetTextDirectly(text);
        if (const auto sprite = reward->GetSprite())
            if (const auto icon = row.GetTransform().Find("Icon"))
                if (const auto image = icon->Object().GetComponent<engine::Image>())
                    image->SetSprite(sprite);
    }
}

void SpecialOfferPopup::Follow() {
    // Makes the call repeatable: showing the window twice without hiding it would otherwise leave
    // two subscriptions.
    Unfollow();
    SpecialOfferModule* module = SpecialOfferModule::Instance();
    if (!module)
        return;
    module->OfferEnded.Add(this, &SpecialOfferPopup::OnOfferEnded);
    // The tracker is held by shared pointer, so that `Unfollow` unsubscribes from this very timer
    // even if the module has moved on to another.
    followed = module->GetTimer();
    if (followed) {
        followed->TimerUpdated.Add(this, &SpecialOfferPopup::OnTimer);
        // Fills the label at once instead of leaving old text there until the next update.
        OnTimer(followed->value);
    } else if (timer) {
        timer->SetTextDirectly("");
    }
}

void SpecialOfferPopup::Unfollow() {
    if (followed)
        followed->TimerUpdated.RemoveAll(this);
    followed.reset();
    if (SpecialOfferModule* module = SpecialOfferModule::Instance())
        module->OfferEnded.RemoveAll(this);
}

void SpecialOfferPopup::OnTimer(engine::TimeSpan remaining) {
    if (timer)
        timer->SetTextDirectly(SpecialOfferTimer::Format(remaining));
}

void SpecialOfferPopup::OnOfferEnded(const std::shared_ptr<ActiveSpecialOffer>&) {
    // The end can also arrive while the window is still being shown, so both states lead to
    // hiding.
    if (IsVisible() || IsShowing())
        Hide();
}

void SpecialOfferPopup::Buy() {
    if (SpecialOfferModule* module = SpecialOfferModule::Instance())
        module->Purchase();
}

} // namespace holdvane
