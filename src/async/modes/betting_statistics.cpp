/*
 * Keeps the player's wins, losses, draws and runs as a JSON record, masked, in the stake mode's
 * data container. Each change reads the stored record, alters it and writes it back at once; no
 * copy is held between calls. Reading tries the current form, then two older ones, and ends at an
 * empty record, while writing uses the current form only. The configuration may name a class
 * derived from Stats, so records are created and serialised by their reflected type. Every save
 * ends with StatsSaved, after an optional update of the server.
 */
#include "async/modes/betting_statistics.h"

#include "async/client/client.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_util.h"
#include "async/client/secure_player_prefs.h"
#include "async/client/stored_values.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "framework/core/core.h"
#include "framework/serialization/json.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace QORVX {

namespace statistics {

using Bytes = std::shared_ptr<std::vector<std::uint8_t>>;

using stored::Container;
using stored::Property;

// False without a data service as well, so GetStats then falls through to an empty record, and
// code behind this check may use the service.
bool Has(std::string_view key) {
    return Velmoran::Core::Data && Velmoran::Core::Data->ContainsPropertyKey(std::string(key));
}

/// UTF-8 to UTF-16 and back, keeping unpaired surrogates as three-byte sequences: masked text is full of them.
std::u16string ToUtf16(std::string_view text) {
    std::u16string result;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length of the sequence and how many of its own bits count. E2 82
        // AC gives 2, 2 and 2C in hex, which join to 20AC.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Stops at the end of the text, so a sequence that is cut short is built from the bytes
        // that are there.
        for (int i = 1; i < length && at + i < text.size(); ++i)
            point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        at += static_cast<std::size_t>(length);
        if (point >= 0x10000) {
            // Points above FFFF become a surrogate pair: 1F600 less 10000 is F600, whose upper
            // bits give D83D and whose lower ten give DE00.
            point -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(point));
        }
    }
    return result;
}

std::string ToUtf8(std::u16string_view text) {
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t point = text[at];
        // Only a high surrogate directly followed by a low one is joined, and the low one is
        // consumed by the increment. An unpaired one falls to the three-byte branch below: D800
        // becomes ED A0 80, which ToUtf16 turns back into D800.
        if (point >= 0xD800 && point < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] < 0xE000)
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++at] - 0xDC00);
        if (point < 0x80) {
            result.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (point >> 6)));
            result.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (point >> 12)));
            result.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (point >> 18)));
            result.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return result;
}

// The argument selects the overload: bytes give text here, and text gives bytes in Mask. No result
// counts as empty text.
std::string Unmask(const std::vector<std::uint8_t>& bytes) {
    return Xor::XOR(std::optional(bytes)).value_or("");
}

Bytes Mask(std::string_view text) {
    return std::make_shared<std::vector<std::uint8_t>>(
        Xor::XOR(std::optional<std::string>(text)).value_or(std::vector<std::uint8_t>{}));
}

/// A stored text that cannot be read is logged under its key and counts as no statistics; it stays stored.
std::shared_ptr<Stats> Parse(const std::string& text, std::string_view key) {
    auto stats = BettingStatistics::FromJson(text);
    if (!stats)
        engine::LogError("statistics under \"{}\" are unreadable; starting from none", key);
    return stats ? stats : BettingStatistics::FromJson("{}");
}

/// Dropped from the registry: the next save of the container leaves it out.
void ClearLegacyMasked() {
    if (Has(BettingStatistics::legacyMaskedKey))
        Velmoran::Core::Data->RemoveProperty(std::string(BettingStatistics::legacyMaskedKey));
}

// One change is one full round trip: read, alter, store, save. The object keeps its real class
// throughout, so fields that a derived record adds are written back too.
template <class Change>
void Update(Change change) {
    const auto stats = BettingStatistics::GetStats();
    change(*stats);
    BettingStatistics::SetStats(*stats);
}

} // namespace statistics

using namespace statistics;

// These short names are the keys of the stored JSON. A member may be renamed freely, but a changed
// key would no longer find its value in records already saved.
void Stats::Describe(engine::TypeBuilder<Stats>& type) {
    type.Field("W", &Stats::wins);
    type.Field("L", &Stats::loses);
    type.Field("D", &Stats::draws);
    type.Field("CW", &Stats::consecutiveWins);
    type.Field("BCW", &Stats::bestConsecutiveWins);
    type.Field("CL", &Stats::consecutiveLoses);
    type.Field("TW", &Stats::totalWinningsValue);
}

