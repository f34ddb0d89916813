#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "hud/windows/pause_window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Sprite;
template <class T>
class TypeBuilder;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class DisplayCurrencyCount;

/// One kind of power-up that the player owns, as a store currency: a press puts it into the first empty slot of the
/// window and spends one. It can be pressed while at least one is owned and it sits in no slot.
class LootPowerUpButton : public engine::Component {
public:
    void Init();
    void OnClick();
    void Unselect();
    /// Faded while it cannot be pressed.
    void Repaint();
    bool CheckActive() const { return currencyCount >= 1 && !selected; }
    bool CheckLeft() const { return currencyCount > 0; }
    void CurrencyChanged(const std::string& id, std::int64_t count);
    /// For the developer: gives every kind of the window a random count from 0 to 9.
    void FillRandom();
    bool Active() const { return active; }

    std::string powerUpID;
    std::string currencyID;
    bool selected = false;
    engine::Ref<engine::Image> icon;
    bool active = false;
    engine::Ref<engine::Image> image;
    engine::Color color{1, 1, 1, 1};
    engine::Ref<DisplayCurrencyCount> displayCurrency;
    std::int64_t currencyCount = 0;

    static void Describe(engine::TypeBuilder<LootPowerUpButton>& type);

protected:
    void OnDestroy() override;
};

/// Names the power-up that the object stands for; it does nothing by itself.
class PowerUpSelect : public engine::Component {
public:
    std::string powerUpID;

    static void Describe(engine::TypeBuilder<PowerUpSelect>& type);
};

/// One pre-match slot: empty, or holding the id of the power-up that the car gets at the start.
class LootPowerUpSlot : public engine::Component {
public:
    static constexpr std::string_view EmptyID = "Empty";

    /// Gives a held power-up back to its button and empties the slot.
    void OnClick();
    void Clear();
    int CompareTo(const LootPowerUpSlot& other) const;

    engine::Ref<Velmoran::UI::Label> text;
    bool empty = true;
    std::string powerUpID{EmptyID};
    int orderIndex = 0;
    engine::Ref<engine::Image> icon;
    std::shared_ptr<engine::Sprite> defaultIcon;

    static void Describe(engine::TypeBuilder<LootPowerUpSlot>& type);

protected:
    void OnStart() override;
};

/// The pre-match window in which the player puts owned power-ups into the slots; the match waits while it shows.
class LootPowerUpSelect : public PauseWindow {
public:
    static constexpr std::string_view WindowKey = "LootPowerUpSelect";

    /// Shows the window of the match, pausing it; nothing without one.
    static void Open();
    void InitButtons();
    /// The window's slots in slot order, which become the slots that the car preparation reads.
    void AddSlots();
    void ButtonsUnselect();

    static inline engine::Ref<LootPowerUpSelect> Instance;

    /// Shown whenever the window hides.
    engine::Ref<engine::SceneObject> button;
    std::vector<engine::Ref<LootPowerUpButton>> buttons;
    std::vector<engine::Ref<LootPowerUpSlot>> slots;

    static void Describe(engine::TypeBuilder<LootPowerUpSelect>& type);

protected:
    void Initialize() override;
    /// The counts are read again: the window is made before the store has loaded the player's.
    void OnWillShow() override;
    void OnShown() override;
    void OnDestroy() override;
};

} // namespace holdvane
