#pragma once

namespace holdvane {

/// The world map's level groups and the player's progress through them.
void RegisterWorldmapTypes();

} // namespace holdvane
