#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "garage/cars/car_settings_state.h"
#include "garage/widgets/wheel_upgrades_settings.h"

#include <memory>
#include <vector>

namespace engine {
class Image;
}

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CarUpgradeUI;
class TireUpgradeUI;
class EnchantmentSlot;
class RandomizedItemData;

/// Three bars of one stat of the worn item: its value now, and twice its value at the last stage.
struct ProgressCompareManagement {
    CarUpgradeType type = CarUpgradeType::Health;
    WheelUpgradeType wheelType = WheelUpgradeType::Grip;
    engine::Ref<engine::Image> currentProgressBar;
    engine::Ref<engine::Image> nextProgressBar;
    engine::Ref<engine::Image> maxProgressBar;

    void AssignCarValues(const CarSettingsState& state) const;
    /// Without wheels every bar is empty.
    void AssignWheelsValues(const WheelUpgradesSettings* settings) const;
    void Fill(float current, float max) const;

    static void Describe(engine::TypeBuilder<ProgressCompareManagement>& type);
};

/// The row of modifier slots of a compare view.
struct SlotCompareManagemnt {
    std::vector<engine::Ref<EnchantmentSlot>> slots;

    /// The item's modifiers fill the first slots in order, its empty slots follow and the rest collapse. Without
    /// an item every slot shows empty.
    void LoopSlots(const RandomizedItemData* item) const;

    static void Describe(engine::TypeBuilder<SlotCompareManagemnt>& type);
};

/// What every compare view does: it fills itself and slides in while the compare button is held, and slides out
/// when it is let go.
class UpgradeCompareView : public engine::Component {
public:
    void Show();
    void Hide();
    virtual void Compare() = 0;

    engine::Ref<Velmoran::Effects::Effect> slideEffect;
    SlotCompareManagemnt slotComparer;

    static void Describe(engine::TypeBuilder<UpgradeCompareView>& type);

protected:
    /// Puts the main panels' next-stage bars back to the present values.
    virtual void RestorePanels() {}
};

/// The car view's comparison: the selected car's stats and modifier slots.
class CarUpgradeUICompare : public UpgradeCompareView {
public:
    void Compare() override;

    engine::Ref<CarUpgradeUI> window;
    ProgressCompareManagement engine_, health, damage, armor, nitro;

    static void Describe(engine::TypeBuilder<CarUpgradeUICompare>& type);

protected:
    void RestorePanels() override;
};

/// The wheel screen's comparison: the worn wheels' stats and modifiers.
class TireUpgradeCompareUI : public UpgradeCompareView {
public:
    void Compare() override;

    /// The wheel upgrade screen whose stat panels show their full values meanwhile.
    engine::Ref<TireUpgradeUI> upgradePanel;
    ProgressCompareManagement grip, heal, jump;

    static void Describe(engine::TypeBuilder<TireUpgradeCompareUI>& type);

protected:
    void RestorePanels() override;
};

/// The wheels view's comparison: the worn wheels' stats and the selected car's worn wheels.
class WheelsUpgradeCompare : public UpgradeCompareView {
public:
    void Compare() override;

    engine::Ref<CarUpgradeUI> window;
    ProgressCompareManagement grip, heal, jump;

    static void Describe(engine::TypeBuilder<WheelsUpgradeCompare>& type);

protected:
    void RestorePanels() override;
};

/// The hubs view's comparison: the modifiers of the worn hubs.
class RandomizedItemCompare : public UpgradeCompareView {
public:
    void Compare() override;

    static void Describe(engine::TypeBuilder<RandomizedItemCompare>& type);
};

} // namespace holdvane
