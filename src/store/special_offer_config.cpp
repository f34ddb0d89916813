/*
 * Decides which special offer a player gets, sells it through the store and hands over its
 * contents. `TryPickOffer` filters the configured offers by kind, cooldown and validity, narrows
 * them to the best priority for the player's spending tier and draws one by weight. `TryPurchase`
 * notes the offer's id in a cloud property before it asks the store, and clears the note once the
 * outcome is handled. If the game stops in between, `SettleInterruptedPurchase` uses that note and
 * the store's ownership to finish the job.
 */
#include "store/special_offer_config.h"

#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/features.h"
#include "progression/loot/custom_random.h"
#include "services/analytics/exponea_wrapper.h"

#include <algorithm>
#include <exception>
#include <ranges>

namespace holdvane {

using namespace Velmoran;

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

void CustomerSpendingTiers::Describe(engine::TypeBuilder<CustomerSpendingTiers>& type) {
    type.Field("id", &CustomerSpendingTiers::id);
    type.Field("threshold", &CustomerSpendingTiers::threshold);
}

void SpecialOfferData::Describe(engine::TypeBuilder<SpecialOfferData>& type) {
    type.Field("id", &SpecialOfferData::id);
    type.Field("rewards", &SpecialOfferData::rewards);
    type.Field("enabled", &SpecialOfferData::enabled);
    type.Field("priority", &SpecialOfferData::priority);
    type.Field("duration", &SpecialOfferData::duration);
    type.Field("percentOff", &SpecialOfferData::percentOff);
    type.Field("cooldownHours", &SpecialOfferData::cooldownHours);
    type.Field("oneTimeOnly", &SpecialOfferData::oneTimeOnly);
    type.Field("storeKey", &SpecialOfferData::storeKey);
    type.Field("subtitleLocale", &SpecialOfferData::subtitleLocale);
    type.Field("panelID", &SpecialOfferData::panelID);
    type.Field("tierPriorities", &SpecialOfferData::tierPriorities);
}

// A failed clone is logged and gives an empty list, so a caller that must tell failure from an
// offer without rewards has to compare sizes, as `IsValid` does.
std::vector<std::shared_ptr<DailyRewardData>> SpecialOfferData::CopyRewards() const {
    try {
        return ObjectSerializer::Clone(rewards);
    } catch (const std::exception& error) {
        Log::ErrorFormat("The rewards of the offer '{0}' cannot be copied: {1}", id, error.what());
        return {};
    }
}

bool SpecialOfferData::IsValid() const {
    if (!enabled || !Core::Store)
        return false;
    const bool consumable = Core::Store->IsItemConsumable(storeKey);
    if (!consumable && Core::Store->IsItemPurchased(storeKey))
        return false;
    // Consumable and permanent items hang on separate feature switches, so one kind of offer can
    // be off while the other still sells.
    if (!Features::State(consumable ? Features::IAPS_ConsumableID : Features::IAPS_NonConsumableID))
        return false;
    if (oneTimeOnly)
        if (const auto bought = CloudProperty<bool>(PurchasedKey(), false); bought && bought->Value())
            return false;
    const auto copies = CopyRewards();
    // Catches a failed copy: with three rewards the empty list has size 0, not 3. Without this
    // test, `all_of` over an empty list would return true and let the offer through.
    if (copies.size() != rewards.size())
        return false;
    return std::ranges::all_of(copies, [](const auto& reward) { return reward && reward->IsAvailable(); });
}

// Makes no save request of its own. Both callers follow it with `SetPendingPurchase`, whose
// `SaveAll` covers the rewards, the bought flag and the cleared note together.
void SpecialOfferData::GrantContents() const {
    for (const auto& reward : CopyRewards())
        if (reward)
            reward->GrantReward();
    if (oneTimeOnly)
        if (const auto bought = CloudProperty<bool>(PurchasedKey(), false))
            bought->SetValue(true);
}

namespace {

std::shared_ptr<SmartProperty<std::string>> PendingPurchase() {
    return CloudProperty<std::string>(std::string(SpecialOfferData::PendingPurchaseKey), "");
}

void SetPendingPurchase(const std::string& offerID) {
    if (const auto pending = PendingPurchase()) {
        pending->SetValue(offerID);
        Core::Data->SaveAll({}, true);
    }
}

} // namespace

void SpecialOfferData::TryPurchase(std::function<void(bool)> callback) const {
    if (!Core::Store) {
        if (callback)
            callback(false);
        return;
    }
    // The offer is copied: the configuration may be replaced while the purchase runs.
    const SpecialOfferData offer = *this;
    // Written before the store is asked, so that a stop during the purchase leaves a trace. A
    // refused or failed purchase also reaches the callback below, which clears it.
    SetPendingPurchase(id);
    Core::Store->TryItemPurchaseForRealMoney(storeKey, [offer, callback](bool success) {
        // The contents and the end of the pending record are saved together, so that they count once.
        if (success)
            offer.GrantContents();
        SetPendingPurchase("");
        if (callback)
            callback(success);
    });
}

std::string SpecialOfferConfigNode::SettleInterruptedPurchase() const {
    const auto pending = PendingPurchase();
    // An empty value means that no purchase was noted. While the store is purchasing, the note
    // belongs to the running purchase and its callback will clear it; without a store, ownership
    // cannot be checked, so the note stays for a later call.
    if (!pending || pending->Value().empty() || !Core::Store || Core::Store->State() == StoreState::Purchasing)
        return {};
    std::string settled;
    const auto offer = Find(pending->Value());
    // Ownership in the store is taken as the sign that the purchase went through, even though its
    // callback never ran.
    if (offer && !Core::Store->IsItemConsumable(offer->storeKey) && Core::Store->IsItemPurchased(offer->storeKey)) {
        Log::InfoFormat("The purchase of the offer '{0}' was cut short; its contents are given now", offer->id);
        offer->GrantContents();
        settled = offer->id;
    }
    SetPendingPurchase("");
    return settled;
}

void SpecialOfferConfigNode::Describe(engine::TypeBuilder<SpecialOfferConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("customerTiers", &SpecialOfferConfigNode::customerTiers);
    type.Field("offers", &SpecialOfferConfigNode::offers);
}

std::shared_ptr<SpecialOfferData> SpecialOfferConfigNode::Find(const std::string& offerID) const {
    // Null entries in the list are skipped, and the first of several offers with the same id wins.
    const auto found = std::ranges::find_if(offers, [&](const auto& offer) { return offer && offer->id == offerID; });
    return found == offers.end() ? nullptr : *found;
}

std::string SpecialOfferConfigNode::TierOf(float spent) const {
    if (customerTiers.empty())
        return {};
    // Sorts a copy, as the configuration may list tiers in any order and must stay unchanged here.
    // Equal thresholds keep their configured order.
    auto tiers = customerTiers;
    std::ranges::stable_sort(tiers, {}, &CustomerSpendingTiers::threshold);
    std::string tier = tiers.front().id;
    // A tier is entered by spending more than the previous threshold. With thresholds 0, 10 and
    // 50, a spend of 0 gives the first tier, 10 still gives the second and 10.5 the third. The
    // last tier has no upper end, so 80 gives the third as well.
    for (std::size_t i = 1; i < tiers.size(); ++i)
        if (spent > tiers[i - 1].threshold)
            tier = tiers[i].id;
    return tier;
}

bool SpecialOfferConfigNode::TryPickOffer(std::shared_ptr<SpecialOfferData>& offer, bool welcome, engine::DateTime now,
                                          std::map<std::string, engine::DateTime>& cooldowns) const {
    // Cleared first, so the caller holds null whenever the result is false.
    offer = nullptr;
    std::vector<std::shared_ptr<SpecialOfferData>> candidates;
    for (const auto& candidate : offers) {
        if (!candidate || !Contains(candidate->id, welcome ? "Welcome" : "Special"))
            continue;
        // An offer whose cooldown ends exactly at `now` is still held back. This check comes
        // before `IsValid`, which has to clone the rewards.
        if (const auto cooldown = cooldowns.find(candidate->id); cooldown != cooldowns.end() && cooldown->second >= now)
            continue;
        if (candidate->IsValid())
            candidates.push_back(candidate);
    }
    if (!customerTiers.empty() && !candidates.empty()) {
        const std::string tier = TierOf(ExponeaImplementation::ExponeaWrapper::GetCashSpent());
        const auto priorityOf = [&](const std::shared_ptr<SpecialOfferData>& candidate) {
            const auto found = candidate->tierPriorities.find(tier);
            // An offer that does not list the player's tier ranks behind those with a lower
            // number. If none of the candidates lists it, all share 9999 and all stay in the draw.
            return found == candidate->tierPriorities.end() ? 9999 : found->second;
        };
        int lowest = priorityOf(candidates.front());
        for (const auto& candidate : candidates)
            lowest = std::min(lowest, priorityOf(candidate));
        // Only the lowest number survives: priorities 2, 1 and 1 leave the last two offers. At
        // least one candidate always remains, since `lowest` was taken from the list itself.
        std::erase_if(candidates, [&](const auto& candidate) { return priorityOf(candidate) != lowest; });
    }
    if (candidates.empty())
        return false;
    std::vector<float> weights;
    weights.reserve(candidates.size());
    // Weights are in candidate order, so the drawn index can be used on both lists.
    for (const auto& candidate : candidates)
        weights.push_back(candidate->priority);
    const int index = CustomRandom::IndexWithWeights(weights);
    // The clamp keeps the access within the list whatever index the draw returns; the list is
    // known not to be empty here.
    offer = candidates[std::clamp(index, 0, static_cast<int>(candidates.size()) - 1)];
    // The cooldown starts when the offer is picked, not when it is bought. The map belongs to the
    // caller and is changed only on success.
    cooldowns[offer->id] = now + engine::TimeSpan::FromHours(offer->cooldownHours);
    return true;
}

} // namespace holdvane
