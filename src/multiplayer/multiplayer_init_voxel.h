#pragma once

namespace holdvane {

/// The participants of the match and how it was launched.
class MultiplayerInitVoxel {
public:
    /// The match is played online with other people.
    static inline bool useMultiplayer = false;
};

} // namespace holdvane
