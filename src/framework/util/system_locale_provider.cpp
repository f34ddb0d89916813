/*
 * Reads the region from the environment's locale variables as the two letters after the
 * underscore, falling back to "US".
 */
#include "framework/util/system_locale_provider.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace Velmoran {

SystemLocaleProvider::Region SystemLocaleProvider::RegionInfo() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        // The first variable that is set decides, as it does for the system itself.
        const std::string_view locale(value);
        const std::size_t underscore = locale.find('_');
        // For "es_ES" the underscore is at 2 and 5 characters suffice; "es_E" is too short and
        // goes to the fallback without trying the next variable.
        if (underscore == std::string_view::npos || underscore + 3 > locale.size())
            break;
        std::string region(locale.substr(underscore + 1, 2));
        if (!std::isalpha(static_cast<unsigned char>(region[0])) ||
            !std::isalpha(static_cast<unsigned char>(region[1])))
            break;
        for (char& c : region)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return {region};
    }
    return {"US"};
}

} // namespace Velmoran
