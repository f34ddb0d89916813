#pragma once

#include "engine/core/event.h"
#include "framework/core/core_service.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace holdvane {

enum class PurchaseState { Unspecified = 0, Succeeded = 1, Failed = 2, Pending = 3 };

/// The platform's record of one product bought, or of the last attempt to buy it.
struct InAppPurchase {
    std::string productId;
    PurchaseState State = PurchaseState::Unspecified;
};

/// Purchases for real money through the platform's store plug-in.
class IInAppPurchasesService : public virtual Velmoran::ICoreService {
public:
    /// The one product catalogue that this build sells through.
    static constexpr std::string_view ProviderID = "androidGooglePlayStore";

    /// `done` gets the outcome once, on a later frame.
    virtual void Purchase(const std::string& itemID, bool consumable, std::function<void(bool)> done) = 0;
    /// Buys a product of the store's catalogue as the store does, so that what it unlocks stays owned.
    virtual void Purchase(const std::string& productId) = 0;
    /// The plug-in's price text; empty when it knows none.
    virtual std::string GetFormattedPrice(const std::string& itemID) const = 0;
    /// The plug-in's price as a bare number, without the currency; empty when it knows none.
    virtual std::string GetPrice(const std::string& itemID) const = 0;
    /// Whether the provider's products have been loaded.
    virtual bool ProductsInitialized(std::string_view providerId) const = 0;
    /// The products owned when the service started, then the outcome of every purchase since, one record each.
    virtual const std::vector<InAppPurchase>& Purchases() const = 0;

    /// Raised with a product's new record after every purchase outcome.
    engine::Event<const InAppPurchase&> PurchaseUpdated;
};

/// The purchase service over the plug-in service's store. On the desktop that store answers with its configured
/// outcome, so purchases can be played through without money.
class InAppPurchasesService : public Velmoran::CoreService, public IInAppPurchasesService {
public:
    void Purchase(const std::string& itemID, bool consumable, std::function<void(bool)> done) override;
    void Purchase(const std::string& productId) override;
    std::string GetFormattedPrice(const std::string& itemID) const override;
    std::string GetPrice(const std::string& itemID) const override;
    bool ProductsInitialized(std::string_view providerId) const override;
    const std::vector<InAppPurchase>& Purchases() const override { return purchases; }

    static void Describe(engine::TypeBuilder<InAppPurchasesService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void Finished(const std::string& itemID, bool success);
    void Record(const std::string& productId, PurchaseState state);

    /// The callbacks of purchases under way, by item.
    std::unordered_map<std::string, std::vector<std::function<void(bool)>>> pending;
    std::vector<InAppPurchase> purchases;
    bool productsInitialized = false;
};

void Describe(engine::TypeBuilder<IInAppPurchasesService>& type);

} // namespace holdvane
