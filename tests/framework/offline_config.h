#pragma once

#include <string>
#include <string_view>

namespace Velmoran {

/// The configuration text with the server time taken from the device, as the shipped configuration does, unless it
/// says otherwise: a test reaches no host but this one.
inline std::string WithoutOutsideTimeServers(std::string_view config) {
    std::string text(config);
    const std::size_t open = text.find('{');
    if (open == std::string::npos || text.find("\"core_time\"") != std::string::npos)
        return text;
    const std::size_t next = text.find_first_not_of(" \t\r\n", open + 1);
    const bool empty = next != std::string::npos && text[next] == '}';
    text.insert(open + 1, empty ? R"("core_time": {"useNtpServerDateTimeRequest": false})"
                                : R"("core_time": {"useNtpServerDateTimeRequest": false}, )");
    return text;
}

} // namespace Velmoran
