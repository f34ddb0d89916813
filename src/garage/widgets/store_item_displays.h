#pragma once

#include "engine/math/color.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "store/store_service_interface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class Renderer;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// Puts one binding parameter of a store item on a label, once the store is ready.
class DisplayItemParameter : public engine::Component {
public:
    void SetPriceText();

    engine::Ref<Velmoran::UI::Label> label;
    bool asParameter = false;
    std::string itemID;
    std::string parameter;
    bool numberFomat = true;

    static void Describe(engine::TypeBuilder<DisplayItemParameter>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnStoreReady();
};

/// The money price of a store item in dollars; a free item shows nothing.
class DisplayItemPrice : public engine::Component {
public:
    void SetPriceText();

    engine::Ref<Velmoran::UI::Label> label;
    bool asParameter = false;
    std::string itemID;

    static void Describe(engine::TypeBuilder<DisplayItemPrice>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnStoreReady();
};

/// How much currency a pack gives, from its "count" parameter.
class DisplayItemCurrencyRewardCount : public engine::Component {
public:
    static constexpr std::string_view NUMBERS_FORMAT = "n0";

    engine::Ref<Velmoran::UI::Label> label;
    bool asParameter = false;
    std::string itemID;

    static void Describe(engine::TypeBuilder<DisplayItemCurrencyRewardCount>& type);

protected:
    void OnEnable() override;
};

/// The coin cost of a store item; red while the balance does not pay it.
class DisplayStoreItemCurrencyCost : public engine::Component {
public:
    static constexpr std::string_view NUMBERS_FORMAT = "n0";
    static constexpr std::string_view CURRENCY_NAME = "Coins";
    static inline const engine::Color Affordable{1, 1, 1, 1};
    static inline const engine::Color TooExpensive{1, 0, 0, 1};

    const std::string& ItemID() const { return itemID; }
    /// Writing the item refreshes the label.
    void SetItemID(std::string id);
    virtual void SetLabel();
    void Refresh() { SetLabel(); }

    engine::Ref<Velmoran::UI::Label> label;
    std::string displayFormatLocaleKey;
    bool changeColor = true;

    static void Describe(engine::TypeBuilder<DisplayStoreItemCurrencyCost>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    /// Writes the cost in "n0" form, through the format key when one is set, and colours it by the balance.
    void ShowCost(std::int64_t cost);

    std::string itemID;

private:
    void OnCurrencyChanged(const std::string& currencyID, std::int64_t count);
};

/// The coin price of a car's missing chunks.
class DisplayVoxelCarCurrencyCost : public DisplayStoreItemCurrencyCost {
public:
    void SetLabel() override;

    std::string carID;

    static void Describe(engine::TypeBuilder<DisplayVoxelCarCurrencyCost>& type);
};

/// A shop button of the menu that stops taking taps, and greys out, once its item is bought (or, with
/// `stateWithIAP`, only works once it is bought).
class ShopButtonStateChangeWithIAP : public engine::Component {
public:
    virtual bool StoreCheck() const;
    void SetState(bool inAppState);
    void Init();

    std::string itemID;
    bool stateWithIAP = false;
    std::shared_ptr<engine::Material> materialDisabled;
    std::vector<engine::Ref<engine::Renderer>> renderers;
    bool xmlControlled = false;

    static void Describe(engine::TypeBuilder<ShopButtonStateChangeWithIAP>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnPurchased(const std::string& purchasedID);
};

/// The free-video button of the menu with the number of videos that still pay today.
class DailyAdRewardsPanel : public engine::Component {
public:
    void Setup();

    engine::Ref<engine::SceneObject> Button;
    engine::Ref<Velmoran::UI::Label> Count;
    /// Raised with whether a video still pays.
    std::vector<engine::CommandBinding> Active;

    static void Describe(engine::TypeBuilder<DailyAdRewardsPanel>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A store item that gives free hours of the rental car.
class RentCarItemBinding : public Velmoran::IStoreItemBinding {
public:
    static constexpr std::string_view hoursCountParamName = "hours";

    void Bind(const Velmoran::StoreItem& storeItem) override;
    void ItemPurchased(const Velmoran::StoreItem& storeItem) override;
    void Unbind(const Velmoran::StoreItem&) override {}

    std::int32_t hoursCount = 0;
    std::string bindingParameterErrorFormat = "Missing or misformated binding parameter '{0}' for item '{1}'";
};

} // namespace holdvane
