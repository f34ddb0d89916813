/*
 * Declares the garage widget for one wheel stat: its bars, its markers and one purchase call for
 * each way to pay. The shared UpgradePanel opens for such a widget, reads its type and lets its
 * own buttons invoke those calls. Results travel back through the two static events, which
 * UpgradePanel listens to while it is open for a wheel stat.
 */
#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class TireUpgradeUI;
class UISliderAnimation;
enum class WheelUpgradeType;
enum class UpgradeAquiringCurrencies;

/// One stat of the wheels previewed on the garage's car, as the car's stat panel is for the car: three bars, the max
/// and can-buy markers, and the button that opens the shared upgrade panel.
class TireStatUpgradePanel : public engine::Component {
public:
    void ShowUpgradeOptions();
    void HideUpgradeOptions();
    void UpdateContent();
    // Both this and the call below are plain forwards, so a change to UpdateContent or ShowButtons
    // changes them too.
    void RefreshContentWhileHidden() { UpdateContent(); }
    void SetButtonsBasedOnWheelsAvailable() { ShowButtons(); }
    void ShowButtons();
    void HideButtons();
    void UpdateBarStates(bool showNext);
    void ShowNextStageValue();
    void HideNextStageValue();
    void PlayAnimations();
    void PlayAnimationsReverse();
    void DefaultUpgradeLayout();
    void MakePurchaseWithSoftCurrency();
    void MakePurchaseWithUpgradeCurrency();
    void MakePurchaseWithRV();
    void RefreshStats(bool success);
    void HandleStatUpgraded();
    void UpdateMaxState();

    bool IsOpened() const { return isOpened; }

    // Being static, these carry no hint of which stat raised them. A listener has to remove itself
    // before it dies, as UpgradePanel does in Unsubscribe.
    static inline engine::Event<> UpgradeBought;
    static inline engine::Event<> UpgradeFailed;

    // UpgradePanel::Show copies this when it opens, so a later change is not followed until the
    // next Show.
    WheelUpgradeType type{};
    engine::Ref<UISliderAnimation> barProgressCurrent, barProgressNext, barProgressMax;
    engine::Ref<engine::Button> upgradeButton;
    engine::Ref<Velmoran::Effects::Effect> upgradeButtonEffect, barEffect;
    engine::Ref<Velmoran::UI::Label> title;
    engine::Color titleHighlight{1, 0.62f, 0.18f, 1};
    engine::Ref<engine::SceneObject> highlight, maxLabel, upgradeIcon;
    int index = 0;
    engine::Ref<TireUpgradeUI> ui;

    static void Describe(engine::TypeBuilder<TireStatUpgradePanel>& type);

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Purchase(UpgradeAquiringCurrencies currency);

    bool isOpened = false;
};

void Describe(engine::TypeBuilder<WheelUpgradeType>& type);

} // namespace holdvane
