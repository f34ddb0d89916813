#pragma once

namespace holdvane {

/// The match's id counter for participants and provisional car ids. Online, each device's ids lie in a range of their
/// own: 10000 per player id.
class SingleView {
public:
    /// The next id; in a multiplayer match offset by 10000 times the local player id.
    static int GetID();
    /// Back to the start, so that the next id is 0 (plus the offset); at every level load and restart.
    static void Reset() { curID = -1; }

    /// The local networked player's id, 0 without one; the session facade sets it when the local player joins.
    static inline int localPlayerID = 0;

private:
    static inline int curID = -1;
};

} // namespace holdvane
