/*
 * Turns configured power-ups into live objects through one fixed table, which maps a base type
 * name to both the typed record holding the numbers and the behaviour that runs on them. A request
 * for an instance passes from the handler to the current config node, which finds the record,
 * builds the behaviour and binds the two before initialising it. Records are shared, not copied,
 * so the border colours and atlas rectangles written by the start-up pass reach whoever holds
 * them. That pass needs the icon atlas loaded first. The descriptions at the end tie stored fields
 * to their names.
 */
#include "combat/powerups/power_up_data.h"

#include "combat/powerups/boost_power_ups.h"
#include "combat/powerups/coin_power_ups.h"
#include "combat/powerups/health_power_ups.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/simple_power_ups.h"
#include "combat/powerups/wrecking_ball_power_up.h"
#include "combat/weapons/arena_power_ups.h"
#include "combat/weapons/weapon_power_up.h"
#include "engine/canvas/rect.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "presentation/effects/image_effect_power_up.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

namespace holdvane {

namespace {

/// The closed table of base types: each name gives its typed record and its behaviour. A base type whose
/// behaviour is missing here gives neither.
struct BaseTypeEntry {
    // The view does not own its text, so a name must outlive the table; the string literals used
    // below do.
    std::string_view name;
    std::function<std::shared_ptr<PowerUpData>()> record;
    std::function<std::shared_ptr<PowerUp>()> behaviour;
};

// Both lambdas convert their result to a pointer to the base class, so a pair compiles only if
// `Record` derives from `PowerUpData` and `Behaviour` from `PowerUp`. Nothing is built until a
// lambda is called, and each call makes a new object.
template <class Record, class Behaviour>
BaseTypeEntry Entry(std::string_view name) {
    return {name, [] { return std::make_shared<Record>(); }, [] { return std::make_shared<Behaviour>(); }};
}

const std::vector<BaseTypeEntry>& BaseTypeTable() {
    // Built once, on the first call, and constant afterwards, so pointers to its entries stay
    // valid for the rest of the run. The name is what configured records carry and need not
    // resemble the class: "Nitro" makes a `DrivetrainPowerUp`, while "NitroBoost" makes a
    // `NitroBoostPowerUp`.
    static const std::vector<BaseTypeEntry> table = {
        Entry<JumpPowerUpData, JumpPowerUp>("Jumping"),
        Entry<DrivetrainPowerUpData, DrivetrainPowerUp>("Nitro"),
        Entry<CollectionPowerUpData, CollectionPowerUp>("Collection"),
        Entry<ExtraLifePowerUpData, ExtraLifePowerUp>("ExtraLife"),
        Entry<TimeBonusPowerUpData, TimeBonusPowerUp>("TimeBonus"),
        Entry<ReplenishPowerUpData, ReplenishPowerUp>("Replenish"),
        Entry<GravityPowerUpData, GravityPowerUp>("Gravity"),
        Entry<InverseSteeringPowerUpData, InverseSteeringPowerUp>("InverseSteering"),
        Entry<LoseWheelPowerUpData, LoseWheelPowerUp>("LoseWheel"),
        Entry<LifeStealPowerUpData, LifeStealPowerUp>("LifeSteal"),
        Entry<InvulnerabilityPowerUpData, InvulnerabilityPowerUp>("Invulnerability"),
        Entry<ForceImmunityPowerUpData, OutsideForceImmunityPowerUp>("ForceImmunity"),
        Entry<ShockwavePowerUpData, ShockwavePowerUp>("Shockwave"),
        Entry<DamagePowerUpData, DamagePowerUp>("Damage"),
        Entry<HealPowerUpData, HealPowerUp>("Heal"),
        Entry<NitroBoostPowerUpData, NitroBoostPowerUp>("NitroBoost"),
        Entry<JumpBoostPowerUpData, JumpBoostPowerUp>("JumpBoost"),
        Entry<BouncingPowerUpData, BouncingPowerUp>("Bouncing"),
        Entry<PhysicMaterialPowerUpData, PhysicMaterialPowerUp>("Physics"),
        Entry<CoinMagnetPowerUpData, CoinMagnetPowerUp>("CoinMagnet"),
        Entry<CoinTrailPowerUpData, CoinTrailPowerUp>("CoinTrail"),
        // Weapons and arena power-ups.
        Entry<CannonPowerUpData, CannonPowerUp>("Cannons"),
        Entry<LauncherPowerUpData, LauncherPowerUp>("Launcher"),
        Entry<RamPowerUpData, RamPowerUp>("Ram"),
        Entry<MinePowerUpData, MinePowerUp>("Mines"),
        Entry<EMPPowerUpData, EMPPowerUp>("EMP"),
        Entry<MeteorShowerPowerUpData, MeteorShowerPowerUp>("MeteorShower"),
        Entry<ImageEffectPowerUpData, ImageEffectPowerUp>("ImageEffect"),
        Entry<WreckingBallPowerUpData, WreckingBallPowerUp>("WreckingBall"),
    };
    return table;
}

// Compares the whole name with case, so "Jumping" is found and "jumping" gives null. The result
// points into the static table; callers must not delete it.
const BaseTypeEntry* FindBaseType(std::string_view name) {
    for (const BaseTypeEntry& entry : BaseTypeTable())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// A missing sprite, or one without a texture, gives all zeros, the same value a record has when it
// has no icon in the atlas.
engine::Vector4 UvOf(const std::shared_ptr<engine::Sprite>& sprite) {
    if (!sprite || !sprite->texture)
        return engine::Vector4(0);
    const engine::Rect rect = sprite->UvRect();
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace

// Records ------------------------------------------------------------------------------------------------------

std::shared_ptr<PowerUpData> PowerUpData::GetInstance(std::string_view baseType) {
    const BaseTypeEntry* entry = FindBaseType(baseType);
    return entry ? entry->record() : nullptr;
}

std::string PowerUpData::GetGroup() const {
    // Asks the configuration on each call instead of keeping the group in the record, so a change
    // to the base type list takes effect at once.
    return PowerUpDataHandler::GetGroup(baseType);
}

// Copies base-class fields only; numbers that a derived record adds are not touched by this body.
// A new common field has to be added here, or in `FixDataTypes` if each record should keep its
// own, otherwise a repaired record silently falls back to the default.
void PowerUpData::CloneData(const PowerUpData& other) {
    id = other.id;
    baseType = other.baseType;
    spriteRef = other.spriteRef;
    powerUpScope = other.powerUpScope;
    duration = other.duration;
    anchors = other.anchors;
    displayTextLocale = other.displayTextLocale;
    stackingAllowed = other.stackingAllowed;
    clearOnDestroy = other.clearOnDestroy;
    clearOnReset = other.clearOnReset;
    useSeparator = other.useSeparator;
    maxCharges = other.maxCharges;
    useAmount = other.useAmount;
    useCooldown = other.useCooldown;
    replenishRate = other.replenishRate;
    replenishInterval = other.replenishInterval;
    replenishDelay = other.replenishDelay;
    Priority = other.Priority;
}

std::vector<std::string> PowerUpVisualSettings::GetColorIDs() const {
    std::vector<std::string> ids;
    for (const PowerUpVisualColor& entry : colors)
        ids.push_back(entry.id);
    return ids;
}

engine::Color PowerUpVisualSettings::GetColor(std::string_view id) const {
    for (const PowerUpVisualColor& entry : colors)
        if (entry.id == id)
            return entry.color;
    return {0, 0, 0, 0};
}

// The configuration node ---------------------------------------------------------------------------------------

std::shared_ptr<PowerUp> PowerUpDataConfig::GetInstance(std::string_view baseType) {
    const BaseTypeEntry* entry = FindBaseType(baseType);
    return entry ? entry->behaviour() : nullptr;
}

std::shared_ptr<PowerUpData> PowerUpDataConfig::GetPowerUpData(std::string_view id) const {
    for (const auto& record : powerUps)
        if (record && record->id == id)
            return record;
    return nullptr;
}

std::shared_ptr<PowerUp> PowerUpDataConfig::GetPowerUpInstance(std::string_view id, int targetID) const {
    const auto record = GetPowerUpData(id);
    if (!record)
        return nullptr;
    // The base type comes from the record, so a known id can still end in null when its base type
    // is not in the table.
    auto behaviour = GetInstance(record->baseType);
    if (!behaviour)
        return nullptr;
    // The car id and the record are set before `Initialize`, so that it can already read both.
    // `data` refers to the node's own record: two instances of one id share it, and a change to
    // the record shows in both.
    behaviour->viewID = targetID;
    behaviour->data = record;
    behaviour->Initialize();
    return behaviour;
}

void PowerUpDataConfig::PreWarmAllPowerUps() const {
    for (const auto& record : powerUps) {
        if (!record)
            continue;
        // Called for its effect alone; the result is dropped. It runs before the behaviour lookup,
        // so the sprite is requested even for a record whose base type has no behaviour.
        record->spriteRef.GetSprite();
        if (auto behaviour = GetInstance(record->baseType)) {
            // Same order as in `GetPowerUpInstance`, but the object is released at the end of this
            // block, so only what `Initialize` leaves outside it remains.
            behaviour->viewID = -1;
            behaviour->data = record;
            behaviour->Initialize();
        }
    }
}

// Keeps list order and repeats duplicate ids, but skips empty slots, so positions may not match
// `powerUps`: for A, null, B the result is A, B, with B at 1 instead of 2.
std::vector<std::string> PowerUpDataConfig::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const auto& record : powerUps)
        if (record)
            ids.push_back(record->id);
    return ids;
}

// Reads the configured list, not the fixed table, so a name returned here may have no behaviour,
// and a type in the table may be absent.
std::vector<std::string> PowerUpDataConfig::GetAllBaseIDs() const {
    std::vector<std::string> ids;
    for (const PowerUpBase& entry : BaseTypes)
        ids.push_back(entry.type);
    return ids;
}

void PowerUpDataConfig::FixDataTypes() {
    // Taken by reference because the repair replaces the pointer in the list itself.
    for (auto& record : powerUps) {
        if (!record)
            continue;
        auto typed = PowerUpData::GetInstance(record->baseType);
        if (!typed)
            continue;
        // `typeid` on a reference to a polymorphic class gives the class of the actual object,
        // which is what has to be compared; on the shared pointers it would give the same pointer
        // type for both.
        const PowerUpData& made = *typed;
        const PowerUpData& stored = *record;
        if (typeid(made) == typeid(stored))
            continue;
        typed->CloneData(*record);
        // What the clone leaves to each record is kept here too: a repair must not switch buttons or colours off.
        typed->borderColorID = record->borderColorID;
        typed->useButton = record->useButton;
        typed->removeOnDepleted = record->removeOnDepleted;
        // Only this slot changes. Anyone still holding the former record keeps that object. The
        // new one has its default border colour and rectangle until `CacheSpriteUVs` runs again.
        record = std::move(typed);
    }
}

// The handler --------------------------------------------------------------------------------------------------

std::shared_ptr<PowerUpDataConfig> PowerUpDataHandler::Config() {
    std::shared_ptr<PowerUpDataConfig> node;
    if (Velmoran::Core::Config)
        node = Velmoran::Core::Config->GetConfigNode<PowerUpDataConfig>(PowerUpDataConfig::ConfigKey);
    // Callers can use the result without a null check. The fallback is a new empty node on each
    // call, so anything written to it is lost once the caller lets go.
    return node ? node : std::make_shared<PowerUpDataConfig>();
}

std::shared_ptr<PowerUpData> PowerUpDataHandler::GetItem(std::string_view id) {
    const auto node = Config();
    // Searches from the back so that a later record overrides an earlier one with the same id.
    // Empty slots are skipped.
    for (auto it = node->powerUps.rbegin(); it != node->powerUps.rend(); ++it)
        if (*it && (*it)->id == id)
            return *it;
    return nullptr;
}

std::string PowerUpDataHandler::GetGroup(std::string_view baseType) {
    const auto node = Config();
    for (auto it = node->BaseTypes.rbegin(); it != node->BaseTypes.rend(); ++it)
        if (it->type == baseType)
            return it->group;
    return {};
}

std::shared_ptr<PowerUp> PowerUpDataHandler::GetPowerUpInstance(std::string_view id, int targetID) {
    return Config()->GetPowerUpInstance(id, targetID);
}

void PowerUpDataHandler::PrewarmAllPowerUps() {
    Config()->PreWarmAllPowerUps();
}

std::shared_ptr<engine::Sprite> PowerUpDataHandler::GetIcon(const PowerUpData& record) {
    if (record.spriteRef.spriteID.empty())
        return nullptr;
    // The atlas sprite goes first: for the id "Healing" this asks for "m_Healing", and only if
    // that is missing is the reference resolved directly.
    if (auto atlasSprite = SpriteHandler::GetSprite("m_" + record.spriteRef.spriteID))
        return atlasSprite;
    // Resolved on a temporary copy, since the record is const here.
    return SpriteReference(record.spriteRef).GetSprite();
}

std::shared_ptr<engine::Texture> PowerUpDataHandler::GetTexture() {
    // Every icon lives in the atlas of the healing icon.
    const auto atlasSprite = SpriteHandler::GetSprite("m_Healing");
    return atlasSprite ? atlasSprite->texture : nullptr;
}

void PowerUpDataHandler::CacheSpriteUVs() {
    const auto node = Config();
    const auto atlas = GetTexture();
    // Without the atlas the whole pass is skipped, border colours included, so call this only
    // after the atlas has loaded.
    if (!atlas)
        return;
    node->visualSettings.randomUV = UvOf(node->visualSettings.randomIcon.GetSprite());
    for (const auto& record : node->powerUps) {
        if (!record)
            continue;
        // Set before the icon check, so records without an icon get their colour too. An unknown
        // colour id gives all zeros.
        record->borderColor = node->visualSettings.GetColor(record->borderColorID);
        if (record->spriteRef.spriteID.empty())
            continue;
        const auto icon = SpriteHandler::GetSprite("m_" + record->spriteRef.spriteID);
        // The fractions mean something only within the shared atlas. An icon on another texture
        // would pick out an unrelated area of it, so it gets zeros, as a missing icon does.
        record->uv = icon && icon->texture == atlas ? UvOf(icon) : engine::Vector4(0);
    }
}

// Descriptions -------------------------------------------------------------------------------------------------

void Describe(engine::TypeBuilder<PowerUpScope>& type) {
    // These names stand for the values in stored text, so renaming one breaks configurations that
    // use it.
    type.Value("Player", PowerUpScope::Player).Value("Global", PowerUpScope::Global);
}

void Describe(engine::TypeBuilder<PowerUpsApplyType>& type) {
    type.Value("All", PowerUpsApplyType::All).Value("Random", PowerUpsApplyType::Random);
}

void PowerUpAnchor::Describe(engine::TypeBuilder<PowerUpAnchor>& type) {
    type.Field("id", &PowerUpAnchor::id);
    type.Field("userID", &PowerUpAnchor::userID);
    type.Field("position", &PowerUpAnchor::position);
    type.Field("rotationEuler", &PowerUpAnchor::rotationEuler);
    type.Field("scale", &PowerUpAnchor::scale);
    type.Field("reparent", &PowerUpAnchor::reparent);
    type.Field("bounds", &PowerUpAnchor::bounds);
    type.Field("boundsSide", &PowerUpAnchor::boundsSide);
}

// `borderColor` and `uv` are left out on purpose: `CacheSpriteUVs` derives them from
// `borderColorID` and `spriteRef`.
void PowerUpData::Describe(engine::TypeBuilder<PowerUpData>& type) {
    type.Field("id", &PowerUpData::id);
    type.Field("baseType", &PowerUpData::baseType);
    type.Field("borderColorID", &PowerUpData::borderColorID);
    type.Field("spriteRef", &PowerUpData::spriteRef);
    type.Field("powerUpScope", &PowerUpData::powerUpScope);
    type.Field("Priority", &PowerUpData::Priority);
    type.Field("duration", &PowerUpData::duration);
    type.Field("replenishRate", &PowerUpData::replenishRate);
    type.Field("replenishInterval", &PowerUpData::replenishInterval);
    type.Field("replenishDelay", &PowerUpData::replenishDelay);
    type.Field("anchors", &PowerUpData::anchors);
    type.Field("displayTextLocale", &PowerUpData::displayTextLocale);
    type.Field("useButton", &PowerUpData::useButton);
    type.Field("stackingAllowed", &PowerUpData::stackingAllowed);
    type.Field("clearOnDestroy", &PowerUpData::clearOnDestroy);
    type.Field("clearOnReset", &PowerUpData::clearOnReset);
    type.Field("useSeparator", &PowerUpData::useSeparator);
    type.Field("maxCharges", &PowerUpData::maxCharges);
    type.Field("useAmount", &PowerUpData::useAmount);
    type.Field("removeOnDepleted", &PowerUpData::removeOnDepleted);
    type.Field("useCooldown", &PowerUpData::useCooldown);
}

void PowerUpBase::Describe(engine::TypeBuilder<PowerUpBase>& type) {
    type.Field("type", &PowerUpBase::type);
    type.Field("group", &PowerUpBase::group);
}

void PowerUpVisualColor::Describe(engine::TypeBuilder<PowerUpVisualColor>& type) {
    type.Field("id", &PowerUpVisualColor::id);
    type.Field("color", &PowerUpVisualColor::color);
}

// `randomUV` is absent because it is computed from `randomIcon`.
void PowerUpVisualSettings::Describe(engine::TypeBuilder<PowerUpVisualSettings>& type) {
    type.Field("mesh", &PowerUpVisualSettings::mesh);
    type.Field("material", &PowerUpVisualSettings::material);
    type.Field("colors", &PowerUpVisualSettings::colors);
    type.Field("randomIcon", &PowerUpVisualSettings::randomIcon);
    type.Field("randomColor", &PowerUpVisualSettings::randomColor);
}

void PowerUpDataConfig::Describe(engine::TypeBuilder<PowerUpDataConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("powerUps", &PowerUpDataConfig::powerUps);
    type.Field("BaseTypes", &PowerUpDataConfig::BaseTypes);
    type.Field("visualSettings", &PowerUpDataConfig::visualSettings);
    type.Field("DefaultNitro", &PowerUpDataConfig::DefaultNitro);
    type.Field("DefaultJump", &PowerUpDataConfig::DefaultJump);
}

} // namespace holdvane
