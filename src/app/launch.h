#pragma once

namespace holdvane {

/// Brings the game up inside a running engine, as the player's launch does: the boot scene first, then the service
/// framework, which starts every configured service and enters the start-up state. `holdvane` and `holdvane-drive`
/// both start this way.
void LaunchGame();

} // namespace holdvane
