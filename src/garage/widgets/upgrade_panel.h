#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class SceneObject;
class Sprite;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CarStatUpgradePanel;
class TireStatUpgradePanel;
enum class CarUpgradeType;
enum class WheelUpgradeType;

/// The icon of one currency, for price tags.
struct CurrencyVisuals {
    std::string currencyID;
    std::shared_ptr<engine::Sprite> sprite;
    static void Describe(engine::TypeBuilder<CurrencyVisuals>& type);
};

/// The one side panel that opens beside a car or tyre stat panel: the next stage's price in coins and in the stat's
/// upgrade currency, the player's balance of that currency, and a rewarded video. Its buttons pay through the stat
/// panel that opened it, and it plays the upgrade sound after every bought stage.
class UpgradePanel : public engine::Component {
public:
    static engine::Ref<UpgradePanel> Panel() { return panel; }

    void Show(CarStatUpgradePanel& stat);
    void Show(TireStatUpgradePanel& stat);
    void Hide();
    void LockPanel(bool locked);
    void UpdateCarStats(CarUpgradeType type);
    void UpdateWheelStats(WheelUpgradeType type);
    /// Null for a currency without an entry.
    std::shared_ptr<engine::Sprite> GetVisuals(const std::string& currencyID) const;

    /// The sound, then `Upgradebought`; after every stage bought through a stat panel.
    static void OnUpgradeBought();
    static void PlayUpgradeSound();
    /// The number of the sound the last purchase played, 1 to 5; 0 before any.
    static int LastSoundNumber() { return lastSoundNumber; }

    static inline engine::Event<> Upgradebought;

    engine::Ref<Velmoran::Effects::Effect> slideEffect;
    engine::Ref<Velmoran::UI::Label> partsLabel;
    engine::Ref<engine::Image> partsIcon;
    engine::Ref<Velmoran::UI::Label> upgradeCurrencyLabel;
    engine::Ref<engine::Image> upgradeCurrencyIcon;
    engine::Ref<engine::SceneObject> upgradeCurrencyHighlightObject;
    engine::Ref<Velmoran::UI::Label> coinsCurrencyLabel;
    engine::Ref<engine::Image> coinsCurrencyIcon;
    engine::Ref<engine::SceneObject> coinsCurrencyHighlightObject;
    engine::Ref<engine::SceneObject> rvHighlightObject;
    engine::Ref<engine::Button> upgradeCurrencyButton, coinsCurrencyButton, RvButton;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    std::vector<CurrencyVisuals> currencyVisuals;

    static void Describe(engine::TypeBuilder<UpgradePanel>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    void Place(engine::Component& stat);
    /// The panel's three purchase buttons buy the stat's next stage, while the stat panel lives.
    template <class Stat>
    void BindPurchases(engine::Ref<Stat> target);
    void OnUpdateStates();
    void OnUpgradeFailed();
    void Press(const std::function<void()>& action);
    void ShowRoute(const engine::Ref<engine::Button>& button, const engine::Ref<engine::SceneObject>& highlight,
                   bool available);
    static engine::Routine SelectNextFrame(engine::Ref<engine::Button> button);

    std::function<void()> upgradeWithUpgradeCurrency, upgradeWithCoins, upgradeWithRV, updateStates;
    float startX = 0;

    static inline engine::Ref<UpgradePanel> panel;
    static inline bool started = false;
    static inline float lastJumpTime = -1000;
    static inline int lastSoundIndex = 0;
    static inline int lastSoundNumber = 0;
};

} // namespace holdvane
