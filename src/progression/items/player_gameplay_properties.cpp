/*
 * Applies a car's rolled modifiers to its gameplay properties. Both `ApplyAllMods` forms turn each
 * entry into a modifier instance, whose `ApplyToCar` picks the property through `GetProperty` and,
 * for health conditions, comes back to the forms here that take a view id. Those find the car in
 * the damage registry and hand its state to the forms that add a function to the property. One
 * health form decides once, when applied; the other follows the car's health at every read.
 */
#include "progression/items/player_gameplay_properties.h"

#include "app/persistence/sprite_handler.h"
#include "engine/core/log.h"
#include "engine/reflect/type_of.h"
#include "garage/cars/car_gameplay_setup.h"
#include "vehicle/damage/car_damage.h"

#include <array>

namespace holdvane {

// The kind is looked up at each call, so the icon follows the configuration now loaded.
std::shared_ptr<engine::Sprite> ModifierItemData::GetSprite() {
    const std::shared_ptr<ModifiablePropertyData> kind = modInstance.GetData();
    return kind ? kind->GetSprite() : nullptr;
}

void ModifiablePropertyUtility::ApplyAllMods(
    PlayerGameplayProperties& car, std::span<const ModifiablePropertyInstance::NetworkModifiableProperty> mods) {
    // The slot number makes the modifier id, so two equal modifiers in slots 0 and 1 are applied
    // under separate ids, "ItemMods_0" and "ItemMods_1".
    for (std::size_t i = 0; i < mods.size(); ++i) {
        // Entries must be packed from the front: with a modifier, an empty entry and another
        // modifier, the last is not applied. An unconfigured kind, in contrast, is skipped in
        // `ApplyToCar` and the loop goes on.
        if (mods[i].Empty())
            return;
        ModifiablePropertyInstance(mods[i]).ApplyToCar(car, "ItemMods_" + std::to_string(i));
    }
}

// Here ids are ordinary strings, so no fixed-size record has to be unpacked; slot ids and the stop
// at the first empty entry match the form above.
void ModifiablePropertyUtility::ApplyAllMods(PlayerGameplayProperties& car, const CarGameplaySetup& setup) {
    for (std::size_t i = 0; i < setup.Mods.size(); ++i) {
        const NetworkModifier& mod = setup.Mods[i];
        if (mod.ID.empty())
            return;
        ModifiablePropertyInstance(mod.ID, mod.Value, mod.Tier).ApplyToCar(car, "ItemMods_" + std::to_string(i));
    }
}

void ModifiablePropertyUtility::HealthBasedMod(const CarDamageState& state, ModifiableProperty& property,
                                               std::string_view id, PropertyModifierApproach type, float value,
                                               float threshold, bool above) {
    const float health = state.GetPercentageHealth();
    // The threshold itself belongs to the upper side: at health 0.5 and threshold 0.5 the modifier
    // acts with `above` and does not without it.
    const bool holds = above ? health >= threshold : health < threshold;
    // The result is captured as a plain bool, so the function keeps no reference to the state and
    // later damage or healing does not switch it.
    property.ApplyModifier(id, type, value, [holds, value](float x) { return holds ? value * x : x; });
}

void ModifiablePropertyUtility::MissingHealthBasedMod(std::shared_ptr<const CarDamageState> state,
                                                      ModifiableProperty& property, std::string_view id,
                                                      PropertyModifierApproach type, float value, bool remainingHP) {
    // The car's state may go before its properties do: then the modifier stays at its last share.
    property.ApplyModifier(id, type, value,
                           [weak = std::weak_ptr(state), value, remainingHP, last = 1.f](float x) mutable {
                               if (const auto car = weak.lock())
                                   last = car->GetPercentageHealth();
                               return (value + (remainingHP ? last : 1 - last)) * x;
                           });
}

void ModifiablePropertyUtility::HealthBasedMod(int viewID, ModifiableProperty& property, std::string_view id,
                                               PropertyModifierApproach type, float value, float threshold,
                                               bool above) {
    // Asked before `Instance()`, so that without a registry nothing is applied.
    if (!CarDamageManager::Exists())
        return;
    if (const auto state = CarDamageManager::Instance()->ShareCarByViewID(viewID))
        HealthBasedMod(*state, property, id, type, value, threshold, above);
}

void ModifiablePropertyUtility::MissingHealthBasedMod(int viewID, ModifiableProperty& property, std::string_view id,
                                                      PropertyModifierApproach type, float value, bool remainingHP) {
    if (!CarDamageManager::Exists())
        return;
    // The shared pointer is handed on, but the function added to the property keeps just a weak
    // one, so a modifier does not prolong the life of the car's state.
    if (auto state = CarDamageManager::Instance()->ShareCarByViewID(viewID))
        MissingHealthBasedMod(std::move(state), property, id, type, value, remainingHP);
}

// Picks the member by the type's numeric value. The table must follow the enumeration and not the
// class, where `CarPerformance` is declared second but stands last here.
ModifiableProperty* ModifiablePropertyUtility::GetProperty(PlayerGameplayProperties& properties,
                                                           PropertyModifierType type) {
    using P = PlayerGameplayProperties;
    // In the order of the types' values.
    static constexpr std::array<ModifiableProperty P::*, 19> byType{
        &P::CarHealth,
        &P::Damage,
        &P::Armor,
        &P::WheelGrip,
        &P::AllHealingRecieved,
        &P::DriftHealingReceived,
        &P::DriftHealingRegeneration,
        &P::StuntHealingReceived,
        &P::StuntHealingRegeneration,
        &P::NitroPower,
        &P::NitroAmount,
        &P::NitroReplenishRate,
        &P::JumpStrength,
        &P::PowerUpDuration,
        &P::PowerUpCooldown,
        &P::LifeSteal,
        &P::EMPResistance,
        &P::ShockwaveResistance,
        &P::CarPerformance,
    };
    // As an unsigned number a negative type becomes huge, so the single comparison below covers
    // both ends.
    const auto index = static_cast<std::size_t>(type);
    if (index >= byType.size()) {
        engine::LogError("Couldn't find property of type: {}", engine::EnumName(type));
        return nullptr;
    }
    // Points into the caller's object and is valid only as long as that object.
    return &(properties.*byType[index]);
}

} // namespace holdvane
