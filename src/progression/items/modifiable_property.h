#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// Which group a modifier joins: additive modifiers all run before multiplicative ones.
enum class PropertyModifierApproach { Additive = 0, Multiplicative = 1 };

/// When a rolled modifier acts on a car: always, by the health share at the moment it is applied, or growing with
/// the health the car has lost (or kept).
enum class PropertyModifierConditions { None = 0, HealthPercentage = 1, MissingHealth = 2 };

/// The car property that a modifier kind changes. The configuration writes each as its short code
/// (`PropertyModifierTypeCode`), which starts the kind's id.
enum class PropertyModifierType {
    CarHealth = 0,
    Damage = 1,
    Armor = 2,
    WheelGrip = 3,
    AllHealingReceived = 4,
    DriftHealingReceived = 5,
    DriftHealingRegeneration = 6,
    StuntHealingReceived = 7,
    StuntHealingRegeneration = 8,
    NitroPower = 9,
    NitroAmount = 10,
    NitroReplenishRate = 11,
    JumpStrength = 12,
    PowerUpDuration = 13,
    PowerUpCooldown = 14,
    LifeSteal = 15,
    EMPResistance = 16,
    ShockwaveResistance = 17,
    CarPerformance = 18,
};

/// "CH", "DD", ... for the types that have a short code; the type's name for the others ("CarPerformance").
std::string PropertyModifierTypeCode(PropertyModifierType type);

/// One modifier of a property: a function of the value so far, or nothing, which leaves the value as it is.
struct ConditionalModifier {
    std::function<float(float)> ConditionalMod;

    float Modify(float value) const { return ConditionalMod ? ConditionalMod(value) : value; }
};

/// A float that others change by named modifiers: every additive one first, then every multiplicative one, each
/// group in its table's order. Owners add a modifier under an id of their own and take it away by the same id.
class ModifiableProperty {
public:
    ModifiableProperty() = default;
    explicit ModifiableProperty(float baseValue) : BaseValue(baseValue) {}
    explicit ModifiableProperty(bool zeroIfNoMods) : zeroIfNoMods(zeroIfNoMods) {}
    ModifiableProperty(float baseValue, bool zeroIfNoMods) : BaseValue(baseValue), zeroIfNoMods(zeroIfNoMods) {}

    /// Adds or replaces the modifier `id` of that group. Without `condition` it adds or multiplies by `value`;
    /// with one, the function alone decides and `value` is unused.
    void ApplyModifier(std::string_view id, PropertyModifierApproach type, float value,
                       std::function<float(float)> condition = {});
    /// Nothing happens when the group lacks `id`.
    void RemoveModifier(std::string_view id, PropertyModifierApproach type);

    float GetModifiedValue() const { return GetModifiedValue(BaseValue); }
    /// `value` run through the modifiers, the base value ignored. Nothing is clamped or rounded.
    float GetModifiedValue(float value) const;
    void SetBaseValue(float value) { BaseValue = value; }

    float BaseValue = 0;

    /// The modifiers of one group. A new id takes the place freed most recently that has not been taken again,
    /// else goes to the end; replacing an id keeps its place.
    class Table {
    public:
        void Set(std::string_view id, ConditionalModifier modifier);
        void Remove(std::string_view id);
        bool Empty() const { return count == 0; }
        std::size_t Count() const { return count; }
        float Run(float value) const;
        /// The ids in table order.
        std::vector<std::string> Ids() const;

    private:
        struct Entry {
            std::string id;
            ConditionalModifier modifier;
        };
        std::vector<std::optional<Entry>> places;
        std::vector<std::size_t> freed; ///< the last one is the most recently freed
        std::size_t count = 0;
    };

    Table additiveModifiers;
    Table multiplicativeModifiers;
    /// With no modifier at all the value reads 0, whatever the base.
    bool zeroIfNoMods = false;

private:
    Table& Group(PropertyModifierApproach type) {
        return type == PropertyModifierApproach::Additive ? additiveModifiers : multiplicativeModifiers;
    }
};

} // namespace holdvane
