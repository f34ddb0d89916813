/*
 * Builds the readable text of an input record by testing its bits against a table of button names.
 */
#include "multiplayer/input_data.h"

#include <array>
#include <string_view>
#include <utility>

namespace holdvane {

namespace {

// The order of the rows is the order of the names in the text. A flag without a row here turns the
// whole text into a number.
constexpr std::array<std::pair<ButtonFlag, std::string_view>, 12> buttonNames{{
    {ButtonFlag::Forward, "Forward"},
    {ButtonFlag::Backward, "Backward"},
    {ButtonFlag::Left, "Left"},
    {ButtonFlag::Right, "Right"},
    {ButtonFlag::Respawn, "Respawn"},
    {ButtonFlag::GearUp, "GearUp"},
    {ButtonFlag::GearDown, "GearDown"},
    {ButtonFlag::Brake, "Brake"},
    {ButtonFlag::Lights, "Lights"},
    {ButtonFlag::Horn, "Horn"},
    {ButtonFlag::Start, "Start"},
    {ButtonFlag::Ready, "Ready"},
}};

std::string FlagsText(ButtonFlag flags) {
    const auto bits = static_cast<std::uint32_t>(flags);
    // Zero matches no row and would otherwise pass the final comparison with an empty text.
    if (bits == 0)
        return "0";
    // Gathers the bits that found a name: 3 gives "Forward, Backward", while 4097 leaves 4096
    // unnamed and gives "4097".
    std::uint32_t named = 0;
    std::string text;
    for (const auto& [flag, name] : buttonNames)
        if ((bits & static_cast<std::uint32_t>(flag)) != 0) {
            named |= static_cast<std::uint32_t>(flag);
            text += text.empty() ? "" : ", ";
            text += name;
        }
    // Bits beyond the known buttons have no names, and then the value is shown as a number.
    return named == bits ? text : std::to_string(bits);
}

} // namespace

std::string InputData::ToString() const {
    return "[InputData: " + FlagsText(flags) + "]";
}

} // namespace holdvane
