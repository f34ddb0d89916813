/*
 * Writes whole numbers with commas between groups of three digits; the button sound here plays
 * nothing.
 */
#include "async/screens/profile/profile_helpers.h"

namespace QORVX {

// TODO(async): SoundManager::ButtonSound() once the screens' sounds exist.
void PlayButtonSound() {}

std::string GroupDigits(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: in 1234 before the 2. The
        // check on i keeps 123 from becoming ",123".
        if (i && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace QORVX
