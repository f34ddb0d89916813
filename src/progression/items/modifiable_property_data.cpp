/*
 * Turns configured modifier kinds into rolled modifiers and puts those on a car's properties. The
 * configuration node, cached by `Current`, holds the kinds; `GetRandomModifier` picks one by
 * weight and `GetInstance` rolls its value. The resulting instance carries just an id, a value and
 * a tier, and travels as text or as a fixed-size record. Whatever depends on the kind, such as how
 * the value applies or reads on screen, is looked up again by id, so an id has to match a
 * configured kind exactly.
 */
#include "progression/items/modifiable_property_data.h"

#include "app/persistence/sprite_handler.h"
#include "engine/core/log.h"
#include "engine/math/curve.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/localization/localized_text.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace holdvane {

// Built anew from the type's code and `Variant` at each call, so editing either one changes the id
// under which instances already rolled look for their kind.
std::string ModifiablePropertyData::ID() const {
    std::string id = PropertyModifierTypeCode(type);
    if (!Variant.empty())
        id += "-" + Variant;
    return id;
}

// Expects `MinTier` <= `tier` <= `MaxTier`, which `GetRandomModifier` ensures; only then does the
// position fall within the curve's [0, 1].
ModifiablePropertyInstance ModifiablePropertyData::GetInstance(int tier) const {
    const float r = CustomRandom::Float();
    const float band = 1.f / static_cast<float>(MaxTier - MinTier + 1);
    // With tiers 0 to 4 a band is 0.2 wide. Tier 2 starts at 0.4, so a roll of 0.5 lands at 0.1 +
    // 0.4 = 0.5.
    const float position = band * r + band * static_cast<float>(tier - MinTier);
    const engine::Curve curve =
        valueDistribution ? valueDistribution->GetAnimationCurve() : Velmoran::AnimationCurveData().GetAnimationCurve();
    // A curve may overshoot between its keys; the clamp keeps the value between `MinValue` and
    // `MaxValue`.
    const float share = std::clamp(curve.Evaluate(position), 0.f, 1.f);
    const float value = static_cast<float>(MaxValue - MinValue) * share + static_cast<float>(MinValue);
    // The fraction is dropped, not rounded: a range of 5 to 50 at share 0.5 gives 27.5, stored as
    // 27.
    return {ID(), static_cast<std::int32_t>(std::trunc(value)), tier};
}

// An empty sprite id is answered with null here, without asking the sprite reference.
std::shared_ptr<engine::Sprite> ModifiablePropertyData::GetSprite() const {
    return spriteRef.spriteID.empty() ? nullptr : spriteRef.GetSprite();
}

std::string ModifiablePropertyData::GetDisplayText(float value) const {
    if (LocaleID.empty()) {
        engine::LogError("LocaleID not set up for mod {}", ID());
        return {};
    }
    std::string pattern;
    // `pattern` stays empty without a localization service, which the next test reports like a
    // missing text.
    if (Velmoran::Core::Localization)
        Velmoran::Core::Localization->TryGetString(LocaleID, pattern);
    // A key that comes back as its own text counts as untranslated, so players don't get to see
    // raw keys.
    if (pattern.empty() || pattern == LocaleID) {
        engine::LogError("Localization not found up for LocaleID {} on mod {}", LocaleID, ID());
        return {};
    }
    // The order is fixed by the placeholders in the translated texts: value, threshold, above.
    // Numbers become text first, as all three share one array type.
    const std::array<std::string, 3> values{engine::FormatNumber(value), engine::FormatNumber(threshold),
                                            above ? "True" : "False"};
    // The pattern is translated text and may hold a placeholder that cannot be filled. Such a text
    // costs one empty description and a log entry instead of an exception in the caller.
    try {
        return Velmoran::Localization::FormatPlaceholders(pattern, values);
    } catch (const std::exception& error) {
        engine::LogError("Display text of mod {} cannot be formatted: {}", ID(), error.what());
        return {};
    }
}

