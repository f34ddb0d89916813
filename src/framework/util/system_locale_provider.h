#pragma once

#include <string>

namespace Velmoran {

/// The device's locale as the system reports it.
class SystemLocaleProvider {
public:
    struct Region {
        /// Upper case, as "ES"; "US" for a locale that names no region, as "C" and "POSIX" do.
        std::string TwoLetterISORegionName;
    };

    /// From the first of LC_ALL, LC_MESSAGES and LANG that is set: "es_ES.UTF-8" is Spain.
    static Region RegionInfo();
};

} // namespace Velmoran
