#pragma once

namespace holdvane {

/// The world map's level groups and the player's progress through them.
void RegisterWorldmapTypes();
/// The closing camera move and the result screens of a match.
void RegisterEndscreensTypes();

} // namespace holdvane
