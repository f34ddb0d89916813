#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "progression/items/modifiable_property_data.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class ItemData;
class WheelUpgradesSettings;

/// What a generated item is. `Wheel` and `WheelHub` items are worn by cars, a `CarSlots` item holds one car's
/// modifier slots (its id is the car's id) and a `Modifier` item is one rolled modifier waiting for a slot.
enum class RandomizedItemTypes { Wheel = 0, WheelHub = 1, Hat = 2, CarSlots = 3, Modifier = 4 };

/// A generated item: a kind, what it is, a tier, its modifier entries and a few flags, with one text form.
///
/// The full text holds everything and is what the inventory stores:
///     0/Wheel/Offroad/2/1/1/3/M:CH_12_2/M:DD_20_2/S:/wh_upg_grip:1,wh_upg_heal:0,wh_upg_jump:0,/
/// version, kind, id, tier, new, usable, the entry count n, n entries, the custom data and a closing '/'.
/// The unique id leaves out what changes over the item's life (both flags read 0, every slot is written "S:",
/// no custom data): 0/Wheel/Offroad/2/0/0/3/M:CH_12_2/M:DD_20_2/S:/
/// Two items with equal unique ids are the same item.
///
/// An entry is "M:" and a rolled modifier, which belongs to the item for ever, or a slot: "S:" empty, or "S:"
/// and the modifier put into it.
class RandomizedItemData {
public:
    static constexpr char PropSeparator = '/';
    static constexpr char ModSeparator = ':';
    static constexpr char CustomDataSeparator = ',';
    static constexpr std::string_view ModPrefix = "M";
    static constexpr std::string_view SlotPrefix = "S";
    static constexpr std::int32_t CurrentVersion = 0;

    virtual ~RandomizedItemData() = default;

    /// The item of a full text that has passed `ValidateData`, of the class that its kind asks for.
    static std::shared_ptr<RandomizedItemData> FromText(std::string_view data);
    /// A new item of that kind, of the class that its kind asks for.
    static std::shared_ptr<RandomizedItemData> Create(RandomizedItemTypes type);
    /// The id of a new item of that kind: a wheel or hub model picked by weight from the default configuration
    /// ("" when it has none), "Mod" for a modifier, "" for the other kinds.
    static std::string GetRandomTypeID(RandomizedItemTypes type);

    /// A new item, new and usable: rolled modifiers become "M:" entries and empty places "S:" slots.
    virtual void ApplyData(RandomizedItemTypes type, std::string id, std::int32_t tier,
                           std::span<const std::optional<ModifiablePropertyInstance>> appliedMods);
    /// Fills the item from a full text; check it with `ValidateData` first.
    virtual void ApplyData(std::string_view data);
    /// The full text, or the unique id without `fullData`.
    virtual std::string ItemToString(bool fullData) const;
    std::string ItemToString() const { return ItemToString(true); }
    std::string ItemUniqueID() const { return ItemToString(false); }

    /// Whether a stored text can be read: every field present, version 0, a known kind's name, integer tier,
    /// flags and entry count, exactly as many entries as it says, and no custom key twice. Logs why not.
    static bool ValidateData(std::string_view data);

    std::string CustomDataToString() const;
    /// An empty field leaves the table as it is; otherwise it replaces it.
    void ParseCustomData(std::string_view data);
    /// An empty key is ignored.
    void SetCustomData(std::string_view key, std::string_view value);
    /// The value of `key`, or none.
    std::optional<std::string> GetCustomData(std::string_view key) const;

    bool IsNew() const { return isNew; }
    void NoLongerNew();
    virtual bool IsUsable() const { return isUsable; }
    void SetUsable(bool val);

    int GetModCount() const { return static_cast<int>(AppliedMods.size()); }
    bool IsIndexOutOfBounds(int index) const { return index < 0 || index >= GetModCount(); }
    /// The modifier of an entry, rolled or in a slot; none for an empty slot or an index out of bounds.
    std::optional<ModifiablePropertyInstance> TryGetModInstance(int index) const;
    /// Every entry's modifier, in entry order.
    std::vector<ModifiablePropertyInstance> GetAllAppliedMods() const;
    bool IsMod(int index) const;
    bool IsSlot(int index) const;
    bool IsSlotEmpty(int index) const;
    /// -1 when no slot is empty.
    int GetFirstEmptySlotIndex() const;
    /// Puts `mod` into the slot at `index`, over what it held; false for a rolled entry or an index out of bounds.
    bool TryApplyModToSlot(int index, const ModifiablePropertyInstance& mod);

    /// Whether the inventory files this item under the player's own items.
    bool IsOwnedByPlayer() const;
    /// Takes the item out of the inventory, wherever it is filed.
    void DestroyItem();

    /// What a modifier item shows: its first entry's modifier; none when that does not read. Wheel and hub
    /// models come from their configurations.
    virtual std::shared_ptr<ItemData> GetItemData() const;

    /// True for an "M:" entry text; `mod` gets its modifier when it reads as one.
    static bool IsMod(std::string_view _value, std::optional<ModifiablePropertyInstance>* mod = nullptr);
    /// True for an "S:" entry text; `mod` gets the modifier in it, or none for an empty slot.
    static bool IsSlot(std::string_view _value, std::optional<ModifiablePropertyInstance>* mod = nullptr);

    RandomizedItemTypes Type = RandomizedItemTypes::Wheel;
    std::string ID; ///< a wheel or hub model id, a car id, or "Mod"
    std::int32_t Tier = 0;
    std::int32_t Version = 0;
    bool isNew = false;
    bool isUsable = false;
    std::vector<std::string> AppliedMods;
    /// Created on the first write.
    std::optional<engine::OrderedMap<std::string, std::string>> CustomData;

protected:
    /// Tells the inventory that the full text changed.
    void ReportChange();
    /// After the item was filled, by values or from a text.
    virtual void AfterApply() {}
};

/// A wheel item: its upgrade stages travel in the custom data.
class RandomizedWheelData : public RandomizedItemData, public engine::Tracked {
public:
    /// The stages of this wheel, read from the custom data on first use; each purchase stores them back.
    std::shared_ptr<WheelUpgradesSettings> UpgradeSettings();

    static constexpr std::string_view GripUpdateKey = "wh_upg_grip";
    static constexpr std::string_view HealUpdateKey = "wh_upg_heal";
    static constexpr std::string_view JumpUpdateKey = "wh_upg_jump";

    /// A missing or unreadable stage counts 0.
    int Stage(std::string_view key) const;
    /// Writes the three stages into the custom data and tells the inventory.
    void StoreUpgradeData(int grip, int heal, int jump);

    /// The default wheels are usable whatever their flag says.
    bool IsUsable() const override;

protected:
    void AfterApply() override;

private:
    void StoreSettings();

    std::shared_ptr<WheelUpgradesSettings> settings;
};

/// A hub item.
class RandomizedWheelHubData : public RandomizedItemData {
public:
    /// The default hub is usable whatever its flag says.
    bool IsUsable() const override;
};

} // namespace holdvane
