#pragma once

#include "engine/core/event.h"
#include "engine/math/date_time.h"
#include "framework/config/config_node.h"
#include "store/store_service_interface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class DailyRewardData;

/// One spending tier: the players whose total spend lies above the previous tier's threshold and up to this one's.
struct CustomerSpendingTiers {
    std::string id;
    float threshold = 0;

    const std::string& ID() const { return id; }
    void SetID(std::string value) { id = std::move(value); }
    static void Describe(engine::TypeBuilder<CustomerSpendingTiers>& type);
};

/// A bundle of rewards sold for real money through one store item for a limited time.
class SpecialOfferData {
public:
    std::string id;
    std::vector<std::shared_ptr<DailyRewardData>> rewards;
    bool enabled = true;
    /// The weight of the offer when one is drawn.
    float priority = 1;
    std::int32_t duration = 360; ///< min
    std::int32_t percentOff = 0;
    std::int32_t cooldownHours = 72;
    bool oneTimeOnly = false;
    std::string storeKey;
    std::string subtitleLocale;
    std::string panelID;
    /// Per spending tier: the offers of the lowest number are the ones offered to that tier.
    std::map<std::string, std::int32_t> tierPriorities;

    /// Can be offered now: switched on, its item sellable and not owned for good, not a one-time offer already
    /// bought, and every reward available.
    bool IsValid() const;
    /// Buys the store item for real money and, on success, gives every reward once. `callback` hears the outcome.
    void TryPurchase(std::function<void(bool)> callback) const;
    /// The cloud flag of a one-time offer that was bought.
    std::string PurchasedKey() const { return "SpecialOfferPurchased_" + id; }
    /// Fresh copies of the rewards, so that what they select is not kept in the configuration.
    std::vector<std::shared_ptr<DailyRewardData>> CopyRewards() const;
    /// Gives every reward and marks a one-time offer as bought, in one save.
    void GrantContents() const;

    /// The offer whose purchase is under way, kept so that a purchase cut short by the game closing is settled at
    /// the next start.
    static constexpr std::string_view PendingPurchaseKey = "SpecialOfferPurchasePending";

    static void Describe(engine::TypeBuilder<SpecialOfferData>& type);
};

class SpecialOfferConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_SpecialOfferConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<CustomerSpendingTiers> customerTiers;
    std::vector<std::shared_ptr<SpecialOfferData>> offers;

    /// Draws one of the valid offers of the kind asked for ("Welcome" or "Special" in the id) whose cooldown has
    /// ended, among those the player's spending tier prefers, weighted by priority; starts its cooldown.
    bool TryPickOffer(std::shared_ptr<SpecialOfferData>& offer, bool welcome, engine::DateTime now,
                      std::map<std::string, engine::DateTime>& cooldowns) const;
    /// The tier of that total spend; empty without tiers.
    std::string TierOf(float spent) const;
    /// Null for an id it does not hold.
    std::shared_ptr<SpecialOfferData> Find(const std::string& id) const;
    /// A purchase that was under way when the game closed: when the store owns the offer's item by now, its
    /// contents are given (once); otherwise nothing was paid and the record is dropped. Nothing while a purchase
    /// runs. Returns the id of an offer whose contents it gave.
    std::string SettleInterruptedPurchase() const;

    static void Describe(engine::TypeBuilder<SpecialOfferConfigNode>& type);
};

/// The binding of an offer's store item: it tells the offers that the item was bought or restored.
class SpecialOfferItemBinding : public Velmoran::IStoreItemBinding {
public:
    void Bind(const Velmoran::StoreItem&) override {}
    void ItemPurchased(const Velmoran::StoreItem& item) override { ItemPurchasedOrRestored.Raise(item, false); }
    void Unbind(const Velmoran::StoreItem&) override {}

    /// (item, restored)
    static inline engine::Event<const Velmoran::StoreItem&, bool> ItemPurchasedOrRestored;
};

} // namespace holdvane
