#pragma once

#include "app/persistence/sprite_handler.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "foundation/util/object_reference.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
class Texture;
} // namespace engine

namespace holdvane {

class PowerUp;

/// Whom a power-up belongs to: one car, or the whole match (held under the pseudo car id -2).
enum class PowerUpScope { Player = 0, Global = 1 };
void Describe(engine::TypeBuilder<PowerUpScope>& type);

/// What a pickup gives: every candidate, or the one picked when it was enabled.
enum class PowerUpsApplyType { All = 0, Random = 1 };
void Describe(engine::TypeBuilder<PowerUpsApplyType>& type);

/// An attachment point on the car for a power-up's visible parts.
struct PowerUpAnchor {
    std::string id;
    std::string userID; ///< the weapon or part that uses it
    engine::Vector3 position{0};
    engine::Vector3 rotationEuler{0}; ///< degrees
    engine::Vector3 scale{1};
    /// The part is parented to the car's collision component, with `rotationEuler` as its local rotation.
    bool reparent = false;
    engine::Vector3 bounds{0}; ///< a point of the body's voxel bounds, 0..1 per axis
    int boundsSide = 0;        ///< the face of the body on which that point is sought

    static void Describe(engine::TypeBuilder<PowerUpAnchor>& type);
};

/// The configuration record of one power-up: its charges, their use and their refill, its time-out, and how it
/// stacks with others.
class PowerUpData {
public:
    virtual ~PowerUpData() = default;

    /// A new typed record with its defaults for this base type; null for a name outside the closed table.
    static std::shared_ptr<PowerUpData> GetInstance(std::string_view baseType);

    /// The stacking group of its base type.
    std::string GetGroup() const;
    /// Takes over the common fields of `other` that describe its behaviour; the button flags, the depletion rule,
    /// the border colour and what is worked out at start-up stay this record's.
    virtual void CloneData(const PowerUpData& other);

    /// Unique; also the key under which applications (and, with "Used" appended, uses) are counted.
    std::string id;
    /// Which behaviour runs it ("Jumping", "Nitro"); through the base types also its stacking group.
    std::string baseType;
    engine::Color borderColor{0, 0, 0, 0}; ///< from `borderColorID` at start-up; not stored
    std::string borderColorID;
    SpriteReference spriteRef;
    /// The icon's rectangle in the icon atlas (x, y, width, height as fractions); zero without an icon. Not stored.
    engine::Vector4 uv{0};
    PowerUpScope powerUpScope = PowerUpScope::Player;
    /// In a group that does not stack, a newcomer replaces the held power-up only with at least its priority.
    int Priority = 1;
    float duration = 0;          ///< s until it clears itself; 0 or less lasts until cleared
    float replenishRate = 0;     ///< charges per refill step; 0 or less never refills
    float replenishInterval = 0; ///< s between refill steps
    float replenishDelay = 0;    ///< s before the first refill step
    std::vector<PowerUpAnchor> anchors;
    std::string displayTextLocale;
    bool useButton = false;
    /// Whether its group keeps a list; fixed for a car by the first power-up that opens the group.
    bool stackingAllowed = false;
    bool clearOnDestroy = false;
    bool clearOnReset = false;
    bool useSeparator = false;
    /// Charges when applied; -1 never runs out.
    float maxCharges = 0;
    /// Charges one use spends, times the time scale (per frame of use, for power-ups that are held).
    float useAmount = 0;
    /// Cleared, here and on the other peers, when a use leaves no charge.
    bool removeOnDepleted = false;
    float useCooldown = 0; ///< s after a use before the next is taken

    static void Describe(engine::TypeBuilder<PowerUpData>& type);
};

/// One base type and the stacking group it belongs to.
struct PowerUpBase {
    std::string type;
    std::string group;

    const std::string& ID() const { return type; }

    static void Describe(engine::TypeBuilder<PowerUpBase>& type);
};

struct PowerUpVisualColor {
    std::string id;
    engine::Color color;

    static void Describe(engine::TypeBuilder<PowerUpVisualColor>& type);
};

/// How pickups and icons look: the border colours, and the icon and colour of a pickup whose power-up has no icon.
struct PowerUpVisualSettings {
    /// The box every pickup is drawn as, and its look; either may be left out.
    Velmoran::ObjectReference<engine::Mesh> mesh;
    Velmoran::ObjectReference<engine::Material> material;
    std::vector<PowerUpVisualColor> colors;
    SpriteReference randomIcon;
    engine::Color randomColor{1, 1, 1, 1};
    engine::Vector4 randomUV{0}; ///< worked out at start-up; not stored

    std::vector<std::string> GetColorIDs() const;
    /// The first colour with that id; all zeros for none.
    engine::Color GetColor(std::string_view id) const;

    static void Describe(engine::TypeBuilder<PowerUpVisualSettings>& type);
};

/// The power-up records of the game, the stacking groups of their base types, and which records every car owns as
/// its jump and nitro: the node "holdvane_powerUpDataConfig". Records are typed by base type in the text
/// ("$type"), so each comes back with its own fields.
class PowerUpDataConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_powerUpDataConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// A new behaviour for this base type; null for a name outside the closed table.
    static std::shared_ptr<PowerUp> GetInstance(std::string_view baseType);
    /// A new behaviour for the first record with this id, bound to that car id and initialised; null for an
    /// unknown id or a base type that has no behaviour.
    std::shared_ptr<PowerUp> GetPowerUpInstance(std::string_view id, int targetID) const;
    /// The first record with this id; null for none.
    std::shared_ptr<PowerUpData> GetPowerUpData(std::string_view id) const;
    /// Runs every behaviour's one-time preparation on a throw-away object (car id -1).
    void PreWarmAllPowerUps() const;
    std::vector<std::string> GetAllIDs() const;
    std::vector<std::string> GetAllBaseIDs() const;
    /// A maintenance step of the editing tools: a record read as another class than its base type's becomes a new
    /// record of that class, keeping its common fields; its own numbers start from their defaults. Records that
    /// already have their class, and those whose base type has none, stay as they are.
    void FixDataTypes();

    std::vector<std::shared_ptr<PowerUpData>> powerUps;
    std::vector<PowerUpBase> BaseTypes;
    PowerUpVisualSettings visualSettings;
    std::string DefaultNitro;
    std::string DefaultJump;

    static void Describe(engine::TypeBuilder<PowerUpDataConfig>& type);
};

/// Where the power-up records are read: the shipped configuration's node, or an empty one when there is none.
class PowerUpDataHandler {
public:
    static std::shared_ptr<PowerUpDataConfig> Config();
    /// The record with that id, the last one when ids repeat; null for none.
    static std::shared_ptr<PowerUpData> GetItem(std::string_view id);
    /// The group of that base type, the last entry's when one repeats; "" for a type that no entry names.
    static std::string GetGroup(std::string_view baseType);
    static std::shared_ptr<PowerUp> GetPowerUpInstance(std::string_view id, int targetID);
    /// Once the match scene has loaded.
    static void PrewarmAllPowerUps();
    /// Once at start-up: border colours, and the icons' rectangles in their atlas.
    static void CacheSpriteUVs();
    /// The record's icon: its atlas sprite "m_" and the sprite id, else the sprite it names directly; null for none.
    static std::shared_ptr<engine::Sprite> GetIcon(const PowerUpData& record);
    /// The atlas that holds every power-up icon, which the records' rectangles index; null before it is loaded.
    static std::shared_ptr<engine::Texture> GetTexture();
};

} // namespace holdvane
