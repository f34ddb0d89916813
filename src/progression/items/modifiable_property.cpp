/*
 * Computes a float from a base and two tables of modifiers keyed by id. Applying or removing a
 * modifier only edits a table; the value is worked out afresh at each read, so there is no cached
 * result to invalidate. A table keeps its slots in place when one is emptied, which keeps the run
 * order of the rest stable.
 */
#include "progression/items/modifiable_property.h"

#include "engine/reflect/type_of.h"

#include <algorithm>
#include <array>

namespace holdvane {

std::string PropertyModifierTypeCode(PropertyModifierType type) {
    static constexpr std::array<std::string_view, 18> codes{"CH", "DD", "DT", "WG", "AH", "DH", "DHR", "SH", "SHR",
                                                            "NP", "NA", "NR", "JS", "PD", "PC", "LS",  "ER", "SR"};
    // `CarPerformance` is 18, one past the last code at index 17, so it takes the enum name. New
    // codes must follow the enum's order.
    const auto index = static_cast<std::size_t>(type);
    return index < codes.size() ? std::string(codes[index]) : engine::EnumName(type);
}

void ModifiableProperty::ApplyModifier(std::string_view id, PropertyModifierApproach type, float value,
                                       std::function<float(float)> condition) {
    if (!condition) {
        if (type == PropertyModifierApproach::Additive)
            condition = [value](float x) { return value + x; };
        else
            condition = [value](float x) { return value * x; };
    }
    // The groups are separate tables, so one id can sit in both and must be removed from each.
    Group(type).Set(id, ConditionalModifier{std::move(condition)});
}

void ModifiableProperty::RemoveModifier(std::string_view id, PropertyModifierApproach type) {
    Group(type).Remove(id);
}

float ModifiableProperty::GetModifiedValue(float value) const {
    if (zeroIfNoMods && additiveModifiers.Empty() && multiplicativeModifiers.Empty())
        return 0;
    // Base 100 with +20 and x1.5 gives (100 + 20) * 1.5 = 180; the other order would give 170.
    return multiplicativeModifiers.Run(additiveModifiers.Run(value));
}

void ModifiableProperty::Table::Set(std::string_view id, ConditionalModifier modifier) {
    for (auto& place : places)
        if (place && place->id == id) {
            place->modifier = std::move(modifier);
            return;
        }
    Entry entry{std::string(id), std::move(modifier)};
    // After removing A and then B from A, B, C, a new D takes B's place and E then takes A's, so
    // the order is E, D, C.
    if (!freed.empty()) {
        places[freed.back()] = std::move(entry);
        freed.pop_back();
    } else {
        places.emplace_back(std::move(entry));
    }
    ++count;
}

void ModifiableProperty::Table::Remove(std::string_view id) {
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i] && places[i]->id == id) {
            // Emptied rather than erased, because erasing would shift later entries and make the
            // indices in `freed` wrong.
            places[i].reset();
            freed.push_back(i);
            --count;
            return;
        }
}

float ModifiableProperty::Table::Run(float value) const {
    for (const auto& place : places)
        if (place)
            value = place->modifier.Modify(value);
    return value;
}

std::vector<std::string> ModifiableProperty::Table::Ids() const {
    std::vector<std::string> ids;
    for (const auto& place : places)
        if (place)
            ids.push_back(place->id);
    return ids;
}

} // namespace holdvane
