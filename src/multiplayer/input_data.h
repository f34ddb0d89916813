#pragma once

#include <cstdint>
#include <string>

namespace holdvane {

/// The buttons of one input poll, as bits.
enum class ButtonFlag : std::uint32_t {
    None = 0,
    Forward = 1,
    Backward = 2,
    Left = 4,
    Right = 8,
    Respawn = 16,
    GearUp = 32,
    GearDown = 64,
    Brake = 128,
    Lights = 256,
    Horn = 512,
    Start = 1024,
    Ready = 2048,
};

constexpr ButtonFlag operator|(ButtonFlag a, ButtonFlag b) {
    return static_cast<ButtonFlag>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

/// The record of one input poll that the session launcher hands to the session.
struct InputData {
    ButtonFlag flags = ButtonFlag::None;

    /// Every bit of `button` is set.
    bool GetButton(ButtonFlag button) const {
        const auto wanted = static_cast<std::uint32_t>(button);
        return (static_cast<std::uint32_t>(flags) & wanted) == wanted;
    }
    /// "[InputData: " with the flags' names joined by ", " (or their number where no name fits) and "]".
    std::string ToString() const;
};

} // namespace holdvane
