#pragma once

#include "framework/util/authoring_attributes.h"
#include "progression/items/item_data.h"
#include "progression/items/modifiable_property.h"
#include "progression/items/modifiable_property_data.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace holdvane {

class CarDamageState;
struct CarGameplaySetup;

/// The gameplay values of one car in a match that items, upgrades, power-ups and tutorials change. Each reader
/// asks its property for the modified value whenever it needs it. Item modifiers use the ids "ItemMods_0" to
/// "ItemMods_14"; upgrades, tutorials and power-ups use ids of their own ("UpgradeValue", "BaseUpgrade", ...).
class PlayerGameplayProperties {
public:
    ModifiableProperty CarHealth{1.f};
    ModifiableProperty CarPerformance{1.f};
    ModifiableProperty Damage{1.f};
    ModifiableProperty Armor{1.f};
    ModifiableProperty WheelGrip{1.f};
    ModifiableProperty AllHealingRecieved{1.f};
    ModifiableProperty DriftHealingReceived{1.f};
    ModifiableProperty DriftHealingRegeneration{1.f};
    ModifiableProperty StuntHealingReceived{1.f};
    ModifiableProperty StuntHealingRegeneration{1.f};
    ModifiableProperty LifeSteal{0.f, true}; ///< percent of each damage dealt that heals the dealer
    ModifiableProperty NitroPower{1.f};
    ModifiableProperty NitroAmount{1.f};
    ModifiableProperty NitroReplenishRate{1.f};
    ModifiableProperty JumpStrength{1.f};
    ModifiableProperty PowerUpDuration{1.f};
    ModifiableProperty PowerUpCooldown{1.f};
    ModifiableProperty EMPResistance{0.f, true};       ///< percent taken off an EMP hit's duration
    ModifiableProperty ShockwaveResistance{0.f, true}; ///< percent taken off a shockwave's push
};

/// The view description of a modifier item: its modifier's kind id and icon.
class ModifierItemData : public ItemData {
public:
    explicit ModifierItemData(ModifiablePropertyInstance mod) : modInstance(std::move(mod)) {}
    std::string GetID() const override { return modInstance.ID; }
    /// The icon of the modifier's kind; none for a kind without one or an id the configuration lacks.
    std::shared_ptr<engine::Sprite> GetSprite() override;

    ModifiablePropertyInstance modInstance;
};

/// Marks a field that names a modifier kind, for the authoring tools. The game offers no list; the configuration is
/// only looked up on first use.
struct ModifierSelector : Velmoran::SelectorAttribute {
    mutable std::shared_ptr<ModifiersDataConfig> config;
    std::vector<std::string> Elements() const {
        if (!config)
            config = ModifiersDataConfig::Current();
        return {};
    }
};

/// Puts the rolled modifiers of a car's description onto its gameplay properties.
class ModifiablePropertyUtility {
public:
    /// Applies the records in order under "ItemMods_" and the record's number, up to the first empty one.
    static void ApplyAllMods(PlayerGameplayProperties& car,
                             std::span<const ModifiablePropertyInstance::NetworkModifiableProperty> mods);
    /// The same for the modifiers that a car's record carries.
    static void ApplyAllMods(PlayerGameplayProperties& car, const CarGameplaySetup& setup);
    /// The property that modifiers of `type` change; null, with an error, for a value outside the types.
    static ModifiableProperty* GetProperty(PlayerGameplayProperties& properties, PropertyModifierType type);
    /// Multiplies the property by `value` under `id` when the car's health share, taken now and only now, is at or
    /// above `threshold` (`above`) or below it; else the modifier leaves it as it is.
    static void HealthBasedMod(const CarDamageState& state, ModifiableProperty& property, std::string_view id,
                               PropertyModifierApproach type, float value, float threshold, bool above);
    /// Multiplies the property by `value` plus the car's health share (`remainingHP`) or the share it has lost,
    /// read each time the property is read.
    static void MissingHealthBasedMod(std::shared_ptr<const CarDamageState> state, ModifiableProperty& property,
                                      std::string_view id, PropertyModifierApproach type, float value,
                                      bool remainingHP);
    /// The forms by a car's view id; nothing is added while the damage registry does not know the car.
    static void HealthBasedMod(int viewID, ModifiableProperty& property, std::string_view id,
                               PropertyModifierApproach type, float value, float threshold, bool above);
    static void MissingHealthBasedMod(int viewID, ModifiableProperty& property, std::string_view id,
                                      PropertyModifierApproach type, float value, bool remainingHP);
};

} // namespace holdvane
