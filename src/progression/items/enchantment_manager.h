#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "garage/screens/car_upgrade_ui.h"
#include "progression/items/modifiable_property_data.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class LayoutElement;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CarSettingsState;
class Enchantment;
class EnchantmentSlot;
class EnchantmentsWindow;
class GarageVehicle;
class RandomizedItemData;

/// The row of modifier slots of one garage view: it shows the modifier entries of the item under that view (the car's
/// slots, or the previewed wheels or hubs), opens as many slots as the item has entries and lets the player fill the
/// free ones from the modifiers window. The selection that the window and its buttons share lives here, for all views.
class EnchantmentManager : public engine::Component {
public:
    using View = CarUpgradeUI::View;

    /// The tier mark of a tier, the highest mark for a tier past the list; null when there is none.
    static std::shared_ptr<engine::Sprite> GetTierICon(int tier);
    /// The sprite ids of the tier marks, lowest tier first.
    static std::string GetTierID(int tier);

    static EnchantmentManager* Active() { return active.Get(); }
    static EnchantmentsWindow* Window();
    /// The slots of the active row; empty without one.
    static std::vector<engine::Ref<EnchantmentSlot>> Slots();
    static EnchantmentSlot* SelectedSlot() { return selectedSlot.Get(); }
    static void SetSelectedSlot(EnchantmentSlot* slot);
    static Enchantment* SelectedEnchantment() { return selectedEnchantment.Get(); }
    /// Moves the highlight to the new entry and raises `SelectedEnchantmentChanged`.
    static void SetSelectedEnchantment(Enchantment* enchantment);
    /// The unique ids of the player's modifier items.
    static std::vector<std::string> ModifiersUniqueIDs();
    static bool Any() { return !ModifiersUniqueIDs().empty(); }
    /// What the slot buttons call: selects the lowest free slot up to `slot` and opens the modifiers window.
    static void SetEnchantmentSlot(int slot);
    static void Reset();

    static inline engine::Event<Enchantment*> SelectedEnchantmentChanged;

    /// The item that a row of `view` shows: the shown car's slots, or its previewed wheels or hubs.
    static std::shared_ptr<RandomizedItemData> ItemUnderView(View view);

    void PanelEnter();
    void OnRandomizedItemChanged(const std::shared_ptr<RandomizedItemData>& item);
    void LoopSlots(int count);
    void SetActiveSlots();
    void SlotsDisable();
    void SlotsEnable();
    void ChangeHighlightColor(const engine::Color& color);

    void CarUpgradeUI_ViewChanged(View view);
    void OnCarChanged(GarageVehicle& vehicle);
    void WheelsChanged(const std::string& wheelsID, CarSettingsState* carState);
    void WheelHubsChanged(const std::string& wheelHubsID, CarSettingsState* carState);
    /// A modifier item was won or used up: the empty slots show or hide their plus.
    void OnModifiersOwnedChanged(const std::shared_ptr<RandomizedItemData>& item);

    /// Whether the row shows no slot at all: the item under view has none, or there is no item.
    bool ShowsNoSlots() const { return currentSlotsCount == 0; }

    std::vector<engine::Ref<EnchantmentSlot>> slots;
    /// Shown instead of the slots while the item under view has none, so that the row never stands empty.
    engine::Ref<engine::SceneObject> noSlotsHint;
    View type = View::CarView;
    bool panelEntered = false;
    int currentSlotsCount = 0;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<EnchantmentManager>& type);

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;
    /// The worn wheels or hubs of the shown car, or its slots: what the row shows when the view is entered.
    std::shared_ptr<RandomizedItemData> WornItem() const;
    void ShowNoSlotsHint();

    static inline engine::Ref<EnchantmentManager> active;
    static inline engine::Ref<EnchantmentsWindow> window;
    static inline engine::Ref<EnchantmentSlot> selectedSlot;
    static inline engine::Ref<Enchantment> selectedEnchantment;
};

