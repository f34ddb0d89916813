/*
 * Turns generated items into slash-separated text and back, checks such text, and edits an item's
 * entries, flags and custom data. Stored text goes through ValidateData first and then FromText,
 * because the parser itself reports nothing and fills gaps with zeros. Filling an item ends in
 * AfterApply, where the wheel class drops its cached upgrade settings. Later changes to flags,
 * slots and upgrade stages end in ReportChange, which hands the item to RandomizedItemDataBase.
 * The same writer also makes the unique id, which the ownership and destroy calls use to name the
 * item there.
 */
#include "progression/items/randomized_item_data.h"

#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_of.h"
#include "framework/util/text_utility.h"
#include "garage/widgets/wheel_data.h"
#include "garage/widgets/wheel_upgrades_settings.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "progression/loot/loot_handler.h"

#include <unordered_set>

namespace holdvane {

using Velmoran::Split;

namespace {

int IntOr(std::string_view text, int fallback) {
    return engine::ParseInt(text).value_or(fallback);
}

// The parsed value is turned back into its name and compared with the input, so "Wheel" passes
// while "0" is refused although it stands for the same value.
std::optional<RandomizedItemTypes> TypeByName(std::string_view text) {
    const auto type = engine::ParseEnum<RandomizedItemTypes>(text);
    // Only the names: the parser would also take a number.
    if (!type || engine::EnumName(*type) != text)
        return std::nullopt;
    return type;
}

/// The two parts of an entry text when it has exactly two.
std::optional<std::pair<std::string_view, std::string_view>> EntryParts(std::string_view value) {
    // "S:" still counts as two parts, the second one empty, which is how an empty slot stays a
    // valid entry. An entry with a second ':' gives three parts and is refused.
    const auto parts = Split(value, RandomizedItemData::ModSeparator);
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair(parts[0], parts[1]);
}

// Writes to `mod` only when the prefix matches. The result tells the sort of entry and not whether
// a modifier was read, so "S:" returns true and leaves `mod` empty.
bool IsEntryOf(std::string_view prefix, std::string_view value, std::optional<ModifiablePropertyInstance>* mod) {
    const auto parts = EntryParts(value);
    if (!parts || parts->first != prefix)
        return false;
    if (mod)
        *mod = ModifiablePropertyInstance::ValidateAndParse(parts->second);
    return true;
}

} // namespace

std::string RandomizedItemData::GetRandomTypeID(RandomizedItemTypes type) {
    switch (type) {
    case RandomizedItemTypes::Wheel: {
        const std::shared_ptr<WheelData> wheels = LootHandler::GetRandomWheels();
        return wheels ? wheels->GetID() : std::string();
    }
    case RandomizedItemTypes::WheelHub: {
        const std::shared_ptr<WheelHubData> hubs = LootHandler::GetRandomWheelHubs();
        return hubs ? hubs->GetID() : std::string();
    }
    case RandomizedItemTypes::Modifier: return "Mod";
    default: return {};
    }
}

// Only the class is chosen here. The new object keeps the default Type, Wheel, until one of the
// ApplyData overloads fills it, even when a hub was asked for.
std::shared_ptr<RandomizedItemData> RandomizedItemData::Create(RandomizedItemTypes type) {
    if (type == RandomizedItemTypes::Wheel)
        return std::make_shared<RandomizedWheelData>();
    if (type == RandomizedItemTypes::WheelHub)
        return std::make_shared<RandomizedWheelHubData>();
    return std::make_shared<RandomizedItemData>();
}

std::shared_ptr<RandomizedItemData> RandomizedItemData::FromText(std::string_view data) {
    const auto fields = Split(data, PropSeparator);
    auto item = std::make_shared<RandomizedItemData>();
    item->ApplyData(data);
    // The kind is known only after a first parse, and an existing object cannot change its class.
    // Wheels and hubs are therefore parsed a second time into the right class, while other kinds
    // keep the plain item.
    if (item->Type == RandomizedItemTypes::Wheel || item->Type == RandomizedItemTypes::WheelHub) {
        item = Create(item->Type);
        item->ApplyData(data);
    }
    return item;
}

void RandomizedItemData::ApplyData(RandomizedItemTypes type, std::string id, std::int32_t tier,
                                   std::span<const std::optional<ModifiablePropertyInstance>> appliedMods) {
    ID = std::move(id);
    Version = CurrentVersion;
    Type = type;
    Tier = tier;
    isNew = true;
    isUsable = true;
    AppliedMods.clear();
    // The order of the places is kept, as later calls address entries by index: a rolled CH_12_2
    // followed by an empty place gives "M:CH_12_2" and "S:".
    for (const auto& mod : appliedMods)
        AppliedMods.push_back(mod ? std::string(ModPrefix) + ModSeparator + mod->InstanceToString()
                                  : std::string(SlotPrefix) + ModSeparator);
    AfterApply();
}

void RandomizedItemData::ApplyData(std::string_view _data) {
    const auto fields = Split(_data, PropSeparator);
    // A field past the end reads as empty, so short text gives zeros and false flags instead of an
    // access out of bounds.
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    Version = IntOr(field(0), 0);
    // A kind may also be given as a number here, so "3" becomes CarSlots, and text that is neither
    // becomes 0, Wheel. ValidateData is stricter and accepts names only.
    if (const auto type = TypeByName(field(1)))
        Type = *type;
    else
        Type = static_cast<RandomizedItemTypes>(IntOr(field(1), 0));
    ID = std::string(field(2));
    Tier = IntOr(field(3), 0);
    isNew = IntOr(field(4), 0) == 1;
    isUsable = IntOr(field(5), 0) == 1;
    const int count = IntOr(field(6), 0);
    AppliedMods.clear();
    // Bounded by the stated count and by the fields present, so a count that is too large cannot
    // read past the end.
    for (int i = 0; i < count && 7 + static_cast<std::size_t>(i) < fields.size(); ++i)
        AppliedMods.emplace_back(fields[7 + static_cast<std::size_t>(i)]);
    // The custom data follows the last entry: with three entries it is field 10. In a unique id
    // that field is the empty one after the closing '/', so the custom data is left alone.
    ParseCustomData(field(7 + static_cast<std::size_t>(std::max(count, 0))));
    AfterApply();
}

std::string RandomizedItemData::ItemToString(bool fullData) const {
    std::string text = std::to_string(Version) + PropSeparator + engine::EnumName(Type) + PropSeparator + ID +
                       PropSeparator + std::to_string(Tier) + PropSeparator;
    text += (fullData && isNew) ? "1" : "0";
    text += PropSeparator;
    // Writes the stored flag and not IsUsable(), so the exception made for default wheels and hubs
    // never gets into the text.
    text += (fullData && isUsable) ? "1" : "0";
    text += PropSeparator;
    text += std::to_string(AppliedMods.size());
    for (const auto& entry : AppliedMods) {
        text += PropSeparator;
        // Slot contents are left out of the unique id, so filling a slot does not make the item a
        // different one. Rolled entries are written in both forms.
        text += (!fullData && IsSlot(entry)) ? std::string(SlotPrefix) + ModSeparator : entry;
    }
    text += PropSeparator;
    if (fullData)
        text += CustomDataToString() + PropSeparator;
    return text;
}

bool RandomizedItemData::ValidateData(std::string_view _data) {
    const auto fail = [&](std::string_view reason, auto&&... details) {
        engine::LogError("Randomized Item Data Validation Failed: {}{}", reason, fmt::format("{}", details...));
        return false;
    };
    const auto fields = Split(_data, PropSeparator);
    // A unique id ends after its entries (8 + n fields), a full text after its custom data (9 + n).
    if (fields.size() < 8)
        return fail("Too few properties, data: ", _data);
    // The last two fields are exempt, because in a full text they are the custom data, which may
    // be empty, and the empty end after the closing '/'. An empty id is refused here.
    for (std::size_t i = 0; i + 2 < fields.size(); ++i)
        if (fields[i].empty())
            return fail("Property cannot be empty, data: ", _data);
    const auto version = engine::ParseInt(fields[0]);
    if (!version)
        return fail("Version value is not an integer: ", fields[0]);
    if (*version != CurrentVersion)
        return fail("Version value is out of range: ",
                    fmt::format("{}, Current Version: {}", *version, CurrentVersion));
    if (!TypeByName(fields[1]))
        return fail("Item Type not defined: ", fields[1]);
    if (!engine::ParseInt(fields[3]))
        return fail("Tier value is not an integer: ", fields[3]);
    if (!engine::ParseInt(fields[4]) || !engine::ParseInt(fields[5]))
        return fail("Flag value is not an integer, data: ", _data);
    const auto count = engine::ParseInt(fields[6]);
    if (!count)
        return fail("Mod Count value is not an integer: ", fields[6]);
    // Clamped before the cast, since a negative count would turn into a huge size; the next check
    // refuses the negative count itself. With three entries, 11 or 12 fields pass.
    const auto entries = static_cast<std::size_t>(std::max(*count, 0));
    if (*count < 0 || (fields.size() != 8 + entries && fields.size() != 9 + entries))
        return fail("Mod Count does not match the properties, data: ", _data);
    // Only a full text has custom data. A repeated key is refused because ParseCustomData would
    // silently keep just the last value.
    if (fields.size() == 9 + entries) {
        std::unordered_set<std::string_view> keys;
        for (const auto piece : Split(fields[7 + entries], CustomDataSeparator))
            if (const auto pair = Split(piece, ModSeparator); pair.size() == 2 && !keys.insert(pair[0]).second)
                return fail("Custom data key repeated: ", pair[0]);
    }
    return true;
}

// Each pair ends with a comma, the last one too, as in "wh_upg_grip:1,wh_upg_heal:0,". The empty
// piece this leaves at the end has no ':' and is skipped when read back.
std::string RandomizedItemData::CustomDataToString() const {
    std::string text;
    if (!CustomData)
        return text;
    for (const auto& [key, value] : *CustomData)
        if (!key.empty()) {
            text += key;
            text += ModSeparator;
            text += value;
            text += CustomDataSeparator;
        }
    return text;
}

void RandomizedItemData::ParseCustomData(std::string_view _data) {
    if (_data.empty())
        return;
    // Starts from an empty table, so keys missing from the new text are gone afterwards. Pieces
    // that are not exactly one key and one value are skipped.
    CustomData.emplace();
    for (const auto piece : Split(_data, CustomDataSeparator))
        if (const auto pair = Split(piece, ModSeparator); pair.size() == 2)
            CustomData->insert_or_assign(std::string(pair[0]), std::string(pair[1]));
}

// Does not tell the inventory; the caller reports once its writes are done, as StoreUpgradeData
// does. Key and value are later written unescaped, so they must not contain '/', ':' or ','.
void RandomizedItemData::SetCustomData(std::string_view key, std::string_view value) {
    if (key.empty())
        return;
    if (!CustomData)
        CustomData.emplace();
    CustomData->insert_or_assign(std::string(key), std::string(value));
}

std::optional<std::string> RandomizedItemData::GetCustomData(std::string_view key) const {
    if (!CustomData || key.empty())
        return std::nullopt;
    const std::string* value = CustomData->TryGet(std::string(key));
    return value ? std::optional(*value) : std::nullopt;
}

// The unique id stays the same, since it writes both flags as 0 whatever they hold.
void RandomizedItemData::NoLongerNew() {
    isNew = false;
    ReportChange();
}

void RandomizedItemData::SetUsable(bool val) {
    isUsable = val;
    ReportChange();
}

std::optional<ModifiablePropertyInstance> RandomizedItemData::TryGetModInstance(int index) const {
    if (IsIndexOutOfBounds(index))
        return std::nullopt;
    const auto parts = EntryParts(AppliedMods[static_cast<std::size_t>(index)]);
    return parts ? ModifiablePropertyInstance::ValidateAndParse(parts->second) : std::nullopt;
}

// Entries without a readable modifier are skipped, so a position in the result need not match the
// entry's index: "M:CH_12_2", "S:", "M:DD_20_2" gives two modifiers, the second from entry 2.
std::vector<ModifiablePropertyInstance> RandomizedItemData::GetAllAppliedMods() const {
    std::vector<ModifiablePropertyInstance> mods;
    for (int i = 0; i < GetModCount(); ++i)
        if (auto mod = TryGetModInstance(i))
            mods.push_back(std::move(*mod));
    return mods;
}

bool RandomizedItemData::IsMod(int index) const {
    return !IsIndexOutOfBounds(index) && IsMod(AppliedMods[static_cast<std::size_t>(index)]);
}

bool RandomizedItemData::IsSlot(int index) const {
    return !IsIndexOutOfBounds(index) && IsSlot(AppliedMods[static_cast<std::size_t>(index)]);
}

// Empty means that no modifier could be read, so a slot holding unreadable text counts as empty
// too, and GetFirstEmptySlotIndex may return it.
bool RandomizedItemData::IsSlotEmpty(int index) const {
    std::optional<ModifiablePropertyInstance> mod;
    return !IsIndexOutOfBounds(index) && IsSlot(AppliedMods[static_cast<std::size_t>(index)], &mod) && !mod;
}

int RandomizedItemData::GetFirstEmptySlotIndex() const {
    for (int i = 0; i < GetModCount(); ++i)
        if (IsSlotEmpty(i))
            return i;
    return -1;
}

bool RandomizedItemData::TryApplyModToSlot(int index, const ModifiablePropertyInstance& mod) {
    // This also covers the bounds check, so the direct access below needs none of its own.
    if (!IsSlot(index))
        return false;
    AppliedMods[static_cast<std::size_t>(index)] = std::string(SlotPrefix) + ModSeparator + mod.InstanceToString();
    ReportChange();
    return true;
}

bool RandomizedItemData::IsMod(std::string_view _value, std::optional<ModifiablePropertyInstance>* mod) {
    return IsEntryOf(ModPrefix, _value, mod);
}

bool RandomizedItemData::IsSlot(std::string_view _value, std::optional<ModifiablePropertyInstance>* mod) {
    return IsEntryOf(SlotPrefix, _value, mod);
}

// Gives null for a modifier item whose first entry does not read, and for hats and car slots. A
// hub gets a new wrapper object on each call, whatever the lookup of its id returns.
std::shared_ptr<ItemData> RandomizedItemData::GetItemData() const {
    if (Type == RandomizedItemTypes::Modifier) {
        const auto mod = TryGetModInstance(0);
        return mod ? std::make_shared<ModifierItemData>(*mod) : nullptr;
    }
    if (Type == RandomizedItemTypes::Wheel)
        return WheelsHandler::GetWheels(ID);
    if (Type == RandomizedItemTypes::WheelHub) {
        auto hub = std::make_shared<WheelHubData>();
        hub->resourceData = WheelsHandler::WheelHubsContainer().GetFirstItemWithIDFromAnyContainer(ID);
        return hub;
    }
    return nullptr;
}

bool RandomizedItemData::IsOwnedByPlayer() const {
    return RandomizedItemDataBase::GetItemContainerID(ItemUniqueID()) == RandomizedItemDataBase::PlayerContainer;
}

void RandomizedItemData::DestroyItem() {
    RandomizedItemDataBase::DestroyItem(ItemUniqueID());
}

// Must run after the fields are changed, because the item is passed on as it stands. Filling an
// item through ApplyData does not report.
void RandomizedItemData::ReportChange() {
    RandomizedItemDataBase::UpdateItem(*this);
}

bool RandomizedWheelData::IsUsable() const {
    if (isUsable)
        return true;
    // The default is recognised by its whole unique id, so another item of the same model with a
    // different tier or other rolled modifiers still depends on its flag.
    const std::string& defaults = WheelsHandler::DefaultWheelsItem();
    return !defaults.empty() && ItemUniqueID() == defaults;
}

bool RandomizedWheelHubData::IsUsable() const {
    if (isUsable)
        return true;
    const std::string& defaults = WheelsHandler::DefaultWheelHubItem();
    return !defaults.empty() && ItemUniqueID() == defaults;
}

int RandomizedWheelData::Stage(std::string_view key) const {
    const auto value = GetCustomData(key);
    return value ? IntOr(*value, 0) : 0;
}

// Reports once after all three writes, so the inventory is never handed a mix of old and new
// stages.
void RandomizedWheelData::StoreUpgradeData(int grip, int heal, int jump) {
    SetCustomData(GripUpdateKey, std::to_string(grip));
    SetCustomData(HealUpdateKey, std::to_string(heal));
    SetCustomData(JumpUpdateKey, std::to_string(jump));
    ReportChange();
}

void RandomizedWheelData::AfterApply() {
    // New data: the stages are read again at the next use.
    settings.reset();
}

// Built on first use and then shared, so callers work on the same stages until the item is filled
// again. The wheel model is passed as null when the item data is not a WheelData.
std::shared_ptr<WheelUpgradesSettings> RandomizedWheelData::UpgradeSettings() {
    if (!settings) {
        settings = std::make_shared<WheelUpgradesSettings>(std::dynamic_pointer_cast<WheelData>(GetItemData()),
                                                           Stage(GripUpdateKey), Stage(HealUpdateKey),
                                                           Stage(JumpUpdateKey), Tier);
        // Any of the three upgrades leads to StoreSettings, which is how a purchase gets into the
        // custom data and on to the inventory.
        for (auto* event : {&settings->OnGripUpgraded, &settings->OnHealUpgraded, &settings->OnJumpUpgraded})
            event->Add(this, &RandomizedWheelData::StoreSettings);
    }
    return settings;
}

// Saves all three stages whichever event was raised. It relies on `settings` being set, which
// UpgradeSettings does before it subscribes.
void RandomizedWheelData::StoreSettings() {
    StoreUpgradeData(settings->gripStage, settings->healStage, settings->jumpStage);
}

} // namespace holdvane
