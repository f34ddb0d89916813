#pragma once

namespace holdvane {

/// Registers every type of the real-time match layer.
void RegisterMultiplayerTypes();

} // namespace holdvane