// Each member is registered by hand: a new one needs its own line here. The names are strings, so
// renaming a member does not rename its field.
void ModifiablePropertyData::Describe(engine::TypeBuilder<ModifiablePropertyData>& type) {
    type.Field("Variant", &ModifiablePropertyData::Variant);
    type.Field("type", &ModifiablePropertyData::type);
    type.Field("approach", &ModifiablePropertyData::approach);
    type.Field("Chance", &ModifiablePropertyData::Chance);
    type.Field("MinTier", &ModifiablePropertyData::MinTier);
    type.Field("MaxTier", &ModifiablePropertyData::MaxTier);
    type.Field("MinValue", &ModifiablePropertyData::MinValue);
    type.Field("MaxValue", &ModifiablePropertyData::MaxValue);
    type.Field("valueDistribution", &ModifiablePropertyData::valueDistribution);
    type.Field("iconID", &ModifiablePropertyData::iconID);
    type.Field("spriteRef", &ModifiablePropertyData::spriteRef);
    type.Field("color", &ModifiablePropertyData::color);
    type.Field("condition", &ModifiablePropertyData::condition);
    type.Field("threshold", &ModifiablePropertyData::threshold);
    type.Field("above", &ModifiablePropertyData::above);
    type.Field("LocaleID", &ModifiablePropertyData::LocaleID);
}

// The length is bounded because an id of exactly 32 characters fills the array and leaves no
// terminating zero.
std::string ModifiablePropertyInstance::NetworkModifiableProperty::IdText() const {
    return std::string(ID.data(), strnlen(ID.data(), ID.size()));
}

ModifiablePropertyInstance::ModifiablePropertyInstance(const NetworkModifiableProperty& n)
    : ID(n.IdText()), Value(n.Value), Tier(n.Tier) {}

ModifiablePropertyInstance::NetworkModifiableProperty ModifiablePropertyInstance::ToNetworkProperty() const {
    NetworkModifiableProperty record;
    // The record starts zeroed, so copying "DD-Big" fills 6 bytes and leaves 26 zeros as padding.
    // An id cut at 32 characters no longer equals its kind's id when it is looked up.
    std::memcpy(record.ID.data(), ID.data(), std::min(ID.size(), record.ID.size()));
    record.Value = Value;
    record.Tier = Tier;
    return record;
}

std::string ModifiablePropertyInstance::InstanceToString() const {
    return ID + Separator + std::to_string(Value) + Separator + std::to_string(Tier);
}

