/*
 * Turns a car's setup into a fixed byte record for other peers and back, and then limits what was
 * received. Encode and Decode walk the same offsets, using PutInt and GetInt for numbers and
 * NetworkText for names, so a change to one must be mirrored in the other. Decode checks nothing
 * but the record's length; value ranges are handled by Sanitize, which needs the vehicle
 * configuration and is a separate call after decoding.
 */
#include "garage/cars/car_gameplay_setup.h"

#include "framework/util/text_utility.h"
#include "garage/cars/vehicle_info.h"

#include <algorithm>

namespace holdvane {

namespace {

// Shifting out single bytes makes the result independent of the machine's byte order: 2544, or
// 0x09F0, becomes F0 09 00 00. Going through the unsigned type keeps the shifts well defined for
// negative values, so -2 becomes FE FF FF FF.
void PutInt(std::uint8_t* out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t GetInt(const std::uint8_t* in) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(in[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

/// Code points of a UTF-8 text; a broken sequence gives U+FFFD.
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length test comes before the loop reads ahead, so a sequence cut off by the end of
        // the text is not read past it.
        bool valid = length > 0 && i + std::size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next >> 6) == 2;
            // Each continuation byte adds six bits. For E2 82 AC the lead leaves 2, then 2 * 64 +
            // 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC.
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(valid ? point : U'\uFFFD');
        // After a broken sequence decoding resumes one byte later, so the loop always advances and
        // valid text behind the damage is still found. A text ending in E2 82 gives two U+FFFD.
        i += valid ? std::size_t(length) : 1;
    }
    return points;
}

// Surrogates, 0xD800 to 0xDFFF, are excluded because they are halves of UTF-16 pairs and have no
// UTF-8 form.
bool IsCodePoint(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Each offset is the one before plus the size of what lies there: 12 + 132 = 144, + 8 * 4 = 176, +
// 132 = 308, + 4 = 312, + 132 = 444. Fifteen modifiers of 140 bytes then end at 2544, which the
// assertion checks.
constexpr std::size_t CarNameAt = 12;
constexpr std::size_t StagesAt = 144;
constexpr std::size_t WheelIDAt = 176;
constexpr std::size_t WheelTierAt = 308;
constexpr std::size_t WheelHubsIDAt = 312;
constexpr std::size_t ModsAt = 444;
static_assert(ModsAt + CarGameplaySetup::ModifierSlots * NetworkModifier::Size == CarGameplaySetup::Size);

// Serves both directions: the element type is taken from the container, so Encode's array gives a
// writable span and Decode's input a read-only one. The offset is not checked, so the caller must
// have 132 bytes left behind it.
template <class Bytes>
auto TextAt(Bytes& bytes, std::size_t offset) {
    return std::span<std::remove_reference_t<decltype(bytes[0])>, NetworkText::Size>(bytes.data() + offset,
                                                                                     NetworkText::Size);
}

} // namespace

void NetworkText::Write(std::span<std::uint8_t, Size> out, const std::string& text) {
    // Slots behind the text stay zero, so equal texts give equal bytes whatever the buffer held
    // before.
    std::ranges::fill(out, std::uint8_t(0));
    std::vector<char32_t> points = CodePoints(text);
    // The cut counts code points and not bytes, so it cannot split a character. It precedes the
    // count, which therefore stays within 32.
    if (points.size() > Capacity)
        points.resize(Capacity);
    PutInt(out.data(), static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        PutInt(out.data() + 4 + 4 * i, static_cast<std::int32_t>(points[i]));
}

std::string NetworkText::Read(std::span<const std::uint8_t, Size> in) {
    // The count is clamped while still signed: -1 becomes 0 and gives an empty text, 40 becomes 32
    // and keeps the loop inside the slots.
    const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(GetInt(in.data()), 0, Capacity));
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint32_t>(GetInt(in.data() + 4 + 4 * i));
        Velmoran::AppendUtf8(text, IsCodePoint(value) ? char32_t(value) : U'\uFFFD');
    }
    return text;
}

std::array<std::uint8_t, CarGameplaySetup::Size> CarGameplaySetup::Encode() const {
    std::array<std::uint8_t, Size> bytes{};
    PutInt(&bytes[0], CarID);
    PutInt(&bytes[4], EntityID);
    PutInt(&bytes[8], TeamID);
    NetworkText::Write(TextAt(bytes, CarNameAt), CarName);
    // This order is part of the record format and must match the pointer list in Decode.
    const std::int32_t stages[] = {PerformanceUpgrade, HealthUpgrade, ArmorUpgrade, DamageUpgrade,
                                   NitroUpgrade,       GripUpgrade,   HealUpgrade,  JumpUpgrade};
    for (std::size_t i = 0; i < std::size(stages); ++i)
        PutInt(&bytes[StagesAt + 4 * i], stages[i]);
    NetworkText::Write(TextAt(bytes, WheelIDAt), WheelID);
    PutInt(&bytes[WheelTierAt], WheelTier);
    NetworkText::Write(TextAt(bytes, WheelHubsIDAt), WheelHubsID);
    for (std::size_t k = 0; k < ModifierSlots; ++k) {
        const std::size_t at = ModsAt + k * NetworkModifier::Size;
        NetworkText::Write(TextAt(bytes, at), Mods[k].ID);
        PutInt(&bytes[at + NetworkText::Size], Mods[k].Value);
        PutInt(&bytes[at + NetworkText::Size + 4], Mods[k].Tier);
    }
    return bytes;
}

std::optional<CarGameplaySetup> CarGameplaySetup::Decode(std::span<const std::uint8_t> bytes) {
    // The exact length is what makes the fixed offsets below valid to index.
    if (bytes.size() != Size)
        return std::nullopt;
    CarGameplaySetup setup;
    setup.CarID = GetInt(&bytes[0]);
    setup.EntityID = GetInt(&bytes[4]);
    setup.TeamID = GetInt(&bytes[8]);
    setup.CarName = NetworkText::Read(TextAt(bytes, CarNameAt));
    std::int32_t* stages[] = {&setup.PerformanceUpgrade, &setup.HealthUpgrade, &setup.ArmorUpgrade,
                              &setup.DamageUpgrade,      &setup.NitroUpgrade,  &setup.GripUpgrade,
                              &setup.HealUpgrade,        &setup.JumpUpgrade};
    for (std::size_t i = 0; i < std::size(stages); ++i)
        *stages[i] = GetInt(&bytes[StagesAt + 4 * i]);
    setup.WheelID = NetworkText::Read(TextAt(bytes, WheelIDAt));
    setup.WheelTier = GetInt(&bytes[WheelTierAt]);
    setup.WheelHubsID = NetworkText::Read(TextAt(bytes, WheelHubsIDAt));
    for (std::size_t k = 0; k < ModifierSlots; ++k) {
        const std::size_t at = ModsAt + k * NetworkModifier::Size;
        setup.Mods[k].ID = NetworkText::Read(TextAt(bytes, at));
        setup.Mods[k].Value = GetInt(&bytes[at + NetworkText::Size]);
        setup.Mods[k].Tier = GetInt(&bytes[at + NetworkText::Size + 4]);
    }
    return setup;
}

bool CarGameplaySetup::Sanitize(const VehiclesInfoConfigNode& cars) {
    const VehicleInfo* car = cars.Find(CarName);
    // An unknown car returns before any field is changed.
    if (!car)
        return false;
    // The list's length itself is allowed, so a list of five entries gives the stages 0 to 5: 7
    // becomes 5 and -1 becomes 0.
    auto clamp = [](std::int32_t& stage, std::size_t length) {
        stage = std::clamp<std::int32_t>(stage, 0, static_cast<std::int32_t>(length));
    };
    clamp(PerformanceUpgrade, car->performanceUpgrades.size());
    clamp(HealthUpgrade, car->healthUpgrades.size());
    clamp(ArmorUpgrade, car->armorUpgrades.size());
    clamp(DamageUpgrade, car->damageUpgrades.size());
    clamp(NitroUpgrade, car->nitroUpgrades.size());
    for (std::int32_t* value : {&GripUpgrade, &HealUpgrade, &JumpUpgrade, &WheelTier})
        *value = std::max(*value, 0);
    for (NetworkModifier& mod : Mods)
        mod.Tier = std::max(mod.Tier, 0);
    return true;
}

} // namespace holdvane
