/*
 * Implements what all crate rewards share and the currency, store item and generated item kinds. A
 * copy of a configured entry is asked whether it is available, calculates its reward and is later
 * granted; its own transient state keeps a repeated call from paying twice. Randomness enters at
 * the calculation: a currency draws its amount, a generated item its kind, model, stats and slots,
 * and the result is kept so that what is shown is what is granted. Both calculate on demand when
 * granted early. The Describe functions at the end register the configured fields and leave the
 * transient ones out.
 */
#include "progression/loot/loot_crate_item.h"

#include "app/persistence/sprite_handler.h"
#include "async/client/player_profile.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/math_utils.h"
#include "foundation/util/text_utils.h"
#include "foundation/util/value_randomizer.h"
#include "framework/core/core.h"
#include "garage/cars/currency_helper.h"
#include "progression/items/item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_system_config_node.h"
#include "store/store_service_interface.h"

#include <algorithm>
#include <cctype>

namespace holdvane {

namespace {

/// A curve evaluated at a fresh draw, kept inside 0..1.
float DrawThrough(const Velmoran::AnimationCurveData& curve) {
    // A curve may run outside 0..1 between its keys. The clamp keeps the derived stats within
    // MinStats..MaxStats and the slots within 0..stats.
    return std::clamp(curve.GetAnimationCurve().Evaluate(CustomRandom::Float()), 0.f, 1.f);
}

} // namespace

std::shared_ptr<LootCrateItem> LootCrateItem::Clone() const {
    return CloneAs<LootCrateItem>();
}

// CloneAs calls this on the fresh copy through the virtual table, so the override of the real kind
// runs. An override has to call this one too, or a copy of a granted reward would count as granted
// already.
void LootCrateItem::ResetTransient() {
    _type.clear();
    RewardCalculated = false;
    RewardGranted = false;
}

void LootCrateItem::ClearVisual() {
    // This only deactivates the object and leaves it alive; a kind that owns its visual overrides
    // this to destroy it.
    if (const auto visual = GetVisualInstance())
        visual->SetActive(false);
}

float LootCrateItem::TimeDelta() {
    // A frame of 0.1 s counts as 0.033 s: at a display speed of 2.5 a step then advances by 0.0825
    // instead of 0.25.
    return std::min(engine::Time::Delta(), 0.033f);
}

void LootCrateItem::CalculateReward(int, int) {}
void LootCrateItem::GrantReward() {}
bool LootCrateItem::IsAvailable(int) {
    return true;
}

// With a randomizer set, each call may give another amount, so callers keep the result instead of
// asking again.
int LootCrateItemYield::GetItemYield() const {
    int value = valueBase;
    if (valueRandomization)
        value = valueRandomization->RandomizeValue(valueBase);
    return engine::ToInt(Velmoran::MathUtils::SmartRoundToValue(static_cast<float>(value)));
}

void LootCrateItemCurrency::CalculateReward(int, int multiplier) {
    if (RewardCalculated)
        return;
    // The product may exceed the int range for large configured values, and plain signed overflow
    // would be undefined behaviour. Multiplier 2 with a yield of 150 stores 300.
    calculatedValue = engine::WrappingMultiply(multiplier, yieldValue.GetItemYield());
    RewardCalculated = true;
}

void LootCrateItemCurrency::GrantReward() {
    if (RewardGranted)
        return;
    RewardGranted = true;
    // Does nothing when the amount was calculated before, so an earlier multiplier is kept;
    // otherwise the amount is drawn now.
    CalculateReward(0, 1);
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency(CurrencyID, calculatedValue);
}

std::string LootCrateItemCurrency::DisplayReward() const {
    // Before the calculation the plain base is shown, since drawing a random yield here would
    // announce an amount that the later calculation need not match.
    const int amount = RewardCalculated ? calculatedValue : yieldValue.valueBase;
    return TextUtils::NumberFormat(CurrencyHelper::AmountArriving(CurrencyID, amount)) + " " +
           CurrencyHelper::CurrencyDisplayName(CurrencyID);
}

int LootCrateItemCurrency::DisplayAmount() const {
    return static_cast<int>(CurrencyHelper::AmountArriving(CurrencyID, calculatedValue));
}

std::string LootCrateItemCurrency::ID() const {
    // The base amount is part of the identity, so "Coins 150" and "Coins 300" count as different
    // rewards, while two entries with the same base count as one whatever their random yields.
    return CurrencyID + " " + std::to_string(yieldValue.valueBase);
}

std::shared_ptr<engine::Sprite> LootCrateItemCurrency::GetVisual2DInstance() const {
    if (spriteRef)
        return spriteRef;
    // A stat's upgrade points show that stat's icon, as its row in the garage does, so that the card says which
    // stat they are for; other upgrade points a gear.
    constexpr std::string_view statPoints = "CarUpgrades_";
    // The prefix is replaced by "stat": "CarUpgrades_X" looks up the sprite "statX". When there is
    // no such sprite, control falls through to the gear below.
    if (CurrencyID.starts_with(statPoints)) {
        if (auto sprite = SpriteHandler::GetSprite("Ui", "stat" + CurrencyID.substr(statPoints.size())))
            return sprite;
    }
    const std::string_view icon = CurrencyID == "Coins" ? "coin" : CurrencyID == "Stars" ? "star" : "gear";
    return SpriteHandler::GetSprite("Ui", icon);
}

void LootCrateItemCurrency::ResetTransient() {
    LootCrateItem::ResetTransient();
    calculatedValue = 0;
}

bool LootCrateItemStoreItem::IsAvailable(int) {
    const auto& store = Velmoran::Core::Store;
    // Without a store nothing is offered. An item already owned is refused as well, so a crate
    // does not spend a slot on it.
    return store && store->IsItemDefined(ItemID) && !store->IsItemPurchased(ItemID);
}

void LootCrateItemStoreItem::GrantReward() {
    if (RewardGranted)
        return;
    RewardGranted = true;
    // The corrected value is written back to the field, so Count afterwards tells what was really
    // granted.
    Count = std::max(Count, 1);
    CurrencyHelper::AddItem(ItemID, Count);
}

const std::vector<std::pair<std::string, std::string>>& LootCrateItemRandomized::CountryIDMap() {
    // Built once on the first call and never changed, so references into it stay valid. Both "gb"
    // and "uk" lead to the UK, which gives it 2 of the 31 entries when a country is drawn at
    // random from the whole table.
    static const std::vector<std::pair<std::string, std::string>> map{
        {"au", "Australia"},  {"be", "Belgium"}, {"br", "Brazil"},      {"ca", "Canada"},  {"cn", "China"},
        {"hr", "Croatia"},    {"cz", "Czech"},   {"dk", "Denmark"},     {"fi", "Finland"}, {"fr", "France"},
        {"de", "Germany"},    {"gr", "Greece"},  {"hu", "Hungary"},     {"is", "Iceland"}, {"in", "India"},
        {"ie", "Ireland"},    {"it", "Italy"},   {"jp", "Japan"},       {"mx", "Mexico"},  {"nl", "Netherlands"},
        {"no", "Norway"},     {"pl", "Poland"},  {"ro", "Romania"},     {"ru", "Russia"},  {"za", "SouthAfrica"},
        {"kr", "Southkorea"}, {"es", "Spain"},   {"ch", "Switzerland"}, {"gb", "UK"},      {"uk", "UK"},
        {"us", "USA"},
    };
    return map;
}

bool LootCrateItemRandomized::IsAvailable(int tier) {
    // Asking creates the item and keeps it, so the tier passed here is the one that counts: a
    // later CalculateReward with another tier finds the item and leaves it alone.
    CalculateReward(tier, 1);
    return data != nullptr;
}

void LootCrateItemRandomized::CalculateReward(int tier, int) {
    // The item itself marks the calculation as done, not RewardCalculated. When no kind was
    // available the pointer stays null and the next call tries again.
    if (!data)
        data = GetRandomItem(tier);
}

void LootCrateItemRandomized::GrantReward() {
    if (RewardGranted)
        return;
    RewardGranted = true;
    // Only an item that was never generated is made here, at tier 0; it may still be null when no
    // kind is available.
    CalculateReward(0, 1);
    if (data)
        RandomizedItemDataBase::AddToDataBase(std::string(RandomizedItemDataBase::PlayerContainer), data);
}

std::shared_ptr<engine::Sprite> LootCrateItemRandomized::GetVisual2DInstance() const {
    // Each link may be missing: no generated item, no item data or no sprite all end at the
    // entry's configured picture.
    if (data)
        if (const auto itemData = data->GetItemData())
            if (auto sprite = itemData->GetSprite())
                return sprite;
    return spriteRef;
}

std::vector<RandomizedItemTypes> LootCrateItemRandomized::AvailableTypes() const {
    std::vector<RandomizedItemTypes> types;
    // Duplicates are kept, so a kind named twice is drawn twice as often. A name that cannot be
    // parsed is skipped and the others still count.
    for (const std::string& name : typeIDs) {
        const auto type = engine::ParseEnum<RandomizedItemTypes>(name);
        if (!type) {
            engine::LogError("A crate entry names the item kind \"{}\", which does not exist", name);
            continue;
        }
        if (IsTypeCountBelowLimit(*type))
            types.push_back(*type);
    }
    return types;
}

bool LootCrateItemRandomized::IsTypeCountBelowLimit(RandomizedItemTypes type) const {
    // The limit is exclusive: 49 owned allows one more, 50 does not.
    return RandomizedItemDataBase::GetPlayersCachedItemCount(type) < TypeCountLimit;
}

// Draws a kind first, then its model, then the numbers. With three kinds a draw of 0.7 gives 2.1,
// hence index 2, and a draw of exactly 1 is clamped to 2 as well.
std::shared_ptr<RandomizedItemData> LootCrateItemRandomized::GetRandomItem(int tier) const {
    const std::vector<RandomizedItemTypes> types = AvailableTypes();
    if (types.empty())
        return nullptr;
    // A draw of exactly 1 would index past the list.
    const int index = std::clamp(static_cast<int>(CustomRandom::Float() * static_cast<float>(types.size())), 0,
                                 static_cast<int>(types.size()) - 1);
    const RandomizedItemTypes type = types[static_cast<std::size_t>(index)];
    const std::string id = IDforType(type);
    const float range = static_cast<float>(MaxStats - MinStats);
    // Example with MinStats 10 and MaxStats 20: a curve value of 0.5 gives 15 points in total, and
    // a slot share of 0.4 turns 6 of them into slots, leaving 9 as stats. The slots are taken out
    // of the total, not added to it.
    const int stats = engine::RoundToInt(DrawThrough(distribution) * range + static_cast<float>(MinStats));
    const int slots = engine::RoundToInt(DrawThrough(slotsDistribution) * static_cast<float>(stats));
    // A modifier ignores both draws above and is made with fixed arguments of 1 stat and 0 slots;
    // its id is empty.
    if (type == RandomizedItemTypes::Modifier)
        return RandomizedItemDataBase::GenerateRandomItem(type, tier, 1, 0, id, {});
    return RandomizedItemDataBase::GenerateRandomItem(type, tier, stats - slots, slots, id, {});
}

std::string LootCrateItemRandomized::IDforType(RandomizedItemTypes type) const {
    switch (type) {
    case RandomizedItemTypes::WheelHub: {
        // The country roll comes first; an empty result means it did not happen or found nothing,
        // and the configured hubs are used.
        if (std::string country = PickCountryHubs(); !country.empty())
            return country;
        const auto hub = WheelsHandler::WheelHubsContainer().GetRandomFromConfigs(wheelHubConfigIDs);
        return hub ? hub->ID : std::string();
    }
    case RandomizedItemTypes::Wheel: {
        const auto wheel = WheelsHandler::WheelContainer().GetRandomFromConfigs(wheelConfigIDs);
        return wheel ? wheel->ID : std::string();
    }
    default: return {};
    }
}

std::string LootCrateItemRandomized::PickCountryHubs() const {
    std::string country = QORVX::PlayerProfile::country();
    // An unknown country ends here before any random number is drawn.
    if (country.empty() || !CustomRandom::Chance(0.1f))
        return {};
    // The country hubs are optional: without their configuration there are none.
    const auto& hubs = WheelsHandler::WheelHubsContainer();
    const auto ids = hubs.GetAllContainerIDs();
    if (std::ranges::find(ids, CountryHubsConfigID) == ids.end())
        return {};
    const auto countryHubs = hubs.GetConfig(std::string(CountryHubsConfigID));
    // The table's codes are lower case. The unsigned char parameter matters because tolower is
    // undefined for negative char values.
    std::ranges::transform(country, country.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto& map = CountryIDMap();
    const auto own = std::ranges::find(map, country, &std::pair<std::string, std::string>::first);
    // A code missing from the table skips the second roll and draws from the whole table. That
    // draw can also land on the player's own country, so its real share is slightly above four in
    // five.
    const std::string& name =
        own != map.end() && !CustomRandom::Chance(0.2f)
            ? own->second
            : map[static_cast<std::size_t>(CustomRandom::Int(static_cast<int>(map.size())))].second;
    const auto hub = countryHubs ? countryHubs->GetItem(name) : nullptr;
    return hub ? hub->ID : std::string();
}

void LootCrateItemRandomized::ClearVisual() {
    if (_3dVisual)
        engine::Destroy(_3dVisual);
    _3dVisual = {};
}

void LootCrateItemRandomized::ResetTransient() {
    LootCrateItem::ResetTransient();
    // The copy constructor shared the source's item; dropping the pointer makes the copy generate
    // its own. The visual is only forgotten, not destroyed, because it still belongs to the
    // source.
    data.reset();
    _3dVisual = {};
}

// Each of the four listed kinds gets a fresh entry with default fields; null is left for a value
// outside the enum.
std::shared_ptr<LootCrateItem> LootCrateItemsData::GetInstance(LootCrateItemTypes itemType) {
    switch (itemType) {
    case LootCrateItemTypes::Currency: return std::make_shared<LootCrateItemCurrency>();
    case LootCrateItemTypes::Item: {
        auto item = std::make_shared<LootCrateItemStoreItem>();
        item->Count = 1;
        return item;
    }
    case LootCrateItemTypes::Randomized: return std::make_shared<LootCrateItemRandomized>();
    case LootCrateItemTypes::CarChunk: return std::make_shared<LootCrateItemCarChunk>();
    }
    return nullptr;
}

// _type, RewardCalculated and RewardGranted are left out on purpose, being transient. Derived
// kinds pull these fields in through Base.
void LootCrateItem::Describe(engine::TypeBuilder<LootCrateItem>& type) {
    type.Field("guaranteedDrop", &LootCrateItem::guaranteedDrop);
    type.Field("chance", &LootCrateItem::chance);
    type.Field("uniqueCategory", &LootCrateItem::uniqueCategory);
    type.Field("visual", &LootCrateItem::visual).With(LootCardSelector{});
    type.Field("visual2D", &LootCrateItem::visual2D);
    type.Field("spriteRef", &LootCrateItem::spriteRef);
    type.Field("multipleAllowed", &LootCrateItem::multipleAllowed);
    type.Field("mainSortingOffset", &LootCrateItem::mainSortingOffset);
    type.Field("typeSortingOffset", &LootCrateItem::typeSortingOffset);
}

void LootCrateItemYield::Describe(engine::TypeBuilder<LootCrateItemYield>& type) {
    type.Field("valueBase", &LootCrateItemYield::valueBase);
    type.Field("valueRandomization", &LootCrateItemYield::valueRandomization);
    type.Field("rounding", &LootCrateItemYield::rounding);
}

void LootCrateItemCurrency::Describe(engine::TypeBuilder<LootCrateItemCurrency>& type) {
    type.Base<LootCrateItem>();
    type.Field("CurrencyID", &LootCrateItemCurrency::CurrencyID);
    type.Field("yieldValue", &LootCrateItemCurrency::yieldValue);
}

void LootCrateItemStoreItem::Describe(engine::TypeBuilder<LootCrateItemStoreItem>& type) {
    type.Base<LootCrateItem>();
    type.Field("ItemID", &LootCrateItemStoreItem::ItemID);
    type.Field("Count", &LootCrateItemStoreItem::Count);
}

// The generated item and its visual are not registered, as they belong to one rolled copy.
void LootCrateItemRandomized::Describe(engine::TypeBuilder<LootCrateItemRandomized>& type) {
    type.Base<LootCrateItem>();
    type.Field("MinStats", &LootCrateItemRandomized::MinStats);
    type.Field("MaxStats", &LootCrateItemRandomized::MaxStats);
    type.Field("distribution", &LootCrateItemRandomized::distribution);
    type.Field("slotsDistribution", &LootCrateItemRandomized::slotsDistribution);
    type.Field("typeIDs", &LootCrateItemRandomized::typeIDs);
    type.Field("wheelConfigIDs", &LootCrateItemRandomized::wheelConfigIDs);
    type.Field("wheelHubConfigIDs", &LootCrateItemRandomized::wheelHubConfigIDs);
}

} // namespace holdvane
