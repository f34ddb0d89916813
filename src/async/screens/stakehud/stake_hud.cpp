/*
 * Drives the stake mode's coin counter, the daily spin's prize cells and the popups for rankings
 * and weekly rewards. The counter listens to the store's currency event from Initialize until
 * OnDestroy, and its own refreshes go through the same handler. The reward popup shows one reward
 * at a time: Show queues whatever arrives while it is open, and Hide takes the next from the
 * queue. Labels and images are optional throughout, and a missing one is skipped.
 */
#include "async/screens/stakehud/stake_hud.h"

#include "async/client/player_profile.h"
#include "async/client/qorvx_requests.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

namespace QORVX {

void BettingHud::Initialize() {
    UIElement::Initialize();
    if (const auto& store = Velmoran::Core::Store)
        store->CurrencyCountChanged.Add(this, &BettingHud::Store_currencyCountChanged);
    // Fills the label at once instead of leaving it as it is until the first currency change.
    ShowCurrentCount();
}

void BettingHud::OnWillShow() {
    UIElement::OnWillShow();
    ShowCurrentCount();
}

void BettingHud::OnDestroy() {
    // The handler was added with this object as its target, so it has to go before the object
    // does; otherwise a later currency change would call into a destroyed counter. The store is
    // tested again because it may be absent by now.
    if (const auto& store = Velmoran::Core::Store)
        store->CurrencyCountChanged.RemoveAll(this);
    UIElement::OnDestroy();
}

void BettingHud::ShowCurrentCount() {
    // Calls the event handler directly, so a refresh and a store event format the number the same
    // way, and an override of the handler sees both.
    if (const auto& store = Velmoran::Core::Store)
        Store_currencyCountChanged(currencyId, store->GetCurrencyCount(currencyId));
}

void BettingHud::Store_currencyCountChanged(const std::string& currencyID, std::int64_t count) {
    Velmoran::Log::Info("Update: CurrencyID: " + currencyID);
    // The event names the currency that changed; a change to another one is logged but leaves the
    // label alone.
    if (currencyID == currencyId && coinsText)
        coinsText->SetTextDirectly(Velmoran::TextUtils::NumberFormat(static_cast<double>(count)));
}

void BettingHud::AddCoinsButton() {
    if (storeKey.empty())
        Velmoran::Log::Error("The key under " + storeKey + " is not set!");
}

void BettingHud::Describe(engine::TypeBuilder<BettingHud>& type) {
    type.Name("QORVX.BettingHud");
    type.Base<Velmoran::UI::UIElement>();
    type.Field("coinsText", &BettingHud::coinsText)
        .Field("currencyId", &BettingHud::currencyId)
        .Field("storeKey", &BettingHud::storeKey);
    type.Command("AddCoinsButton", &BettingHud::AddCoinsButton);
}

void BettingBackgroundWindowControl::Describe(engine::TypeBuilder<BettingBackgroundWindowControl>& type) {
    type.Name("QORVX.BettingBackgroundWindowControl");
    type.Base<Velmoran::UI::HudWindow>();
}

void BettingBackgroundWindowControlExtension::Describe(
    engine::TypeBuilder<BettingBackgroundWindowControlExtension>& type) {
    type.Name("BettingBackgroundWindowControlExtension");
    type.Base<BettingBackgroundWindowControl>();
}

void DailySpinPanel::DisplayValue(const std::shared_ptr<IDrawableEntry>& value) {
    // The cast gives null for a null value as well as for another kind of entry, so the test below
    // covers both. The cell then keeps the picture and text it had.
    const auto* entry = dynamic_cast<const DailySpinRewardEntry*>(value.get());
    if (!entry || !entry->reward)
        return;
    const DailySpinReward& reward = *entry->reward;
    if (rewardImage) {
        // The picture's source depends on the kind of prize: an item's is looked up by its id,
        // hard currency uses one shared picture, and soft currency brings its sprite in the reward
        // itself.
        switch (reward.rewardType) {
        case DailySpinRewardType::Item: rewardImage->SetSprite(ResourcesManager::GetItemSprite(reward.itemId)); break;
        case DailySpinRewardType::HardCurrency:
            rewardImage->SetSprite(ResourcesManager::secondaryCurrencyPicture);
            break;
        case DailySpinRewardType::SoftCurrency: rewardImage->SetSprite(reward.rewardSprite); break;
        }
    }
    if (rewardText)
        rewardText->SetTextDirectly(Velmoran::TextUtils::NumberFormat(reward.amount));
}

void DailySpinPanel::Describe(engine::TypeBuilder<DailySpinPanel>& type) {
    type.Name("QORVX.DailySpinPanel");
    type.Base<IDrawingElement>();
    type.Field("rewardImage", &DailySpinPanel::rewardImage).Field("rewardText", &DailySpinPanel::rewardText);
}

void DailySpinPanelExtension::Describe(engine::TypeBuilder<DailySpinPanelExtension>& type) {
    type.Name("DailySpinPanelExtension");
    type.Base<DailySpinPanel>();
}

bool VersusPopup::Show(const std::optional<Ranking>& myRank, const std::optional<Ranking>& opponentRank) {
    // Both id and rank must match for the rows to count as the same. Equal ids with ranks 5 and 4
    // still open the popup.
    if (!myRank || !opponentRank || (myRank->id == opponentRank->id && myRank->rank == opponentRank->rank))
        return false;
    // An object shows only while its parents are active too, so the parent is switched on first.
    // Hide switches off only this object and leaves the parent active.
    if (const auto parent = GetTransform().Parent())
        parent->Object().SetActive(true);
    Object().SetActive(true);
    if (myRanking)
        myRanking->DisplayRanking(myRank);
    if (opponentRanking)
        opponentRanking->DisplayRanking(opponentRank);
    return true;
}

void VersusPopup::Hide() {
    Object().SetActive(false);
}

void VersusPopup::Describe(engine::TypeBuilder<VersusPopup>& type) {
    type.Name("VersusPopup");
    type.Base<engine::Component>();
    type.Field("myRanking", &VersusPopup::myRanking).Field("opponentRanking", &VersusPopup::opponentRanking);
    type.Command("Hide", &VersusPopup::Hide);
}

void RewardPopup::Show(const Reward& reward) {
    Object().SetActive(true);
    // The flag, not the object's active state, tells whether a reward is on screen. A reward
    // queued here leaves the shown texts untouched until Hide reaches it.
    if (displayed) {
        queuedRewards.push_back(reward);
        return;
    }
    displayed = true;
    // Only the name "challenge" gives the global wording; every other name is announced as the
    // country ranking.
    if (text)
        text->SetTextDirectly(std::string("You won reward for\n") +
                              (reward.name == "challenge" ? "Global" : "Country") + " Weekly Ranking!");
    if (amountText)
        amountText->SetTextDirectly(std::to_string(reward.primaryCurrencyAmount()));
    if (!ranking)
        return;
    ranking->SetActive(true);
    if (const auto panel = ranking->GetComponent<ChallengeRankingPanel>()) {
        // The row is put together for the local player: id and country come from the running
        // session, rank and score from the reward. Without reward info, rank and score keep the
        // defaults of Ranking.
        Ranking row;
        row.id = QORVXRequests::playerID();
        if (reward.info) {
            row.rank = reward.info->rank;
            row.score = reward.info->score;
        }
        row.country = PlayerProfile::country();
        panel->DisplayRanking(row);
    }
}

void RewardPopup::Hide() {
    Object().SetActive(false);
    // Must be cleared before Show is called below, or the next reward would go straight back into
    // the queue. With A shown and B and C waiting, one Hide shows B and leaves C queued.
    displayed = false;
    if (queuedRewards.empty())
        return;
    // Moved out into a local first, because pop_front destroys the front element.
    const Reward next = std::move(queuedRewards.front());
    queuedRewards.pop_front();
    Show(next);
}

void RewardPopup::Describe(engine::TypeBuilder<RewardPopup>& type) {
    type.Name("QORVX.RewardPopup");
    type.Base<engine::Component>();
    type.Field("text", &RewardPopup::text)
        .Field("amountText", &RewardPopup::amountText)
        .Field("ranking", &RewardPopup::ranking);
    type.Command("CloseButton", &RewardPopup::CloseButton);
    type.Command("ShareButton", &RewardPopup::ShareButton);
}

} // namespace QORVX
