#pragma once

#include <optional>

namespace QORVX {

/// The player's level in the competitive modes, and the per-install masking key of stored values.
class LevellingManager {
public:
    /// Made once per install, at the first read, as a random int over the whole range, and stored in the framework's
    /// container.
    static int Xor();
    /// 0-based; none while levelling has not given the player a level.
    static std::optional<int> Level() { return level; }
    /// What players see: the level + 1.
    static std::optional<int> VisibleLevel() { return level ? std::optional(*level + 1) : std::nullopt; }
    static void Reset() { level.reset(); }

private:
    static inline std::optional<int> level;
};

} // namespace QORVX
