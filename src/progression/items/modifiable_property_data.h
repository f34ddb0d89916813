#pragma once

#include "app/persistence/sprite_handler.h"
#include "engine/math/color.h"
#include "foundation/util/animation_curve_data.h"
#include "framework/config/config_node.h"
#include "progression/items/modifiable_property.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class ModifiablePropertyInstance;
class ModifiableProperty;
class PlayerGameplayProperties;

/// A configured modifier kind: which property it changes and how, for which tiers it may be rolled and how its
/// value is spread over its range. Read-only once configured.
class ModifiablePropertyData {
public:
    /// The type's code, then "-" and `Variant` when there is one: "DD", "DD-Big".
    std::string ID() const;
    /// A value rolled for `tier` with the default random stream. Each tier from `MinTier` to `MaxTier` owns one
    /// equal band of the distribution curve, the lowest tier the first.
    ModifiablePropertyInstance GetInstance(int tier) const;
    const engine::Color& GetColor() const { return color; }
    /// The localized description of a value of this kind, or "" (with an error) when it has none.
    std::string GetDisplayText(float value) const;
    /// The kind's icon (`spriteRef`); null without one.
    std::shared_ptr<engine::Sprite> GetSprite() const;

    std::string Variant;
    PropertyModifierType type = PropertyModifierType::CarHealth;
    PropertyModifierApproach approach = PropertyModifierApproach::Multiplicative;
    float Chance = 1; ///< weight when a kind is picked at random
    std::int32_t MinTier = 0;
    std::int32_t MaxTier = 4;
    std::int32_t MinValue = 5; ///< percent for multiplicative kinds, an amount for additive ones
    std::int32_t MaxValue = 50;
    /// Maps a position in [0, 1] to a share of the value range; without keys, the straight line.
    std::shared_ptr<Velmoran::AnimationCurveData> valueDistribution;
    std::string iconID; ///< the authoring tools' name of the icon; the game shows `spriteRef`
    /// Found on first use and then held, hence mutable on a kind that is otherwise read-only.
    mutable SpriteReference spriteRef;
    engine::Color color{0, 0, 0, 0};
    PropertyModifierConditions condition = PropertyModifierConditions::None;
    float threshold = 0;  ///< health share of `HealthPercentage`
    bool above = false;   ///< `HealthPercentage`: acts at or above `threshold`; `MissingHealth`: grows with health kept
    std::string LocaleID; ///< localization key of the display format: {0} value, {1} threshold, {2} above

    static void Describe(engine::TypeBuilder<ModifiablePropertyData>& type);
};

/// One rolled modifier: the kind's id, the value rolled and the tier it was rolled for. A value: never changed.
class ModifiablePropertyInstance {
public:
    static constexpr char Separator = '_';

    /// The fixed-size form inside a car's network description; an empty `ID` holds no modifier.
    struct NetworkModifiableProperty {
        static constexpr std::size_t MaxIdLength = 32;
        std::array<char, MaxIdLength> ID{}; ///< zero-padded, not terminated when it is full
        std::int32_t Value = 0;
        std::int32_t Tier = 0;

        std::string IdText() const;
        bool Empty() const { return ID[0] == '\0'; }
    };

    ModifiablePropertyInstance() = default;
    ModifiablePropertyInstance(std::string _id, std::int32_t val, std::int32_t tier)
        : ID(std::move(_id)), Value(val), Tier(tier) {}
    explicit ModifiablePropertyInstance(const NetworkModifiableProperty& n);

    /// An id longer than the record holds is cut.
    NetworkModifiableProperty ToNetworkProperty() const;
    /// "CH_12_3".
    std::string InstanceToString() const;
    /// Reads only three '_'-separated parts with a non-empty id and integer value and tier.
    static std::optional<ModifiablePropertyInstance> ValidateAndParse(std::string_view _data);

    /// The configured kind of `ID`, or null (the configuration logs it).
    std::shared_ptr<ModifiablePropertyData> GetData() const;
    /// What is applied to a property: (Value + 100) / 100 for a multiplicative kind, Value for an additive one,
    /// 0 without a kind.
    float GetValue() const;
    std::string GetDisplayText() const;
    /// Puts this modifier on the car's property of its kind under `id`. A kind that the configuration lacks is
    /// logged and skipped. The health-based kinds read the car `viewID` in the damage registry, and add nothing
    /// while it does not know the car.
    void ApplyToCar(PlayerGameplayProperties& car, std::string_view id, int viewID = -1) const;

    bool operator==(const ModifiablePropertyInstance&) const = default;

    std::string ID;
    std::int32_t Value = 0;
    std::int32_t Tier = 0;
};

/// The configured modifier kinds, under "holdvane_modifiersDataConfig".
class ModifiersDataConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view configKey = "holdvane_modifiersDataConfig";
    /// The file the node is kept in when it is authored on its own.
    static constexpr std::string_view DefaultFileName = "ModifiersDataConfig";
    std::string Key() const override { return std::string(configKey); }

    /// The node of the configuration now loaded; an empty one when there is no configuration.
    static std::shared_ptr<ModifiersDataConfig> Current();
    /// Forgets the node taken from the configuration; every start of the services does it.
    static void Reset();

    /// The first kind of that id; null after logging "Modifier not found, ID: ".
    std::shared_ptr<ModifiablePropertyData> GetData(std::string_view id) const;
    /// A kind allowed for `tier`, picked by the kinds' `Chance`, rolled for `tier`; none (logged) when no kind fits.
    std::optional<ModifiablePropertyInstance> GetRandomModifier(int tier) const;
    std::vector<std::string> GetAllIDs() const;
    /// For the authoring tools: appends a record, with its defaults, of every modifier type that has no record of
    /// its plain id yet, in the types' order, and logs each. A second call adds nothing.
    void AddMissingData();

    std::vector<std::shared_ptr<ModifiablePropertyData>> modifiers;

    static void Describe(engine::TypeBuilder<ModifiersDataConfig>& type);

private:
    static inline std::shared_ptr<ModifiersDataConfig> current;
};

} // namespace holdvane