/// One modifier slot of a row: the modifier's kind icon, tier mark and effect text, a dark frame for a modifier that
/// came with the item, and an open or collapsed height.
class EnchantmentSlot : public engine::Component {
public:
    static constexpr float ClosedHeight = 16;

    void Initialize();
    /// Opens the slot, at once or growing over a few frames.
    void PlayReverse(bool immediate);
    /// Collapses the slot, at once or shrinking over a few frames.
    void Play(bool immediate);

    /// Shows `mod` without storing anything.
    void AssignValue(const std::optional<ModifiablePropertyInstance>& mod);
    /// Writes the window entry's modifier into the slot of the item under view and uses the modifier item up.
    void AssignValueAndSave(Enchantment* enchantment);
    void Interactable(bool val);
    void Select(bool val);
    void Deselect() { Select(false); }
    void SetUpgradable(bool v);
    /// Whether the open slot says that it is empty, and so what it takes to fill it.
    bool ShowsEmptyHint() const;

    const std::optional<ModifiablePropertyInstance>& Modifier() const { return modifier; }
    void SetModifier(const std::optional<ModifiablePropertyInstance>& mod);
    bool Persistant() const { return persistant; }
    void SetPersistant(bool value);
    bool Active() const { return active; }
    void SetActive(bool value);

    engine::Ref<engine::Image> slotImageBoundary;
    engine::Ref<engine::Image> highlightImage;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> tierImage;
    std::vector<std::shared_ptr<engine::Sprite>> tiers;
    engine::Ref<Velmoran::UI::Label> description;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::LayoutElement> layoutElement;
    engine::Ref<engine::SceneObject> slotUpgradePlus;
    /// The words of an open empty slot: a tap fits a modifier, or, while the player owns none, crates bring them.
    engine::Ref<Velmoran::UI::Label> emptyHint;
    /// Stands in the plus's place on an open empty slot while the player owns no modifier.
    engine::Ref<engine::SceneObject> noModifiersIcon;
    float resizeSpeed = 4; ///< progress per second of the size animation
    int Index = 0;
    float startY = 0; ///< open height, as authored
    bool initialized = false;

    engine::Event<> PlayFinished, PlayReverseFinished;

    static void Describe(engine::TypeBuilder<EnchantmentSlot>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void SetHeight(float height);
    /// With a canvas group on the slot, a closed slot is see-through and lets taps pass.
    void ShowBody(bool shown);
    void StartSize(engine::Routine routine);
    static engine::Routine Grow(engine::Ref<EnchantmentSlot> slot);
    static engine::Routine Shrink(engine::Ref<EnchantmentSlot> slot);
    void FinishOpen();
    void FinishClose();
    void UpdateButton();
    void UpdateEmptyHint();

    std::optional<ModifiablePropertyInstance> modifier;
    bool persistant = false;
    bool active = false;
    bool targetInteractable = true;
    engine::Routine sizeEffect;
    engine::Ref<EnchantmentsWindow> subscribedWindow;
};

/// One entry of the modifiers window: a modifier item of the player with its tier mark, kind icon and effect text.
class Enchantment : public engine::Component {
public:
    const std::optional<ModifiablePropertyInstance>& Modifier() const { return modifier; }
    /// None hides the entry; a modifier shows and fills it.
    void SetModifier(const std::optional<ModifiablePropertyInstance>& mod);
    /// Picks this entry for the selected slot.
    void SetEnchantment();
    /// Asks to confirm putting the picked entry into the selected slot.
    void SelectEnchantment();
    void Interactable(bool val);
    void ClearNewIcon();

    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> tier;
    engine::Ref<engine::SceneObject> highlightEnchantmentObject;
    engine::Ref<engine::Image> newIcon;
    engine::Ref<engine::Image> icon;
    engine::Ref<Velmoran::UI::Label> description;
    int Tier = -1;
    std::string ID;

    static void Describe(engine::TypeBuilder<Enchantment>& type);

private:
    void OnEnable() override;
    void Refresh();

    std::optional<ModifiablePropertyInstance> modifier;
};

} // namespace holdvane
