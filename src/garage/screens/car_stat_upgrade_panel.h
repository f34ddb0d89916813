#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
class CanvasGroup;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CarUpgradeUI;
class UISliderAnimation;
enum class CarUpgradeType;
enum class UpgradeAquiringCurrencies;
enum class UpgradeValueStage;

/// One stat of the car the garage shows: three bars (the value now, the value after the next stage while the player
/// looks at the purchase, the value at the last stage), the max and can-buy markers, and the button that opens the
/// shared upgrade panel. The stage itself is bought and stored by the car's state.
class CarStatUpgradePanel : public engine::Component {
public:
    void ShowUpgradeOptions();
    void HideUpgradeOptions();
    void MakePurchaseWithSoftCurrency();
    void MakePurchaseWithUpgradeCurrency();
    void MakePurchaseWithRV();
    void RefreshContentWhileHidden();
    void UpdateContent();
    void UpdateBarStates(UpgradeValueStage stage);
    void UpdateMaxState();
    /// The middle bar shows the stat's maximum, as a comparison of cars does.
    void ShowNextStageValue();
    void HideNextStageValue();
    void PlayAnimations();
    void PlayAnimationsReverse();
    void DefaultUpgradeLayout();
    void InitEffects();
    void ShowButtons();
    void HideButtons();
    /// A car sold in the store and not bought shows no upgrade button.
    void SetButtonsBasedOnCarAvailable();
    void RefreshStats(bool success);
    void HandleStatUpgraded();

    bool IsOpened() const { return isOpened; }

    static inline engine::Event<> UpgradeBought;
    static inline engine::Event<> UpgradeFailed;

    CarUpgradeType type{};
    engine::Ref<UISliderAnimation> barProgressCurrent, barProgressNext, barProgressMax;
    engine::Ref<engine::Button> upgradeButton;
    engine::Ref<Velmoran::Effects::Effect> barEffect;
    engine::Ref<Velmoran::UI::Label> title;
    engine::Color titleHighlight{1, 0.62f, 0.18f, 1};
    engine::Ref<engine::SceneObject> highlight, maxLabel, upgradeIcon;
    int index = 0;
    engine::Ref<CarUpgradeUI> ui;

    static void Describe(engine::TypeBuilder<CarStatUpgradePanel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Purchase(UpgradeAquiringCurrencies currency);
    void OnCurrencyCountChanged(const std::string& currencyID, std::int64_t count);
    void OnItemPurchased(const std::string& itemID);
    void SetTitleColor(engine::Color color);

    engine::Ref<engine::CanvasGroup> buttonsCanvasGroup;
    bool effectsInitialized = false;
    bool isOpened = false;
};

void Describe(engine::TypeBuilder<CarUpgradeType>& type);

} // namespace holdvane
