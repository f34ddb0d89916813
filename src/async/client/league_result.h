#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace QORVX {

/// The player's standing in one league week, as the server reports it.
struct LeagueResult {
    std::optional<std::int32_t> league;
    /// The league group.
    std::string chunkId;
    std::int32_t rank = 0;
    std::int32_t week = 0;
    float score = 0;

    bool operator==(const LeagueResult&) const = default;

    static void Describe(engine::TypeBuilder<LeagueResult>& type);
};

} // namespace QORVX