// Traced on "CH_12_3": the separators are at 2 and 5, so the id is "CH", the value "12" and the
// tier "3". A '_' inside an id makes a fourth part and the text is refused, so ids that pass
// through `InstanceToString` must be free of it.
std::optional<ModifiablePropertyInstance> ModifiablePropertyInstance::ValidateAndParse(std::string_view _data) {
    const auto first = _data.find(Separator);
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = _data.find(Separator, first + 1);
    if (second == std::string_view::npos || _data.find(Separator, second + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view id = _data.substr(0, first);
    const auto value = engine::ParseInt(_data.substr(first + 1, second - first - 1));
    const auto tier = engine::ParseInt(_data.substr(second + 1));
    // Only the form is checked: neither the id nor the ranges of value and tier are compared with
    // the configuration.
    if (id.empty() || !value || !tier)
        return std::nullopt;
    return ModifiablePropertyInstance(std::string(id), *value, *tier);
}

// `Current` does not return null, so its result is used directly; a null here means an unknown id.
std::shared_ptr<ModifiablePropertyData> ModifiablePropertyInstance::GetData() const {
    return ModifiersDataConfig::Current()->GetData(ID);
}

float ModifiablePropertyInstance::GetValue() const {
    const auto data = GetData();
    if (!data)
        return 0;
    // Multiplicative values are stored as percent changes: 12 becomes a factor of 1.12 and -30 one
    // of 0.7.
    if (data->approach == PropertyModifierApproach::Multiplicative)
        return static_cast<float>(Value + 100) / 100.f;
    return static_cast<float>(Value);
}

std::string ModifiablePropertyInstance::GetDisplayText() const {
    const auto data = GetData();
    // The raw value is shown, so a multiplicative 12 reads as 12 and not as 1.12.
    return data ? data->GetDisplayText(static_cast<float>(Value)) : std::string();
}

// Resolves kind, property and amount first, then lets the kind's condition choose between a plain
// modifier and one tied to the car's health.
void ModifiablePropertyInstance::ApplyToCar(PlayerGameplayProperties& car, std::string_view id, int viewID) const {
    // A peer's description may name a kind of another configuration: that one modifier is left out.
    const auto data = GetData();
    if (!data) {
        engine::LogError("Modifier {} of a car's description is not configured; it is skipped", InstanceToString());
        return;
    }
    ModifiableProperty* property = ModifiablePropertyUtility::GetProperty(car, data->type);
    if (!property)
        return;
    const float amount = GetValue();
    switch (data->condition) {
    case PropertyModifierConditions::None: property->ApplyModifier(id, data->approach, amount); break;
    case PropertyModifierConditions::HealthPercentage:
        ModifiablePropertyUtility::HealthBasedMod(viewID, *property, id, data->approach, amount, data->threshold,
                                                  data->above);
        break;
    case PropertyModifierConditions::MissingHealth:
        ModifiablePropertyUtility::MissingHealthBasedMod(viewID, *property, id, data->approach, amount, data->above);
        break;
    }
}

std::shared_ptr<ModifiersDataConfig> ModifiersDataConfig::Current() {
    if (!current) {
        // The kinds are the configuration's of the services that run: services started anew read them again.
        static const bool followsStarts = (Velmoran::Core::WillInitialize.AddStatic(&Reset), true);
        (void)followsStarts;
        current = Velmoran::Core::Config
                      ? Velmoran::Core::Config->GetConfigNode<ModifiersDataConfig>(std::string(configKey))
                      : nullptr;
        if (!current)
            current = std::make_shared<ModifiersDataConfig>();
    }
    return current;
}

// Drops the cache's own reference only; code that still holds the old node or one of its kinds
// keeps it alive.
void ModifiersDataConfig::Reset() {
    current.reset();
}

// Searches in list order and builds each id for the comparison, so of two kinds with the same id
// the later one is unreachable. Null entries are passed over.
std::shared_ptr<ModifiablePropertyData> ModifiersDataConfig::GetData(std::string_view id) const {
    for (const auto& data : modifiers)
        if (data && data->ID() == id)
            return data;
    engine::LogError("Modifier not found, ID: {}", id);
    return nullptr;
}

std::optional<ModifiablePropertyInstance> ModifiersDataConfig::GetRandomModifier(int tier) const {
    // The two lists grow together: a weight and its kind share an index, which the pick below
    // relies on.
    std::vector<std::shared_ptr<ModifiablePropertyData>> fitting;
    std::vector<float> weights;
    for (const auto& data : modifiers)
        if (data && data->MinTier <= tier && tier <= data->MaxTier) {
            fitting.push_back(data);
            weights.push_back(data->Chance);
        }
    if (fitting.empty()) {
        engine::LogError("Didn't find any Modifiers with tier {}", tier);
        return std::nullopt;
    }
    // The clamp keeps the lookup inside the list whatever index is drawn; the early return above
    // ensures that it has at least one entry.
    const int index = std::clamp(CustomRandom::IndexWithWeights(weights), 0, static_cast<int>(fitting.size()) - 1);
    return fitting[static_cast<std::size_t>(index)]->GetInstance(tier);
}

// Ids come in list order, with duplicates kept.
std::vector<std::string> ModifiersDataConfig::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const auto& data : modifiers)
        if (data)
            ids.push_back(data->ID());
    return ids;
}

void ModifiersDataConfig::AddMissingData() {
    // Looked up by id, the type's code, so that records made here are found the next time.
    constexpr int typeCount = static_cast<int>(PropertyModifierType::CarPerformance) + 1;
    for (int i = 0; i < typeCount; ++i) {
        const auto type = static_cast<PropertyModifierType>(i);
        const std::string id = PropertyModifierTypeCode(type);
        // A variant does not stand in for its plain kind: with only "DD-Big" present, a "DD"
        // record is still made.
        if (std::ranges::any_of(modifiers, [&](const auto& data) { return data && data->ID() == id; }))
            continue;
        auto data = std::make_shared<ModifiablePropertyData>();
        data->type = type;
        modifiers.push_back(std::move(data));
        engine::LogError("Created New Property Modifier: {}", engine::EnumName(type));
    }
}

void ModifiersDataConfig::Describe(engine::TypeBuilder<ModifiersDataConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("modifiers", &ModifiersDataConfig::modifiers);
}

} // namespace holdvane
