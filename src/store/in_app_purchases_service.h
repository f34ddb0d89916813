#pragma once

#include "framework/core/core_service.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace holdvane {

/// Purchases for real money through the platform's store plug-in.
class IInAppPurchasesService : public virtual Velmoran::ICoreService {
public:
    /// `done` gets the outcome once, on a later frame.
    virtual void Purchase(const std::string& itemID, bool consumable, std::function<void(bool)> done) = 0;
    /// The plug-in's price text; empty when it knows none.
    virtual std::string GetFormattedPrice(const std::string& itemID) const = 0;
};

/// The purchase service over the plug-in service's store. On the desktop that store answers with its configured
/// outcome, so purchases can be played through without money.
class InAppPurchasesService : public Velmoran::CoreService, public IInAppPurchasesService {
public:
    void Purchase(const std::string& itemID, bool consumable, std::function<void(bool)> done) override;
    std::string GetFormattedPrice(const std::string& itemID) const override;

    static void Describe(engine::TypeBuilder<InAppPurchasesService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void Finished(const std::string& itemID, bool success);

    /// The callbacks of purchases under way, by item.
    std::unordered_map<std::string, std::vector<std::function<void(bool)>>> pending;
};

void Describe(engine::TypeBuilder<IInAppPurchasesService>& type);

} // namespace holdvane
