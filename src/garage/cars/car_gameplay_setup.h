#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace holdvane {

class VehiclesInfoConfigNode;

/// Texts between peers: a 32-bit count, then 32 slots of UTF-32 code points, little-endian, 132 bytes.
namespace NetworkText {
constexpr std::size_t Capacity = 32;
constexpr std::size_t Size = 4 + 4 * Capacity;
/// Longer texts are cut to their first 32 code points.
void Write(std::span<std::uint8_t, Size> out, const std::string& text);
/// A count outside 0..32 is clamped; a slot that is no code point reads as U+FFFD.
std::string Read(std::span<const std::uint8_t, Size> in);
} // namespace NetworkText

/// One applied modifier as peers see it.
struct NetworkModifier {
    std::string ID; ///< empty for an unused slot
    std::int32_t Value = 0;
    std::int32_t Tier = 0;
    static constexpr std::size_t Size = NetworkText::Size + 8;
    bool operator==(const NetworkModifier&) const = default;
};

/// The fixed-size description of one car that every peer builds the car from: which car, its stat and wheel stages,
/// its wheels, hubs and up to fifteen modifiers. Its 2,544-byte little-endian form is part of the messages between
/// peers, so it is written and read field by field, never copied as memory.
struct CarGameplaySetup {
    static constexpr std::size_t Size = 2544;
    static constexpr std::size_t ModifierSlots = 15;

    std::int32_t CarID = 0;
    std::int32_t EntityID = 0;
    std::int32_t TeamID = 0;
    std::string CarName;
    std::int32_t PerformanceUpgrade = 0;
    std::int32_t HealthUpgrade = 0;
    std::int32_t ArmorUpgrade = 0;
    std::int32_t DamageUpgrade = 0;
    std::int32_t NitroUpgrade = 0;
    std::int32_t GripUpgrade = 0;
    std::int32_t HealUpgrade = 0;
    std::int32_t JumpUpgrade = 0;
    std::string WheelID;
    std::int32_t WheelTier = 0;
    std::string WheelHubsID;
    std::array<NetworkModifier, ModifierSlots> Mods{};

    std::array<std::uint8_t, Size> Encode() const;
    /// None for a record of another size.
    static std::optional<CarGameplaySetup> Decode(std::span<const std::uint8_t> bytes);
    /// Makes a peer's record safe to build a car from: false for a car that is not configured; otherwise stages are
    /// clamped to the car's upgrade lists (wheel stages and tiers to at least 0).
    bool Sanitize(const VehiclesInfoConfigNode& cars);

    bool operator==(const CarGameplaySetup&) const = default;
};

} // namespace holdvane