const engine::TypeInfo& BettingStatistics::statsType() {
    const engine::TypeInfo& base = engine::TypeOf<Stats>();
    const auto& name = Betting::Config().statsType;
    if (!name || name->empty())
        return base;
    // The framework's record classes first, then the game's.
    const engine::TypeInfo* found = engine::TypeRegistry::Find("QORVX." + *name);
    if (!found)
        found = engine::TypeRegistry::Find(*name);
    // The named class has to be creatable and have Stats as its one direct base; a class further
    // down the line is refused. Anything refused is logged and the plain Stats type is used.
    const bool accepted = found && found->CanCreate() && found->bases.size() == 1 && found->bases[0].type == &base;
    if (accepted)
        return *found;
    engine::LogError("wrong stats type set in betting config. {} doesn't inherit from QORVX.Stats",
                     found ? found->name : std::string("null"));
    return base;
}

// Null stands for text that is not JSON, has no named fields or holds a value that does not fit
// its field. Fields that the text lacks keep the value of a newly created record.
std::shared_ptr<Stats> BettingStatistics::FromJson(std::string_view json) {
    std::shared_ptr<Velmoran::PropertyTree> tree;
    try {
        tree = Velmoran::Json::GetPropertyTreeFromJson(json);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!tree || tree->HasSequentialLayout)
        return nullptr;
    const engine::TypeInfo& type = statsType();
    const engine::Boxed record = type.Create();
    try {
        // Populate gets the record as its real type, so that a derived class has its own fields
        // filled. The caller receives the same object seen as Stats.
        Velmoran::Json::Populate(*tree, type, record.ShareAs(type).get());
    } catch (const std::exception&) {
        return nullptr;
    }
    return record.ShareAs<Stats>();
}

std::string BettingStatistics::ToJson(const Stats& stats) {
    // The reference may be to a derived record. Going by the most derived type writes all its
    // fields, where Stats alone would drop the added ones. The const_cast only satisfies the
    // parameter type.
    const engine::TypedPointer record = engine::TypeOf<Stats>().MostDerived(const_cast<Stats*>(&stats));
    return Velmoran::Json::SerializeToString(*record.type, record.address);
}

std::shared_ptr<Stats> BettingStatistics::GetStats() {
    // The presence of the key decides, not its content: once the current form exists, an
    // unreadable value there gives an empty record and the older forms are not consulted.
    if (Has(currentKey)) {
        const auto stored = Property<Bytes>(currentKey);
        const Bytes bytes = stored ? stored->Value() : nullptr;
        // The current form is there, so the older masked one has nothing left to give.
        ClearLegacyMasked();
        return bytes ? Parse(Unmask(*bytes), currentKey) : FromJson("{}");
    }
    // The older forms are only read here: they stay until the current form has been stored in their place.
    if (Has(legacyMaskedKey)) {
        const auto stored = Property<std::string>(legacyMaskedKey);
        // This form was masked as UTF-16 units, so the stored UTF-8 text is widened before the XOR
        // and narrowed again before parsing.
        const auto plain = ExtensionMethods::Xor(stored ? std::optional(ToUtf16(stored->Value())) : std::nullopt,
                                                 LevellingManager::SmallXor());
        return plain && !plain->empty() ? Parse(ToUtf8(*plain), legacyMaskedKey) : FromJson("{}");
    }
    if (Has(legacyPlainKey)) {
        const auto stored = Property<std::string>(legacyPlainKey);
        return stored && !stored->Value().empty() ? Parse(stored->Value(), legacyPlainKey) : FromJson("{}");
    }
    return FromJson("{}");
}

void BettingStatistics::SetStats(const Stats& stats) {
    if (const auto stored = Property<Bytes>(currentKey))
        stored->SetValue(Mask(ToJson(stats)));
    // In the same save as the current form, so no stored record is ever without both.
    ClearLegacyMasked();
    // Saved after both the new value is set and the old one removed, so that one save carries both
    // changes.
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->Save(Betting::DataContainerKey());
    if (Betting::Config().saveStatsOnServer && MultiplayerState::isInitialized)
        if (Client* client = Client::Instance())
            client->UpdateUserDataRequest();
    // Raised last, so that a listener calling GetStats reads the new record.
    StatsSaved.Raise();
}

void BettingStatistics::Win() {
    Update([](Stats& stats) {
        stats.consecutiveLoses = 0;
        ++stats.wins;
        ++stats.consecutiveWins;
        // Has to follow the increment: with a best run of 4 and a current run of 4, this win makes
        // both 5.
        stats.bestConsecutiveWins = std::max(stats.bestConsecutiveWins, stats.consecutiveWins);
    });
}

// Ends the run of wins but leaves bestConsecutiveWins, which remembers the longest run so far.
void BettingStatistics::Lose() {
    Update([](Stats& stats) {
        stats.consecutiveWins = 0;
        ++stats.loses;
        ++stats.consecutiveLoses;
    });
}

// Without breakConsecutive the draw is only counted, and a run of wins or losses goes on across
// it.
void BettingStatistics::Draw(bool breakConsecutive) {
    Update([breakConsecutive](Stats& stats) {
        ++stats.draws;
        if (breakConsecutive) {
            stats.consecutiveWins = 0;
            stats.consecutiveLoses = 0;
        }
    });
}

} // namespace QORVX
