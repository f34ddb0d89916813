#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// One participant of a session, the same number on every peer. The default names nobody.
struct PlayerRef {
    std::uint32_t id = 0;

    bool IsValid() const { return id != 0; }
    explicit operator bool() const { return IsValid(); }
    bool operator==(const PlayerRef&) const = default;
    auto operator<=>(const PlayerRef&) const = default;
    std::string ToString() const { return "[Player:" + std::to_string(id) + "]"; }
};

} // namespace engine
