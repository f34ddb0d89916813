/*
 * Hands out increasing ids, moved online into a range that depends on the local player.
 */
#include "multiplayer/single_view.h"

#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

int SingleView::GetID() {
    ++curID;
    if (!MultiplayerInitVoxel::UseMultiplayer())
        return curID;
    // With player id 2 the first id after a reset is 20000, and the 10001st would enter player 3's
    // range.
    return curID + 10000 * localPlayerID;
}

} // namespace holdvane
