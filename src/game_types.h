#pragma once

namespace holdvane {

/// Registers every type of the game, after the engine's. Calling it again does nothing.
void RegisterGameTypes();

} // namespace holdvane
